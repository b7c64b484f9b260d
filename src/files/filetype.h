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

// The two types of the save dialogs (New, and Save for a document without a file), text first.
QList<FileType> documentFileTypes();

// The types of the Open dialog. The first, which the dialog starts on, takes every document
// the program reads (.md, .markdown, .txt); then each kind alone; last every file, since a
// Markdown document may carry any name.
QList<FileType> openFileTypes();

// The type a file called `fileName` belongs to, by its extension (ignoring case): the index in
// `types`, or 0 when none matches. The save dialog starts on it, so that "Example.md" is
// offered under "Mark Down (*.md)".
qsizetype typeIndexForName(const QString &fileName, const QList<FileType> &types);

// A name filter for QFileDialog: the labels joined by ";;".
QString dialogFilter(const QList<FileType> &types);
