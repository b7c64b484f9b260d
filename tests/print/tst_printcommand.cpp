/*
 * Tests the print command from end to end. Each test installs a RecordingPrinting around either
 * FixedPrinting or PdfPrinting, runs the print command from the menu or through
 * App()->PrintItem_Action(), and then reads the PrintRecord. With FixedPrinting and kSmallPage the
 * expected layout can be written out exactly. With PdfPrinting the file is read back with the
 * pdfinfo and pdftotext tools, and its pages and lines are compared with what was recorded.
 * cleanup switches to a cancelling FixedPrinting between tests.
 */
#include "app/menubar1.h"
#include "document/document.h"
#include "document/window1.h"
#include "export/printcommand.h"
#include "export/printlayout.h"
#include "fakeprinting.h"
#include "hostilefs.h"
#include "platform/systemprinting.h"
#include "testapp.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cmath>

namespace {

// Ten units a character, ten characters to a line, three lines to a page.
constexpr FixedPrinting::Metrics kSmallPage {100, 35, 10, 10};

// Ownership of the recording passes to the application; the returned pointer does not own it and
// is used only to read the record.
RecordingPrinting *installRecording(std::unique_ptr<Printing> inner)
{
    auto recording = std::make_unique<RecordingPrinting>(std::move(inner));
    RecordingPrinting *raw = recording.get();
    App()->setPrinting(std::move(recording));
    return raw;
}

class Window1 *documentWindow(const QString &text)
{
    // Sets the editor's text and leaves the window hidden; a test shows it itself when it needs
    // to.
    auto *w = Window1();
    w->TextArea1->setPlainText(text);
    return w;
}

// "x baseline text" for every line drawn, page by page.
QList<QStringList> drawnPages(const PrintRecord &record)
{
    QList<QStringList> pages;
    for (const QList<PrintRecord::Drawn> &page : record.pages) {
        QStringList lines;
        for (const PrintRecord::Drawn &drawn : page)
            lines << QStringLiteral("%1 %2 %3").arg(drawn.x).arg(drawn.baseline).arg(drawn.text);
        pages << lines;
    }
    return pages;
}

QString runTool(const QString &program, const QStringList &arguments, bool *ok)
{
    QProcess process;
    // waitForFinished(-1) waits with no timeout; a failure to start, a crash or a nonzero exit
    // sets ok to false and logs the tool's stderr.
    process.start(program, arguments);
    *ok = process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0;
    if (!*ok)
        qWarning("%s: %s", qPrintable(program), process.readAllStandardError().constData());
    return QString::fromUtf8(process.readAllStandardOutput());
}

int pdfPageCount(const QString &path)
{
    bool ok = false;
    const QString info = runTool(QStringLiteral("pdfinfo"), {path}, &ok);
    // MultilineOption lets ^ and $ match the "Pages:" line inside pdfinfo's output; a failed tool
    // run or a missing line gives -1.
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)$"),
                                                             QRegularExpression::MultilineOption)
                                              .match(info);
    return ok && match.hasMatch() ? match.captured(1).toInt() : -1;
}

// The text of each page as pdftotext reads it in layout mode: its non-empty lines, with blanks
// at the ends removed.
QList<QStringList> pdfPageLines(const QString &path)
{
    bool ok = false;
    const QString text = runTool(QStringLiteral("pdftotext"),
                                 {QStringLiteral("-layout"), QStringLiteral("-enc"),
                                  QStringLiteral("UTF-8"), path, QStringLiteral("-")},
                                 &ok);
    QList<QStringList> pages;
    if (!ok)
        return pages;
    // Compatibility forms are folded: a font may name its Greek mu glyph "mu", which
    // pdftotext gives back as the micro sign.
    QStringList pageTexts = text.normalized(QString::NormalizationForm_KC).split(QLatin1Char('\f'));
    // pdftotext ends every page with a form feed, the last one too.
    if (!pageTexts.isEmpty() && pageTexts.last().trimmed().isEmpty())
        pageTexts.removeLast();
    for (const QString &pageText : pageTexts) {
        QStringList lines;
        for (const QString &line : pageText.split(QLatin1Char('\n'))) {
            // Layout mode pads lines with spaces, so lines are trimmed and blank ones dropped
            // before they are compared with the recorded text.
            if (!line.trimmed().isEmpty())
                lines << line.trimmed().normalized(QString::NormalizationForm_KC);
        }
        pages << lines;
    }
    return pages;
}

// Applies the same trimming, blank-line removal and KC folding to the recorded text, so both sides
// are in one form.
QList<QStringList> nonEmptyTrimmed(const QList<QStringList> &pages)
{
    QList<QStringList> result;
    for (const QStringList &page : pages) {
        QStringList lines;
        for (const QString &line : page) {
            if (!line.trimmed().isEmpty())
                lines << line.trimmed().normalized(QString::NormalizationForm_KC);
        }
        result << lines;
    }
    return result;
}

QList<QStringList> recordedTexts(const PrintRecord &record)
{
    QList<QStringList> pages;
    for (const QList<PrintRecord::Drawn> &page : record.pages) {
        QStringList lines;
        for (const PrintRecord::Drawn &drawn : page)
            lines << drawn.text;
        pages << lines;
    }
    return pages;
}

QString numberedLines(int count)
{
    QString text;
    for (int i = 1; i <= count; ++i)
        text += QStringLiteral("line %1\n").arg(i, 3, 10, QLatin1Char('0'));
    return text;
}

QString longParagraph(int words)
{
    static const QStringList vocabulary
        = {"print", "page",    "a",    "the",    "monospaced", "layout", "blank", "width",
           "of",    "Courier", "line", "height", "wraps",      "text",   "paper"};
    // Seed 7 keeps the paragraph the same on every run.
    QRandomGenerator random(7);
    QStringList chosen;
    for (int i = 0; i < words; ++i)
        chosen << vocabulary.at(random.bounded(int(vocabulary.size())));
    return chosen.join(QLatin1Char(' '));
}

} // namespace

class TestPrintCommand : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void printsTheEditorsTextFromTheMenu();
    void cancelledDialogPrintsNothing();
    void printsWithoutADocumentWindow();
    void printerThatCannotOpenIsReported_data();
    void printerThatCannotOpenIsReported();
    void printsToPdf_data();
    void printsToPdf();
};

void TestPrintCommand::init()
{
    resetApplication();
}

void TestPrintCommand::cleanup()
{
    QW_VERIFY_DIALOGS();
    // Nothing after a test may reach the system's print dialog.
    App()->setPrinting(std::make_unique<FixedPrinting>(FixedPrinting::Answer::Cancel, kSmallPage));
}

void TestPrintCommand::printsTheEditorsTextFromTheMenu()
{
    // The document file holds other text than the editor: the unsaved edits are printed.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("doc.md"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write("on disk\n") > 0);
    }
    auto *w = documentWindow(QStringLiteral("on disk\n"));
    w->document()->bindFile(FileItem(path));
    // The editor's text is replaced after the file is bound, so the editor now differs from what
    // is on disk.
    w->TextArea1->setPlainText(QStringLiteral("one two three four\nfive\nsix seven"));
    w->show();
    w->activateWindow();
    RecordingPrinting *printing = installRecording(
        std::make_unique<FixedPrinting>(FixedPrinting::Answer::Print, kSmallPage));

    QAction *print = MenuBar1()->item(QStringLiteral("PrintItem"));
    QVERIFY(print);
    QTRY_VERIFY(print->isEnabled());
    print->trigger();

    const PrintRecord &record = printing->record;
    QCOMPARE(record.dialogsShown, 1);
    QCOMPARE(record.jobsStarted, 1);
    QCOMPARE(record.jobsEnded, 1);
    QCOMPARE(record.fontFamily, QStringLiteral("Courier"));
    QCOMPARE(record.fontSize, 14.0);
    QVERIFY(!record.usedBeforeFont);
    // With kSmallPage a line holds 10 characters and a page 3 lines (35 / 10). "one two three
    // four" (18 characters) wraps to "one two" and "three four" at baselines 10 and 20, "five"
    // takes 30, and "six seven" starts page two at baseline 10.
    const QList<QStringList> expected = {
        {"0 10 one two", "0 20 three four", "0 30 five"},
        {"0 10 six seven"},
    };
    QCOMPARE(drawnPages(record), expected);
    // No nextPage follows the last text, so no empty page is begun at the end.
    QCOMPARE(record.trailingPageBreaks, 0);
}

void TestPrintCommand::cancelledDialogPrintsNothing()
{
    documentWindow(QStringLiteral("some text"));
    RecordingPrinting *printing = installRecording(
        std::make_unique<FixedPrinting>(FixedPrinting::Answer::Cancel, kSmallPage));

    // PrintItem_Action returns true here even though the dialog is cancelled.
    QVERIFY(App()->PrintItem_Action());

    QCOMPARE(printing->record.dialogsShown, 1);
    QCOMPARE(printing->record.jobsStarted, 0);
    QVERIFY(printing->record.pages.isEmpty());
    // No message: the dialogs are verified in cleanup().
}

void TestPrintCommand::printsWithoutADocumentWindow()
{
    QVERIFY(!existingWindow1());
    RecordingPrinting *printing = installRecording(
        std::make_unique<FixedPrinting>(FixedPrinting::Answer::Print, kSmallPage));

    QVERIFY(App()->PrintItem_Action());

    // The document window is made in its first state to print its text, and stays hidden.
    auto *w = existingWindow1();
    QVERIFY(w);
    QVERIFY(!w->isVisible());
    QCOMPARE(printing->record.jobsEnded, 1);
    // The expected pages come from the same layout function, fed kSmallPage's metrics and a width
    // of charWidth per character, applied to the hidden window's text.
    const QList<QStringList> expected = layoutPrintPages(
        w->editorText(), kSmallPage.pageWidth, kSmallPage.pageHeight, kSmallPage.lineHeight,
        [](QStringView piece) { return kSmallPage.charWidth * double(piece.size()); });
    QCOMPARE(recordedTexts(printing->record), expected);
}

void TestPrintCommand::printerThatCannotOpenIsReported_data()
{
    QTest::addColumn<QString>("place");
    QTest::newRow("missing folder") << QStringLiteral("missing");
    QTest::newRow("read-only folder") << QStringLiteral("read-only");
    QTest::newRow("output path is a folder") << QStringLiteral("folder");
}

void TestPrintCommand::printerThatCannotOpenIsReported()
{
    QFETCH(QString, place);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString path;
    // The read-only folder is held until the test ends so the folder stays locked while printing;
    // the row is skipped where such a folder cannot be made.
    std::unique_ptr<hostilefs::ReadOnly> readOnly;
    if (place == QLatin1String("missing")) {
        path = dir.filePath(QStringLiteral("no such folder/out.pdf"));
    } else if (place == QLatin1String("read-only")) {
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("locked")));
        readOnly = std::make_unique<hostilefs::ReadOnly>(dir.filePath(QStringLiteral("locked")));
        if (!readOnly->ok())
            QSKIP(qPrintable(QStringLiteral("no read-only folder here: ") + readOnly->error()));
        path = dir.filePath(QStringLiteral("locked/out.pdf"));
    } else {
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("out.pdf")));
        path = dir.filePath(QStringLiteral("out.pdf"));
    }
    documentWindow(QStringLiteral("some text"));
    RecordingPrinting *printing = installRecording(std::make_unique<PdfPrinting>(path));
    // Registers the message the failed print must show; cleanup() verifies it through
    // QW_VERIFY_DIALOGS.
    fakeDialogs().expectMessage(QStringLiteral("could not be printed to \u201c%1\u201d").arg(path));

    QVERIFY(App()->PrintItem_Action());

    QCOMPARE(printing->record.dialogsShown, 1);
    QCOMPARE(printing->record.jobsStarted, 0);
    // No file may be left behind; in the folder row, path names a folder, so isFile is false.
    QVERIFY(!QFileInfo(path).isFile());
}

void TestPrintCommand::printsToPdf_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("fileName");
    // The lines every page must show, when they do not depend on the page size; otherwise the
    // text is one paragraph to be wrapped.
    QTest::addColumn<QStringList>("expectedLines");

    // numberedLines ends with a newline, so the split gives a last empty entry that is removed.
    QStringList numbered = numberedLines(130).split(QLatin1Char('\n'));
    numbered.removeLast();
    QTest::newRow("short lines over several pages")
        << numberedLines(130) << QStringLiteral("print.pdf") << numbered;
    // File names with blanks, quotes, a dollar sign, non-ASCII letters and a leading dash check
    // that the PDF is written to exactly the path given.
    QTest::newRow("one long paragraph")
        << longParagraph(600) << QStringLiteral("with blanks 'quotes' \"double\" $HOME.pdf")
        << QStringList();
    QTest::newRow("empty document")
        << QString() << QStringLiteral("\u00fcn\u00efc\u00f6d\u00e9 \u2713.pdf") << QStringList();
    QTest::newRow("accented and Greek letters")
        << QStringLiteral("Gr\u00fc\u00dfe aus K\u00f6ln\nna\u00efve caf\u00e9\n"
                          "\u039a\u03b1\u03bb\u03b7\u03bc\u03ad\u03c1\u03b1 "
                          "\u03ba\u03cc\u03c3\u03bc\u03b5\n")
        << QStringLiteral("-leading-dash.pdf")
        << QStringList {QStringLiteral("Gr\u00fc\u00dfe aus K\u00f6ln"),
                        QStringLiteral("na\u00efve caf\u00e9"),
                        QStringLiteral("\u039a\u03b1\u03bb\u03b7\u03bc\u03ad\u03c1\u03b1 "
                                       "\u03ba\u03cc\u03c3\u03bc\u03b5")};
}

void TestPrintCommand::printsToPdf()
{
    QFETCH(QString, text);
    QFETCH(QString, fileName);
    QFETCH(QStringList, expectedLines);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(fileName);
    documentWindow(text);
    RecordingPrinting *printing = installRecording(std::make_unique<PdfPrinting>(path));

    QVERIFY(App()->PrintItem_Action());

    const PrintRecord &record = printing->record;
    QCOMPARE(record.jobsEnded, 1);
    QVERIFY(QFileInfo(path).size() > 0);

    // The printer's own metrics: Courier 14 measured on the screen would put hundreds of lines
    // on a page.
    const int perPage = printLinesPerPage(record.pageHeight, record.lineHeight);
    // Checks that the PDF printer's metrics are sane: a plausible range of lines per page.
    QVERIFY2(perPage >= 30 && perPage <= 80, qPrintable(QString::number(perPage)));
    // Characters per line are the page width over the width of "M": a width of 500 and an "M" of
    // 8.4 give floor(59.5) = 59.
    const int perLine = int(std::floor(record.pageWidth / record.charWidth));
    QVERIFY2(perLine >= 40 && perLine <= 120, qPrintable(QString::number(perLine)));
    qDebug("page %g x %g, line height %g, character width %g: %d lines of %d characters",
           record.pageWidth, record.pageHeight, record.lineHeight, record.charWidth, perPage,
           perLine);

    const int pages = pdfPageCount(path);
    // The PDF must have as many pages as the record began.
    QCOMPARE(pages, int(record.pages.size()));
    const QList<QStringList> pdfLines = pdfPageLines(path);
    QCOMPARE(pdfLines.size(), qsizetype(pages));
    // The PDF's text must match the recorded drawing page by page once both are trimmed and
    // folded.
    QCOMPARE(pdfLines, nonEmptyTrimmed(recordedTexts(record)));

    QStringList printed;
    for (const QStringList &page : pdfLines)
        printed += page;
    // Rows with fixed lines, and the empty document, whose expected list is empty, check the exact
    // text and the page count.
    if (!expectedLines.isEmpty() || text.isEmpty()) {
        QCOMPARE(printed, expectedLines);
        // Ceiling division: 130 lines at 50 per page give (130 + 49) / 50 = 3 pages; the empty
        // document gives qMax(1, 0) = 1 page.
        QCOMPARE(pages, qMax(1, int((expectedLines.size() + perPage - 1) / perPage)));
        // Every page but the last must be full.
        for (qsizetype p = 0; p + 1 < pdfLines.size(); ++p)
            QCOMPARE(pdfLines.at(p).size(), qsizetype(perPage));
        return;
    }

    // One paragraph: all its words in order, no line longer than the page, and no line that
    // could have taken the next line's first word.
    QCOMPARE(printed.join(QLatin1Char(' ')).split(QLatin1Char(' ')), text.split(QLatin1Char(' ')));
    QVERIFY(printed.size() > perPage);
    // The paragraph fills pages in order, so the page count is the ceiling of lines over lines per
    // page.
    QCOMPARE(pages, int((printed.size() + perPage - 1) / perPage));
    for (qsizetype k = 0; k < printed.size(); ++k) {
        QVERIFY2(printed.at(k).size() <= perLine, qPrintable(printed.at(k)));
        if (k + 1 < printed.size()) {
            const qsizetype nextWord = printed.at(k + 1).section(QLatin1Char(' '), 0, 0).size();
            // Greedy wrapping: the line, a space and the next word's first word must not fit; with
            // perLine 60, a line of 55 and a next word of 5 give 61 > 60.
            QVERIFY2(printed.at(k).size() + 1 + nextWord > perLine, qPrintable(printed.at(k)));
        }
    }
}

QW_GUI_TEST_MAIN(TestPrintCommand)
#include "tst_printcommand.moc"
