#pragma once

#include <QList>
#include <QStringView>

// A spell checker as the editor uses it: given a run of prose (the editor has already left out
// code, URLs, math, markup and the other constructs that are not words to check), it says which
// words are misspelt. It must answer quickly for one block of text, from any caller on the GUI
// thread; a checker that is not ready (no dictionary, still loading) answers with no words.
class SpellChecker
{
public:
    struct Word
    {
        qsizetype start = 0; // in the run given
        qsizetype length = 0;
        friend bool operator==(const Word &, const Word &) = default;
    };

    virtual ~SpellChecker() = default;

    // Checking is switched on and a dictionary is loaded.
    virtual bool isActive() const = 0;
    // The misspelt words of `prose`, in order.
    virtual QList<Word> misspeltWords(QStringView prose) const = 0;
};
