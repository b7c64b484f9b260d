#include "testapp.h"

#include "document/documentconversions.h"

#include "app/about.h"
#include "app/menubar1.h"
#include "app/newproject.h"
#include "app/preferences.h"
#include "document/window1.h"

#include <QAction>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {
FakeDialogs *g_dialogs = nullptr;
FakeDesktop *g_desktop = nullptr;
int g_resets = 0;
} // namespace

FakeDialogs &fakeDialogs()
{
    return *g_dialogs;
}

FakeDesktop &fakeDesktop()
{
    return *g_desktop;
}

void resetApplication()
{
    // Preview While Typing starts off in every test, as in a program run for the first time.
    App()->menuBar1()->item(QStringLiteral("PreviewWhileTypingItem"))->setChecked(false);
    // The outline starts hidden and the editor unzoomed, as in a program run for the first time.
    App()->menuBar1()->item(QStringLiteral("OutlineItem"))->setChecked(false);
    App()->setEditorZoomSteps(0);
    delete existingWindow1();
    delete existingNewProject();
    delete existingAbout();
    delete existingPreferences();
    QCoreApplication::processEvents();
    Quillweave *app = App();
    app->GlobalFontType = 0;
    app->GlobalFontSize = 0;
    app->AutoSavePref = false;
    app->AutoSaveTime = 0;
    app->setBaseFolder(FileItem(QStringLiteral(QW_STAGE_DIR)));
    app->setEditorFont(QFont(QStringLiteral("Courier"), 14));
    // Recovery copies of one test never reach the next, nor the user's own folder.
    static QTemporaryDir recovery;
    app->setRecoveryFolder(recovery.path() + QStringLiteral("/recovery-")
                           + QString::number(++g_resets));
    g_dialogs->reset();
    app->setPrinting(std::make_unique<UnexpectedPrinting>(g_dialogs));
    g_desktop->opened.clear();
}

QWidget *bringToFront(const QString &which)
{
    QWidget *w = nullptr;
    if (which == QLatin1String("welcome"))
        w = NewProject();
    else if (which == QLatin1String("about"))
        w = About();
    else if (which == QLatin1String("preferences"))
        w = Preferences();
    else
        w = Window1();
    w->show();
    w->raise();
    w->activateWindow();
    return w;
}

int runGuiTest(QObject *testObject, int argc, char **argv)
{
    QStandardPaths::setTestModeEnabled(true);
    // A home of the program's own: what the program keeps in the user's folders (the recent
    // documents) lands in a temporary folder, never in the real home nor in the test-mode
    // folder that every test program running at the same time shares.
    QTemporaryDir home;
    if (!home.isValid())
        qFatal("no temporary folder for the test's home");
    qputenv("HOME", QFile::encodeName(home.path()));
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    Quillweave app(argc, argv);
    // Tests close windows freely; the program must not end under them.
    app.setQuitOnLastWindowClosed(false);
    app.setBaseFolder(FileItem(QStringLiteral(QW_STAGE_DIR)));
    QTemporaryDir recovery;
    app.setRecoveryFolder(recovery.path());
    auto dialogs = std::make_unique<FakeDialogs>();
    auto desktop = std::make_unique<FakeDesktop>();
    g_dialogs = dialogs.get();
    g_desktop = desktop.get();
    app.setDialogs(std::move(dialogs));
    app.setDesktop(std::move(desktop));
    app.setPrinting(std::make_unique<UnexpectedPrinting>(g_dialogs));
    return QTest::qExec(testObject, argc, argv);
}

bool waitForConversions(int ms)
{
    return QTest::qWaitFor(
        [] {
            const auto *window = existingWindow1();
            return !window
                || (!window->session()->conversions()->isPreviewRunning()
                    && window->session()->conversions()->runningExports() == 0);
        },
        ms);
}
