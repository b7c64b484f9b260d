#pragma once

#include "editor/outlinemodel.h"

#include <QDockWidget>

class OutlineTracker;
class QPlainTextEdit;
class QTreeView;

// Window > Outline: the document's headings as a tree beside the editor. A click on a heading
// puts the caret there and scrolls it to the top of the editor (the preview follows through
// scroll sync when it is on); the heading of the caret's section is the current item. The
// headings are followed only once the panel has been shown.
class OutlinePanel : public QDockWidget
{
    Q_OBJECT

public:
    OutlinePanel(QPlainTextEdit *editor, QWidget *parent = nullptr);

    OutlineModel *model() { return &m_model; }
    QTreeView *view() const { return m_view; }
    // Null until the panel is first shown.
    OutlineTracker *tracker() const { return m_tracker; }

    // Moves the editor to heading `heading` (its place in the model's headings).
    void goToHeading(int heading);

Q_SIGNALS:
    // The panel's own close button was pressed.
    void closedByUser();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void showCurrentSection();

    QPlainTextEdit *m_editor;
    OutlineModel m_model;
    OutlineTracker *m_tracker = nullptr;
    QTreeView *m_view;
};
