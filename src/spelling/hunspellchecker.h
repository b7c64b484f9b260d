#pragma once

#include "spelling/dictionaries.h"
#include "spelling/spellchecker.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

class SpellingWords;

// The spell checker of one editor, over a Hunspell dictionary.
//
// Nothing slow happens on the caller's thread while typing: the dictionary loads on a worker
// thread (the checker is inactive and answers nothing until it is ready), and a word it has
// not seen before is sent to the worker and counts as correct until the worker's verdict comes
// back; verdictsChanged() then names the words found misspelt, so that the blocks holding them
// are highlighted again. Verdicts are kept, so a word costs the dictionary only once.
//
// A burst of blocks asked in one go (a large document opened, which the highlighter highlights
// whole before the window can draw) gets a few milliseconds of checking; the blocks asked after
// that get no marks, and blocksSkipped() then asks for every block again, the visible ones
// first, in slices between events. So a 10 MB document opens about as fast with checking as
// without.
//
// Besides the dictionary, the words of SpellingWords (the personal dictionary, and words the
// user chose to Ignore) are accepted.
class HunspellChecker : public QObject, public SpellChecker
{
    Q_OBJECT

public:
    explicit HunspellChecker(SpellingWords &words, QObject *parent = nullptr);
    // Waits for the worker to finish the word or the dictionary it is on.
    ~HunspellChecker() override;

    enum class State { NoDictionary, Loading, Ready, Failed };

    bool isActive() const override;
    QList<Word> misspeltWords(QStringView prose) const override;

    // "Check Spelling While Typing": off, the checker is inactive (and keeps its dictionary).
    void setEnabled(bool enabled);
    bool isEnabled() const { return m_enabled; }
    // Words in all capitals ("NASA") are left alone; on by default.
    void setSkipAllCaps(bool skip);
    bool skipsAllCaps() const { return m_skipAllCaps; }

    // Starts loading `dictionary` on the worker; the verdicts of the one before are dropped.
    // A null one leaves the checker without a dictionary. The same one again does nothing.
    void setDictionary(const DictionaryInfo &dictionary);
    DictionaryInfo dictionary() const { return m_dictionary; }
    State state() const { return m_state; }
    // Why the dictionary could not be used, when state() is Failed.
    QString failure() const { return m_failure; }

    // While held, a dictionary set is chosen (dictionary(), state Loading) but not read yet:
    // a window made before it shows anything costs no load. Released, it loads.
    void setLoadingHeld(bool held);
    bool isLoadingHeld() const { return m_loadingHeld; }

    // Blocks asked from now on are a new burst, with the whole budget (a refresh's slice).
    void startBurst();

    // No word the checker was asked about is still waiting for the worker's verdict.
    bool isSettled() const { return m_asked.isEmpty(); }

    // Asks the dictionary now, on the caller's thread (the context menu): whether `word`, one
    // word as proseWords() finds them, is misspelt. False while the checker is inactive.
    bool isMisspelt(QStringView word) const;
    // Asks the dictionary now, on the caller's thread, about every word of `prose` (and the
    // parts of its hyphenated words) it has no verdict for, so that misspeltWords() answers
    // for them at once instead of after the worker: for a word the context menu is about to
    // look at that was never asked (the word being typed).
    void checkNow(QStringView prose) const;
    // Up to `count` corrections for `word`, best first, in the word's own apostrophes; none
    // while the checker is inactive. May take some milliseconds: for a menu, not for typing.
    QStringList suggestions(const QString &word, int count = 7) const;

Q_SIGNALS:
    // Blocks were answered with no marks to keep a burst short (see above): every block must
    // be asked again.
    void blocksSkipped();
    // isActive() changed: every block's underlines may be wrong now.
    void activeChanged(bool active);
    // The dictionary finished loading, or failed (see state()).
    void dictionaryLoaded();
    // These words are answered differently from before: found misspelt after being taken as
    // correct while unknown, or accepted by Add to Dictionary or Ignore.
    void verdictsChanged(const QSet<QString> &words);

private:
    struct Engine;

    void setState(State state);
    void applyVerdicts(quint64 generation, const QHash<QString, bool> &verdicts);
    void acceptWord(const QString &word);
    // Whether the whole of `word` is accepted, by verdict or word list; unknown parts are
    // collected in `unknown`.
    enum class Verdict { Correct, Misspelt, Unknown };
    Verdict verdictOf(const QString &word, QStringList &unknown) const;

    void endBurst();
    // Hands the worker the dictionary to load (none: drops the one it has).
    void requestLoad();

    SpellingWords &m_words;
    mutable QElapsedTimer m_burst; // since the first block asked in this event
    mutable bool m_inBurst = false;
    mutable bool m_skipped = false;
    std::shared_ptr<Engine> m_engine;
    DictionaryInfo m_dictionary;
    State m_state = State::NoDictionary;
    QString m_failure;
    bool m_enabled = true;
    bool m_skipAllCaps = true;
    bool m_loadingHeld = false;
    quint64 m_generation = 0;
    mutable QHash<QString, bool> m_verdicts; // word -> correct
    mutable QSet<QString> m_asked; // sent to the worker, no verdict yet
};
