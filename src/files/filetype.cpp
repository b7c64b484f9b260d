#include "files/filetype.h"

QList<FileType> documentFileTypes()
{
    return {
        {QStringLiteral("Text File (*.txt)"), QStringLiteral("TEXT"), {QStringLiteral("txt")}},
        {QStringLiteral("Mark Down (*.md)"), QStringLiteral("TEXT"), {QStringLiteral("md")}},
    };
}

QString dialogFilter(const QList<FileType> &types)
{
    QStringList labels;
    for (const FileType &type : types)
        labels << type.name;
    return labels.join(QLatin1String(";;"));
}
