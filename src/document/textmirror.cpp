#include "document/textmirror.h"

#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace {

// An edit that brings more than this is read with the rest of the text when it is next asked
// for, not as it comes: reading a document in goes no slower for being followed.
constexpr qsizetype kReadLater = 16 * TextMirror::kPieceSize;

// `text` as pieces of kPieceSize, appended to `pieces`.
void appendPieces(QStringList &pieces, QStringView text)
{
    for (qsizetype at = 0; at < text.size(); at += TextMirror::kPieceSize)
        pieces << text.mid(at, TextMirror::kPieceSize).toString();
}

} // namespace

TextMirror::TextMirror(QTextDocument *document, QObject *parent)
    : QObject(parent), m_document(document)
{
    connect(document, &QTextDocument::contentsChange, this, &TextMirror::changed);
}

QStringList TextMirror::pieces() const
{
    if (m_stale)
        readAll();
    return m_pieces;
}

void TextMirror::readAll() const
{
    const QString text = m_document->toRawText();
    m_pieces.clear();
    appendPieces(m_pieces, text);
    m_size = text.size();
    m_stale = false;
}

void TextMirror::forget()
{
    m_stale = true;
    m_pieces.clear();
}

void TextMirror::changed(int from, int removed, int added)
{
    if (m_stale)
        return;
    // The end of the document's last block is not part of its text; an edit's numbers may
    // count it.
    const qsizetype size = m_document->characterCount() - 1;
    const qsizetype gone = std::min<qsizetype>(removed, m_size - from);
    const qsizetype come = std::min<qsizetype>(added, size - from);
    if (from < 0 || from > m_size || gone < 0 || come < 0 || m_size - gone + come != size
        || come > kReadLater) {
        forget();
        return;
    }
    QString text;
    if (come > 0) {
        QTextCursor cursor(m_document);
        cursor.setPosition(from);
        cursor.setPosition(from + come, QTextCursor::KeepAnchor);
        text = cursor.selectedText();
        if (text.size() != come) {
            forget();
            return;
        }
    }
    // The pieces from the one that holds `from` to the one that holds the end of what went
    // are made again: what was before it in the first, the new text, what was after it in the
    // last.
    qsizetype first = 0;
    qsizetype firstStart = 0;
    while (first + 1 < m_pieces.size() && firstStart + m_pieces.at(first).size() <= from)
        firstStart += m_pieces.at(first++).size();
    qsizetype last = first;
    qsizetype lastStart = firstStart;
    while (last + 1 < m_pieces.size() && lastStart + m_pieces.at(last).size() < from + gone)
        lastStart += m_pieces.at(last++).size();
    QString made;
    if (!m_pieces.isEmpty()) {
        const QStringView before = QStringView(m_pieces.at(first)).left(from - firstStart);
        const QStringView after = QStringView(m_pieces.at(last)).mid(from + gone - lastStart);
        made.reserve(before.size() + text.size() + after.size());
        made.append(before).append(text).append(after);
    } else {
        made = text;
    }
    QStringList replacement;
    if (made.size() <= 2 * kPieceSize) {
        if (!made.isEmpty())
            replacement << made;
    } else {
        appendPieces(replacement, made);
    }
    if (!m_pieces.isEmpty())
        m_pieces.remove(first, last - first + 1);
    for (qsizetype i = 0; i < replacement.size(); ++i)
        m_pieces.insert(first + i, replacement.at(i));
    m_size = size;
}
