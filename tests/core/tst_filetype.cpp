/*
 * Checks the file types offered to the open and save dialogs: the document types, the open types,
 * and the export types built from the output formats' table. dialogFilter joins type names with
 * ;;, and the bracketed patterns in each name must match the extensions the type records.
 * exportFormat is checked both against fixed rows and against every row of kOutputFormats.
 * typeIndexForName is checked for how it picks a document type from a suggested file name.
 */
#include "export/exportformats.h"
#include "files/filetype.h"
#include "formats/outputformats.h"

#include <QTest>

class TestFileType : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void documentTypes();
    void openTypes();
    void exportTypes_data();
    void exportTypes();
    void exportTypesFollowTheTable_data();
    void exportTypesFollowTheTable();
    void typeOfASuggestedName_data();
    void typeOfASuggestedName();
};

void TestFileType::documentTypes()
{
    // Order matters: index 0 is text and index 1 Markdown, the indices typeOfASuggestedName
    // expects.
    const QList<FileType> types = documentFileTypes();
    QCOMPARE(types.size(), 2);
    QCOMPARE(types[0].name, QStringLiteral("Text File (*.txt)"));
    QCOMPARE(types[0].macType, QStringLiteral("TEXT"));
    QCOMPARE(types[0].extensions, QStringList {"txt"});
    QCOMPARE(types[1].name, QStringLiteral("Mark Down (*.md)"));
    QCOMPARE(types[1].macType, QStringLiteral("TEXT"));
    QCOMPARE(types[1].extensions, QStringList {"md"});
    QCOMPARE(dialogFilter(types), QStringLiteral("Text File (*.txt);;Mark Down (*.md)"));
}

void TestFileType::openTypes()
{
    const QList<FileType> types = openFileTypes();
    QCOMPARE(
        dialogFilter(types),
        QStringLiteral("Markdown and Text (*.md *.markdown *.txt);;Markdown (*.md *.markdown);;"
                       "Text File (*.txt);;All Files (*)"));
    // The patterns the dialog filters by are the ones in each label; they must name the same
    // extensions the type records, or the default suffix and the listing disagree.
    for (const FileType &type : types) {
        const qsizetype open = type.name.indexOf(QLatin1Char('('));
        // open > 0 requires a label before the bracket.
        QVERIFY2(open > 0 && type.name.endsWith(QLatin1Char(')')), qPrintable(type.name));
        // Takes the text between the first '(' and the final ')' and splits it at spaces into
        // patterns.
        const QStringList patterns = type.name.mid(open + 1).chopped(1).split(QLatin1Char(' '));
        QStringList expected;
        for (const QString &extension : type.extensions)
            expected << QStringLiteral("*.") + extension;
        // A type with no extensions, such as All Files, filters by a lone *.
        if (expected.isEmpty())
            expected << QStringLiteral("*");
        QCOMPARE(patterns, expected);
    }
}

void TestFileType::exportTypes_data()
{
    // Fixed expectations for four targets; the table-driven test below covers every row.
    QTest::addColumn<int>("target");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("macType");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("HTML") << int(TargetFormat::Html) << "HTML File (*.html)"
                          << "HTML"
                          << "html"
                          << ".html";
    QTest::newRow("RTF") << int(TargetFormat::Rtf) << "RTF File (*.rtf)"
                         << "RTF"
                         << "rtf"
                         << ".rtf";
    QTest::newRow("LaTeX") << int(TargetFormat::Latex) << "LaTeX File (*.tex)"
                           << "TEX"
                           << "tex"
                           << ".tex";
    QTest::newRow("ODT") << int(TargetFormat::OpenDocument) << "ODT File (*.odt)"
                         << "ODT"
                         << "odt"
                         << ".odt";
}

void TestFileType::exportTypes()
{
    QFETCH(int, target);
    const ExportFormat format = exportFormat(TargetFormat(target));
    QCOMPARE(int(format.target), target);
    QTEST(format.type.name, "name");
    QTEST(format.type.macType, "macType");
    QTEST(format.type.extensions.value(0), "extension");
    QTEST(format.suffix, "suffix");
}

namespace {

// Converts a table field given as std::string_view, passing its size since a view need not end in
// NUL.
QString fromTable(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

// One row per row of the output formats' table, so that a format added there is checked here:
// the save dialog offers the table's type, and its label filters by the table's extension.
void TestFileType::exportTypesFollowTheTable_data()
{
    QTest::addColumn<int>("target");
    // Row names come from displayName, copied into a std::string so c_str gives a NUL-terminated
    // name.
    for (const OutputFormat &row : kOutputFormats)
        QTest::newRow(std::string(row.displayName).c_str()) << int(row.id);
}

void TestFileType::exportTypesFollowTheTable()
{
    QFETCH(int, target);
    // outputFormat must return the row whose id is this target.
    const OutputFormat &row = outputFormat(TargetFormat(target));
    QCOMPARE(int(row.id), target);
    const ExportFormat format = exportFormat(TargetFormat(target));
    QCOMPARE(int(format.target), target);
    QCOMPARE(format.type.name, fromTable(row.dialogLabel));
    QCOMPARE(format.type.macType, fromTable(row.typeCode));
    QCOMPARE(format.type.extensions, QStringList {fromTable(row.extension)});
    QCOMPARE(format.suffix, QLatin1Char('.') + fromTable(row.extension));
    // The label must end in the pattern for the extension, e.g. " (*.html)" for html.
    QVERIFY2(format.type.name.endsWith(QStringLiteral(" (*.") + fromTable(row.extension) + u')'),
             qPrintable(format.type.name));
}

void TestFileType::typeOfASuggestedName_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<int>("index");
    QTest::newRow("Example.md is Markdown") << "Example.md" << 1;
    QTest::newRow("notes.txt is text") << "notes.txt" << 0;
    // Extensions compare without regard to case.
    QTest::newRow("upper case extension") << "NOTES.MD" << 1;
    QTest::newRow("no extension: the first type") << "notes" << 0;
    // .markdown is not among the document types, so the first type is chosen.
    QTest::newRow("unknown extension: the first type") << "notes.markdown" << 0;
    // Only the part after the last dot counts, so a.md.txt is text.
    QTest::newRow("only the last extension counts") << "a.md.txt" << 0;
}

void TestFileType::typeOfASuggestedName()
{
    QFETCH(QString, fileName);
    // The returned index is into the given list; cast to int to match the column.
    QTEST(int(typeIndexForName(fileName, documentFileTypes())), "index");
}

QTEST_GUILESS_MAIN(TestFileType)
#include "tst_filetype.moc"
