#include "editor/editorspelling.h"

#include "editor/markdownhighlighter.h"
#include "editor/spellmenu.h"
#include "editor/spellrefresh.h"
#include "spelling/hunspellchecker.h"
#include "spelling/spellingwords.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>

namespace {
// The metadata block is short; a document whose first lines go on and on without a blank
// line is not read further for it.
constexpr int kMetadataLines = 200;
} // namespace

EditorSpelling::EditorSpelling(QPlainTextEdit *editor, SpellingWords &words,
                               const QStringList &dictionaryFolders, QObject *parent)
    : QObject(parent),
      m_editor(editor),
      m_words(words),
      m_checker(new HunspellChecker(words, this)),
      m_refresh(new SpellRefresh(editor, this)),
      m_installed(findDictionaries(dictionaryFolders))
{
    connect(m_checker, &HunspellChecker::activeChanged, m_refresh, &SpellRefresh::refreshAll);
    connect(m_checker, &HunspellChecker::blocksSkipped, m_refresh, &SpellRefresh::refreshAll);
    connect(m_checker, &HunspellChecker::verdictsChanged, m_refresh, &SpellRefresh::refreshWords);
    m_refresh->setSettledCheck([checker = m_checker] { return checker->isSettled(); });
    m_refresh->setSliceStart([checker = m_checker] { checker->startBurst(); });
    m_editor->installEventFilter(this);
    m_editor->viewport()->installEventFilter(this);
    // The document window is made at start-up, hidden, before any document is open: the
    // dictionary is read when the editor is first shown (see eventFilter()).
    m_checker->setLoadingHeld(!m_editor->isVisible());
    applyDictionary(chooseDictionary(m_installed, {}, m_lastChosen, QLocale::system().name()));
}

// The editor may be gone already (the window deletes its widgets first); its event filters go
// with this object by themselves.
EditorSpelling::~EditorSpelling() = default;

void EditorSpelling::setCheckWhileTyping(bool on)
{
    m_checker->setEnabled(on);
}

bool EditorSpelling::checksWhileTyping() const
{
    return m_checker->isEnabled();
}

DictionaryInfo EditorSpelling::dictionary() const
{
    return m_checker->dictionary();
}

void EditorSpelling::applyDictionary(const DictionaryInfo &dictionary)
{
    m_checker->setDictionary(dictionary);
}

void EditorSpelling::chooseLanguage(const QString &code)
{
    const DictionaryInfo chosen = matchDictionary(m_installed, code);
    if (chosen.isNull())
        return;
    m_lastChosen = chosen.code;
    applyDictionary(chosen);
}

QString EditorSpelling::languageOf(const QTextDocument *document)
{
    QString head;
    int lines = 0;
    for (QTextBlock block = document->firstBlock(); block.isValid() && lines < kMetadataLines;
         block = block.next(), ++lines) {
        const QString text = block.text();
        if (text.trimmed().isEmpty())
            break;
        head += text + QLatin1Char('\n');
    }
    return metadataLanguage(head);
}

void EditorSpelling::documentEntered()
{
    m_metadataLanguage = languageOf(m_editor->document());
    applyDictionary(
        chooseDictionary(m_installed, m_metadataLanguage, m_lastChosen, QLocale::system().name()));
}

void EditorSpelling::documentSaved()
{
    const QString language = languageOf(m_editor->document());
    if (language == m_metadataLanguage)
        return;
    m_metadataLanguage = language;
    const DictionaryInfo named = matchDictionary(m_installed, language);
    if (!named.isNull())
        applyDictionary(named);
}

bool EditorSpelling::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show && watched == m_editor)
        m_checker->setLoadingHeld(false);
    if (event->type() == QEvent::ContextMenu) {
        auto *menuEvent = static_cast<QContextMenuEvent *>(event);
        const bool fromKeyboard = menuEvent->reason() == QContextMenuEvent::Keyboard;
        int position = m_editor->textCursor().position();
        if (!fromKeyboard) {
            const QPoint inViewport = watched == m_editor->viewport()
                ? menuEvent->pos()
                : m_editor->viewport()->mapFrom(m_editor, menuEvent->pos());
            position = m_editor->cursorForPosition(inViewport).position();
        }
        return showMenu(position, menuEvent->globalPos(), fromKeyboard);
    }
    // Shift+F10 opens the context menu as the Menu key does, as on other desktops.
    if (event->type() == QEvent::KeyPress && watched == m_editor) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier) {
            const QPoint at
                = m_editor->viewport()->mapToGlobal(m_editor->cursorRect().bottomLeft());
            return showMenu(m_editor->textCursor().position(), at, true);
        }
    }
    return QObject::eventFilter(watched, event);
}

void EditorSpelling::finishTypedWordAt(int position)
{
    // The highlighter leaves the word being typed unchecked (MarkdownHighlighter::typedWord()):
    // the menu asked for on it, just after typing "wrold", is a request to check it.
    auto *markdown = qobject_cast<MarkdownHighlighter *>(m_refresh->highlighter());
    if (!markdown)
        return;
    const QTextCursor typed = markdown->typedWord();
    if (typed.isNull() || position < typed.selectionStart() || position > typed.selectionEnd())
        return;
    // Its verdict now, so that the line highlighted again shows it marked before the menu
    // looks; the line is checked whatever the keys before it took of the checker's burst.
    m_checker->checkNow(typed.selectedText());
    m_checker->startBurst();
    markdown->finishTypedWord();
}

bool EditorSpelling::showMenu(int position, const QPoint &globalPosition, bool fromKeyboard)
{
    finishTypedWordAt(position);
    const std::optional<SpellMenu::MarkedWord> word
        = SpellMenu::markedWordAt(m_editor, *m_checker, position);
    if (!word)
        return false; // the editor's own menu, as always
    QPoint at = globalPosition;
    if (fromKeyboard) {
        // At the word, not wherever the mouse pointer happens to be.
        QTextCursor cursor(m_editor->document());
        cursor.setPosition(word->start);
        at = m_editor->viewport()->mapToGlobal(m_editor->cursorRect(cursor).bottomLeft());
    }
    QMenu *menu = m_editor->createStandardContextMenu(m_editor->viewport()->mapFromGlobal(at));
    menu->setObjectName(QStringLiteral("SpellingContextMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const QString name = word->text;
    QAction *first = SpellMenu::addItems(
        menu, m_editor, *m_checker, m_words, *word, [this, name](const QString &reason) {
            Q_EMIT problem(tr("“%1” could not be saved in your personal "
                              "dictionary.")
                               .arg(name),
                           tr("It is accepted until Quillweave quits. "
                              "The dictionary file %1: %2")
                               .arg(m_words.personalFile().nativePath(), reason));
        });
    menu->popup(at);
    if (fromKeyboard && first)
        menu->setActiveAction(first);
    return true;
}
