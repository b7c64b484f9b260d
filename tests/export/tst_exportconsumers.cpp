// The exports opened by the programs that read them: the ODT and RTF by LibreOffice, the LaTeX
// by pdflatex. Each case is skipped, with the reason, where its reader is not installed.

#include "converter/runconverter.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A 2x2 red PNG.
const QByteArray kPng = QByteArray::fromHex(
    "89504e470d0a1a0a0000000d4948445200000002000000020802000000fdd49a7300000016494441"
    "5408d763fccfc0c0c0c0c0c4c0c0c0c0c000000d1d01032be9a6c80000000049454e44ae426082");

// Metadata lines, a footnote, a table with a right-aligned column, an image and indented code. The
// image refers to pixel.png, which initTestCase() writes beside the document. The readers' checks
// look for the heading, "Mars" and the footnote text.
const QByteArray kDocument = "Title: Export Check\n"
                             "Author: Quillweave\n"
                             "\n"
                             "# Quillweave Export Check\n"
                             "\n"
                             "A paragraph with *emphasis*, **strength** and a note.[^1]\n"
                             "\n"
                             "| Planet | Moons |\n"
                             "|--------|------:|\n"
                             "| Mars   | 2     |\n"
                             "\n"
                             "![A red square](pixel.png)\n"
                             "\n"
                             "    indented code\n"
                             "\n"
                             "[^1]: The footnote text.\n";

// ok is true only for a normal exit with code 0; output holds standard output and standard error
// together.
struct Run
{
    bool ok = false;
    QString output;
};

Run run(const QString &program, const QStringList &arguments, const QString &folder)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    // Merging the channels lets a failure message show the program's error output next to its
    // normal output.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    Run result;
    // A program that fails to start leaves ok false and output empty.
    if (!process.waitForStarted(-1))
        return result;
    // -1 waits with no time limit.
    process.waitForFinished(-1);
    result.output = QString::fromLocal8Bit(process.readAll());
    result.ok = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    return result;
}

QString pdfText(const QString &pdf)
{
    // The "-" argument makes pdftotext write the text to standard output, which run() returns.
    return run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}, QDir::tempPath()).output;
}

} // namespace

class TestExportConsumers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void libreOfficeOpensTheExport_data();
    void libreOfficeOpensTheExport();
    void latexCompiles();

private:
    QString convert(TargetFormat format, const QString &name);
    QTemporaryDir m_dir;
};

void TestExportConsumers::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QFile doc(m_dir.filePath(QStringLiteral("check.md")));
    QVERIFY(doc.open(QIODevice::WriteOnly));
    doc.write(kDocument);
    doc.close();
    QFile png(m_dir.filePath(QStringLiteral("pixel.png")));
    QVERIFY(png.open(QIODevice::WriteOnly));
    png.write(kPng);
}

// Runs the converter directly, with QW_STAGE_DIR as base folder, on check.md. An empty result
// means failure, which callers check with QVERIFY.
QString TestExportConsumers::convert(TargetFormat format, const QString &name)
{
    const FileItem output(m_dir.filePath(name));
    const ConverterResult result
        = RunConverter(FileItem(QStringLiteral(QW_STAGE_DIR)), format,
                       FileItem(m_dir.filePath(QStringLiteral("check.md"))), output);
    return result.ok ? output.path() : QString();
}

void TestExportConsumers::libreOfficeOpensTheExport_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("name");
    QTest::newRow("ODT") << int(TargetFormat::OpenDocument) << QStringLiteral("check.odt");
    QTest::newRow("RTF") << int(TargetFormat::Rtf) << QStringLiteral("check.rtf");
}

void TestExportConsumers::libreOfficeOpensTheExport()
{
    QFETCH(int, format);
    QFETCH(QString, name);
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty())
        QSKIP("LibreOffice (soffice) is not installed");

    const QString exported = convert(TargetFormat(format), name);
    QVERIFY(!exported.isEmpty());
    // Points LibreOffice's user profile at a throwaway folder that is removed when the case ends.
    QTemporaryDir profile;
    // Each export gets its own output folder because both base names give check.pdf: check.odt and
    // check.rtf would otherwise write the same file.
    const QString pdfFolder = m_dir.filePath(name + QStringLiteral(".pdf.d"));
    const Run converted
        = run(soffice,
              {QStringLiteral("-env:UserInstallation=file://") + profile.path(),
               QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("pdf"),
               QStringLiteral("--outdir"), pdfFolder, exported},
              m_dir.path());
    QVERIFY2(converted.ok, qPrintable(converted.output));
    const QString pdf = pdfFolder + QLatin1Char('/') + QFileInfo(name).completeBaseName()
        + QStringLiteral(".pdf");
    QVERIFY2(QFile::exists(pdf), qPrintable(converted.output));
    const QString text = pdfText(pdf);
    QVERIFY2(text.contains(QStringLiteral("Quillweave Export Check")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("Mars")));
    QVERIFY(text.contains(QStringLiteral("The footnote text.")));
}

void TestExportConsumers::latexCompiles()
{
    const QString pdflatex = QStandardPaths::findExecutable(QStringLiteral("pdflatex"));
    if (pdflatex.isEmpty())
        QSKIP("pdflatex is not installed");

    const QString tex = convert(TargetFormat::Latex, QStringLiteral("check.tex"));
    QVERIFY(!tex.isEmpty());
    // pdflatex runs in the document folder, so check.tex finds pixel.png and writes check.pdf
    // there. Non-stop mode with halt-on-error stops at the first error instead of waiting for
    // input.
    const Run compiled = run(pdflatex,
                             {QStringLiteral("-interaction=nonstopmode"),
                              QStringLiteral("-halt-on-error"), QStringLiteral("check.tex")},
                             m_dir.path());
    // Only the last 2000 characters of the log are shown on failure.
    QVERIFY2(compiled.ok, qPrintable(compiled.output.right(2000)));
    const QString text = pdfText(m_dir.filePath(QStringLiteral("check.pdf")));
    QVERIFY2(text.contains(QStringLiteral("Quillweave Export Check")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("Mars")));
}

QTEST_GUILESS_MAIN(TestExportConsumers)
#include "tst_exportconsumers.moc"
