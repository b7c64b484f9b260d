#include "files/filetype.h"

QList<FileType> documentFileTypes()
{
    return {
        {QStringLiteral("Text File (*.txt)"), QStringLiteral("TEXT"), {QStringLiteral("txt")}},
        {QStringLiteral("Mark Down (*.md)"), QStringLiteral("TEXT"), {QStringLiteral("md")}},
    };
}

qsizetype typeIndexForName(const QString &fileName, const QList<FileType> &types)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return 0;
    const QString extension = fileName.mid(dot + 1);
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
