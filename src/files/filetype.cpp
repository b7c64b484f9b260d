/*
 * Tables of the file types that the open and save dialogs offer, with helpers that turn a table
 * into a QFileDialog name filter and find the entry that matches a file's extension. The index
 * from typeIndexForName points into whatever list it is given, so it must get the same table that
 * built the filter.
 */
#include "files/filetype.h"

QList<FileType> documentFileTypes()
{
    return {
        {QStringLiteral("Text File (*.txt)"), QStringLiteral("TEXT"), {QStringLiteral("txt")}},
        {QStringLiteral("Mark Down (*.md)"), QStringLiteral("TEXT"), {QStringLiteral("md")}},
    };
}

QList<FileType> openFileTypes()
{
    const QString md = QStringLiteral("md");
    const QString markdown = QStringLiteral("markdown");
    const QString txt = QStringLiteral("txt");
    return {
        {QStringLiteral("Markdown and Text (*.md *.markdown *.txt)"),
         QStringLiteral("TEXT"),
         {md, markdown, txt}},
        {QStringLiteral("Markdown (*.md *.markdown)"), QStringLiteral("TEXT"), {md, markdown}},
        {QStringLiteral("Text File (*.txt)"), QStringLiteral("TEXT"), {txt}},
        {QStringLiteral("All Files (*)"), QStringLiteral("****"), {}},
    };
}

qsizetype typeIndexForName(const QString &fileName, const QList<FileType> &types)
{
    // Only the last dot counts, so "a.tar.md" gives "md". A name ending in a dot gives an empty
    // extension, which matches nothing.
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return 0;
    const QString extension = fileName.mid(dot + 1);
    // The first match wins. With openFileTypes, "notes.md" gets index 0, the combined type. "All
    // Files" lists no extensions and never matches.
    for (qsizetype i = 0; i < types.size(); ++i) {
        if (types[i].extensions.contains(extension, Qt::CaseInsensitive))
            return i;
    }
    return 0;
}

QString dialogFilter(const QList<FileType> &types)
{
    QStringList labels;
    for (const FileType &type : types)
        labels << type.name;
    return labels.join(QLatin1String(";;"));
}
