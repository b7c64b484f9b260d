#pragma once

#include "spelling/dictionaries.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>

// A small Hunspell dictionary written for a test: `code`.aff declaring `encoding` (with `try`,
// the letters suggestions may change, already in that encoding) and `code`.dic holding `words`,
// given as bytes in that encoding. Null when the files could not be written.
inline DictionaryInfo writeFixtureDictionary(const QString &folder, const QString &code,
                                             const QByteArray &encoding,
                                             const QByteArray &tryLetters,
                                             const QList<QByteArray> &words)
{
    QDir().mkpath(folder);
    const QString aff = QDir(folder).filePath(code + QStringLiteral(".aff"));
    const QString dic = QDir(folder).filePath(code + QStringLiteral(".dic"));
    QFile affFile(aff);
    QFile dicFile(dic);
    if (!affFile.open(QIODevice::WriteOnly) || !dicFile.open(QIODevice::WriteOnly))
        return {};
    affFile.write("# a test dictionary\nSET " + encoding + "\nTRY " + tryLetters + "\n");
    dicFile.write(QByteArray::number(words.size()) + '\n');
    for (const QByteArray &word : words)
        dicFile.write(word + '\n');
    return {code, dic, aff};
}
