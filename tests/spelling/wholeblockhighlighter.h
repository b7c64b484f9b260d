#pragma once

#include "editor/spellmarks.h"
#include "spelling/spellchecker.h"

#include <QSyntaxHighlighter>

// For tests only: a highlighter that hands each whole block to the spell checker and marks what
// it finds (SpellMarks), as the editor's Markdown highlighter does for a block's prose. It
// paints nothing: the tests read the marks.
class WholeBlockHighlighter : public QSyntaxHighlighter
{
public:
    WholeBlockHighlighter(QTextDocument *document, const SpellChecker *checker)
        : QSyntaxHighlighter(document), m_checker(checker)
    { }

protected:
    void highlightBlock(const QString &text) override
    {
        QList<SpellMarks::Mark> marks;
        if (m_checker->isActive()) {
            for (const SpellChecker::Word &word : m_checker->misspeltWords(text))
                marks.append({int(word.start), int(word.length)});
        }
        SpellMarks::store(currentBlock(), marks);
    }

private:
    const SpellChecker *m_checker;
};
