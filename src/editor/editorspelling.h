#pragma once

#include "spelling/dictionaries.h"

#include <QList>
#include <QObject>
#include <QString>

class HunspellChecker;
class QPlainTextEdit;
class QTextDocument;
class SpellRefresh;
class SpellingWords;

// Spell checking for one editor: its checker, the refresh of its underlines, its context menu
// (Menu key, Shift+F10 or a right-click on a marked word) and the choice of dictionary for the
// document in it.
//
// The dictionary: the document's "Language:" metadata when a dictionary for it is installed,
// else the one last chosen from the menu, else the desktop locale's, else en_US (see
// chooseDictionary). Choosing one from the menu holds for the document until its metadata
// names another language.
class EditorSpelling : public QObject
{
    Q_OBJECT

public:
    // `words` outlives this object; so does `editor`, which is also the parent.
    EditorSpelling(QPlainTextEdit *editor, SpellingWords &words,
                   const QStringList &dictionaryFolders, QObject *parent = nullptr);
    ~EditorSpelling() override;

    HunspellChecker *checker() const { return m_checker; }
    SpellRefresh *refresh() const { return m_refresh; }
    // The dictionaries found when this object was made.
    QList<DictionaryInfo> installed() const { return m_installed; }

    void setCheckWhileTyping(bool on);
    bool checksWhileTyping() const;
    // The dictionary last chosen from the menu, for documents that do not name a language.
    void setLastChosen(const QString &code) { m_lastChosen = code; }
    // The user chose `code` from the Language menu for this document.
    void chooseLanguage(const QString &code);
    // The dictionary in use (null: none installed).
    DictionaryInfo dictionary() const;

    // A document was put in the editor: its metadata, the last choice or the locale decide.
    void documentEntered();
    // The document was saved: metadata naming another language than before now decides.
    void documentSaved();

    // The metadata's language of `document` (its first lines).
    static QString languageOf(const QTextDocument *document);

Q_SIGNALS:
    // Add to Dictionary could not write the personal dictionary: what to tell the user.
    void problem(const QString &text, const QString &detail);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applyDictionary(const DictionaryInfo &dictionary);
    bool showMenu(int position, const QPoint &globalPosition, bool fromKeyboard);
    // The word being typed, when `position` is in it, is finished and checked at once.
    void finishTypedWordAt(int position);

    QPlainTextEdit *m_editor;
    SpellingWords &m_words;
    HunspellChecker *m_checker;
    SpellRefresh *m_refresh;
    QList<DictionaryInfo> m_installed;
    QString m_lastChosen;
    QString m_metadataLanguage; // as the document said when last looked at
};
