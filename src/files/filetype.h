#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// A file type as the open and save dialogs offer it.
struct FileType
{
    QString name; // the label the dialog shows, pattern included: "Mark Down (*.md)"
    QString macType; // four-letter type code; kept for the record, Linux dialogs ignore it
    QStringList extensions; // without the dot
};

// The two types of the New and Open dialogs, text first.
QList<FileType> documentFileTypes();

// The type a file called `fileName` belongs to, by its extension (ignoring case): the index in
// `types`, or 0 when none matches. The save dialog starts on it, so that "Example.md" is
// offered under "Mark Down (*.md)".
qsizetype typeIndexForName(const QString &fileName, const QList<FileType> &types);

// A name filter for QFileDialog: the labels joined by ";;".
QString dialogFilter(const QList<FileType> &types);
