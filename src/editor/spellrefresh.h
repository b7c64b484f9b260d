#pragma once

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTimer>

#include <functional>

class QPlainTextEdit;
class QSyntaxHighlighter;
class QTextBlock;

// Highlights an editor's blocks again when the spell checker's answers change (a dictionary is
// ready, checking is switched off, a word's verdict came back from the worker, a word was added
// to the dictionary), so that the highlighter asks the checker again.
//
// The blocks on screen go first; the rest follow in slices of a few milliseconds between
// events, so a large document never holds the typing. For changed words only the blocks that
// hold one of them are highlighted again.
class SpellRefresh : public QObject
{
    Q_OBJECT

public:
    explicit SpellRefresh(QPlainTextEdit *editor, QObject *parent = nullptr);

    // The highlighter that asks the checker; without one, the first QSyntaxHighlighter on the
    // editor's document is used.
    void setHighlighter(QSyntaxHighlighter *highlighter);
    // The highlighter in use (null: none on the editor's document).
    QSyntaxHighlighter *highlighter() const;

    // While `settled` says no (the checker still has words at its worker), changed words
    // refresh only the blocks on screen; the pass over the whole document waits until it says
    // yes, so that a document full of new words is walked once, not once per answer.
    void setSettledCheck(std::function<bool()> settled) { m_settled = std::move(settled); }

    // Called before each slice of work (the checker starts a new burst there).
    void setSliceStart(std::function<void()> sliceStart) { m_sliceStart = std::move(sliceStart); }

    // Every block, after a change that may concern any word.
    void refreshAll();
    // The blocks holding one of `words`.
    void refreshWords(const QSet<QString> &words);

    bool isIdle() const { return !m_all && m_words.isEmpty(); }

Q_SIGNALS:
    // Every block asked for has been highlighted again.
    void finished();

private:
    void start();
    void step();
    void refreshBlock(QSyntaxHighlighter *highlighter, const QTextBlock &block);

    QPlainTextEdit *m_editor;
    QPointer<QSyntaxHighlighter> m_highlighter;
    std::function<bool()> m_settled;
    std::function<void()> m_sliceStart;
    QTimer m_timer;
    bool m_all = false;
    QSet<QString> m_words;
    bool m_visibleFirst = false;
    int m_next = 0; // block number
    int m_remaining = 0; // blocks still to visit in this pass
};
