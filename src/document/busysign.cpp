#include "document/busysign.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>

namespace {

constexpr int kMargin = 8;

} // namespace

BusySign::BusySign(QWidget *pane) : QWidget(pane)
{
    setObjectName(QStringLiteral("BusySign"));
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TranslucentBackground);

    m_text = new QLabel(tr("Making the preview\u2026"), this);
    m_text->setStyleSheet(QStringLiteral("color: #5a5a5a"));
    m_stop = new QPushButton(tr("Stop"), this);
    m_stop->setObjectName(QStringLiteral("BusySignStop"));
    // A click on Stop leaves the keyboard focus where it was, in the editor.
    m_stop->setFocusPolicy(Qt::NoFocus);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(10, 4, 4, 4);
    row->setSpacing(8);
    row->addWidget(m_text);
    row->addWidget(m_stop);

    m_escape = new QShortcut(QKeySequence(Qt::Key_Escape), pane);
    m_escape->setContext(Qt::WidgetWithChildrenShortcut);
    m_escape->setEnabled(false);

    m_delay.setSingleShot(true);
    m_delay.setInterval(kDelayMs);
    connect(&m_delay, &QTimer::timeout, this, &BusySign::appear);
    connect(m_stop, &QPushButton::clicked, this, &BusySign::stopRequested);
    connect(m_escape, &QShortcut::activated, this, &BusySign::stopRequested);
    pane->installEventFilter(this);
    setVisible(false);
}

void BusySign::conversionStarted()
{
    // A conversion that supersedes a running one keeps a sign that is already up.
    if (!isVisible())
        m_delay.start();
}

void BusySign::conversionEnded()
{
    m_delay.stop();
    m_escape->setEnabled(false);
    setVisible(false);
}

void BusySign::appear()
{
    place();
    // Above the web view, which the pane may have made after this sign.
    raise();
    setVisible(true);
    m_escape->setEnabled(true);
}

void BusySign::place()
{
    const QSize size = sizeHint();
    const QWidget *pane = parentWidget();
    setGeometry(qMax(0, pane->width() - size.width() - kMargin), kMargin,
                qMin(size.width(), pane->width()), size.height());
}

bool BusySign::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    return QWidget::eventFilter(watched, event);
}

void BusySign::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QColor(0xd0, 0xd0, 0xd0));
    painter.setBrush(QColor(0xf6, 0xf6, 0xf6, 235));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
}
