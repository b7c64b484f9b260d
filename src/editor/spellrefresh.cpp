#include "editor/spellrefresh.h"

#include "editor/editorgeometry.h"
#include "spelling/wordtokenizer.h"

#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <QTextDocument>

namespace {
// Work done between two events; well below a frame, so typing and scrolling stay smooth.
constexpr qint64 kSliceMs = 4;
// How often a pass waiting for the checker to settle looks again.
constexpr int kWaitMs = 50;
} // namespace

SpellRefresh::SpellRefresh(QPlainTextEdit *editor, QObject *parent)
    : QObject(parent), m_editor(editor)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(0);
    connect(&m_timer, &QTimer::timeout, this, &SpellRefresh::step);
}

void SpellRefresh::setHighlighter(QSyntaxHighlighter *highlighter)
{
    m_highlighter = highlighter;
}

QSyntaxHighlighter *SpellRefresh::highlighter() const
{
    if (m_highlighter)
        return m_highlighter;
    return m_editor->document()->findChild<QSyntaxHighlighter *>(QString(),
                                                                 Qt::FindDirectChildrenOnly);
}

void SpellRefresh::refreshAll()
{
    m_all = true;
    start();
}

void SpellRefresh::refreshWords(const QSet<QString> &words)
{
    if (words.isEmpty())
        return;
    m_words.unite(words);
    start();
}

void SpellRefresh::start()
{
    // A pass goes round the whole document once more from where it is, the blocks on screen
    // first: words found since its start may be in blocks it has passed.
    m_visibleFirst = true;
    m_remaining = m_editor->document()->blockCount();
    m_timer.start(0);
}

void SpellRefresh::refreshBlock(QSyntaxHighlighter *highlighter, const QTextBlock &block)
{
    if (!m_all && !mentionsAnyWord(block.text(), m_words))
        return;
    // New formats are no change of the text: nothing that follows the text (the live preview,
    // the save tick, the counts) hears of them. The layout is told directly, not by signal.
    const QSignalBlocker quiet(m_editor->document());
    highlighter->rehighlightBlock(block);
}

void SpellRefresh::step()
{
    QTextDocument *document = m_editor->document();
    QSyntaxHighlighter *syntax = highlighter();
    if (!syntax || syntax->document() != document) {
        m_all = false;
        m_words.clear();
        Q_EMIT finished();
        return;
    }
    if (m_sliceStart)
        m_sliceStart();
    if (m_visibleFirst) {
        m_visibleFirst = false;
        const auto [first, last] = EditorGeometry::visibleBlockNumbers(m_editor);
        QTextBlock block = document->findBlockByNumber(first);
        for (int number = first; block.isValid() && number <= last; block = block.next(), ++number)
            refreshBlock(syntax, block);
    }
    if (!m_all && m_settled && !m_settled()) {
        // The screen is up to date; the rest waits for the worker's last answers.
        m_timer.start(kWaitMs);
        return;
    }
    QElapsedTimer slice;
    slice.start();
    const int count = document->blockCount();
    if (m_next >= count)
        m_next = 0;
    QTextBlock block = document->findBlockByNumber(m_next);
    while (m_remaining > 0 && slice.elapsed() < kSliceMs) {
        if (!block.isValid()) {
            m_next = 0;
            block = document->firstBlock();
        }
        refreshBlock(syntax, block);
        block = block.next();
        ++m_next;
        --m_remaining;
    }
    if (m_remaining > 0) {
        m_timer.start(0);
        return;
    }
    m_all = false;
    m_words.clear();
    Q_EMIT finished();
}
