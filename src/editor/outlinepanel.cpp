/*
 * Puts an OutlineModel in a dock beside a QPlainTextEdit and ties the two together: a click moves
 * the editor to a heading, and a caret move selects the heading of the caret's section. The
 * OutlineTracker that fills the model is created on the first show, so a panel never shown scans
 * nothing. Until then, and while the tracker has unsettled edits, showCurrentSection() does
 * nothing; the tracker's settled signal makes it catch up.
 */
#include "editor/outlinepanel.h"

#include "editor/outlinetracker.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTimer>
#include <QTreeView>

OutlinePanel::OutlinePanel(QPlainTextEdit *editor, QWidget *parent)
    : QDockWidget(tr("Outline"), parent), m_editor(editor)
{
    setObjectName(QStringLiteral("OutlinePanel"));
    setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable);
    m_view = new QTreeView(this);
    m_view->setObjectName(QStringLiteral("OutlineView"));
    m_view->setModel(&m_model);
    m_view->setHeaderHidden(true);
    m_view->setUniformRowHeights(true);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    // One column as wide as the panel: measuring every title (ResizeToContents) would cost a
    // pass over all headings at each change.
    m_view->header()->setStretchLastSection(true);
    setWidget(m_view);

    const auto go = [this](const QModelIndex &index) {
        goToHeading(m_model.headingAt(index));
    };
    connect(m_view, &QTreeView::clicked, this, go);
    connect(m_view, &QTreeView::activated, this, go);
    // Every heading shown: expanded once the view has taken the new tree, from the event loop,
    // so that a large outline's reset and its layout do not stall the window together.
    connect(&m_model, &QAbstractItemModel::modelReset, m_view,
            [this] { QTimer::singleShot(0, m_view, &QTreeView::expandAll); });
    connect(m_editor, &QPlainTextEdit::cursorPositionChanged, this,
            &OutlinePanel::showCurrentSection);
}

void OutlinePanel::showEvent(QShowEvent *event)
{
    QDockWidget::showEvent(event);
    if (!m_tracker) {
        m_tracker = new OutlineTracker(m_editor->document(), &m_model, this);
        // A settle may have reset the model, so the current item is chosen again from the caret.
        connect(m_tracker, &BlockTracker::settled, this, &OutlinePanel::showCurrentSection);
    }
}

void OutlinePanel::closeEvent(QCloseEvent *event)
{
    QDockWidget::closeEvent(event);
    // Only a close that went through is reported; an ignored close event emits nothing.
    if (event->isAccepted())
        Q_EMIT closedByUser();
}

void OutlinePanel::goToHeading(int heading)
{
    if (heading < 0 || heading >= m_model.headings().size())
        return;
    const QTextBlock block
        = m_editor->document()->findBlockByNumber(m_model.headings().at(heading).line);
    if (!block.isValid())
        return;
    m_editor->setTextCursor(QTextCursor(block));
    // The scroll bar of a QPlainTextEdit counts lines, so the block's first line number puts the
    // heading at the top.
    m_editor->verticalScrollBar()->setValue(block.firstLineNumber());
    m_editor->setFocus(Qt::OtherFocusReason);
}

void OutlinePanel::showCurrentSection()
{
    if (!isVisible() || !m_tracker || !m_tracker->isSettled())
        return;
    const int heading = m_model.headingOfLine(m_editor->textCursor().blockNumber());
    const QModelIndex index = m_model.indexOfHeading(heading);
    if (!index.isValid()) {
        // The caret is above the first heading: no item is current.
        m_view->selectionModel()->clear();
        return;
    }
    // Skipped when already current, so moving the caret within one section does not scroll the
    // view each time.
    if (m_view->currentIndex() != index) {
        m_view->setCurrentIndex(index);
        m_view->scrollTo(index);
    }
}
