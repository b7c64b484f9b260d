#include "document/previewpane.h"

#include <QPainter>
#include <QTimer>
#include <QWebEngineView>

namespace {

// Inside a one-pixel frame like the editor's.
QRect viewArea(const QRect &pane)
{
    return pane.adjusted(1, 1, -1, -1);
}

} // namespace

QUrl pageUrl(const FileItem &page, const QString &fragment)
{
    QUrl url = QUrl::fromLocalFile(page.path());
    if (!fragment.isEmpty())
        url.setFragment(fragment);
    return url;
}

PreviewPane::PreviewPane(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QWebEngineView *PreviewPane::view()
{
    if (!m_view) {
        m_view = new QWebEngineView(this);
        m_view->setGeometry(viewArea(rect()));
        connect(m_view, &QWebEngineView::loadFinished, this, &PreviewPane::loadFinished);
        // Until there is a page, the pane shows its own hint instead of an empty view.
        m_view->setVisible(!m_url.isEmpty());
        if (!m_url.isEmpty())
            m_view->load(m_url);
    }
    return m_view;
}

void PreviewPane::LoadPage(const FileItem &page, const QString &fragment)
{
    m_url = pageUrl(page, fragment);
    view()->load(m_url);
    m_view->show();
}

void PreviewPane::clearPage()
{
    m_url.clear();
    if (m_view) {
        m_view->hide();
        m_view->setHtml(QString());
    }
    update();
}

void PreviewPane::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Made after the window has painted, so that showing the window never waits for the engine.
    if (!m_view) {
        QTimer::singleShot(0, this, [this] {
            if (isVisible())
                view();
        });
    }
}

void PreviewPane::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_view)
        m_view->setGeometry(viewArea(rect()));
}

void PreviewPane::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.setPen(QColor(0xb4, 0xb4, 0xb4));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    if (m_url.isEmpty()) {
        painter.setPen(QColor(0x8a, 0x8a, 0x8a));
        painter.drawText(viewArea(rect()).adjusted(12, 12, -12, -12),
                         Qt::AlignCenter | Qt::TextWordWrap,
                         tr("Save the document (Ctrl+S) to see its page here."));
    }
}
