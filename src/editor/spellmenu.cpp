/*
 * Finds the word marked as misspelt at a document position and builds the spelling items of a
 * context menu for it. markedWordAt() reads the marks kept beside the block (SpellMarks::of) and
 * asks the checker again, so a word that is no longer misspelt gives no menu. addItems() puts
 * suggestions, Add to Dictionary and Ignore before the menu's first existing action. Each
 * suggestion's action calls replace(), which writes only if the word is still in the document
 * where and as it was found.
 */
#include "editor/spellmenu.h"

#include "editor/spellmarks.h"

#include "spelling/hunspellchecker.h"
#include "spelling/spellingwords.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>

std::optional<SpellMenu::MarkedWord>
SpellMenu::markedWordAt(const QPlainTextEdit *editor, const HunspellChecker &checker, int position)
{
    const QTextBlock block = editor->document()->findBlock(position);
    if (!block.isValid())
        return std::nullopt;
    // The end is inclusive: for a mark at 4 with length 5, offsets 4 to 9 match, so a cursor just
    // after the word still finds it.
    const int offset = position - block.position();
    for (const SpellMarks::Mark &mark : SpellMarks::of(block)) {
        if (offset < mark.start || offset > mark.start + mark.length)
            continue;
        const QString text = block.text().mid(mark.start, mark.length);
        // The first mark holding the offset decides; if the checker now accepts that word, there
        // is no marked word here.
        if (!checker.isMisspelt(text))
            return std::nullopt;
        return MarkedWord {block.position() + mark.start, mark.length, text};
    }
    return std::nullopt;
}

QAction *SpellMenu::addItems(QMenu *menu, QPlainTextEdit *editor, const HunspellChecker &checker,
                             SpellingWords &words, const MarkedWord &word,
                             const std::function<void(const QString &)> &reportAddFailure)
{
    // The menu's first action, or null for an empty menu, where insertActions() then appends the
    // items at the end.
    QAction *before = menu->actions().value(0);
    QList<QAction *> items;
    QAction *first = nullptr;
    const QStringList suggestions = checker.suggestions(word.text);
    for (const QString &suggestion : suggestions) {
        auto *item = new QAction(suggestion, menu);
        item->setObjectName(QStringLiteral("SpellingSuggestion"));
        // A read-only editor (long lines shown broken) is not changed from here.
        item->setEnabled(!editor->isReadOnly());
        // The editor is the connection's context, so a click after the editor is gone does
        // nothing; the word and suggestion are captured by value.
        QObject::connect(item, &QAction::triggered, editor,
                         [editor, word, suggestion] { replace(editor, word, suggestion); });
        items << item;
        if (!first)
            first = item;
    }
    if (suggestions.isEmpty()) {
        auto *none = new QAction(QCoreApplication::translate("SpellMenu", "No Suggestions"), menu);
        none->setObjectName(QStringLiteral("SpellingNoSuggestions"));
        none->setEnabled(false);
        items << none;
    }
    auto *separator = new QAction(menu);
    separator->setSeparator(true);
    items << separator;

    auto *add = new QAction(QCoreApplication::translate("SpellMenu", "Add to Dictionary"), menu);
    add->setObjectName(QStringLiteral("SpellingAddToDictionary"));
    // `words` is captured by reference, so it must outlive the menu's actions.
    QObject::connect(add, &QAction::triggered, editor,
                     [&words, text = word.text, reportAddFailure] {
                         const QString failure = words.addToPersonal(text);
                         if (!failure.isEmpty() && reportAddFailure)
                             reportAddFailure(failure);
                     });
    auto *ignore = new QAction(QCoreApplication::translate("SpellMenu", "Ignore"), menu);
    ignore->setObjectName(QStringLiteral("SpellingIgnore"));
    QObject::connect(ignore, &QAction::triggered, editor,
                     [&words, text = word.text] { words.ignore(text); });
    items << add << ignore;
    // The closing separator only divides these items from editor items below; an empty menu gets
    // none.
    if (before) {
        auto *end = new QAction(menu);
        end->setSeparator(true);
        items << end;
    }
    menu->insertActions(before, items);
    // Null when the checker had no suggestions.
    return first;
}

void SpellMenu::replace(QPlainTextEdit *editor, const MarkedWord &word, const QString &replacement)
{
    QTextCursor cursor(editor->document());
    cursor.setPosition(word.start);
    cursor.setPosition(word.start + word.length, QTextCursor::KeepAnchor);
    // The text may have changed under an open menu: only the word itself is replaced.
    if (cursor.selectedText() != word.text)
        return;
    // One edit block makes the replacement a single undo step, and setTextCursor() then leaves the
    // cursor just after the new text.
    cursor.beginEditBlock();
    cursor.insertText(replacement);
    cursor.endEditBlock();
    editor->setTextCursor(cursor);
}
