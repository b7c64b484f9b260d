#pragma once

#include <QColor>
#include <QWidget>

// A small rounded box floating over the preview pane (and over the web view inside it): the
// busy sign, the notice. It never takes the keyboard focus, so typing in the editor goes on
// while it comes and goes, and it keeps its place when the pane is resized.
class PaneOverlay : public QWidget
{
    Q_OBJECT

public:
    PaneOverlay(QWidget *pane, const QColor &fill, const QColor &border);

protected:
    // Shows the box in its place, above the web view, which the pane may have made after it.
    void appear();
    // Sets the geometry within the pane; called on appear() and when the pane is resized.
    virtual void place() = 0;

    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

    static constexpr int kMargin = 8;

private:
    QColor m_fill;
    QColor m_border;
};
