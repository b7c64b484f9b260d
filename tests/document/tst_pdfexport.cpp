#include "document/busysign.h"
#include "document/documentsession.h"
#include "document/pdfexport.h"
#include "document/window1.h"
#include "export/pdfpaper.h"
#include "testapp.h"
#include "windowfixtures.h"

#include "docfixtures.h"
#include "hostilefs.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sys/stat.h>

// File > Export as PDF through the real converter and web engine, read back with poppler's
// tools: the text, the math typeset (also far down a long page, where the pane would only
// typeset it once scrolled to), the page's colours, the locale's paper, the document's
// permission bits, failures that lose nothing, and Stop.
class TestPdfExport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void paperFollowsTheTerritory_data();
    void paperFollowsTheTerritory();
    void pdfHoldsTextAndEveryFormulaTypeset();
    void pageImageShowsThePagesColours();
    void codeFarDownIsColoured();
    void pagesFollowThePagesPrintRules_data();
    void pagesFollowThePagesPrintRules();
    void pdfIsOnTheLocalesPaper_data();
    void pdfIsOnTheLocalesPaper();
    void pdfIsAsPrivateAsTheDocument();
    void noDocumentFileSaysSo();
    void fullDiskKeepsTheOldFile();
    void stopEndsItAndLeavesNothing();

private:
    QString path(const QString &name) const { return m_dir->filePath(name); }
    // Exports the document window's document to `target` through the menu command, and waits
    // for the export to end; true when it finished, false when it failed (`failure` says why).
    // A failure is shown as a message, which must contain `message`.
    bool exportTo(const QString &target, QString *failure = nullptr, const QString &message = {});
    // The program's standard output; null when it could not run or failed.
    static QString run(const QString &program, const QStringList &arguments);

    std::unique_ptr<QTemporaryDir> m_dir;
    bool m_poppler = false;
};

void TestPdfExport::initTestCase()
{
    m_poppler = !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()
        && !QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty()
        && !QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty();
}

void TestPdfExport::init()
{
    resetApplication();
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestPdfExport::cleanup()
{
    QLocale::setDefault(QLocale::c());
    QW_VERIFY_DIALOGS();
}

QString TestPdfExport::run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(-1) || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput() + '\n');
}

bool TestPdfExport::exportTo(const QString &target, QString *failure, const QString &message)
{
    PdfExport *pdf = existingWindow1()->session()->pdfExport();
    QSignalSpy finished(pdf, &PdfExport::finished);
    QSignalSpy failed(pdf, &PdfExport::failed);
    fakeDialogs().expectSaveFile(target);
    if (!message.isEmpty())
        fakeDialogs().expectMessage(message);
    if (!App()->PDFItem_Action())
        return false;
    if (!pdf->isRunning() && finished.isEmpty() && failed.isEmpty())
        return false;
    if (!QTest::qWaitFor([pdf] { return !pdf->isRunning(); }, 240000))
        return false;
    if (!failed.isEmpty() && failure)
        *failure
            = failed.first().at(0).toString() + QLatin1Char('\n') + failed.first().at(1).toString();
    return finished.size() == 1;
}

void TestPdfExport::paperFollowsTheTerritory_data()
{
    QTest::addColumn<int>("territory");
    QTest::addColumn<int>("paper");
    QTest::newRow("United States") << int(QLocale::UnitedStates) << int(Paper::Letter);
    QTest::newRow("Canada (French as well)") << int(QLocale::Canada) << int(Paper::Letter);
    QTest::newRow("Mexico") << int(QLocale::Mexico) << int(Paper::Letter);
    QTest::newRow("Philippines") << int(QLocale::Philippines) << int(Paper::Letter);
    QTest::newRow("United Kingdom") << int(QLocale::UnitedKingdom) << int(Paper::A4);
    QTest::newRow("Germany") << int(QLocale::Germany) << int(Paper::A4);
    QTest::newRow("Peru (A4, unlike its neighbours)") << int(QLocale::Peru) << int(Paper::A4);
    QTest::newRow("Japan") << int(QLocale::Japan) << int(Paper::A4);
    QTest::newRow("no territory (the C locale)") << int(QLocale::AnyTerritory) << int(Paper::A4);
}

void TestPdfExport::paperFollowsTheTerritory()
{
    QFETCH(int, territory);
    QFETCH(int, paper);
    QCOMPARE(int(paperForTerritory(QLocale::Territory(territory))), paper);
}

void TestPdfExport::pdfHoldsTextAndEveryFormulaTypeset()
{
    if (!m_poppler)
        QSKIP("poppler-utils (pdftotext, pdftoppm, pdfinfo) is not installed");
    // Over a thousand blocks: the pane lays such a page out and typesets its math only near
    // the view. The last formula is far below any first screen.
    QByteArray text = "# Field Notes\n\nThe mill turns at \\\\(\\omega = 2\\pi f\\\\).\n\n";
    for (int i = 0; i < 1100; ++i)
        text += "Paragraph " + QByteArray::number(i) + " of the survey.\n\n";
    text += "Last, the sum $$\\sum_{k=1}^{n} \\theta_k \\le \\Omega$$ closes it.\n";
    windowHoldingSavedText(path(QStringLiteral("notes.md")), text);
    QString failure;
    QVERIFY2(exportTo(path(QStringLiteral("notes.pdf")), &failure), qPrintable(failure));

    const QString pdfText = run(QStringLiteral("pdftotext"),
                                {path(QStringLiteral("notes.pdf")), QStringLiteral("-")});
    QVERIFY(pdfText.contains(QStringLiteral("Field Notes")));
    QVERIFY(pdfText.contains(QStringLiteral("Paragraph 1099 of the survey.")));
    // Typeset: the symbols, and none of the delimiters the raw TeX would show.
    for (const QString &symbol :
         {QStringLiteral("\u03c9"), QStringLiteral("\u03c0"), QStringLiteral("\u2211"),
          QStringLiteral("\u03b8"), QStringLiteral("\u2264"), QStringLiteral("\u03a9")})
        QVERIFY2(pdfText.contains(symbol), qPrintable(symbol));
    QVERIFY2(!pdfText.contains(QStringLiteral("\\(")) && !pdfText.contains(QStringLiteral("$$")),
             qPrintable(pdfText.right(400)));
    // Paginated, and the hidden page it was made from is gone.
    const QString info = run(QStringLiteral("pdfinfo"), {path(QStringLiteral("notes.pdf"))});
    static const QRegularExpression pages(QStringLiteral("Pages:\\s+(\\d+)"));
    QVERIFY(pages.match(info).captured(1).toInt() > 10);
    QCOMPARE(entries(m_dir->path()), (QStringList {"notes.md", "notes.pdf"}));
}

void TestPdfExport::pageImageShowsThePagesColours()
{
    if (!m_poppler)
        QSKIP("poppler-utils (pdftotext, pdftoppm, pdfinfo) is not installed");
    // A highlight ({==...==}, <mark>) is drawn by the page's style on a yellow ground.
    windowHoldingSavedText(path(QStringLiteral("marked.md")),
                           "# Marked\n\n{==This whole sentence is highlighted by the page's own "
                           "style, from the first word to the last.==}\n\nPlain text after.\n");
    QString failure;
    QVERIFY2(exportTo(path(QStringLiteral("marked.pdf")), &failure), qPrintable(failure));
    QVERIFY(!run(QStringLiteral("pdftoppm"),
                 {QStringLiteral("-r"), QStringLiteral("40"), QStringLiteral("-f"),
                  QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
                  QStringLiteral("-png"), path("marked.pdf"), path(QStringLiteral("page"))})
                 .isNull());
    const QStringList images = QDir(m_dir->path()).entryList({QStringLiteral("page*.png")});
    QCOMPARE(images.size(), 1);
    const QImage page(path(images.first()));
    QVERIFY(!page.isNull());
    // #fff0a8, allowing for the rasteriser's rounding.
    int marked = 0;
    int top = page.height();
    for (int y = 0; y < page.height(); ++y) {
        for (int x = 0; x < page.width(); ++x) {
            const QColor c = page.pixelColor(x, y);
            if (qAbs(c.red() - 0xff) < 10 && qAbs(c.green() - 0xf0) < 10
                && qAbs(c.blue() - 0xa8) < 14) {
                ++marked;
                top = qMin(top, y);
            }
        }
    }
    // A line or two of highlighted text at 40 dpi, in the upper part of the first page.
    QVERIFY2(marked > 300, qPrintable(QString::number(marked)));
    QVERIFY2(top < page.height() / 3, qPrintable(QString::number(top)));
}

// Code far down a page, where the pane colours it only once scrolled to, is coloured in the
// PDF: highlight.js's light theme draws Python's strings in red (#d14).
void TestPdfExport::codeFarDownIsColoured()
{
    if (!m_poppler)
        QSKIP("poppler-utils (pdftotext, pdftoppm, pdfinfo) is not installed");
    if (!QFile::exists(QStringLiteral("/usr/share/javascript/highlight.js/highlight.min.js")))
        QSKIP("libjs-highlight.js is not installed");
    QByteArray text = "# Code\n\n";
    for (int i = 0; i < 150; ++i)
        text += "Paragraph " + QByteArray::number(i) + " of plain black text.\n\n";
    text += "```python\n";
    for (int i = 0; i < 20; ++i)
        text += "line" + QByteArray::number(i) + " = \"a string drawn in the theme's red\"\n";
    text += "```\n";
    windowHoldingSavedText(path(QStringLiteral("code.md")), text);
    QString failure;
    QVERIFY2(exportTo(path(QStringLiteral("code.pdf")), &failure), qPrintable(failure));
    QVERIFY(!run(QStringLiteral("pdftoppm"),
                 {QStringLiteral("-r"), QStringLiteral("60"), QStringLiteral("-png"),
                  path(QStringLiteral("code.pdf")), path(QStringLiteral("page"))})
                 .isNull());
    const QStringList images = QDir(m_dir->path()).entryList({QStringLiteral("page*.png")});
    QVERIFY(images.size() > 1);
    int red = 0;
    for (const QString &name : images) {
        const QImage page(path(name));
        QVERIFY(!page.isNull());
        for (int y = 0; y < page.height(); ++y) {
            for (int x = 0; x < page.width(); ++x) {
                const QColor c = page.pixelColor(x, y);
                if (c.red() > 150 && c.green() < 110 && c.blue() < 130 && c.red() - c.green() > 80)
                    ++red;
            }
        }
    }
    QVERIFY2(red > 200, qPrintable(QString::number(red)));
}

void TestPdfExport::pagesFollowThePagesPrintRules_data()
{
    QTest::addColumn<int>("leadingParagraphs");
    QTest::newRow("short page") << 0;
    // Over a thousand blocks: the pane keeps such a page's blocks in chunks, which the export
    // takes apart again; the rules hold all the same.
    QTest::newRow("long page") << 1100;
}

// The page's own print rules paginate: no page ends on a heading, no table row is split.
void TestPdfExport::pagesFollowThePagesPrintRules()
{
    QFETCH(int, leadingParagraphs);
    if (!m_poppler)
        QSKIP("poppler-utils (pdftotext, pdftoppm, pdfinfo) is not installed");
    // Sections of uneven lengths put headings at every height of a page; rows whose one cell
    // wraps over several lines do the same for rows.
    QByteArray text = "# Rules\n\n";
    for (int i = 0; i < leadingParagraphs; ++i)
        text += "Lead " + QByteArray::number(i) + ".\n\n";
    for (int k = 0; k < 60; ++k) {
        text += "## Heading " + QByteArray::number(k) + "\n\n";
        for (int p = 0; p < 1 + (k * 7) % 5; ++p)
            text += QByteArray("Words of the section to fill a line or two. ")
                        .repeated(1 + (k + p) % 4)
                + "\n\n";
    }
    text += "| Row | Text |\n|---|---|\n";
    for (int r = 0; r < 120; ++r)
        text += "| " + QByteArray::number(r) + " | begin" + QByteArray::number(r) + " "
            + QByteArray("filler words across the cell ").repeated(6) + "end"
            + QByteArray::number(r) + " |\n";
    windowHoldingSavedText(path(QStringLiteral("rules.md")), text);
    QString failure;
    QVERIFY2(exportTo(path(QStringLiteral("rules.pdf")), &failure), qPrintable(failure));
    const QString all = run(QStringLiteral("pdftotext"),
                            {path(QStringLiteral("rules.pdf")), QStringLiteral("-")});
    const QStringList pages = all.split(QLatin1Char('\f'));
    QVERIFY2(pages.size() > 5, qPrintable(QString::number(pages.size())));
    int rowsSeen = 0;
    for (int i = 0; i < pages.size(); ++i) {
        QStringList lines = pages.at(i).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
            lines.removeLast();
        if (i + 1 < pages.size() && !lines.isEmpty())
            QVERIFY2(!lines.last().startsWith(QLatin1String("Heading ")),
                     qPrintable(QStringLiteral("page %1 ends on %2").arg(i + 1).arg(lines.last())));
        static const QRegularExpression begin(QStringLiteral("\\bbegin(\\d+)\\b"));
        for (auto it = begin.globalMatch(pages.at(i)); it.hasNext();) {
            const QString row = it.next().captured(1);
            QVERIFY2(
                pages.at(i).contains(QStringLiteral("end") + row),
                qPrintable(QStringLiteral("row %1 is split after page %2").arg(row).arg(i + 1)));
            ++rowsSeen;
        }
    }
    QCOMPARE(rowsSeen, 120);
}

void TestPdfExport::pdfIsOnTheLocalesPaper_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("paper"); // as pdfinfo names it
    QTest::newRow("en_US: Letter") << QLocale(QLocale::English, QLocale::UnitedStates) << "letter";
    QTest::newRow("fr_CA: Letter") << QLocale(QLocale::French, QLocale::Canada) << "letter";
    QTest::newRow("de_DE: A4") << QLocale(QLocale::German, QLocale::Germany) << "A4";
}

void TestPdfExport::pdfIsOnTheLocalesPaper()
{
    if (!m_poppler)
        QSKIP("poppler-utils (pdftotext, pdftoppm, pdfinfo) is not installed");
    QFETCH(QLocale, locale);
    QFETCH(QString, paper);
    QLocale::setDefault(locale);
    windowHoldingSavedText(path(QStringLiteral("paper.md")), "# Paper\n\nOne page.\n");
    QString failure;
    QVERIFY2(exportTo(path(QStringLiteral("paper.pdf")), &failure), qPrintable(failure));
    const QString info = run(QStringLiteral("pdfinfo"), {path(QStringLiteral("paper.pdf"))});
    QVERIFY2(info.contains(QStringLiteral("(%1)").arg(paper)), qPrintable(info));
}

void TestPdfExport::pdfIsAsPrivateAsTheDocument()
{
    windowHoldingSavedText(path(QStringLiteral("diary.md")), "# Secret\n");
    QCOMPARE(::chmod(QFile::encodeName(path(QStringLiteral("diary.md"))).constData(), 0600), 0);
    QVERIFY(writeBytes(path(QStringLiteral("diary.pdf")), "old"));
    QCOMPARE(::chmod(QFile::encodeName(path(QStringLiteral("diary.pdf"))).constData(), 0644), 0);
    QString failure;
    QVERIFY2(exportTo(path(QStringLiteral("diary.pdf")), &failure), qPrintable(failure));
    // The dialog started in the document's folder, offering PDF alone, named after it.
    QCOMPARE(fakeDialogs().startFolders, QStringList {m_dir->path()});
    QCOMPARE(fakeDialogs().suggestedNames, QStringList {"diary.md.pdf"});
    QCOMPARE(fakeDialogs().filters.size(), 1);
    QCOMPARE(fakeDialogs().filters.first().size(), 1);
    QCOMPARE(fakeDialogs().filters.first().first().name, QStringLiteral("PDF File (*.pdf)"));
    QVERIFY(readBytes(path(QStringLiteral("diary.pdf"))).startsWith("%PDF-"));
    struct stat st;
    QCOMPARE(::stat(QFile::encodeName(path(QStringLiteral("diary.pdf"))).constData(), &st), 0);
    QCOMPARE(static_cast<int>(st.st_mode & 0777), 0600);
}

void TestPdfExport::noDocumentFileSaysSo()
{
    windowWithEdits(QString(), QStringLiteral("# Unsaved\n"));
    fakeDialogs().expectMessage(QStringLiteral("Save it first"));
    QVERIFY(App()->PDFItem_Action());
    QVERIFY(!existingWindow1()->session()->pdfExport()->isRunning());
}

void TestPdfExport::fullDiskKeepsTheOldFile()
{
    hostilefs::SmallDisk disk(64);
    if (!disk.ok())
        QSKIP(qPrintable(QStringLiteral("no small disk: ") + disk.error()));
    windowHoldingSavedText(path(QStringLiteral("notes.md")), "# Notes\n\nText.\n");
    const QString target = disk.path() + QStringLiteral("/notes.pdf");
    QVERIFY(writeBytes(target, "the old PDF"));
    disk.fill();
    QString failure;
    const bool exported = exportTo(target, &failure, QStringLiteral("could not be exported"));
    QVERIFY(!exported);
    QVERIFY2(failure.contains(QStringLiteral("space"), Qt::CaseInsensitive), qPrintable(failure));
    QCOMPARE(readBytes(target), QByteArray("the old PDF"));
    // Nothing half-written is left beside it, nor the hidden page beside the document.
    QCOMPARE(entries(disk.path()), (QStringList {".filler", "notes.pdf"}));
    QCOMPARE(entries(m_dir->path()), QStringList {"notes.md"});
}

void TestPdfExport::stopEndsItAndLeavesNothing()
{
    // Enough math that typesetting it all for print takes well beyond the sign's delay.
    QByteArray text = "# Many formulas\n\n";
    for (int i = 0; i < 3000; ++i)
        text += "Step \\\\(x_{" + QByteArray::number(i) + "} = \\frac{a^2}{b_"
            + QByteArray::number(i) + "}\\\\).\n\n";
    auto *w = windowHoldingSavedText(path(QStringLiteral("long.md")), text);
    PdfExport *pdf = w->session()->pdfExport();
    QSignalSpy finished(pdf, &PdfExport::finished);
    QSignalSpy failed(pdf, &PdfExport::failed);
    auto *sign = w->findChild<BusySign *>(QStringLiteral("PdfSign"));
    QVERIFY(sign);
    fakeDialogs().expectSaveFile(path(QStringLiteral("long.pdf")));
    QVERIFY(App()->PDFItem_Action());
    QVERIFY(pdf->isRunning());
    // The window is not held: the editor takes typing while the PDF is made.
    QTRY_VERIFY(sign->isVisible());
    QVERIFY(pdf->isRunning());
    QTest::mouseClick(sign->findChild<QPushButton *>(QStringLiteral("BusySignStop")),
                      Qt::LeftButton);
    QVERIFY(!pdf->isRunning());
    QVERIFY(!sign->isVisible());
    QCOMPARE(entries(m_dir->path()), QStringList {"long.md"});
    // Nothing comes of the stopped export later either; a new one (of a short document, so
    // that a loaded machine does not make the test slow) still works.
    QVERIFY(windowHoldingSavedText(path(QStringLiteral("short.md")), "Step \\(x = 1\\).\n"));
    QCOMPARE(existingWindow1()->session()->pdfExport(), pdf);
    QString failure;
    QVERIFY2(exportTo(path(QStringLiteral("again.pdf")), &failure), qPrintable(failure));
    QCOMPARE(finished.size(), 1);
    QCOMPARE(failed.size(), 0);
    QCOMPARE(entries(m_dir->path()), (QStringList {"again.pdf", "long.md", "short.md"}));
}

QW_GUI_TEST_MAIN(TestPdfExport)
#include "tst_pdfexport.moc"
