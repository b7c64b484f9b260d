/*
 * Builds a one-row bar (a label, a number field, an "of N" label and a close button) that starts
 * hidden, and handles Return and Escape typed in the field through eventFilter. openBar fills the
 * field with the caret's line and the label with the document's line count; closeBar hides the bar
 * and gives the editor the focus. Both emit layoutChanged so the window can lay the editor out
 * again. Return reads the field and calls goToLine, which clamps the number to the document's
 * lines.
 */
#include "editor/gotolinebar.h"

#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QToolButton>

GoToLineBar::GoToLineBar(QPlainTextEdit *editor, QWidget *parent)
    : QWidget(parent), m_editor(editor)
{
    setObjectName(QStringLiteral("GoToLineBar"));
    setAutoFillBackground(true);
    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("LineField"));
    // The field takes only digits within 1 to INT_MAX, but it can still be empty when Return
    // comes; toInt then fails and the bar just closes.
    m_field->setValidator(new QIntValidator(1, INT_MAX, m_field));
    // Ten digits is as wide as INT_MAX can be written.
    m_field->setMaximumWidth(fontMetrics().horizontalAdvance(QStringLiteral("0000000000")));
    // The filter sees Return and Escape before the field does.
    m_field->installEventFilter(this);
    m_range = new QLabel(this);
    auto *close = new QToolButton(this);
    close->setText(QStringLiteral("\u00d7"));
    close->setToolTip(tr("Close (Escape)"));
    close->setAutoRaise(true);
    close->setFocusPolicy(Qt::NoFocus);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(4, 2, 4, 2);
    row->addWidget(new QLabel(tr("Go to line:"), this));
    row->addWidget(m_field);
    row->addWidget(m_range, 1);
    row->addWidget(close);
    connect(close, &QToolButton::clicked, this, &GoToLineBar::closeBar);
    setVisible(false);
}

int GoToLineBar::barHeight() const
{
    return sizeHint().height();
}

void GoToLineBar::openBar()
{
    m_range->setText(tr("of %1").arg(m_editor->document()->blockCount()));
    // blockNumber is 0-based; the caret in the first block shows 1.
    m_field->setText(QString::number(m_editor->textCursor().blockNumber() + 1));
    setVisible(true);
    m_field->setFocus(Qt::ShortcutFocusReason);
    m_field->selectAll();
    Q_EMIT layoutChanged();
}

void GoToLineBar::closeBar()
{
    setVisible(false);
    m_editor->setFocus(Qt::ShortcutFocusReason);
    Q_EMIT layoutChanged();
}

void GoToLineBar::goToLine(int line)
{
    QTextDocument *doc = m_editor->document();
    QTextBlock block = doc->findBlockByNumber(qBound(1, line, doc->blockCount()) - 1);
    QTextCursor cursor(block);
    m_editor->setTextCursor(cursor);
    m_editor->centerCursor();
}

bool GoToLineBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_field && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            bool ok = false;
            const int line = m_field->text().toInt(&ok);
            if (ok)
                goToLine(line);
            closeBar();
            // Returning true keeps the key from also reaching the field.
            return true;
        }
        if (key == Qt::Key_Escape) {
            closeBar();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
