/*
 * A find and replace bar for one editor. The query from the field and its three options is
 * compiled into m_pattern, and restartCount() counts every match in timer slices: from the search
 * start's block to the end into m_matches, then from the top back to it into m_wrapped, which
 * finishCount() joins in document order. Find Next and Previous look in that sorted list once it
 * is complete, or search the live text with scanFor() while a count runs. Edits make the count
 * stale and restart it kRecountDelayMs after typing stops; updateMarks() highlights matches near
 * the screen and showStatus() reports.
 */
#include "editor/findbar.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextDocument>
#include <QToolButton>

#include <algorithm>

namespace {

constexpr int kSliceMs = 4; // one slice of counting (with the editor's other background work)
constexpr int kRecountDelayMs = 150; // after an edit, while typing goes on
constexpr int kMaxMarks = 3000; // matches marked at a time, around the screen

} // namespace

FindBar::FindBar(QPlainTextEdit *editor, QWidget *parent) : QWidget(parent), m_editor(editor)
{
    setObjectName(QStringLiteral("FindBar"));
    setAutoFillBackground(true);

    m_findField = new QLineEdit(this);
    m_findField->setObjectName(QStringLiteral("FindField"));
    m_findField->setPlaceholderText(tr("Find"));
    m_findField->setClearButtonEnabled(true);
    m_replaceField = new QLineEdit(this);
    m_replaceField->setObjectName(QStringLiteral("ReplaceField"));
    m_replaceField->setPlaceholderText(tr("Replace with"));
    // Access keys clear of the menus' Alt+F, Alt+E, Alt+W and Alt+H.
    m_matchCase = new QCheckBox(tr("Match &case"), this);
    m_matchCase->setObjectName(QStringLiteral("MatchCase"));
    m_wholeWords = new QCheckBox(tr("Wh&ole words"), this);
    m_wholeWords->setObjectName(QStringLiteral("WholeWords"));
    m_regularExpression = new QCheckBox(tr("Regular e&xpression"), this);
    m_regularExpression->setObjectName(QStringLiteral("RegularExpression"));
    auto *previous = new QToolButton(this);
    previous->setText(tr("Previous"));
    previous->setToolTip(tr("Find Previous (Shift+F3)"));
    auto *next = new QToolButton(this);
    next->setText(tr("Next"));
    next->setToolTip(tr("Find Next (F3)"));
    auto *close = new QToolButton(this);
    close->setText(QStringLiteral("\u00d7"));
    close->setToolTip(tr("Close (Escape)"));
    close->setAutoRaise(true);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("FindStatus"));
    // Room for a long count, so the label does not widen the bar as a count grows.
    m_status->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("9999 of 99999")));
    m_replaceLabel = new QLabel(tr("Replace:"), this);
    m_replaceButton = new QPushButton(tr("&Replace"), this);
    m_replaceButton->setObjectName(QStringLiteral("ReplaceButton"));
    m_replaceAllButton = new QPushButton(tr("Replace &All"), this);
    m_replaceAllButton->setObjectName(QStringLiteral("ReplaceAllButton"));
    // Clicking a button leaves the focus in the field, where the event filter handles Enter and
    // Escape.
    for (QAbstractButton *button : std::initializer_list<QAbstractButton *> {
             m_matchCase, m_wholeWords, m_regularExpression, previous, next, close, m_replaceButton,
             m_replaceAllButton})
        button->setFocusPolicy(Qt::NoFocus);

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(4, 2, 4, 2);
    grid->setVerticalSpacing(2);
    auto *findLabel = new QLabel(tr("Find:"), this);
    grid->addWidget(findLabel, 0, 0);
    grid->addWidget(m_findField, 0, 1);
    auto *findButtons = new QHBoxLayout;
    findButtons->addWidget(previous);
    findButtons->addWidget(next);
    findButtons->addWidget(m_status, 1);
    findButtons->addWidget(close);
    grid->addLayout(findButtons, 0, 2);
    // The options on a line of their own under the fields: beside them, in an editor half a
    // window wide, the find field would have no room left.
    auto *options = new QHBoxLayout;
    options->addWidget(m_matchCase);
    options->addWidget(m_wholeWords);
    options->addWidget(m_regularExpression);
    options->addStretch(1);
    // Row 2 spans the field and button columns; the replace row, hidden when only finding, sits
    // between.
    grid->addLayout(options, 2, 1, 1, 2);
    // One widget holds both replace buttons, so one setVisible() shows or hides them.
    m_replaceRow = new QWidget(this);
    auto *replaceButtons = new QHBoxLayout(m_replaceRow);
    replaceButtons->setContentsMargins(0, 0, 0, 0);
    replaceButtons->addWidget(m_replaceButton);
    replaceButtons->addWidget(m_replaceAllButton);
    replaceButtons->addStretch(1);
    grid->addWidget(m_replaceLabel, 1, 0);
    grid->addWidget(m_replaceField, 1, 1);
    grid->addWidget(m_replaceRow, 1, 2);
    grid->setColumnStretch(1, 1);
    setTabOrder(m_findField, m_replaceField);

    // Zero interval, single shot: the next slice runs once the event loop has handled what waits,
    // typing included.
    m_counter.setSingleShot(true);
    m_counter.setInterval(0);
    connect(&m_counter, &QTimer::timeout, this, &FindBar::countSlice);
    // Each edit starts it again, so a recount begins 150 ms after the last of a run of keystrokes.
    m_recount.setSingleShot(true);
    m_recount.setInterval(kRecountDelayMs);
    // false: a recount after an edit leaves the selection where it is.
    connect(&m_recount, &QTimer::timeout, this, [this] { restartCount(false); });

    // textEdited, not textChanged: when open() sets the field, it starts its own count, without
    // the jump to a match.
    connect(m_findField, &QLineEdit::textEdited, this, &FindBar::queryChanged);
    for (QCheckBox *option : {m_matchCase, m_wholeWords, m_regularExpression})
        connect(option, &QCheckBox::toggled, this, &FindBar::queryChanged);
    connect(previous, &QToolButton::clicked, this, &FindBar::findPrevious);
    connect(next, &QToolButton::clicked, this, &FindBar::findNext);
    connect(close, &QToolButton::clicked, this, &FindBar::closeBar);
    connect(m_replaceButton, &QPushButton::clicked, this, &FindBar::replace);
    connect(m_replaceAllButton, &QPushButton::clicked, this, &FindBar::replaceAll);
    m_findField->installEventFilter(this);
    m_replaceField->installEventFilter(this);

    // The text changed under the count: the positions found are stale until counted again.
    // (Find Next with the bar closed then searches the text as it is.)
    connect(m_editor->document(), &QTextDocument::contentsChange, this, [this] {
        if (!m_pattern.expression)
            return;
        m_counter.stop();
        // Counting again: Find Next now searches the live text through scanFor(), and the status
        // says found so far.
        m_counting = true;
        // A hidden bar recounts only when opened again, as open() restarts the count.
        if (isVisible()) {
            m_recount.start();
            showStatus();
        }
    });
    // The marks cover only the blocks around the screen, so a scroll needs them made again.
    connect(m_editor->verticalScrollBar(), &QScrollBar::valueChanged, this, &FindBar::updateMarks);
    connect(m_editor, &QPlainTextEdit::cursorPositionChanged, this, [this] {
        if (isVisible()) {
            updateMarks();
            showStatus();
        }
    });

    setVisible(false);
}

int FindBar::barHeight() const
{
    // The height changes with the replace row shown or hidden; layoutChanged() tells whoever
    // places the bar.
    return sizeHint().height();
}

FindQuery FindBar::query() const
{
    return {m_findField->text(), m_matchCase->isChecked(), m_wholeWords->isChecked(),
            m_regularExpression->isChecked()};
}

QString FindBar::status() const
{
    return m_status->text();
}

void FindBar::openFind()
{
    open(false);
}

void FindBar::openReplace()
{
    open(true);
}

void FindBar::open(bool replacing)
{
    const QTextCursor cursor = m_editor->textCursor();
    const QString selected = cursor.selectedText();
    // A selection within one line is what to find (selectedText marks line ends U+2029).
    if (!selected.isEmpty() && !selected.contains(QChar::ParagraphSeparator))
        m_findField->setText(selected);
    // Counting starts from here, and so does the first jump: the match typing selects is the first
    // at or after the selection.
    m_searchStart = cursor.selectionStart();
    m_replaceLabel->setVisible(replacing);
    m_replaceField->setVisible(replacing);
    m_replaceRow->setVisible(replacing);
    setVisible(true);
    m_findField->setFocus(Qt::ShortcutFocusReason);
    m_findField->selectAll();
    Q_EMIT layoutChanged();
    // A message such as Replaced 3 would hide the count; each opening clears it.
    m_message.clear();
    // No jump: opening the bar leaves the selection alone until the query is edited.
    restartCount(false);
}

void FindBar::closeBar()
{
    // The match lists stay, so Find Next with the bar closed still works from them, or through
    // scanFor() if the count was cut short.
    m_counter.stop();
    m_recount.stop();
    setVisible(false);
    m_editor->setExtraSelections({});
    m_editor->setFocus(Qt::ShortcutFocusReason);
    Q_EMIT layoutChanged();
}

void FindBar::queryChanged()
{
    m_message.clear();
    // true: the first match at or after the search start is selected as soon as it is found.
    restartCount(true);
}

void FindBar::restartCount(bool jump)
{
    m_recount.stop();
    m_counter.stop();
    m_pattern = compileQuery(query());
    m_matches.clear();
    m_wrapped.clear();
    m_jumpPending = jump;
    // No expression, nothing to search: the marks are cleared, the status is shown and
    // countFinished() is emitted at once.
    if (!m_pattern.expression) {
        m_counting = false;
        m_jumpPending = false;
        updateMarks();
        showStatus();
        Q_EMIT countFinished();
        return;
    }
    // From the block where the search starts to the end, then from the top to there: the
    // first match found after the start is the one typing selects.
    QTextDocument *doc = m_editor->document();
    m_scan = doc->findBlock(m_searchStart);
    // The start may lie past the end once text was removed; findBlock() then gives an invalid
    // block.
    if (!m_scan.isValid())
        m_scan = doc->begin();
    // The wrapped pass stops at this block number, so every block is scanned once.
    m_scanStartBlock = m_scan.blockNumber();
    m_scanWrapped = false;
    m_counting = true;
    // The first slice at once: in most documents it finds the match to show.
    countSlice();
}

void FindBar::countSlice()
{
    const QDeadlineTimer deadline(kSliceMs, Qt::PreciseTimer);
    const QRegularExpression &expression = *m_pattern.expression;
    int number = m_scan.blockNumber();
    while (m_scan.isValid()) {
        // E.g. start block 5 of 10: blocks 5 to 9 go to m_matches, then 0 to 4 to m_wrapped, and
        // reaching block 5 ends the scan; a start block of 0 ends right after the wrap.
        if (m_scanWrapped && number >= m_scanStartBlock) {
            m_scan = QTextBlock();
            break;
        }
        const int base = m_scan.position();
        for (const LineMatch &found : matchesInLine(expression, m_scan.text())) {
            const Match match {base + int(found.start), int(found.length)};
            (m_scanWrapped ? m_wrapped : m_matches).append(match);
            // Only in the first pass and only at or after the start: earlier matches in the start
            // block are not the one typing means.
            if (m_jumpPending && !m_scanWrapped && match.start >= m_searchStart) {
                m_jumpPending = false;
                select(match);
            }
        }
        m_scan = m_scan.next();
        ++number;
        if (!m_scan.isValid() && !m_scanWrapped) {
            m_scanWrapped = true;
            m_scan = m_editor->document()->begin();
            number = 0;
        }
        // Checked after each block, so every slice scans at least one block, and one very long
        // line can run past kSliceMs.
        if (deadline.hasExpired())
            break;
    }
    // More to scan: the next slice is queued, and the status and marks show what is counted so
    // far.
    if (m_scan.isValid()) {
        m_counter.start();
        showStatus();
        updateMarks();
        return;
    }
    finishCount();
}

void FindBar::finishCount()
{
    // Top-to-start before start-to-end puts every match in document order, which the binary
    // searches below rely on.
    m_matches = m_wrapped + m_matches;
    m_wrapped.clear();
    m_counting = false;
    if (m_jumpPending && !m_matches.isEmpty())
        select(m_matches.first()); // none after the start: wrapped around
    m_jumpPending = false;
    updateMarks();
    showStatus();
    Q_EMIT countFinished();
}

void FindBar::select(const Match &match)
{
    QTextCursor cursor(m_editor->document());
    cursor.setPosition(match.start);
    cursor.setPosition(match.start + match.length, QTextCursor::KeepAnchor);
    m_editor->setTextCursor(cursor);
    m_editor->ensureCursorVisible();
    updateMarks();
    showStatus();
}

// Finds the next or previous match from `from` in the text as it is now, while the list is
// incomplete. Forward, the first block counts only matches at or after `from`; backward, only
// those starting before it. After going round, the first block is looked at again for its other
// side. E.g. `from` in block 3 of 5, forward: block 3 from `from` on, then 4, 0, 1, 2, then all of
// 3.
std::optional<FindBar::Match> FindBar::scanFor(int from, bool backward) const
{
    const QRegularExpression &expression = *m_pattern.expression;
    QTextDocument *doc = m_editor->document();
    const QTextBlock first = doc->findBlock(from);
    QTextBlock block = first;
    // Every block once, the first one twice: after the wrap, for its other side.
    for (int pass = 0; pass <= doc->blockCount(); ++pass) {
        // True on the pass that comes back to the first block; that pass is the last.
        const bool wrapped = pass > 0 && block == first;
        const QList<LineMatch> found = matchesInLine(expression, block.text());
        const int base = block.position();
        if (!backward) {
            for (const LineMatch &m : found) {
                const int start = base + int(m.start);
                if (block != first || wrapped || start >= from)
                    return Match {start, int(m.length)};
            }
            // Past the last block the search goes on at the first, and backward past the first at
            // the last.
            block = block.next().isValid() ? block.next() : doc->begin();
        } else {
            for (auto it = found.crbegin(); it != found.crend(); ++it) {
                const int start = base + int(it->start);
                if (block != first || wrapped || start < from)
                    return Match {start, int(it->length)};
            }
            block = block.previous().isValid() ? block.previous() : doc->lastBlock();
        }
        if (wrapped)
            break;
    }
    return std::nullopt;
}

void FindBar::findNext()
{
    // No usable query: the bar opens, if hidden, instead of a search.
    if (query().text.isEmpty() || !m_pattern.expression) {
        if (!isVisible())
            openFind();
        return;
    }
    const QTextCursor cursor = m_editor->textCursor();
    // From the selection's end, so a selected match is not found again.
    const int from = cursor.selectionEnd();
    std::optional<Match> next;
    if (m_counting) {
        next = scanFor(from, false);
    } else if (!m_matches.isEmpty()) {
        const auto it = std::lower_bound(m_matches.cbegin(), m_matches.cend(), from,
                                         [](const Match &m, int at) { return m.start < at; });
        // The first match starting at or after `from`, else round to the first in the document.
        next = it != m_matches.cend() ? *it : m_matches.first();
    }
    if (next) {
        // The next count starts from this match's block.
        m_searchStart = next->start;
        select(*next);
    }
    showStatus();
}

void FindBar::findPrevious()
{
    if (query().text.isEmpty() || !m_pattern.expression) {
        if (!isVisible())
            openFind();
        return;
    }
    // From the selection's start: the last match starting before it, else round to the last one.
    const int from = m_editor->textCursor().selectionStart();
    std::optional<Match> previous;
    if (m_counting) {
        previous = scanFor(from, true);
    } else if (!m_matches.isEmpty()) {
        const auto it = std::lower_bound(m_matches.cbegin(), m_matches.cend(), from,
                                         [](const Match &m, int at) { return m.start < at; });
        previous = it != m_matches.cbegin() ? *(it - 1) : m_matches.last();
    }
    if (previous) {
        m_searchStart = previous->start;
        select(*previous);
    }
    showStatus();
}

std::optional<FindBar::Match> FindBar::selectedMatch() const
{
    const QTextCursor cursor = m_editor->textCursor();
    // A selection is a match only if the pattern, anchored at its start, matches exactly its
    // length within one block.
    if (!m_pattern.expression || !cursor.hasSelection())
        return std::nullopt;
    const QTextBlock block = m_editor->document()->findBlock(cursor.selectionStart());
    // length() counts the block's separator, so position + length - 1 is the end of its text.
    if (cursor.selectionEnd() > block.position() + block.length() - 1)
        return std::nullopt;
    const QRegularExpressionMatch match = m_pattern.expression->match(
        block.text(), cursor.selectionStart() - block.position(), QRegularExpression::NormalMatch,
        QRegularExpression::AnchorAtOffsetMatchOption);
    if (!match.hasMatch()
        || match.capturedLength() != cursor.selectionEnd() - cursor.selectionStart())
        return std::nullopt;
    return Match {cursor.selectionStart(), int(match.capturedLength())};
}

void FindBar::replace()
{
    if (m_editor->isReadOnly() || !m_pattern.expression)
        return;
    const std::optional<Match> selected = selectedMatch();
    // No match selected: the first click selects one, the next replaces it.
    if (!selected) {
        findNext();
        return;
    }
    QTextCursor cursor = m_editor->textCursor();
    const QTextBlock block = cursor.block();
    // Matched again for its captures, which a regular expression's replacement may use.
    const QRegularExpressionMatch match = m_pattern.expression->match(
        block.text(), selected->start - block.position(), QRegularExpression::NormalMatch,
        QRegularExpression::AnchorAtOffsetMatchOption);
    cursor.insertText(
        replacementFor(match, m_replaceField->text(), m_regularExpression->isChecked()));
    m_editor->setTextCursor(cursor);
    // The next find starts after the inserted text, so a replacement that matches the query is not
    // selected at once.
    m_searchStart = cursor.position();
    restartCount(false);
    findNext();
}

void FindBar::replaceAll()
{
    if (m_editor->isReadOnly() || !m_pattern.expression)
        return;
    const QRegularExpression &expression = *m_pattern.expression;
    const QString replacement = m_replaceField->text();
    const bool regular = m_regularExpression->isChecked();
    QTextDocument *doc = m_editor->document();
    QTextCursor cursor(doc);
    int count = 0;
    // From the end backwards, so that what is replaced moves nothing still to do; one edit
    // block, one undo step.
    cursor.beginEditBlock();
    // Later blocks are done first, so each block's position() is still right when it is read.
    for (QTextBlock block = doc->lastBlock(); block.isValid(); block = block.previous()) {
        const QString text = block.text();
        QList<QRegularExpressionMatch> found;
        QRegularExpressionMatchIterator it = expression.globalMatch(text);
        while (it.hasNext()) {
            QRegularExpressionMatch match = it.next();
            // Empty matches, such as a pattern like x* gives between characters, are not replaced.
            if (match.capturedLength() > 0)
                found.append(match);
        }
        const int base = block.position();
        // Last match first within the block, so the earlier offsets stay right.
        for (auto m = found.crbegin(); m != found.crend(); ++m) {
            cursor.setPosition(base + int(m->capturedStart()));
            cursor.setPosition(base + int(m->capturedEnd()), QTextCursor::KeepAnchor);
            cursor.insertText(replacementFor(*m, replacement, regular));
            ++count;
        }
    }
    cursor.endEditBlock();
    restartCount(false);
    // The message takes the place of the count until the query changes or the bar is opened again.
    m_message = count == 1 ? tr("Replaced 1") : tr("Replaced %1").arg(count);
    showStatus();
}

qsizetype FindBar::indexOf(const Match &match) const
{
    const auto it = std::lower_bound(m_matches.cbegin(), m_matches.cend(), match.start,
                                     [](const Match &m, int at) { return m.start < at; });
    // -1: not one of the counted matches.
    if (it == m_matches.cend() || it->start != match.start || it->length != match.length)
        return -1;
    return it - m_matches.cbegin();
}

void FindBar::showStatus()
{
    QString text;
    bool bad = false;
    // In order: the compile error, a message, nothing for an empty field, the count so far, none,
    // this match's place, or the total.
    if (!m_pattern.error.isEmpty()) {
        text = m_pattern.error;
        bad = true;
    } else if (!m_message.isEmpty()) {
        text = m_message;
    } else if (query().text.isEmpty()) {
        text.clear();
    } else if (m_counting) {
        text = tr("%1 found so far\u2026").arg(m_matches.size() + m_wrapped.size());
    } else if (m_matches.isEmpty()) {
        text = tr("No matches");
        bad = true;
    } else if (const std::optional<Match> current = selectedMatch();
               current && indexOf(*current) >= 0) {
        // N of M only when the selection is one of the counted matches.
        text = tr("%1 of %2").arg(indexOf(*current) + 1).arg(m_matches.size());
    } else {
        text = m_matches.size() == 1 ? tr("1 match") : tr("%1 matches").arg(m_matches.size());
    }
    m_status->setText(text);
    m_status->setToolTip(bad ? text : QString());
    // Set only when it changes: a style sheet set polishes the widget again, even the same one,
    // and the status is shown after every slice of a count.
    const QString style = bad ? QStringLiteral("color: #c0392b") : QString();
    if (m_findField->styleSheet() != style)
        m_findField->setStyleSheet(style);
    if (m_status->styleSheet() != style)
        m_status->setStyleSheet(style);
}

void FindBar::updateMarks()
{
    if (!isVisible() || !m_pattern.expression) {
        m_editor->setExtraSelections({});
        return;
    }
    // The blocks on screen, and as many again on either side for a quick scroll.
    const int height = m_editor->viewport()->height();
    const QTextBlock top = m_editor->cursorForPosition(QPoint(0, -height)).block();
    const QTextBlock bottom = m_editor->cursorForPosition(QPoint(0, 2 * height)).block();
    const int from = top.position();
    const int to = bottom.position() + bottom.length();
    // A Base colour darker than middle grey (lightness under 128) gets the darker highlights.
    const bool dark = palette().color(QPalette::Base).lightness() < 128;
    QTextCharFormat all;
    all.setBackground(dark ? QColor(0x6b, 0x5a, 0x00) : QColor(0xff, 0xe8, 0x7a));
    QTextCharFormat current;
    current.setBackground(dark ? QColor(0xb3, 0x5c, 0x00) : QColor(0xff, 0x9d, 0x3b));
    const std::optional<Match> selected = selectedMatch();

    QList<QTextEdit::ExtraSelection> marks;
    // Both lists are sorted, so each is searched from its first match in range; kMaxMarks caps the
    // two together.
    for (const QList<Match> *list : {&m_wrapped, &m_matches}) {
        auto it = std::lower_bound(list->cbegin(), list->cend(), from,
                                   [](const Match &m, int at) { return m.start < at; });
        for (; it != list->cend() && it->start < to && marks.size() < kMaxMarks; ++it) {
            // While the count runs, a list also holds matches before the start block.
            QTextCursor cursor(m_editor->document());
            cursor.setPosition(it->start);
            cursor.setPosition(it->start + it->length, QTextCursor::KeepAnchor);
            // The selected match gets the stronger colour.
            const bool isCurrent = selected && selected->start == it->start;
            marks.append({cursor, isCurrent ? current : all});
        }
    }
    m_editor->setExtraSelections(marks);
}

void FindBar::keyPressEvent(QKeyEvent *event)
{
    // Escape closes the bar even when the focus is elsewhere in it.
    if (event->key() == Qt::Key_Escape) {
        closeBar();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool FindBar::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // In the find field Enter finds the next match and Shift+Enter the previous; Enter in the
        // replace field replaces; Escape in either closes the bar.
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (enter && watched == m_findField) {
            if (key->modifiers() & Qt::ShiftModifier)
                findPrevious();
            else
                findNext();
            return true;
        }
        if (enter && watched == m_replaceField) {
            replace();
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            closeBar();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
