#pragma once

#include "spelling/spellchecker.h"

#include <QSyntaxHighlighter>
#include <QTextCharFormat>

// For tests only: a highlighter that hands each whole block to the spell checker and underlines
// what it finds, as the editor's Markdown highlighter does for a block's prose.
class WholeBlockHighlighter : public QSyntaxHighlighter
{
public:
    WholeBlockHighlighter(QTextDocument *document, const SpellChecker *checker)
        : QSyntaxHighlighter(document), m_checker(checker)
    { }

protected:
    void highlightBlock(const QString &text) override
    {
        if (!m_checker->isActive())
            return;
        QTextCharFormat mark;
        mark.setUnderlineStyle(QTextCharFormat::SpellCheckUnderline);
        mark.setUnderlineColor(Qt::red);
        for (const SpellChecker::Word &word : m_checker->misspeltWords(text))
            setFormat(int(word.start), int(word.length), mark);
    }

private:
    const SpellChecker *m_checker;
};
