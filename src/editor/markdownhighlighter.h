#pragma once

#include "editor/highlighttheme.h"

#include <QDeadlineTimer>
#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <QTimer>

class QPlainTextEdit;
class SpellChecker;

// Markdown and MultiMarkdown highlighting for the editor (the constructs come from scanLine,
// their looks from HighlightTheme), with misspelt prose underlined when a SpellChecker is set.
//
// It stays quick on documents of megabytes. QSyntaxHighlighter on its own highlights every
// block a change touches, and every block after it whose state changes, before the change
// returns: all 10 MB when a document is loaded, and everything below a fence opened at the top.
// Here a change highlights its own blocks, and what follows while a few milliseconds last; the
// rest is done in slices from a zero timer (the blocks on screen first, also after a scroll),
// so the event loop never waits long. A block is up to date when its state records the state
// of the block before it as that block now ends (see isStale()); a block not reached yet
// keeps its old look.
class MarkdownHighlighter : public QSyntaxHighlighter
{
    Q_OBJECT

public:
    // Highlights `editor`'s document for as long as both live; `spelling` may be null.
    explicit MarkdownHighlighter(QPlainTextEdit *editor, SpellChecker *spelling = nullptr);

    SpellChecker *spellChecker() const { return m_spelling; }
    // Checks the prose with `spelling` (null: none) from now on, everywhere.
    void setSpellChecker(SpellChecker *spelling);
    void setTheme(const HighlightTheme &theme);

    // Highlights the blocks on screen again now, for instance after a word was added to the
    // dictionary; the others keep their look until they are highlighted for another reason.
    void rehighlightVisible();
    // Highlights every block again: those on screen now, the rest in the background (the
    // dictionary or the checker's language changed).
    void rehighlightEverything();
    // Highlights `block` again now, spelling marks included (a word of it was judged anew).
    // QSyntaxHighlighter::rehighlightBlock() would keep the block's look: only the highlighter's
    // own passes change it.
    void rehighlightLine(const QTextBlock &block) { highlightOne(block); }

    // `block` lies inside a fenced code block, as far as it has been highlighted (a block not
    // highlighted yet is not).
    bool isInsideFence(const QTextBlock &block) const;

    // No block waits to be highlighted.
    bool isSettled() const { return m_dirtyFrom < 0; }

Q_SIGNALS:
    // Every block is highlighted (emitted when the background work ends).
    void settled();

protected:
    void highlightBlock(const QString &text) override;

private:
    void contentsChanged(int from, int removed, int added);
    bool isStale(const QTextBlock &block) const;
    void highlightOne(const QTextBlock &block);
    // Highlights the stale blocks from `block` on, through block `through` and then until one
    // is up to date, stopping when `deadline` has passed and block `atLeast` is done. The
    // first block left for later, or an invalid block when caught up.
    QTextBlock catchUp(QTextBlock block, int through, int atLeast, const QDeadlineTimer &deadline);
    void highlightVisible(const QDeadlineTimer &deadline);
    void scheduleFrom(int blockNumber);
    void work();
    void mergeFormat(int start, int length, const QTextCharFormat &format);

    QPlainTextEdit *m_editor;
    SpellChecker *m_spelling;
    HighlightTheme m_theme;
    QTimer m_worker;
    int m_dirtyFrom = -1; // the first block that may be stale; -1: none
    QTextBlock m_target; // the one block highlightBlock() highlights; others keep their look
    bool m_applying = false;
    bool m_inChange = false; // inside the document's contentsChange for an edit
};
