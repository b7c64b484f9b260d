/*
 * PaneOverlay draws a translucent rounded box over the pane and watches the pane's resizes so that
 * subclasses can place() it again.
 */
#include "document/paneoverlay.h"

#include <QEvent>
#include <QPainter>

PaneOverlay::PaneOverlay(QWidget *pane, const QColor &fill, const QColor &border)
    : QWidget(pane), m_fill(fill), m_border(border)
{
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TranslucentBackground);
    // Resizes of the pane arrive through this filter, so the box follows them without the pane
    // knowing about it.
    pane->installEventFilter(this);
    setVisible(false);
}

void PaneOverlay::appear()
{
    place();
    raise();
    setVisible(true);
}

bool PaneOverlay::eventFilter(QObject *watched, QEvent *event)
{
    // A hidden box is skipped because appear() places it anyway.
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible())
        place();
    return QWidget::eventFilter(watched, event);
}

void PaneOverlay::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(m_border);
    painter.setBrush(m_fill);
    // The half-pixel inset lays the one-pixel border on whole pixels inside the widget, so no edge
    // is clipped.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
}
