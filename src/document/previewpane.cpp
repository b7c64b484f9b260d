#include "document/previewpane.h"

#include <QTimer>
#include <QWebEngineView>

QUrl pageUrl(const FileItem &page, const QString &fragment)
{
    QUrl url = QUrl::fromLocalFile(page.path());
    if (!fragment.isEmpty())
        url.setFragment(fragment);
    return url;
}

PreviewPane::PreviewPane(QWidget *parent) : QWidget(parent)
{
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
}

QWebEngineView *PreviewPane::view()
{
    if (!m_view) {
        m_view = new QWebEngineView(this);
        m_view->setGeometry(rect());
        connect(m_view, &QWebEngineView::loadFinished, this, &PreviewPane::loadFinished);
        if (!m_url.isEmpty())
            m_view->load(m_url);
        m_view->show();
    }
    return m_view;
}

void PreviewPane::LoadPage(const FileItem &page, const QString &fragment)
{
    m_url = pageUrl(page, fragment);
    view()->load(m_url);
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
        m_view->setGeometry(rect());
}
