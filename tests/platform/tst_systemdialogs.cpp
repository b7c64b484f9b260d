/*
 * Drives the real QMessageBox and QFileDialog through SystemDialogs and answers each dialog from a
 * polling timer, because every SystemDialogs call blocks in a modal event loop. whenShown must be
 * called before the method it answers. Its timer fires inside the dialog's own event loop, copies
 * what the dialog shows into locals captured by reference, and then clicks, presses Escape,
 * accepts or rejects. After the blocking call returns, the test compares those copies and the
 * returned result. The checks cover the save-changes alert, a message with its reason, the
 * bounding of long detail text, and the starting filter, name and folder of the save and open
 * dialogs.
 */
#include "files/filetype.h"
#include "platform/systemdialogs.h"
#include "testapp.h"

#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

// The real dialogs, answered by the test once they are up.
class TestSystemDialogs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { resetApplication(); }

    void saveChangesAlert_data();
    void saveChangesAlert();
    void messageShowsTextAndReason();
    void longDetailIsBoundedAndFitsTheScreen_data();
    void longDetailIsBoundedAndFitsTheScreen();
    void saveDialogStartsOnTheSuggestedType();
    void openDialogStartsOnMarkdownAndText();
};

namespace {

// Runs `answer` on the first modal dialog of type D once it is shown.
template<typename D>
void whenShown(std::function<void(D *)> answer)
{
    // The timer is parented to qApp so it outlives this function. It polls every 20 ms until a
    // visible modal of type D shows up, and then deletes itself.
    auto *timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, answer] {
        // A modal of another type, or one not yet visible, is skipped and the next tick tries
        // again.
        if (auto *dialog = qobject_cast<D *>(QApplication::activeModalWidget())) {
            if (dialog->isVisible()) {
                // The timer is stopped before answer runs so a later tick cannot answer the same
                // dialog a second time; deleteLater waits until control is back in the event loop.
                timer->deleteLater();
                timer->stop();
                answer(dialog);
            }
        }
    });
    timer->start(20);
}

// Matches the caption exactly and returns nullptr when no button has that text.
QPushButton *buttonWithText(QMessageBox *box, const QString &text)
{
    for (QAbstractButton *button : box->buttons()) {
        if (button->text() == text)
            return qobject_cast<QPushButton *>(button);
    }
    return nullptr;
}

} // namespace

// Registers SaveChoice as a metatype so it can be used as a QTest column type.
Q_DECLARE_METATYPE(Dialogs::SaveChoice)

void TestSystemDialogs::saveChangesAlert_data()
{
    // "escape" is a keyword, not a caption: that row presses the Escape key instead of clicking a
    // button.
    QTest::addColumn<QString>("press"); // a caption, or "escape"
    QTest::addColumn<Dialogs::SaveChoice>("expected");
    QTest::newRow("Save") << QStringLiteral("Save") << Dialogs::SaveChoice::Save;
    QTest::newRow("Don't Save") << QStringLiteral("Don't Save") << Dialogs::SaveChoice::DontSave;
    QTest::newRow("Escape cancels") << QStringLiteral("escape") << Dialogs::SaveChoice::Cancelled;
}

void TestSystemDialogs::saveChangesAlert()
{
    QFETCH(QString, press);
    QString text, detail;
    QStringList captions;
    QString defaultCaption;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    whenShown<QMessageBox>([&](QMessageBox *box) {
        text = box->text();
        detail = box->informativeText();
        icon = box->icon();
        for (QAbstractButton *b : box->buttons()) {
            // Only buttons visible in the box are recorded, so any hidden button stays out of the
            // caption list.
            if (b->isVisibleTo(box))
                captions << b->text();
        }
        defaultCaption = box->defaultButton() ? box->defaultButton()->text() : QString();
        if (press == QLatin1String("escape"))
            QTest::keyClick(box, Qt::Key_Escape);
        else
            buttonWithText(box, press)->click();
    });
    SystemDialogs dialogs;
    // QTEST compares with the row's "expected" column; by the time askSaveChanges returns, the
    // lambda has already filled the captured values.
    QTEST(dialogs.askSaveChanges(), "expected");
    QCOMPARE(text, QStringLiteral("Do you want to save changes to this document before closing?"));
    QCOMPARE(detail, QStringLiteral("If you don't save, your changes will be lost. "));
    QCOMPARE(icon, QMessageBox::Warning);
    // Sorted so the check does not depend on the order that buttons() returns.
    captions.sort();
    QCOMPARE(captions, (QStringList {"Don't Save", "Save"}));
    QCOMPARE(defaultCaption, QStringLiteral("Save"));
}

void TestSystemDialogs::messageShowsTextAndReason()
{
    QString text, detail;
    whenShown<QMessageBox>([&](QMessageBox *box) {
        text = box->text();
        detail = box->informativeText();
        box->button(QMessageBox::Ok)->click();
    });
    SystemDialogs dialogs;
    dialogs.showMessage(QStringLiteral("Your changes were not saved."),
                        QStringLiteral("Permission denied"));
    QCOMPARE(text, QStringLiteral("Your changes were not saved."));
    QCOMPARE(detail, QStringLiteral("Permission denied"));
}

void TestSystemDialogs::longDetailIsBoundedAndFitsTheScreen_data()
{
    QTest::addColumn<QString>("detail");
    QTest::addColumn<bool>("cut");

    // A hundred short lines, each about 37 characters: few characters in total but far more lines
    // than fit in the box.
    QStringList hundred;
    for (int n = 1; n <= 100; ++n)
        hundred << QStringLiteral("error %1: something went wrong here").arg(n);
    // 1000 lines of "line n " plus 1000 'x', joined with newlines: about a million characters.
    QStringList megabyte;
    for (int n = 0; n < 1000; ++n)
        megabyte << QStringLiteral("line %1 ").arg(n) + QString(1000, QLatin1Char('x'));

    QTest::newRow("a short reason stays whole") << QStringLiteral("Permission denied") << false;
    QTest::newRow("three lines stay whole") << QStringLiteral("a\nb\nc") << false;
    QTest::newRow("a hundred lines") << hundred.join(QLatin1Char('\n')) << true;
    QTest::newRow("a megabyte of long lines") << megabyte.join(QLatin1Char('\n')) << true;
    // A single unbreakable word tests that the width is bounded, not just the number of lines.
    QTest::newRow("one word of 100000 characters") << QString(100000, QLatin1Char('w')) << true;
    // Markup must come back unchanged and be shown as plain text, so the uncut branch compares it
    // with the input.
    QTest::newRow("markup is text")
        << QStringLiteral("<h1>big</h1><img src=\"x.png\"> and <b>bold</b>") << false;
}

void TestSystemDialogs::longDetailIsBoundedAndFitsTheScreen()
{
    QFETCH(QString, detail);
    QFETCH(bool, cut);

    QString informative, detailed;
    QStringList captions;
    QRect frame, screen;
    Qt::TextFormat format = Qt::AutoText;
    whenShown<QMessageBox>([&](QMessageBox *box) {
        informative = box->informativeText();
        detailed = box->detailedText();
        for (QAbstractButton *button : box->buttons())
            captions << button->text();
        frame = box->frameGeometry();
        screen = box->screen()->availableGeometry();
        // The informative label is found by Qt's internal object name; if it is not found, format
        // stays AutoText and the PlainText check fails.
        if (auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel")))
            format = label->textFormat();
        box->button(QMessageBox::Ok)->click();
    });
    SystemDialogs dialogs;
    dialogs.showMessage(QStringLiteral("The preview could not be made."), detail);

    QCOMPARE(format, Qt::PlainText);
    // frameGeometry includes the window frame, and all of it must lie inside the screen's
    // available area.
    QVERIFY2(screen.contains(frame),
             qPrintable(QStringLiteral("box %1x%2 on a screen of %3x%4")
                            .arg(frame.width())
                            .arg(frame.height())
                            .arg(screen.width())
                            .arg(screen.height())));
    // Uncut rows must show the whole detail as informative text and set no detailed text.
    if (!cut) {
        QCOMPARE(informative, detail);
        QVERIFY(detailed.isEmpty());
        return;
    }
    // A cut detail may exceed kMessageDetailLimit by up to 100 characters, which leaves room for
    // the added note, and holds at most kMessageDetailLines line breaks.
    QVERIFY(informative.size() <= kMessageDetailLimit + 100);
    QVERIFY(informative.count(QLatin1Char('\n')) <= kMessageDetailLines);
    QVERIFY(informative.startsWith(detail.left(20)));
    QVERIFY(informative.contains(QStringLiteral("Show Details")));
    // The detailed text begins with the detail up to kMessageFullLimit characters; for the
    // 100000-character word that is min(100000, kMessageFullLimit) characters of 'w'.
    QVERIFY(detailed.startsWith(detail.left(qMin<qsizetype>(detail.size(), kMessageFullLimit))));
    // QMessageBox adds its own details toggle button once detailedText is set; startsWith allows
    // for the trailing dots of its caption.
    QVERIFY(std::any_of(captions.cbegin(), captions.cend(), [](const QString &c) {
        return c.startsWith(QLatin1String("Show Details"));
    }));
}

void TestSystemDialogs::saveDialogStartsOnTheSuggestedType()
{
    QTemporaryDir dir;
    QString filter, name;
    whenShown<QFileDialog>([&](QFileDialog *dialog) {
        filter = dialog->selectedNameFilter();
        // "fileNameEdit" is the object name of the name field in Qt's own file dialog; without it
        // the dialog is rejected, so the comparisons fail instead of the test hanging.
        auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        if (!edit) {
            dialog->reject();
            return;
        }
        name = edit->text();
        // Typed without an extension: the selected type's is added.
        dialog->setDirectory(dir.path());
        edit->setText(QStringLiteral("chapter"));
        QMetaObject::invokeMethod(dialog, "accept");
    });
    SystemDialogs dialogs;
    const QString chosen = dialogs.askSaveFile(QStringLiteral("Example.md"), documentFileTypes());
    QCOMPARE(filter, QStringLiteral("Mark Down (*.md)"));
    QCOMPARE(name, QStringLiteral("Example.md"));
    // The typed "chapter" comes back with the .md suffix of the selected filter, inside the folder
    // set in the callback.
    QCOMPARE(chosen, dir.filePath(QStringLiteral("chapter.md")));

    // Cancelled: an empty answer.
    whenShown<QFileDialog>([](QFileDialog *dialog) { dialog->reject(); });
    // A rejected dialog returns an empty string.
    QVERIFY(dialogs.askSaveFile(QStringLiteral("notes.txt"), documentFileTypes()).isEmpty());

    // Given a folder to start in (an export starts beside its document), the dialog shows it
    // rather than the folder of the last file chosen.
    QTemporaryDir other;
    QString shown;
    whenShown<QFileDialog>([&](QFileDialog *dialog) {
        shown = dialog->directory().absolutePath();
        dialog->reject();
    });
    QVERIFY(dialogs.askSaveFile(QStringLiteral("notes.rtf"), documentFileTypes(), other.path())
                .isEmpty());
    // Both sides are made absolute so that a relative or non-normalised temporary path does not
    // cause a false mismatch.
    QCOMPARE(shown, QDir(other.path()).absolutePath());
    whenShown<QFileDialog>([&](QFileDialog *dialog) {
        shown = dialog->directory().absolutePath();
        dialog->reject();
    });
    // With no start folder given, the dialog opens in dir, where chapter.md was chosen earlier,
    // and not in other, which was shown by the call just before.
    QVERIFY(dialogs.askSaveFile(QStringLiteral("notes.md"), documentFileTypes()).isEmpty());
    QCOMPARE(shown, QDir(dir.path()).absolutePath());
}

void TestSystemDialogs::openDialogStartsOnMarkdownAndText()
{
    QTemporaryDir dir;
    QStringList filters;
    QString selected;
    whenShown<QFileDialog>([&](QFileDialog *dialog) {
        filters = dialog->nameFilters();
        selected = dialog->selectedNameFilter();
        auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        if (!edit) {
            dialog->reject();
            return;
        }
        dialog->setDirectory(dir.path());
        edit->setText(QStringLiteral("notes.markdown"));
        QMetaObject::invokeMethod(dialog, "accept");
    });
    // The file is created before the dialog opens so the open dialog has an existing file to take
    // under the typed name.
    QVERIFY(QFile(dir.filePath(QStringLiteral("notes.markdown"))).open(QIODevice::WriteOnly));
    SystemDialogs dialogs;
    const QString chosen = dialogs.askOpenFile(openFileTypes());
    // The combined Markdown-and-text filter comes first and is the one selected, so .md, .markdown
    // and .txt files all show at the start.
    QCOMPARE(selected, QStringLiteral("Markdown and Text (*.md *.markdown *.txt)"));
    QCOMPARE(filters,
             (QStringList {"Markdown and Text (*.md *.markdown *.txt)",
                           "Markdown (*.md *.markdown)", "Text File (*.txt)", "All Files (*)"}));
    QCOMPARE(chosen, dir.filePath(QStringLiteral("notes.markdown")));
}

QW_GUI_TEST_MAIN(TestSystemDialogs)
#include "tst_systemdialogs.moc"
