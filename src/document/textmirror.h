#pragma once

#include <QObject>
#include <QStringList>

class QTextDocument;

// A text document's text, kept beside it in pieces as each edit leaves it. Taking the whole
// text is then a copy of the list of pieces, not a walk through the document: at 10 MB that
// walk (QTextDocument::toRawText()) holds the editor up for about 70 ms, which the live
// preview would cost every keystroke it takes. An edit costs about the size of one piece.
//
// The pieces follow QTextDocument::contentsChange. After an edit whose numbers do not add up
// to the document's length, or one that brings much text (a document read, a large paste),
// the pieces are read from the document again when next asked for.
class TextMirror : public QObject
{
    Q_OBJECT

public:
    explicit TextMirror(QTextDocument *document, QObject *parent = nullptr);

    // The text as QTextDocument::toRawText() gives it, in pieces that joined make it.
    QStringList pieces() const;

    static constexpr qsizetype kPieceSize = 32 * 1024;

private:
    void changed(int from, int removed, int added);
    void readAll() const;
    // The pieces are read from the document again when next asked for.
    void forget();

    QTextDocument *m_document;
    mutable QStringList m_pieces;
    mutable qsizetype m_size = 0;
    mutable bool m_stale = true; // read again when next asked for
};
