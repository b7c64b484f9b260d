#include "editor/markdownhighlighter.h"

#include "spelling/spellchecker.h"

#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextDocument>
#include <QTextLayout>

namespace {

// A block's user state holds the state its line ends in (the low bits) and the state of the
// line before as it was when the block was highlighted (the high bits).
constexpr int kShift = 10;
constexpr int kOutMask = (1 << kShift) - 1;
// Recorded as the state before when the block before was not highlighted yet.
constexpr int kUnknown = kOutMask;

constexpr int kChangeBudgetMs = 8; // what an edit may spend on the blocks after its own
// Done after an edit however long they take (the first layout of a font can take 25 ms): a
// screenful, so that the top of a document just loaded shows highlighted at once.
constexpr int kChangeMinimumBlocks = 80;
constexpr int kSliceMs = 10; // one slice of background work

int packed(int before, int after)
{
    return (before << kShift) | after;
}

int stateBefore(int userState)
{
    return userState >> kShift;
}

int stateAfter(int userState)
{
    return userState & kOutMask;
}

// The state the line after `block` starts in, as things stand.
int stateAfterBlock(const QTextBlock &block)
{
    if (!block.isValid())
        return kFirstLineState;
    return block.userState() < 0 ? kUnknown : stateAfter(block.userState());
}

} // namespace

MarkdownHighlighter::MarkdownHighlighter(QPlainTextEdit *editor, SpellChecker *spelling)
    : QSyntaxHighlighter(static_cast<QObject *>(editor)),
      m_editor(editor),
      m_spelling(spelling),
      m_theme(HighlightTheme::fromPalette(editor->palette()))
{
    QTextDocument *document = editor->document();
    setDocument(document);
    // The base class would highlight every changed block and all after them at once (see the
    // class comment); contentsChanged() does it in steps instead.
    disconnect(document, &QTextDocument::contentsChange, this, nullptr);
    connect(document, &QTextDocument::contentsChange, this, &MarkdownHighlighter::contentsChanged);
    {
        // The base class also sweeps the whole document once, from the event loop; sweeping it
        // now (each block kept as it is: quick, and the editor's document is empty while the
        // window is made) takes that sweep's place. Quiet, as in highlightOne().
        const QSignalBlocker quiet(document);
        rehighlight();
    }

    m_worker.setSingleShot(true);
    m_worker.setInterval(0);
    connect(&m_worker, &QTimer::timeout, this, &MarkdownHighlighter::work);
    // Scrolled to blocks not highlighted yet: they come first.
    connect(editor->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        if (!isSettled())
            m_worker.start();
    });
    scheduleFrom(0);
}

void MarkdownHighlighter::setSpellChecker(SpellChecker *spelling)
{
    m_spelling = spelling;
    rehighlightEverything();
}

void MarkdownHighlighter::setTheme(const HighlightTheme &theme)
{
    m_theme = theme;
    rehighlightEverything();
}

void MarkdownHighlighter::rehighlightVisible()
{
    QTextBlock block = m_editor->cursorForPosition(QPoint(0, 0)).block();
    const int last = m_editor->cursorForPosition(QPoint(0, m_editor->viewport()->height()))
                         .block()
                         .blockNumber();
    for (; block.isValid() && block.blockNumber() <= last; block = block.next())
        highlightOne(block);
}

void MarkdownHighlighter::rehighlightEverything()
{
    // Marked stale, then done as after a change of the whole text.
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
        block.setUserState(-1);
    rehighlightVisible();
    scheduleFrom(0);
}

bool MarkdownHighlighter::isInsideFence(const QTextBlock &block) const
{
    const int state = block.userState();
    return state >= 0 && stateBefore(state) != kUnknown && stateIsCode(stateBefore(state));
}

bool MarkdownHighlighter::isStale(const QTextBlock &block) const
{
    const int state = block.userState();
    if (state < 0 || stateBefore(state) == kUnknown)
        return true;
    return stateBefore(state) != stateAfterBlock(block.previous());
}

void MarkdownHighlighter::highlightOne(const QTextBlock &block)
{
    // Formats applied through the document would say the text changed (textChanged, the live
    // preview, the save tick): nothing did. Within an edit's own contentsChange they are part
    // of that edit's signals (modificationChanged among them), which must all go out.
    const QSignalBlocker quiet(m_inChange ? nullptr : document());
    m_target = block;
    m_applying = true;
    rehighlightBlock(block);
    m_applying = false;
    m_target = QTextBlock();
}

void MarkdownHighlighter::contentsChanged(int from, int removed, int added)
{
    Q_UNUSED(removed);
    if (m_applying)
        return;
    const QScopedValueRollback inChange(m_inChange, true);
    QTextDocument *doc = document();
    QTextBlock first = doc->findBlock(from);
    if (!first.isValid())
        first = doc->lastBlock();
    QTextBlock last = doc->findBlock(from + added);
    if (!last.isValid())
        last = doc->lastBlock();
    // Blocks inside the change are new (state -1); the first and last hold changed text.
    first.setUserState(-1);
    last.setUserState(-1);
    // A line of "===" or "---" makes the line above it a heading, and unmakes it.
    if (first.previous().isValid()) {
        first = first.previous();
        first.setUserState(-1);
    }
    // One edit block around the blocks done now: the document finishes them as one change
    // (as QSyntaxHighlighter's own highlighting does), not one per block.
    QTextCursor edit(doc);
    edit.beginEditBlock();
    const QTextBlock left
        = catchUp(first, last.blockNumber(), first.blockNumber() + kChangeMinimumBlocks,
                  QDeadlineTimer(kChangeBudgetMs, Qt::PreciseTimer));
    edit.endEditBlock();
    if (left.isValid())
        scheduleFrom(left.blockNumber());
    else if (!isSettled())
        scheduleFrom(first.blockNumber()); // numbers below the change moved
}

QTextBlock MarkdownHighlighter::catchUp(QTextBlock block, int through, int atLeast,
                                        const QDeadlineTimer &deadline)
{
    int number = block.isValid() ? block.blockNumber() : 0;
    while (block.isValid()) {
        const bool stale = isStale(block);
        if (!stale && number > through)
            return QTextBlock();
        if (deadline.hasExpired() && number > atLeast)
            return block;
        if (stale)
            highlightOne(block);
        block = block.next();
        ++number;
    }
    return QTextBlock();
}

void MarkdownHighlighter::highlightVisible(const QDeadlineTimer &deadline)
{
    QTextBlock block = m_editor->cursorForPosition(QPoint(0, 0)).block();
    const int last = m_editor->cursorForPosition(QPoint(0, m_editor->viewport()->height()))
                         .block()
                         .blockNumber();
    for (int number = block.blockNumber();
         block.isValid() && number <= last && !deadline.hasExpired();
         block = block.next(), ++number) {
        if (isStale(block))
            highlightOne(block);
    }
}

void MarkdownHighlighter::scheduleFrom(int blockNumber)
{
    m_dirtyFrom = m_dirtyFrom < 0 ? blockNumber : qMin(m_dirtyFrom, blockNumber);
    m_worker.start();
}

void MarkdownHighlighter::work()
{
    if (m_dirtyFrom < 0)
        return;
    const QDeadlineTimer deadline(kSliceMs, Qt::PreciseTimer);
    // The screen first: its blocks may be far from where the work stands.
    highlightVisible(deadline);
    QTextBlock block = document()->findBlockByNumber(m_dirtyFrom);
    // Up-to-date blocks are passed quickly; only stale ones are highlighted.
    while (block.isValid() && !deadline.hasExpired()) {
        if (isStale(block))
            highlightOne(block);
        block = block.next();
    }
    if (block.isValid()) {
        m_dirtyFrom = block.blockNumber();
        m_worker.start();
        return;
    }
    m_dirtyFrom = -1;
    Q_EMIT settled();
}

void MarkdownHighlighter::mergeFormat(int start, int length, const QTextCharFormat &format)
{
    // Merged run by run, so that a span inside another shows both (a link in a heading, a
    // misspelt word in emphasis).
    const int end = start + length;
    int i = start;
    while (i < end) {
        const QTextCharFormat current = QSyntaxHighlighter::format(i);
        int j = i + 1;
        while (j < end && QSyntaxHighlighter::format(j) == current)
            ++j;
        QTextCharFormat merged = current;
        merged.merge(format);
        setFormat(i, j - i, merged);
        i = j;
    }
}

void MarkdownHighlighter::highlightBlock(const QString &text)
{
    const QTextBlock block = currentBlock();
    if (block != m_target) {
        // Reached by the base class's own sweep, or after a block whose state changed: it
        // keeps its look and state, and waits its turn.
        const QList<QTextLayout::FormatRange> kept = block.layout()->formats();
        for (const QTextLayout::FormatRange &range : kept)
            setFormat(range.start, range.length, range.format);
        return;
    }
    const QTextBlock previous = block.previous();
    const int before = stateAfterBlock(previous);
    const QTextBlock next = block.next();
    const QString nextText = next.isValid() ? next.text() : QString();
    const QStringView nextLine = next.isValid() ? QStringView(nextText) : QStringView();
    // Not known yet: a blank line before is the likeliest guess, until the block before is done.
    const ScannedLine line
        = scanLine(text, before == kUnknown ? kBlankLineState : before,
                   nextLine.isNull() && next.isValid() ? QStringView(u"") : nextLine);
    for (const Span &span : line.spans)
        mergeFormat(int(span.start), int(span.length), m_theme.format(span.kind, span.level));
    if (m_spelling && m_spelling->isActive()) {
        const QStringView all(text);
        for (const TextRun &run : line.prose) {
            const QList<SpellChecker::Word> words
                = m_spelling->misspeltWords(all.sliced(run.start, run.length));
            for (const SpellChecker::Word &word : words)
                mergeFormat(int(run.start + word.start), int(word.length), m_theme.misspelt());
        }
    }
    setCurrentBlockState(packed(before, line.state));
}
