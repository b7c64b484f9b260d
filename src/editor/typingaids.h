#pragma once

#include <QObject>
#include <QTextBlock>

#include <functional>

class QKeyEvent;
class QPlainTextEdit;
class QTextBlock;

// Typing aids on a Markdown editor, as an event filter on it:
// - Enter in a list item starts the next item ("- ", "2.", "- [ ] ", "> "); Enter on an empty
//   item ends the list (see enterEdit).
// - Tab / Shift+Tab move a list item, or every line of a selection over several lines, in or
//   out by the list's indentation (the marker's width); elsewhere Tab indents to the next
//   four-column stop. Blanks are used, or a tab when the lines above are indented with tabs.
// - Ctrl+B / Ctrl+I wrap the selection (or the word at the caret) in "**" / "*", or take
//   them away again (see emphasisAction).
// Each aid is one step for Undo. A read-only editor (long lines shown broken) gets none.
class TypingAids : public QObject
{
    Q_OBJECT

public:
    explicit TypingAids(QPlainTextEdit *editor);

    // Says whether a line is code, where Enter only starts a new line: a "- " in a code block
    // is text, not a list.
    void setCodeTest(std::function<bool(const QTextBlock &)> isCode)
    {
        m_isCode = std::move(isCode);
    }

    static constexpr int kTabWidth = 4;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool handleKey(const QKeyEvent *event);
    bool enter();
    bool indent(bool in);
    bool indentListItem(const QTextBlock &block, bool in);
    bool emphasis(int markers);
    bool usesTabs(const QTextBlock &block) const;

    QPlainTextEdit *m_editor;
    std::function<bool(const QTextBlock &)> m_isCode;
};
