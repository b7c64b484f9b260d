#include "document/panenotice.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace {

constexpr int kMargin = 8;
// The tooltip shows the start of a long error text; Details… shows it bounded as usual.
constexpr int kTooltipChars = 600;

} // namespace

PaneNotice::PaneNotice(QWidget *pane) : QWidget(pane)
{
    setObjectName(QStringLiteral("PaneNotice"));
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TranslucentBackground);

    m_label = new QLabel(this);
    m_label->setStyleSheet(QStringLiteral("color: #7a3b00"));
    m_label->setWordWrap(true);
    m_details = new QPushButton(tr("Details\u2026"), this);
    m_details->setObjectName(QStringLiteral("PaneNoticeDetails"));
    m_details->setFocusPolicy(Qt::NoFocus);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(10, 4, 4, 4);
    row->setSpacing(8);
    row->addWidget(m_label, 1);
    row->addWidget(m_details);
    connect(m_details, &QPushButton::clicked, this, &PaneNotice::detailsRequested);
    pane->installEventFilter(this);
    setVisible(false);
}

void PaneNotice::showNotice(const QString &text, const QString &detail)
{
    m_message = text;
    m_detail = detail;
    m_label->setText(text);
    setToolTip(detail.left(kTooltipChars));
    place();
    // Above the web view, which the pane may have made after this notice.
    raise();
    setVisible(true);
}

void PaneNotice::clear()
{
    m_message.clear();
    m_detail.clear();
    setVisible(false);
}

void PaneNotice::place()
{
    const QWidget *pane = parentWidget();
    const int width = qMax(0, pane->width() - 2 * kMargin);
    const int height = qMin(heightForWidth(width) > 0 ? heightForWidth(width) : sizeHint().height(),
                            pane->height());
    setGeometry(kMargin, qMax(0, pane->height() - height - kMargin), width, height);
}

bool PaneNotice::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible())
        place();
    return QWidget::eventFilter(watched, event);
}

void PaneNotice::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QColor(0xe0, 0xc8, 0x8a));
    painter.setBrush(QColor(0xff, 0xf4, 0xce, 240));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
}
