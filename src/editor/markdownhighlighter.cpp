#include "editor/markdownhighlighter.h"

#include "editor/editorgeometry.h"
#include "editor/spellmarks.h"
#include "spelling/spellchecker.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextDocument>
#include <QTextLayout>

#include <QEvent>
#include <QPaintEvent>

namespace {

// A block's user state holds the state its line ends in (the low bits), the state of the line
// before as it was when the block was highlighted (the bits above), and whether its look still
// waits (the top bit used).
constexpr int kShift = 10;
constexpr int kOutMask = (1 << kShift) - 1;
// Recorded as the state before when the block before was not highlighted yet.
constexpr int kUnknown = kOutMask;
// The state is up to date but the formats are not: given when the block comes into view.
constexpr int kLookWaits = 1 << (2 * kShift);

constexpr int kChangeBudgetMs = 8; // what an edit may spend on the blocks after its own
// Done after an edit however long they take (the first layout of a font can take 25 ms): a
// screenful, so that the top of a document just loaded shows highlighted at once.
constexpr int kChangeMinimumBlocks = 80;
// One slice of background work. The editor's other background workers (the spelling refresh,
// the counts, the outline, a search) may each run a slice in the same pass of the event loop,
// one after the other: together they stay well under a stall a writer notices.
constexpr int kSliceMs = 4;

// A character that may be part of a word as the spell checker sees one: a letter, a mark, a
// digit, an apostrophe or a hyphen (a surrogate is taken as part of a letter). Wider than the
// checker's words, so that the word being typed always holds whole words of the checker.
bool isWordPart(QChar c)
{
    const char16_t u = c.unicode();
    return c.isLetterOrNumber() || c.isMark() || c.isSurrogate() || u == u'\'' || u == u'\u2019'
        || u == u'-' || u == u'\u2010';
}

int packed(int before, int after)
{
    return (before << kShift) | after;
}

int stateBefore(int userState)
{
    return (userState >> kShift) & kOutMask;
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
        const QScopedValueRollback keeping(m_keeping, true);
        rehighlight();
    }

    m_worker.setSingleShot(true);
    m_worker.setInterval(0);
    connect(&m_worker, &QTimer::timeout, this, &MarkdownHighlighter::work);
    // Scrolled to blocks without their look: given it before they are painted. The paint
    // itself is watched too, for whatever else brings blocks into view (a resize, a zoom,
    // blocks above growing or shrinking).
    connect(editor->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        highlightVisible();
        if (!isSettled())
            m_worker.start();
    });
    // The editor scrolls itself to the caret without a word from its scroll bar.
    connect(editor, &QPlainTextEdit::updateRequest, this, [this](const QRect &, int dy) {
        if (dy != 0)
            highlightVisible();
    });
    editor->viewport()->installEventFilter(this);
    connect(editor, &QPlainTextEdit::cursorPositionChanged, this, &MarkdownHighlighter::caretMoved);
    scheduleFrom(0);
}

void MarkdownHighlighter::setSpellChecker(SpellChecker *spelling)
{
    m_spelling = spelling;
    m_checkedBlock = QTextBlock(); // its marks were another checker's
    rehighlightEverything();
}

void MarkdownHighlighter::setTheme(const HighlightTheme &theme)
{
    m_theme = theme;
    rehighlightEverything();
}

std::pair<int, int> MarkdownHighlighter::visibleBlocks() const
{
    return EditorGeometry::visibleBlockNumbers(m_editor);
}

bool MarkdownHighlighter::isVisible(int blockNumber) const
{
    // Asked for every block of a refresh: the screen is measured again only when it may have
    // moved. A guess off by a block is harmless, as the paint gives any block on screen its
    // look (see eventFilter()).
    const int scroll = m_editor->verticalScrollBar()->value();
    const int height = m_editor->viewport()->height();
    const int blocks = document()->blockCount();
    if (scroll != m_visibleKey[0] || height != m_visibleKey[1] || blocks != m_visibleKey[2]) {
        m_visible = visibleBlocks();
        m_visibleKey = {scroll, height, blocks};
    }
    return blockNumber >= m_visible.first && blockNumber <= m_visible.second;
}

void MarkdownHighlighter::rehighlightVisible()
{
    const auto [first, last] = visibleBlocks();
    QTextBlock block = document()->findBlockByNumber(first);
    for (; block.isValid() && block.blockNumber() <= last; block = block.next())
        highlightOne(block);
}

void MarkdownHighlighter::rehighlightEverything()
{
    // The states hold (the text is the same); every look waits, and those on screen are given
    // now. A block with no state yet is left to the background pass.
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        if (block.userState() >= 0)
            block.setUserState(block.userState() | kLookWaits);
    }
    rehighlightVisible();
}

bool MarkdownHighlighter::hasLook(const QTextBlock &block) const
{
    return block.userState() >= 0 && !(block.userState() & kLookWaits) && !isStale(block);
}

bool MarkdownHighlighter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Paint || watched != m_editor->viewport() || m_painting)
        return QSyntaxHighlighter::eventFilter(watched, event);
    highlightVisible();
    if (!m_spelling || !m_spelling->isActive())
        return false;
    // The spelling marks go over the text, as an underline does: the editor paints first (the
    // event sent to the viewport again, this filter letting it through), then the marks. The
    // event is then done with; the editor must not paint it a second time.
    {
        const QScopedValueRollback painting(m_painting, true);
        QCoreApplication::sendEvent(watched, event);
    }
    const QRect area = static_cast<QPaintEvent *>(event)->rect();
    const QList<SpellMarkStretch> stretches = spellMarkStretches(m_editor, area);
    // Most paints have no mark to draw: no painter is begun for them.
    if (!stretches.isEmpty()) {
        QPainter painter(m_editor->viewport());
        paintSpellMarks(painter, m_editor, stretches, m_theme.misspelt().underlineColor());
    }
    return true;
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
    m_marked = QTextBlock();
    m_target = block;
    m_applying = true;
    rehighlightBlock(block);
    m_applying = false;
    m_target = QTextBlock();
}

void MarkdownHighlighter::scanOne(QTextBlock block)
{
    const int before = stateAfterBlock(block.previous());
    const QTextBlock next = block.next();
    const QString text = block.text();
    const QString nextText = next.isValid() ? next.text() : QString();
    const QStringView nextLine = next.isValid() ? QStringView(nextText) : QStringView();
    const ScannedLine line
        = scanLine(text, before == kUnknown ? kBlankLineState : before,
                   nextLine.isNull() && next.isValid() ? QStringView(u"") : nextLine);
    block.setUserState(packed(before, line.state) | kLookWaits);
}

void MarkdownHighlighter::followTyping(int from, int added)
{
    m_typed = QTextCursor();
    // Without checking there is nothing to hold back, and nothing to do when the caret leaves.
    if (!m_spelling || !m_spelling->isActive())
        return;
    const QTextCursor caret = m_editor->textCursor();
    if (caret.hasSelection() || caret.position() != from + added)
        return;
    const QTextBlock block = caret.block();
    const int at = caret.positionInBlock();
    const QString text = block.text();
    int start = at;
    while (start > 0 && isWordPart(text.at(start - 1)))
        --start;
    int end = at;
    while (end < text.size() && isWordPart(text.at(end)))
        ++end;
    // Typing: everything put in is part of the word ("wor" + "d"; not a pasted "a word", not
    // "word" + " "). Deleting: the word the caret touches.
    if (start == end || block.position() + start > from)
        return;
    m_typed = QTextCursor(document());
    m_typed.setPosition(block.position() + start);
    m_typed.setPosition(block.position() + end, QTextCursor::KeepAnchor);
}

void MarkdownHighlighter::caretMoved()
{
    if (m_typed.isNull())
        return;
    const int caret = m_editor->textCursor().position();
    if (caret < m_typed.selectionStart() || caret > m_typed.selectionEnd())
        finishTypedWord();
}

void MarkdownHighlighter::finishTypedWord()
{
    if (m_typed.isNull())
        return;
    const QTextBlock block = m_typed.block();
    m_typed = QTextCursor();
    highlightOne(block);
}

void MarkdownHighlighter::contentsChanged(int from, int removed, int added)
{
    if (m_applying)
        return;
    // The cursor moved with the edit; the word it selected may be gone, or finished.
    const QTextCursor typedBefore = m_typed;
    followTyping(from, added);
    // A key typed into the word being typed changes nothing else of its line (see
    // checkPieces()).
    m_typingEdit.reset();
    if (!m_typed.isNull()) {
        const QTextBlock block = m_typed.block();
        if (from >= block.position() && from + removed <= block.position() + block.length())
            m_typingEdit = TypingEdit {block, from - block.position(), removed, added};
    }
    m_marked = QTextBlock();
    m_visibleKey = {-1, -1, -1};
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
    // One edit block around the blocks done now: the document finishes them as one change
    // (as QSyntaxHighlighter's own highlighting does), not one per block.
    QTextCursor edit(doc);
    edit.beginEditBlock();
    // A line of "===" or "---" makes the line above it a heading, and unmakes it (a table's
    // delimiter row likewise). The line above is given its look again with its state as it
    // is, not marked stale: QSyntaxHighlighter goes on to the next block whenever a block's
    // state changes, and the edited line would be given its formats twice, each time
    // throwing its layout away (a second layout of the line for every key).
    const QTextBlock above = first.previous();
    if (above.isValid())
        highlightOne(above);
    const QTextBlock left
        = catchUp(first, last.blockNumber(), first.blockNumber() + kChangeMinimumBlocks,
                  QDeadlineTimer(kChangeBudgetMs, Qt::PreciseTimer));
    // A word being typed on a line this edit did not touch is finished (another cursor edited
    // the text): its line is checked too.
    if (!typedBefore.isNull()) {
        const QTextBlock typedBlock = typedBefore.block();
        const int number = typedBlock.blockNumber();
        const int top = above.isValid() ? above.blockNumber() : first.blockNumber();
        if ((m_typed.isNull() || m_typed.block() != typedBlock)
            && (number < top || number > last.blockNumber()))
            highlightOne(typedBlock);
    }
    edit.endEditBlock();
    m_typingEdit.reset();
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
        // Past the first screenful only the state: the screen is given its look before it is
        // painted (see highlightVisible()).
        if (stale && number <= atLeast)
            highlightOne(block);
        else if (stale)
            scanOne(block);
        block = block.next();
        ++number;
    }
    return QTextBlock();
}

void MarkdownHighlighter::highlightVisible(const QDeadlineTimer &deadline)
{
    // Highlighting changes the layout, which may scroll, which calls this again.
    if (m_inVisible || !document())
        return;
    const QScopedValueRollback inVisible(m_inVisible, true);
    const auto [first, last] = visibleBlocks();
    QTextBlock block = document()->findBlockByNumber(first);
    for (int number = first; block.isValid() && number <= last && !deadline.hasExpired();
         block = block.next(), ++number) {
        if (hasLook(block))
            continue;
        const int after = stateAfterBlock(block);
        highlightOne(block);
        // The blocks below depend on this one's end: the background pass goes there.
        if (stateAfterBlock(block) != after)
            scheduleFrom(number + 1);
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
    const auto [first, last] = visibleBlocks();
    QTextBlock block = document()->findBlockByNumber(m_dirtyFrom);
    int number = m_dirtyFrom;
    // Up-to-date blocks are passed quickly; stale ones are given their state, and their look
    // when on screen.
    while (block.isValid() && !deadline.hasExpired()) {
        if (isStale(block)) {
            if (number >= first && number <= last)
                highlightOne(block);
            else
                scanOne(block);
        }
        block = block.next();
        ++number;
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

void MarkdownHighlighter::keepLook()
{
    // Formats not set are cleared by the base class: the current ones are set again.
    const QList<QTextLayout::FormatRange> kept = currentBlock().layout()->formats();
    for (const QTextLayout::FormatRange &range : kept)
        setFormat(range.start, range.length, range.format);
}

void MarkdownHighlighter::highlightBlock(const QString &text)
{
    const QTextBlock block = currentBlock();
    if (m_applying || m_keeping) {
        if (block != m_target) {
            // Reached by the base class's own sweep, or after a block whose state changed: it
            // keeps its look and state, and waits its turn.
            keepLook();
            return;
        }
        giveLook(block, text);
        return;
    }
    // Asked from outside (rehighlightBlock(), rehighlight()). The base class goes on to the
    // next block whenever a block's user state changes, as marking a look as waiting does: a
    // next block that is reached only for that keeps everything, or one request would walk
    // the rest of the document.
    const bool forcedByMark = m_marked.isValid() && block.previous() == m_marked;
    m_marked = QTextBlock();
    const int old = block.userState();
    if (forcedByMark && !isStale(block)) {
        keepLook();
        return;
    }
    if (isVisible(block.blockNumber())) {
        giveLook(block, text);
    } else {
        // Off screen: the look when the block comes into view. A state not up to date is left
        // to the background pass: found here, the base class would go on through every block
        // after it whose state is not known yet, all in this one call.
        keepLook();
        if (old < 0 || isStale(block))
            scheduleFrom(block.blockNumber());
        else
            setCurrentBlockState(old | kLookWaits);
    }
    if (block.userState() != old)
        m_marked = block;
}

void MarkdownHighlighter::giveLook(const QTextBlock &block, const QString &text)
{
    QList<SpellMarks::Mark> marks;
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
        // The word being typed is left out (see typedWord()).
        qsizetype typedStart = -1;
        qsizetype typedEnd = -1;
        if (!m_typed.isNull() && m_typed.block() == block) {
            typedStart = m_typed.selectionStart() - block.position();
            typedEnd = m_typed.selectionEnd() - block.position();
        }
        QList<TextRun> pieces;
        const auto addPiece = [&pieces](qsizetype from, qsizetype to) {
            if (to > from)
                pieces.append({from, to - from});
        };
        for (const TextRun &run : line.prose) {
            const qsizetype end = run.start + run.length;
            if (typedEnd <= run.start || typedStart >= end) {
                addPiece(run.start, end);
            } else {
                addPiece(run.start, typedStart);
                addPiece(typedEnd, end);
            }
        }
        marks = checkPieces(block, text, pieces);
    } else {
        m_checkedBlock = QTextBlock();
    }
    // The marks are no format (see SpellMarks): the block's layout stays as it is, and the
    // screen is told when they change.
    if (SpellMarks::store(block, std::move(marks)) && isVisible(block.blockNumber()))
        m_editor->viewport()->update();
    setCurrentBlockState(packed(before, line.state));
}

QList<SpellMarks::Mark> MarkdownHighlighter::checkPieces(const QTextBlock &block,
                                                         const QString &text,
                                                         const QList<TextRun> &pieces)
{
    // Typing a word changes its line at the word only; the rest of the line is the same text
    // and, when the same pieces of it are prose, has the same misspelt words as before the key,
    // at places moved by what the key put in or took out. Found again, they would cost a
    // keystroke the tokenizing and the checker's look-ups of the whole paragraph. (An answer
    // that changes meanwhile, a verdict back from the checker's worker, highlights the line
    // again from outside, which is no typing.)
    if (m_typingEdit && m_typingEdit->block == block && m_checkedBlock == block) {
        const TypingEdit &edit = *m_typingEdit;
        const qsizetype delta = edit.added - edit.removed;
        // Where a place of the text before the key is now; -1 inside what the key took out.
        const auto moved = [&edit, delta](qsizetype at, bool isEnd) -> qsizetype {
            if (at < edit.at || (isEnd && at == edit.at))
                return at;
            if (at >= edit.at + edit.removed)
                return at + delta;
            return -1;
        };
        const bool sameText = m_checkedText.size() + delta == text.size()
            && QStringView(m_checkedText).first(edit.at) == QStringView(text).first(edit.at)
            && QStringView(m_checkedText).sliced(edit.at + edit.removed)
                == QStringView(text).sliced(edit.at + edit.added);
        bool samePieces = sameText && m_checkedPieces.size() == pieces.size();
        for (qsizetype i = 0; samePieces && i < pieces.size(); ++i) {
            const TextRun &before = m_checkedPieces.at(i);
            const qsizetype start = moved(before.start, false);
            const qsizetype end = moved(before.start + before.length, true);
            // A piece holding what the key put in (or the place it took from) has new text.
            const TextRun &now = pieces.at(i);
            samePieces = start >= 0 && end >= 0 && now == TextRun {start, end - start}
                && (now.start + now.length <= edit.at || now.start >= edit.at + edit.added);
        }
        if (samePieces) {
            QList<SpellMarks::Mark> marks = SpellMarks::of(block);
            for (SpellMarks::Mark &mark : marks) {
                const qsizetype start = moved(mark.start, false);
                mark = {int(start), mark.length};
            }
            m_checkedText = text;
            m_checkedPieces = pieces;
            return marks;
        }
    }
    QList<SpellMarks::Mark> marks;
    for (const TextRun &piece : pieces)
        markMisspelt(marks, text, piece.start, piece.start + piece.length);
    m_checkedBlock = block;
    m_checkedText = text;
    m_checkedPieces = pieces;
    return marks;
}

void MarkdownHighlighter::markMisspelt(QList<SpellMarks::Mark> &marks, const QString &text,
                                       qsizetype from, qsizetype to)
{
    if (to <= from)
        return;
    const QList<SpellChecker::Word> words
        = m_spelling->misspeltWords(QStringView(text).sliced(from, to - from));
    for (const SpellChecker::Word &word : words)
        marks.append({int(from + word.start), int(word.length)});
}
