#include "editor/typingaids.h"

#include "editor/listediting.h"

#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>

#include <algorithm>

namespace {

// How far up the aids look for the lines a list item belongs to.
constexpr int kLinesLookedAt = 200;

// None means the key gets no aid and the editor handles it as usual.
enum class Aid { None, Enter, Indent, Outdent, Bold, Italic };

Aid aidOf(const QKeyEvent *event)
{
    // The keypad flag is masked off, so Enter on the numeric keypad counts like Return.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return modifiers == Qt::NoModifier ? Aid::Enter : Aid::None;
    case Qt::Key_Tab:
        return modifiers == Qt::NoModifier ? Aid::Indent : Aid::None;
    case Qt::Key_Backtab:
        // Shift+Tab arrives as Key_Backtab, and Shift may or may not still be set on it, so both
        // forms outdent.
        return modifiers == Qt::ShiftModifier || modifiers == Qt::NoModifier ? Aid::Outdent
                                                                             : Aid::None;
    case Qt::Key_B:
        return modifiers == Qt::ControlModifier ? Aid::Bold : Aid::None;
    case Qt::Key_I:
        return modifiers == Qt::ControlModifier ? Aid::Italic : Aid::None;
    default:
        return Aid::None;
    }
}

// The characters [from, to) of `block`'s line, clamped to it.
QStringView piece(const QString &text, qsizetype from, qsizetype to)
{
    // `to` is clamped to at least `from`, so the length is never negative. For example, from=-3
    // and to=2 on "abc" give "ab".
    from = std::clamp<qsizetype>(from, 0, text.size());
    to = std::clamp<qsizetype>(to, from, text.size());
    return QStringView(text).mid(from, to - from);
}

} // namespace

// Parented to the editor, so it is deleted along with it.
TypingAids::TypingAids(QPlainTextEdit *editor) : QObject(editor), m_editor(editor)
{
    setObjectName(QStringLiteral("TypingAids"));
    editor->installEventFilter(this);
}

bool TypingAids::eventFilter(QObject *watched, QEvent *event)
{
    // On a read-only editor every event passes through untouched.
    if (watched != m_editor || m_editor->isReadOnly())
        return false;
    if (event->type() == QEvent::ShortcutOverride) {
        // The emphasis keys belong to the editor while it has the focus.
        const Aid aid = aidOf(static_cast<QKeyEvent *>(event));
        if (aid == Aid::Bold || aid == Aid::Italic) {
            // Accepting the override makes Qt deliver the key to the editor as a key press instead
            // of firing an application shortcut.
            event->accept();
            return true;
        }
        return false;
    }
    if (event->type() == QEvent::KeyPress)
        return handleKey(static_cast<QKeyEvent *>(event));
    return false;
}

bool TypingAids::handleKey(const QKeyEvent *event)
{
    switch (aidOf(event)) {
    case Aid::Enter:
        return enter();
    case Aid::Indent:
        return indent(true);
    case Aid::Outdent:
        return indent(false);
    case Aid::Bold:
        return emphasis(2);
    case Aid::Italic:
        return emphasis(1);
    case Aid::None:
        break;
    }
    return false;
}

bool TypingAids::enter()
{
    QTextCursor cursor = m_editor->textCursor();
    // With a selection, Enter keeps its usual meaning of replacing the selected text.
    if (cursor.hasSelection())
        return false;
    const QTextBlock block = cursor.block();
    // m_isCode may be empty when no test was set, so it is checked before the call.
    if (m_isCode && m_isCode(block))
        return false;
    // enterEdit receives the line and the caret's column. It returns a span [start, end) to
    // replace, the new text and the caret column, or nothing when plain Enter should run.
    const std::optional<LineEdit> edit = enterEdit(block.text(), cursor.positionInBlock());
    if (!edit)
        return false;
    const int at = block.position();
    // Grouping the replacement in one edit block makes it a single Undo step.
    cursor.beginEditBlock();
    cursor.setPosition(at + int(edit->start));
    cursor.setPosition(at + int(edit->end), QTextCursor::KeepAnchor);
    cursor.insertText(edit->text);
    cursor.endEditBlock();
    // The caret is placed from the block's start. That start does not move, because the edit only
    // touches this line.
    cursor.setPosition(at + int(edit->caret));
    m_editor->setTextCursor(cursor);
    m_editor->ensureCursorVisible();
    return true;
}

bool TypingAids::usesTabs(const QTextBlock &from) const
{
    // The nearest indented line above (or this one) says how the text is indented.
    QTextBlock block = from;
    // Looks at this line and then upward, for at most kLinesLookedAt lines. The first line whose
    // indentation after the quote marks starts with a tab or a space decides.
    for (int n = 0; n < kLinesLookedAt && block.isValid(); ++n, block = block.previous()) {
        const QString text = block.text();
        const qsizetype at = linePrefix(text).quoteEnd;
        if (at < text.size() && text[at] == u'\t')
            return true;
        // A line holding only blanks decides nothing, and the search goes on upward.
        if (at < text.size() && text[at] == u' ' && !text.trimmed().isEmpty())
            return false;
    }
    return false;
}

bool TypingAids::indent(bool in)
{
    QTextCursor cursor = m_editor->textCursor();
    QTextDocument *doc = m_editor->document();
    const QTextBlock first = doc->findBlock(cursor.selectionStart());
    QTextBlock last = doc->findBlock(cursor.selectionEnd());
    const bool lines = first != last;
    // A selection that ends at the start of a line does not take that line along.
    if (lines && cursor.selectionEnd() == last.position())
        last = last.previous();
    const LinePrefix prefix = linePrefix(first.text());
    const bool tabs = usesTabs(first);

    // A single list line, even with part of it selected, moves by the list's rules instead of by
    // tab stops.
    if (first == last && prefix.isListItem())
        return indentListItem(first, in);

    if (!lines) {
        cursor.beginEditBlock();
        if (in) {
            // Pads to the next stop. For example, a caret at column 6 with a width of 4 gets 4 - 6
            // % 4 = 2 blanks, reaching column 8. A tab before the caret counts as one column here.
            const int column = cursor.selectionStart() - first.position();
            cursor.insertText(tabs ? QStringLiteral("\t")
                                   : QString(kTabWidth - column % kTabWidth, u' '));
        } else {
            const QString text = first.text();
            // Outdenting removes up to outdentLength characters right after the quote marks. The
            // caret's own position does not matter.
            const qsizetype length = outdentLength(text, prefix.quoteEnd, kTabWidth);
            QTextCursor remove(first);
            remove.setPosition(first.position() + int(prefix.quoteEnd));
            remove.setPosition(first.position() + int(prefix.quoteEnd + length),
                               QTextCursor::KeepAnchor);
            remove.removeSelectedText();
        }
        cursor.endEditBlock();
        m_editor->setTextCursor(cursor);
        return true;
    }

    // Every line of the selection, by the first line's list indentation (or a tab stop).
    const qsizetype width = prefix.isListItem() ? listIndentWidth(prefix) : kTabWidth;
    // One step is used for every line, so nested lines keep their relative indentation.
    const QString step = tabs ? QStringLiteral("\t") : QString(width, u' ');
    QTextCursor edit(doc);
    edit.beginEditBlock();
    // Blocks are fetched by number on each pass. The edits change positions but never the block
    // count or numbering.
    for (int number = first.blockNumber(); number <= last.blockNumber(); ++number) {
        const QTextBlock block = doc->findBlockByNumber(number);
        const QString text = block.text();
        const qsizetype at = linePrefix(text).quoteEnd;
        edit.setPosition(block.position() + int(at));
        if (in) {
            // Blank lines are left alone, so indenting adds no trailing blanks.
            if (!text.trimmed().isEmpty())
                edit.insertText(step);
        } else {
            // The removal starts after the quote marks, so a quoted line keeps its "> " in front.
            edit.setPosition(block.position() + int(at + outdentLength(text, at, width)),
                             QTextCursor::KeepAnchor);
            edit.removeSelectedText();
        }
    }
    edit.endEditBlock();
    return true;
}

bool TypingAids::indentListItem(const QTextBlock &block, bool in)
{
    const QString text = block.text();
    const LinePrefix prefix = linePrefix(text);
    // The indentation counted is only what lies between the quote marks and the list marker.
    const qsizetype indent = prefix.indentEnd - prefix.quoteEnd;
    QTextCursor edit(block);
    edit.setPosition(block.position() + int(prefix.quoteEnd));
    if (in) {
        // Indenting always inserts one step before the marker: a tab, or blanks as wide as the
        // list indentation.
        edit.insertText(usesTabs(block) ? QStringLiteral("\t")
                                        : QString(listIndentWidth(prefix), u' '));
        return true;
    }
    if (indent == 0)
        return true; // already at the left: nothing to take away, and no tab typed either
    // Out to the item it is nested under: the nearest item above that stands further left.
    qsizetype target = -1;
    QTextBlock above = block.previous();
    for (int n = 0; n < kLinesLookedAt && above.isValid(); ++n, above = above.previous()) {
        const QString line = above.text();
        const LinePrefix other = linePrefix(line);
        // The target is the indentation of the nearest item above that is less indented. For
        // example, an item at 6 under a parent at 2 loses 4 blanks.
        if (other.isListItem() && other.indentEnd - other.quoteEnd < indent) {
            target = other.indentEnd - other.quoteEnd;
            break;
        }
        // A line of prose at the left margin ends the list.
        if (!other.isListItem() && !line.trimmed().isEmpty() && leadingBlanks(line) == 0)
            break;
    }
    qsizetype length = 0;
    // A tab right after the quote marks is removed as one character, whatever its visual width.
    if (text[prefix.quoteEnd] == u'\t')
        length = 1;
    else if (target >= 0)
        length = indent - target;
    else
        length = outdentLength(text, prefix.quoteEnd, listIndentWidth(prefix));
    edit.setPosition(block.position() + int(prefix.quoteEnd + length), QTextCursor::KeepAnchor);
    edit.removeSelectedText();
    return true;
}

bool TypingAids::emphasis(int markers)
{
    QTextCursor cursor = m_editor->textCursor();
    QTextDocument *doc = m_editor->document();
    // Without a selection, the word under the caret is used, but only when it contains a letter or
    // digit and the caret lies within it.
    if (!cursor.hasSelection()) {
        // The word at the caret, when the caret is in one.
        QTextCursor word = cursor;
        word.select(QTextCursor::WordUnderCursor);
        const QString selected = word.selectedText();
        if (word.selectionStart() <= cursor.position() && cursor.position() <= word.selectionEnd()
            && std::any_of(selected.begin(), selected.end(),
                           [](QChar c) { return c.isLetterOrNumber(); }))
            cursor = word;
    }
    int start = cursor.selectionStart(), end = cursor.selectionEnd();
    // Blanks at the ends stay outside: "**word** ", never "**word **".
    while (start < end && doc->characterAt(start).isSpace())
        ++start;
    while (end > start && doc->characterAt(end - 1).isSpace())
        --end;

    const QTextBlock startBlock = doc->findBlock(start), endBlock = doc->findBlock(end);
    const QString startText = startBlock.text();
    const QString endText = endBlock.text();
    const qsizetype startColumn = start - startBlock.position();
    const qsizetype endColumn = end - endBlock.position();
    const bool oneLine = startBlock == endBlock;
    // head holds up to three characters from the selection's start and tail up to three before its
    // end. On one line they never reach past the other end. The three characters outside each end
    // are also passed, so emphasisAction can see markers on either side.
    const QStringView head = piece(
        startText, startColumn, oneLine ? std::min(endColumn, startColumn + 3) : startColumn + 3);
    const QStringView tail
        = piece(endText, oneLine ? std::max(startColumn, endColumn - 3) : endColumn - 3, endColumn);
    const EmphasisAction action
        = emphasisAction(piece(startText, startColumn - 3, startColumn), head, tail, end - start,
                         piece(endText, endColumn, endColumn + 3), markers);

    QTextCursor edit(doc);
    const auto remove = [&edit](int from, int count) {
        edit.setPosition(from);
        edit.setPosition(from + count, QTextCursor::KeepAnchor);
        edit.removeSelectedText();
    };
    const QString marks(markers, u'*');
    edit.beginEditBlock();
    switch (action) {
    case EmphasisAction::RemoveAround:
        // The end is edited first, so `start` still points at the right place for the second
        // removal.
        remove(end, markers);
        remove(start - markers, markers);
        // The selection moves left by the markers taken from before it. It still covers the same
        // text.
        start -= markers;
        end -= markers;
        break;
    case EmphasisAction::RemoveInside:
        remove(end - markers, markers);
        remove(start, markers);
        // Both marker runs were inside the selection, so its end moves by twice their length.
        end -= 2 * markers;
        break;
    case EmphasisAction::Wrap:
        // Inserting at the end first keeps `start` valid. The selection then shifts right by the
        // markers, so that start=10, end=14 with "**" becomes 12 to 16, still over the same word.
        edit.setPosition(end);
        edit.insertText(marks);
        edit.setPosition(start);
        edit.insertText(marks);
        start += markers;
        end += markers;
        break;
    }
    edit.endEditBlock();
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    m_editor->setTextCursor(cursor);
    return true;
}
