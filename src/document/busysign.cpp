/*
 * Builds the pane's busy sign as a label and a Stop button in one row. conversionStarted() arms a
 * single-shot timer, and the sign only appears, with Escape enabled, when kDelayMs pass.
 * conversionEnded() cancels the timer, disables Escape and hides the sign. Stop and Escape both
 * emit stopRequested().
 */
#include "document/busysign.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>

BusySign::BusySign(QWidget *pane, const QString &text)
    : PaneOverlay(pane, QColor(0xf6, 0xf6, 0xf6, 235), QColor(0xd0, 0xd0, 0xd0))
{
    setObjectName(QStringLiteral("BusySign"));

    m_text = new QLabel(text.isEmpty() ? tr("Making the preview\u2026") : text, this);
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

    // Owned by the pane, so Escape works wherever the focus sits inside it; it stays disabled
    // until the sign shows.
    m_escape = new QShortcut(QKeySequence(Qt::Key_Escape), pane);
    m_escape->setContext(Qt::WidgetWithChildrenShortcut);
    m_escape->setEnabled(false);

    m_delay.setSingleShot(true);
    m_delay.setInterval(kDelayMs);
    connect(&m_delay, &QTimer::timeout, this, &BusySign::showSign);
    connect(m_stop, &QPushButton::clicked, this, &BusySign::stopRequested);
    connect(m_escape, &QShortcut::activated, this, &BusySign::stopRequested);
}

void BusySign::setText(const QString &text)
{
    m_text->setText(text);
    // A new text changes the size hint, so a visible sign is placed again.
    if (isVisible())
        place();
}

QString BusySign::text() const
{
    return m_text->text();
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

void BusySign::showSign()
{
    appear();
    m_escape->setEnabled(true);
}

void BusySign::place()
{
    // On a pane narrower than the hint, x is clamped to 0 and the width to the pane's.
    const QSize size = sizeHint();
    const QWidget *pane = parentWidget();
    setGeometry(qMax(0, pane->width() - size.width() - kMargin), kMargin,
                qMin(size.width(), pane->width()), size.height());
}
