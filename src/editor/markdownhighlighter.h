#pragma once

#include "editor/highlighttheme.h"
#include "editor/spellmarks.h"

#include <QDeadlineTimer>
#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>

#include <array>
#include <optional>
#include <utility>

class QPlainTextEdit;
class SpellChecker;

// Markdown and MultiMarkdown highlighting for the editor (the constructs come from scanLine,
// their looks from HighlightTheme), with misspelt prose underlined when a SpellChecker is set.
//
// It stays quick on documents of megabytes. QSyntaxHighlighter on its own highlights every
// block a change touches, and every block after it whose state changes, before the change
// returns: all 10 MB when a document is loaded, and everything below a fence opened at the top.
// Here a change highlights its own blocks, and what follows while a few milliseconds last; the
// rest is done in slices from a zero timer, so the event loop never waits long.
//
// Two things are kept apart: a block's state (inside a fence, the metadata block, math...),
// which every block after it depends on, and its look (the formats), which only matters on
// screen. In the background only the states are brought up to date, which is quick; a block is
// given its look when it is on screen: at once when it is highlighted (an edit, a scroll, the
// editor resized, a paint), else its old look waits, marked, until it is scrolled into view.
// Laying out formats is most of the cost of highlighting, and a 10 MB document has some
// 400 000 blocks a writer never looks at in one sitting.
//
// A block's state is up to date when it records the state of the block before it as that
// block now ends (see isStale()); a block not reached yet keeps its old state and look.
//
// QSyntaxHighlighter::rehighlightBlock() from outside (a spell checker's refresh) is honoured:
// the block is highlighted again, its look at once when on screen, else when it comes into
// view.
//
// The word being typed is not spell checked until it is finished (see typedWord()).
//
// Misspelt words are no formats: each block keeps its marks beside it (SpellMarks), and the
// highlighter paints them over the text when the editor paints, for the blocks on screen
// only. A format would lay the block out again whenever a mark came or went or moved, which
// is on nearly every key typed in a paragraph with a misspelt word.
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
    // Highlights every block again: those on screen now, the rest when they come into view
    // (the dictionary or the checker's language changed).
    void rehighlightEverything();
    // `block` lies inside a fenced code block, as far as it has been highlighted (a block not
    // highlighted yet is not).
    bool isInsideFence(const QTextBlock &block) const;

    // The word being typed at the caret, selected in a cursor of the document; a null cursor
    // when there is none. A word is being typed from the moment an edit at the caret lies
    // inside it (a letter typed, one deleted, a letter typed over) until the caret leaves it:
    // a space or a punctuation mark typed after it, the caret moved off it, a new line. While
    // it is typed it is neither marked nor asked about: a half-typed word is no misspelling,
    // and asking about each of its beginnings ("misspe", "misspel", ...) would send each one
    // to the checker's worker and highlight the line again when its verdict came back, key
    // after key. A word that was marked before is unmarked while it is being typed in.
    QTextCursor typedWord() const { return m_typed; }
    // Ends the typing of the word being typed (the context menu asks about it): its line is
    // highlighted again at once, the word checked with the rest.
    void finishTypedWord();

    // No block waits for its state, and the blocks on screen have their look.
    bool isSettled() const { return m_dirtyFrom < 0; }
    // `block` shows the look of its text and state (false: it waits to be scrolled into view,
    // or to be highlighted).
    bool hasLook(const QTextBlock &block) const;

Q_SIGNALS:
    // Every block's state is up to date and the screen has its look (emitted when the
    // background work ends).
    void settled();

protected:
    void highlightBlock(const QString &text) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void contentsChanged(int from, int removed, int added);
    bool isStale(const QTextBlock &block) const;
    void highlightOne(const QTextBlock &block);
    // Inside highlightBlock(): the block's formats from its spans and spelling, and its state.
    void giveLook(const QTextBlock &block, const QString &text);
    // Inside highlightBlock(): the block keeps the formats it has.
    void keepLook();
    // Brings `block`'s state up to date without its look, which is marked as waiting.
    void scanOne(QTextBlock block);
    // The first and last block numbers on screen.
    std::pair<int, int> visibleBlocks() const;
    bool isVisible(int blockNumber) const;
    // Highlights the stale blocks from `block` on, through block `through` and then until one
    // is up to date, stopping when `deadline` has passed and block `atLeast` is done. The
    // first block left for later, or an invalid block when caught up.
    QTextBlock catchUp(QTextBlock block, int through, int atLeast, const QDeadlineTimer &deadline);
    // Gives the blocks on screen that lack it their look (a state not known yet is guessed);
    // stops when `deadline` has passed.
    void highlightVisible(const QDeadlineTimer &deadline = QDeadlineTimer::Forever);
    void scheduleFrom(int blockNumber);
    void work();
    void mergeFormat(int start, int length, const QTextCharFormat &format);
    // Inside giveLook(): `block`'s marks for the pieces of prose `pieces` (the word being typed
    // left out), reusing those found for its text before the key just typed when nothing but
    // the word being typed has changed.
    QList<SpellMarks::Mark> checkPieces(const QTextBlock &block, const QString &text,
                                        const QList<TextRun> &pieces);
    // Inside giveLook(): adds the misspelt words of text[from, to) to `marks`.
    void markMisspelt(QList<SpellMarks::Mark> &marks, const QString &text, qsizetype from,
                      qsizetype to);
    // After an edit of [from, from + added): the word being typed, if the edit was typing.
    void followTyping(int from, int added);
    void caretMoved();

    QPlainTextEdit *m_editor;
    SpellChecker *m_spelling;
    HighlightTheme m_theme;
    QTimer m_worker;
    int m_dirtyFrom = -1; // the first block that may be stale; -1: none
    bool m_inVisible = false; // inside highlightVisible()
    // What isVisible() last measured, and the scroll position, viewport height and block count
    // it was measured for.
    mutable std::pair<int, int> m_visible;
    mutable std::array<int, 3> m_visibleKey {-1, -1, -1};
    QTextBlock m_target; // the one block highlightBlock() highlights; others keep their look
    // The block an outside request just marked (its user state changed), so that the base
    // class goes on to the next one; see highlightBlock().
    QTextBlock m_marked;
    bool m_applying = false;
    bool m_keeping = false; // a sweep of the base class that must leave every block as it is
    bool m_inChange = false; // inside the document's contentsChange for an edit
    bool m_painting = false; // the editor paints the text, the marks to follow
    QTextCursor m_typed; // see typedWord()
    // The key being typed into the word being typed: where in its block, what it took out and
    // put in. Set for the length of that edit's contentsChange.
    struct TypingEdit
    {
        QTextBlock block;
        int at = 0;
        int removed = 0;
        int added = 0;
    };
    std::optional<TypingEdit> m_typingEdit;
    // The block checkPieces() last checked, its text then and the pieces checked.
    QTextBlock m_checkedBlock;
    QString m_checkedText;
    QList<TextRun> m_checkedPieces;
};
