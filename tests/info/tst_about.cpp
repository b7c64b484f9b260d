/*
 * Tests of the About window. Each test starts from resetApplication(). cleanup puts the base
 * folder back to the staged folder and checks the fake dialogs. The tests cover the fixed size and
 * colours, each control's place and font, the four credit lines, and the licence notice read from
 * converter-licence.txt, including odd files placed in a temporary base folder. Other tests check
 * that there is only one About window, and that close and Escape destroy it while the menu item
 * makes it again.
 */
#include "app/about.h"
#include "app/menubar1.h"
#include "info/helplinks.h"
#include "testapp.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTemporaryDir>

class TestAbout : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { resetApplication(); }
    void cleanup();

    void window();
    void controls_data();
    void controls();
    void creditLines();
    void creditLinesFitAboveTheLicence();
    void licenceNoticeFromTheResources();
    void licenceNoticeFromOddFiles_data();
    void licenceNoticeFromOddFiles();
    void secondAboutLeavesOneWindow();
    void closeBoxEndsTheWindowAndAboutMakesItAgain();
    void escapeClosesTheWindow();
};

namespace {

// The staged install folder, given back to the application after tests that point the base folder
// somewhere else.
const FileItem kStage(QStringLiteral(QW_STAGE_DIR));

// Splits on \n only and keeps empty parts. Text that ends in a newline therefore gives one extra
// empty line, and "" gives one empty line.
QStringList linesOf(const QString &text)
{
    return text.split(QLatin1Char('\n'));
}

} // namespace

void TestAbout::cleanup()
{
    // QTest runs cleanup even after a failed check returns early, so the next test always sees the
    // staged files.
    App()->setBaseFolder(kStage);
    QW_VERIFY_DIALOGS();
}

void TestAbout::window()
{
    MenuBar1()->item(QStringLiteral("AboutItem"))->trigger();
    auto *w = existingAbout();
    QVERIFY(w && w->isVisible());
    QCOMPARE(w->windowTitle(), QStringLiteral("About QuillweavePPC"));
    QCOMPARE(w->centralWidget()->size(), QSize(600, 400));
    QCOMPARE(w->minimumSize(), w->maximumSize()); // not resizable
    QVERIFY(!(w->windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(w->windowFlags() & Qt::WindowMinimizeButtonHint);
    QVERIFY(w->windowFlags() & Qt::WindowCloseButtonHint);
    // The window's own menu bar carries the shared Help menu.
    QVERIFY(w->menuBar()->actions().contains(MenuBar1()->item(QStringLiteral("HelpMenu"))));

    // White, with black text: checked on the rendered content.
    const QImage image = w->centralWidget()->grab().toImage();
    QCOMPARE(image.pixelColor(5, 5), QColor(Qt::white));
    QCOMPARE(image.pixelColor(595, 395), QColor(Qt::white));
    bool blackText = false;
    // Searches StaticText2's box (x 20 to 579, y 15 to 45) for a pixel that is pure black.
    for (int x = 20; x < 580 && !blackText; ++x) {
        for (int y = 15; y < 46 && !blackText; ++y)
            blackText = image.pixelColor(x, y) == QColor(Qt::black);
    }
    QVERIFY(blackText);
}

void TestAbout::controls_data()
{
    // Geometry is in content coordinates. pixels is the largest font size allowed, and alignment
    // is compared after masking to the horizontal bits.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("family"); // empty for the separator
    QTest::addColumn<int>("pixels");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<int>("alignment");

    // Kept as an int so the column matches the masked values that controls() computes.
    const int centred = int(Qt::AlignHCenter);
    QTest::newRow("StaticText1") << "StaticText1" << QRect(20, 74, 560, 126) << "Helvetica" << 12
                                 << false << centred;
    QTest::newRow("StaticText2") << "StaticText2" << QRect(20, 15, 560, 31) << "Helvetica" << 24
                                 << true << centred;
    QTest::newRow("StaticText3") << "StaticText3" << QRect(20, 135, 560, 246) << "Courier" << 9
                                 << false << int(Qt::AlignLeft);
    // With an empty family, controls() takes the QFrame branch and checks no font.
    QTest::newRow("Separator1") << "Separator1" << QRect(172, 58, 256, 4) << QString() << 0 << false
                                << 0;
}

void TestAbout::controls()
{
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QFETCH(QString, family);
    QFETCH(int, pixels);
    QFETCH(bool, bold);
    QFETCH(int, alignment);

    auto *w = About();
    QWidget *control = w->centralWidget()->findChild<QWidget *>(name);
    QVERIFY(control);
    QCOMPARE(control->geometry(), geometry);
    if (family.isEmpty()) {
        auto *line = qobject_cast<QFrame *>(control);
        QVERIFY(line);
        QCOMPARE(line->frameShape(), QFrame::HLine);
        return;
    }
    // The family must match exactly. The size may shrink, but never below 8 pixels.
    QCOMPARE(control->font().family(), family);
    // The design's size, or smaller where the installed face needs it to fit its box.
    QVERIFY2(control->font().pixelSize() <= pixels && control->font().pixelSize() >= 8,
             qPrintable(QString::number(control->font().pixelSize())));
    QCOMPARE(control->font().bold(), bold);
    // Labels hold their alignment themselves. Otherwise the control must be a read-only
    // QPlainTextEdit, whose alignment is in its document's default text option.
    if (auto *label = qobject_cast<QLabel *>(control)) {
        QCOMPARE(int(label->alignment() & Qt::AlignHorizontal_Mask), alignment);
    } else {
        auto *text = qobject_cast<QPlainTextEdit *>(control);
        QVERIFY(text);
        QVERIFY(text->isReadOnly());
        QCOMPARE(int(text->document()->defaultTextOption().alignment() & Qt::AlignHorizontal_Mask),
                 alignment);
    }
}

void TestAbout::creditLines()
{
    const QString text = About()->StaticText1->text();
    QVERIFY(text.endsWith(QLatin1Char('\n')));
    // Chopping the final newline before splitting avoids an empty fifth entry. The four lines are:
    // the name, the page URL, the architecture and the version line.
    const QStringList lines = linesOf(text.chopped(1));
    QCOMPARE(lines.size(), 4);
    QVERIFY2(lines[0].contains(QLatin1String("Quillweave")), qPrintable(lines[0]));
    QCOMPARE(lines[1], quillweavePageUrl().toString());
    // An empty QW_ARCH_NAME would make the contains() check below pass for any line.
    QVERIFY(!QStringLiteral(QW_ARCH_NAME).isEmpty());
    QVERIFY2(lines[2].contains(QLatin1String(QW_ARCH_NAME)), qPrintable(lines[2]));
    QVERIFY2(lines[3].startsWith(QLatin1String("Version " QW_VERSION)), qPrintable(lines[3]));
    QVERIFY2(lines[3].contains(QLatin1String(kReleaseStage)), qPrintable(lines[3]));
    QVERIFY2(lines[3].contains(QLatin1String(kReleaseMonth)), qPrintable(lines[3]));
    QCOMPARE(About()->StaticText2->text(), QStringLiteral("QuillweavePPC"));
}

void TestAbout::creditLinesFitAboveTheLicence()
{
    // The credit text begins at 74 and the licence box at 135: the four lines must be drawn
    // in between, and the name in its own box.
    auto *w = About();
    // Uses StaticText1's actual font, which may be smaller than the design's size. For example,
    // 15-pixel spacing gives 60, and 74+60=134, which is not past 135.
    const int creditHeight = QFontMetrics(w->StaticText1->font()).lineSpacing() * 4;
    QVERIFY2(w->StaticText1->y() + creditHeight <= w->StaticText3->y(),
             qPrintable(QString::number(creditHeight)));
    QVERIFY(QFontMetrics(w->StaticText2->font()).height() <= w->StaticText2->height());
}

void TestAbout::licenceNoticeFromTheResources()
{
    const FileItem file = App()->resourcesFolder().child(QStringLiteral("converter-licence.txt"));
    if (!file.exists())
        QSKIP("this build has no converter-licence.txt in its resources");
    const auto read = file.readAll();
    // read.bytes must hold a value before it is dereferenced below.
    QVERIFY(read.bytes);

    auto *w = About();
    const QString notice = w->StaticText3->toPlainText();
    // The shown notice must match the file exactly, with only its \r characters removed.
    QCOMPARE(linesOf(notice).first(), QStringLiteral("MultiMarkdown"));
    // The whole notice, not a part of it.
    QCOMPARE(notice, QString::fromUtf8(*read.bytes).remove(QLatin1Char('\r')));
}

void TestAbout::licenceNoticeFromOddFiles_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("firstLine");

    // 1 + 300 lines, far more than the 30 lines the scroll check treats as fitting the box.
    const QByteArray longNotice = "MultiMarkdown\n" + QByteArray("a licence line\n").repeated(300);
    // "missing" writes nothing, and "folder" puts a directory at the notice's path. Both must show
    // a one-line message naming the file.
    QTest::newRow("missing") << "missing" << QByteArray() << QString();
    QTest::newRow("a folder in its place") << "folder" << QByteArray() << QString();
    QTest::newRow("long notice scrolls") << "file" << longNotice << "MultiMarkdown";
    QTest::newRow("CRLF lines") << "file" << QByteArray("MultiMarkdown\r\n\r\nMIT\r\n")
                                << "MultiMarkdown";
    QTest::newRow("not UTF-8") << "file" << QByteArray("MultiMarkdown\n\xff\xfe caf\xe9\n")
                               << "MultiMarkdown";
    // A zero-byte file: the shown text is empty, so the single line is the empty string on both
    // sides.
    QTest::newRow("empty") << "file" << QByteArray() << QString();
}

void TestAbout::licenceNoticeFromOddFiles()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, firstLine);

    QTemporaryDir base;
    QVERIFY(base.isValid());
    // After setBaseFolder, the About window reads converter-licence.txt from this folder.
    const QString share = base.path() + QStringLiteral("/share/quillweave");
    QVERIFY(QDir().mkpath(share));
    const QString notice = share + QStringLiteral("/converter-licence.txt");
    if (kind == QLatin1String("file")) {
        QFile file(notice);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), bytes.size());
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(notice));
    }
    App()->setBaseFolder(FileItem(base.path()));

    auto *w = About();
    // Shown, so the viewport has its real size before the scroll range is read.
    w->show();
    const QString shown = w->StaticText3->toPlainText();
    if (kind == QLatin1String("file")) {
        QCOMPARE(linesOf(shown).first(), firstLine);
        // For CRLF both sides give 4 lines, "MultiMarkdown", "", "MIT", "", because only \n
        // splits. For non-UTF-8 the newlines still give 3.
        QCOMPARE(linesOf(shown).size(), linesOf(QString::fromUtf8(bytes)).size());
    } else {
        QVERIFY2(shown.contains(QLatin1String("missing")), qPrintable(shown));
        QVERIFY2(shown.contains(QLatin1String("converter-licence.txt")), qPrintable(shown));
        QCOMPARE(linesOf(shown).size(), 1);
    }

    // Longer than its box: the notice scrolls, down to its last line.
    QScrollBar *bar = w->StaticText3->verticalScrollBar();
    // The long notice splits into 302 lines (1 + 300 + a trailing empty line). The other files
    // have at most 4 lines.
    const bool longerThanTheBox = linesOf(shown).size() > 30;
    QCOMPARE(bar->maximum() > 0, longerThanTheBox);
    if (longerThanTheBox) {
        bar->setValue(bar->maximum());
        // After scrolling to the end, a point 2 pixels above the viewport's bottom must fall in
        // one of the last two blocks. That allows for the empty block after the final newline.
        const QTextCursor last = w->StaticText3->cursorForPosition(
            QPoint(1, w->StaticText3->viewport()->height() - 2));
        QVERIFY(last.blockNumber() >= w->StaticText3->document()->blockCount() - 2);
    }
}

void TestAbout::secondAboutLeavesOneWindow()
{
    QAction *item = MenuBar1()->item(QStringLiteral("AboutItem"));
    item->trigger();
    // Written as class About because About() is also the function that makes the window.
    class About *first = existingAbout();
    item->trigger();
    QCOMPARE(existingAbout(), first);
    int count = 0;
    // Counts every top-level About, hidden ones too, so a hidden second copy also fails.
    for (QWidget *w : QApplication::topLevelWidgets())
        count += qobject_cast<class About *>(w) ? 1 : 0;
    QCOMPARE(count, 1);
    QVERIFY(first->isVisible());
}

void TestAbout::closeBoxEndsTheWindowAndAboutMakesItAgain()
{
    QAction *item = MenuBar1()->item(QStringLiteral("AboutItem"));
    item->trigger();
    // A QPointer, so the check below sees the window deleted and not just hidden.
    QPointer<class About> first = existingAbout();
    const QString credits = first->StaticText1->text();
    const QString notice = first->StaticText3->toPlainText();
    QVERIFY(first->close());
    QTRY_VERIFY(!first);

    item->trigger();
    QVERIFY(existingAbout() && existingAbout()->isVisible());
    // The window made again shows the same credits and notice as the first one.
    QCOMPARE(existingAbout()->StaticText1->text(), credits);
    QCOMPARE(existingAbout()->StaticText3->toPlainText(), notice);
}

void TestAbout::escapeClosesTheWindow()
{
    App()->AboutItem_Action();
    QPointer<class About> about = existingAbout();
    // Activation comes from the window system later, so the check retries.
    QTRY_COMPARE(QApplication::activeWindow(), about.data());
    // Also with the focus in the licence notice, which takes keys of its own.
    about->StaticText3->setFocus();
    QTRY_VERIFY(about->StaticText3->hasFocus());
    QTest::keyClick(about->StaticText3, Qt::Key_Escape);
    QTRY_VERIFY(!about);
    QVERIFY(!existingAbout());
    // Escape in another window closes nothing.
    QWidget *welcome = bringToFront(QStringLiteral("welcome"));
    QTRY_COMPARE(QApplication::activeWindow(), welcome);
    QTest::keyClick(welcome, Qt::Key_Escape);
    // One event pass lets any close caused by the Escape take effect before the check.
    QCoreApplication::processEvents();
    QVERIFY(welcome->isVisible());
}

QW_GUI_TEST_MAIN(TestAbout)
#include "tst_about.moc"
