/*
 * Checks the state right after Event_Open: every dialog object exists, but the new-project window
 * is the only visible top-level, while the document window, its static text and its timer stay
 * off. Each test starts from resetApplication and ends with QW_VERIFY_DIALOGS.
 */
#include "app/about.h"
#include "app/newproject.h"
#include "app/preferences.h"
#include "document/window1.h"
#include "testapp.h"

#include <QLabel>
#include <QTimer>

class TestStartup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { resetApplication(); }
    void cleanup() { QW_VERIFY_DIALOGS(); }

    void onlyTheWelcomeWindowIsShown();
};

void TestStartup::onlyTheWelcomeWindowIsShown()
{
    // Even with the tick switched on before start-up, start-up stops it.
    App()->AutoSavePref = true;
    App()->Event_Open();

    QVERIFY(existingWindow1());
    QVERIFY(!existingWindow1()->isVisible());
    QVERIFY(!existingWindow1()->StaticText1->isVisible());
    QVERIFY(!existingWindow1()->Timer1->isActive());
    QVERIFY(existingAbout() && !existingAbout()->isVisible());
    QVERIFY(existingPreferences() && !existingPreferences()->isVisible());
    QVERIFY(existingNewProject() && existingNewProject()->isVisible());

    // The scan over all top-levels also catches visible windows that the single checks above do
    // not name.
    QWidgetList visible;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->isVisible())
            visible << w;
    }
    QCOMPARE(visible, QWidgetList {existingNewProject()});
}

QW_GUI_TEST_MAIN(TestStartup)
#include "tst_startup.moc"
