/*
 * Shows the word and character counts with a reading time, for the document or for the selection,
 * and the caret's line and column, in two labels. The settled() signal of the TextCounter and the
 * editor's selection changes both lead to showCounts(), which waits while blocks are still being
 * counted. Caret moves lead to showPosition(). The counts first appear when the counter first
 * settles, while the position is shown at once.
 */
#include "editor/editorstatusbar.h"

#include "editor/textcounter.h"

#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QTextBlock>

EditorStatusBar::EditorStatusBar(QPlainTextEdit *editor, QWidget *parent)
    : QStatusBar(parent),
      m_editor(editor),
      m_counter(new TextCounter(editor->document(), this)),
      m_counts(new QLabel(this)),
      m_position(new QLabel(this))
{
    setObjectName(QStringLiteral("EditorStatusBar"));
    m_counts->setObjectName(QStringLiteral("wordCount"));
    m_position->setObjectName(QStringLiteral("caretPosition"));
    // The labels give way to the window: it can be made as narrow as it ever could.
    m_counts->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_position->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_position->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Stretch 2 against 1 gives the counts two thirds of the width; as a permanent widget the
    // position stays on the right when a status message is shown.
    addWidget(m_counts, 2);
    addPermanentWidget(m_position, 1);
    setSizeGripEnabled(false);
    connect(m_counter, &BlockTracker::settled, this, &EditorStatusBar::showCounts);
    connect(m_editor, &QPlainTextEdit::selectionChanged, this, &EditorStatusBar::showCounts);
    connect(m_editor, &QPlainTextEdit::cursorPositionChanged, this, &EditorStatusBar::showPosition);
    showPosition();
}

QString EditorStatusBar::countText() const
{
    return m_counts->text();
}

QString EditorStatusBar::positionText() const
{
    return m_position->text();
}

void EditorStatusBar::showCounts()
{
    // A selection made while a change is still being counted is shown once it is counted.
    if (!m_counter->isSettled())
        return;
    const QTextCursor cursor = m_editor->textCursor();
    const bool selection = cursor.hasSelection();
    m_shown = selection ? m_counter->countOfSelection(cursor) : m_counter->total();
    const QLocale locale;
    // Singular only for exactly 1 (0 words, 1 word, 2 words); the number takes the default
    // locale's digits and grouping.
    const auto amount = [&locale](qint64 n, const QString &one, const QString &many) {
        return (n == 1 ? one : many).arg(locale.toString(n));
    };
    const QString counts
        = QStringLiteral("%1, %2, %3")
              .arg(amount(m_shown.words, tr("%1 word"), tr("%1 words")),
                   amount(m_shown.characters, tr("%1 character"), tr("%1 characters")),
                   tr("%1 min read").arg(locale.toString(readingMinutes(m_shown.words))));
    m_counts->setText(selection ? tr("Selection: %1").arg(counts) : counts);
}

void EditorStatusBar::showPosition()
{
    const QTextCursor cursor = m_editor->textCursor();
    m_position->setText(tr("Line %1, Column %2")
                            .arg(QLocale().toString(cursor.blockNumber() + 1),
                                 QLocale().toString(cursor.positionInBlock() + 1)));
}
