#pragma once

#include "files/fileitem.h"

#include <QByteArray>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

// The personal dictionary: words the user added, one file shared by every language,
// "Quillweave.words" in the configuration folder. UTF-8, one word a line; blank lines, a
// byte-order mark, CR line ends and repeated words are tolerated when read and never written.
QStringList parsePersonalWords(const QByteArray &bytes);
QByteArray formatPersonalWords(const QStringList &words);
FileItem personalWordsFileItem();

// The words every document's checker accepts beyond its dictionary: the personal dictionary,
// and the words the user chose to Ignore, which are forgotten when the program quits. One
// object serves every document window the program makes.
class SpellingWords : public QObject
{
    Q_OBJECT

public:
    // Reads `personalFile` (null: no personal dictionary is kept, as when no configuration
    // folder is known).
    explicit SpellingWords(const FileItem &personalFile, QObject *parent = nullptr);

    QStringList personalWords() const { return m_personal; }
    // Whether the word is accepted: as it was added or ignored, or with a capital first letter
    // (a personal "quill" accepts "Quill" at the start of a sentence, not the other way round).
    bool accepts(const QString &word) const;

    // Adds `word` to the personal dictionary and writes the file at once, keeping words that
    // another copy of the program added meanwhile. The word is accepted from now on whatever
    // happens to the file; an empty result means it is on disk too, otherwise the reason it is
    // not (a personal dictionary that exists but cannot be read is never written over).
    QString addToPersonal(const QString &word);
    // Accepts `word` until the program quits.
    void ignore(const QString &word);

    FileItem personalFile() const { return m_file; }
    // Why the personal dictionary could not be read at start; empty when it was, or had not
    // been made yet.
    QString readError() const { return m_readError; }

Q_SIGNALS:
    // `word` is accepted from now on.
    void wordAccepted(const QString &word);

private:
    FileItem m_file;
    QString m_readError;
    QStringList m_personal;
    QSet<QString> m_personalSet;
    QSet<QString> m_ignored;
};
