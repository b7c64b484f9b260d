/*
 * Holds the personal dictionary's file format and the in-memory word lists that every checker
 * consults. The parse and format helpers turn the file's bytes into a de-duplicated word list and
 * back. SpellingWords reads the file once when built, then keeps a list in file order beside a set
 * for lookups; the Ignore set lives only in memory. Each word that becomes accepted, whether
 * added, ignored or found on disk during a save, is announced once through wordAccepted.
 */
#include "spelling/spellingwords.h"

#include "settings/configfolder.h"

#include <cstdio>

namespace {

const QString kPersonalFileName = QStringLiteral("Quillweave.words");

struct ReadWords
{
    QStringList words;
    QString error; // set when the file exists but cannot be read
};

// A null or missing file yields no words and no error, so a dictionary not made yet looks the same
// as an empty one; only a failed read sets `error`, with a generic reason when the file gives
// none.
ReadWords readWords(const FileItem &file)
{
    if (file.isNull() || !file.exists())
        return {};
    const FileItem::ReadResult read = file.readAll();
    if (!read.bytes)
        return {{}, read.error.isEmpty() ? QStringLiteral("it could not be read") : read.error};
    return {parsePersonalWords(*read.bytes), {}};
}

void report(const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
}

} // namespace

QStringList parsePersonalWords(const QByteArray &bytes)
{
    // trimmed() below also strips the CR of a CR LF line end, so "quill\r\n" reads as "quill"; the
    // first copy of a repeated word keeps its place and later copies are dropped.
    QString text = QString::fromUtf8(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    QStringList words;
    QSet<QString> seen;
    for (QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
        const QString word = line.trimmed().toString();
        if (word.isEmpty() || seen.contains(word))
            continue;
        seen.insert(word);
        words.append(word);
    }
    return words;
}

QByteArray formatPersonalWords(const QStringList &words)
{
    QByteArray bytes;
    QSet<QString> seen;
    for (const QString &word : words) {
        // simplified() trims and collapses inner whitespace, so "  quill  " is written as "quill",
        // while "two words" still holds a space and is left out, as are empty entries; every kept
        // word ends with '\n', and an empty list gives empty bytes.
        const QString clean = word.simplified();
        if (clean.isEmpty() || clean.contains(QLatin1Char(' ')) || seen.contains(clean))
            continue;
        seen.insert(clean);
        bytes += clean.toUtf8() + '\n';
    }
    return bytes;
}

FileItem personalWordsFileItem()
{
    return configFileItem(kPersonalFileName);
}

SpellingWords::SpellingWords(const FileItem &personalFile, QObject *parent)
    : QObject(parent), m_file(personalFile)
{
    const ReadWords read = readWords(m_file);
    m_readError = read.error;
    // An unreadable file leaves the lists empty, and the reason stays in m_readError for
    // readError().
    if (!m_readError.isEmpty()) {
        report(QStringLiteral("Quillweave: the personal dictionary %1 could not be read: %2\n")
                   .arg(m_file.nativePath(), m_readError));
    }
    m_personal = read.words;
    m_personalSet = QSet<QString>(m_personal.begin(), m_personal.end());
}

QString SpellingWords::addToPersonal(const QString &word)
{
    const QString clean = word.trimmed();
    if (clean.isEmpty())
        return {};
    // The word goes into memory and is announced before the file is touched, so it is accepted
    // even when the save below fails.
    if (!m_personalSet.contains(clean)) {
        m_personal.append(clean);
        m_personalSet.insert(clean);
        Q_EMIT wordAccepted(clean);
    }
    if (m_file.isNull())
        return QStringLiteral("the user's configuration folder is not known");
    // What is on disk now, so that words another copy of the program added are kept.
    const ReadWords onDisk = readWords(m_file);
    // A file that exists but cannot be read is never written, so words in it are not lost.
    if (!onDisk.error.isEmpty())
        return onDisk.error;
    // Disk order comes first, then any word known here but absent on disk; for example disk "a, b"
    // and memory "b, c" give "a, b, c".
    QStringList merged = onDisk.words;
    for (const QString &known : std::as_const(m_personal)) {
        if (!merged.contains(known))
            merged.append(known);
    }
    // Words another copy of the program saved are adopted here and announced, so both copies then
    // accept them.
    for (const QString &other : std::as_const(merged)) {
        if (!m_personalSet.contains(other)) {
            m_personal.append(other);
            m_personalSet.insert(other);
            Q_EMIT wordAccepted(other);
        }
    }
    // The result is whatever writeConfigFile reports for the merged list.
    return writeConfigFile(m_file, formatPersonalWords(merged));
}

bool SpellingWords::accepts(const QString &word) const
{
    if (m_personalSet.contains(word) || m_ignored.contains(word))
        return true;
    // Only a capitalised word gets the second lookup: "Quill" is also tried as "quill", while
    // "quill" never matches a stored "Quill".
    if (word.isEmpty() || !word.at(0).isUpper())
        return false;
    QString lowered = word;
    lowered[0] = word.at(0).toLower();
    return m_personalSet.contains(lowered) || m_ignored.contains(lowered);
}

void SpellingWords::ignore(const QString &word)
{
    // Empty and already ignored words are skipped, so wordAccepted is emitted once per ignored
    // word.
    if (word.isEmpty() || m_ignored.contains(word))
        return;
    m_ignored.insert(word);
    Q_EMIT wordAccepted(word);
}
