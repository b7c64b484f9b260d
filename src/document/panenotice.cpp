/*
 * PaneNotice is a word-wrapped message with a Details… button, drawn as a PaneOverlay along the
 * bottom of the preview pane. showNotice keeps the full text and detail for text() and detail(),
 * and clear() empties both and hides the box.
 */
#include "document/panenotice.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace {

// The tooltip shows the start of a long error text; Details… shows it bounded as usual.
constexpr int kTooltipChars = 600;

} // namespace

PaneNotice::PaneNotice(QWidget *pane)
    : PaneOverlay(pane, QColor(0xff, 0xf4, 0xce, 240), QColor(0xe0, 0xc8, 0x8a))
{
    setObjectName(QStringLiteral("PaneNotice"));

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
}

void PaneNotice::showNotice(const QString &text, const QString &detail)
{
    m_message = text;
    m_detail = detail;
    m_label->setText(text);
    // Only the first kTooltipChars characters go into the tooltip; the full detail stays in
    // m_detail for Details….
    setToolTip(detail.left(kTooltipChars));
    appear();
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
    // The layout's height for this width fits the wrapped label. Where it gives none, the size
    // hint is used, capped at the pane's height.
    const int height = qMin(heightForWidth(width) > 0 ? heightForWidth(width) : sizeHint().height(),
                            pane->height());
    // The box sits kMargin above the pane's bottom edge: a 400 by 300 pane with a 40 px box places
    // it at (8, 252), 384 wide.
    setGeometry(kMargin, qMax(0, pane->height() - height - kMargin), width, height);
}
