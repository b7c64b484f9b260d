#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class HunspellChecker;
class QAction;
class QMenu;
class QPlainTextEdit;
class SpellingWords;

// The spelling part of an editor's context menu, for a word the highlighter has marked:
//
//     suggestion 1 … suggestion 7        (a click replaces the word, one undo step)
//     ─────────────
//     Add to Dictionary                  (the personal dictionary, every language)
//     Ignore                             (until the program quits)
//     ─────────────
//     … the editor's own items
//
// A word is marked when the highlighter marked it as misspelt (SpellMarks) and the checker
// still finds it misspelt, so the menu never offers to correct code, a link or a word just
// added.
class SpellMenu
{
public:
    struct MarkedWord
    {
        int start = 0; // in the document
        int length = 0;
        QString text;
    };

    // The marked word at `position` (a document position: on a word, or just after it as the
    // cursor is after typing it); none when there is no marked word there.
    static std::optional<MarkedWord> markedWordAt(const QPlainTextEdit *editor,
                                                  const HunspellChecker &checker, int position);

    // Puts the spelling items for `word` at the top of `menu`. Add to Dictionary reports a
    // personal dictionary that could not be written through `reportAddFailure` (the reason);
    // the word is accepted all the same. Returns the first suggestion's item, if any.
    static QAction *addItems(QMenu *menu, QPlainTextEdit *editor, const HunspellChecker &checker,
                             SpellingWords &words, const MarkedWord &word,
                             const std::function<void(const QString &)> &reportAddFailure);

    // Replaces `word` in the editor with `replacement` as one undo step.
    static void replace(QPlainTextEdit *editor, const MarkedWord &word, const QString &replacement);
};
