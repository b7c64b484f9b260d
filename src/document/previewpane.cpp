#include "document/previewpane.h"

#include "document/panescripts.h"
#include "document/previewpage.h"
#include "document/scriptliteral.h"

#include <QCursor>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QOpenGLWidget>
#include <QPainter>
#include <QPointer>
#include <QRandomGenerator>
#include <QStringEncoder>
#include <QTimer>
#include <QToolTip>
#include <QWebEngineLoadingInfo>
#include <QWebEngineScript>
#include <QWebEngineView>

#include <algorithm>
#include <cstring>

namespace {

// Inside a one-pixel frame like the editor's.
QRect viewArea(const QRect &pane)
{
    return pane.adjusted(1, 1, -1, -1);
}

// Platforms whose windows compose a web view through OpenGL; offscreen ones have none.
bool windowsComposeWithOpenGL()
{
    const QString platform = QGuiApplication::platformName();
    return platform == QLatin1String("xcb") || platform.startsWith(QLatin1String("wayland"));
}

} // namespace

LivePageText livePageText(const QString &head, const QStringList &parts)
{
    LivePageText page;
    page.marker = QStringLiteral("qw%1").arg(QRandomGenerator::global()->generate64(), 16, 16,
                                             QLatin1Char('0'));
    const QByteArray comment = "<!--" + page.marker.toLatin1() + "-->";
    // Where each chunk ends (the index of its first part after it); none for a short page.
    QList<qsizetype> chunkEnds;
    if (parts.size() >= kLongPage) {
        const auto isHeading = [](const QString &part) {
            qsizetype i = 0;
            while (i < part.size() && part.at(i).isSpace())
                ++i;
            return i + 3 <= part.size() && part.at(i) == u'<'
                && (part.at(i + 1) == u'h' || part.at(i + 1) == u'H') && part.at(i + 2) >= u'1'
                && part.at(i + 2) <= u'6'
                && (i + 3 == part.size() || part.at(i + 3) == u'>' || part.at(i + 3).isSpace());
        };
        qsizetype count = 0;
        for (qsizetype i = 0; i < parts.size(); ++i) {
            if (count >= kLongestChunk || (count >= kChunkBlocks && isHeading(parts.at(i)))) {
                chunkEnds << i;
                count = 0;
            }
            ++count;
        }
        chunkEnds << parts.size();
    }
    // Encoded straight into the page, which is made large enough for the worst case (three
    // bytes a UTF-16 unit) and cut to what was written.
    qsizetype size = 200 + 3 * head.size();
    for (const QString &part : parts)
        size += 3 * part.size() + comment.size();
    size += (chunkEnds.size() + 1) * 64;
    page.bytes.resize(size);
    char *const start = page.bytes.data();
    char *out = start;
    QStringEncoder encoder(QStringEncoder::Utf8);
    const auto add = [&out](QByteArrayView bytes) {
        std::memcpy(out, bytes.data(), size_t(bytes.size()));
        out += bytes.size();
    };
    add("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\" />\n");
    out = encoder.appendToBuffer(out, head);
    add("</head>\n<body>");
    qsizetype chunk = 0;
    qsizetype chunkStart = 0;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (!chunkEnds.isEmpty() && i == chunkStart) {
            // As many lines of estimated height as the layout script gives a chunk it makes.
            add("<quillweave-chunk style=\"contain-intrinsic-size: auto ");
            add(QByteArray::number(3 * (chunkEnds.at(chunk) - chunkStart)));
            add("em\">");
        }
        add(comment);
        out = encoder.appendToBuffer(out, parts.at(i));
        if (!chunkEnds.isEmpty() && i + 1 == chunkEnds.at(chunk)) {
            add("</quillweave-chunk>");
            chunkStart = chunkEnds.at(chunk++);
        }
    }
    add("</body></html>");
    page.bytes.truncate(out - start);
    return page;
}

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
    // The web view draws through OpenGL. A window that is already shown when it gets its first
    // such child re-creates its native window: a black flash, and the keyboard focus leaves
    // the editor. This hidden OpenGL widget makes the window OpenGL-capable from its first
    // showing on, without starting the web engine (about 60 ms and 5 MB at that first showing).
    if (windowsComposeWithOpenGL())
        (new QOpenGLWidget(this))->setVisible(false);
}

PreviewPane::~PreviewPane()
{
    // The view and its page go before the profile they use (a child of this pane).
    delete m_view;
}

QWebEngineView *PreviewPane::view()
{
    if (!m_view) {
        m_view = new QWebEngineView(this);
        attachLockedPage();
        m_view->setGeometry(viewArea(rect()));
        // Until there is a page, the pane shows its own hint instead of an empty view.
        m_view->setVisible(!m_url.isEmpty());
        if (!m_url.isEmpty())
            load();
    }
    return m_view;
}

void PreviewPane::attachLockedPage()
{
    m_profile = new PreviewProfile(this);
    m_page = new PreviewPage(m_profile, m_view);
    m_view->setPage(m_page);
    // Queued: the engine is inside its navigation decision when the page reports a link, and
    // opening a document may ask the unsaved-changes question.
    connect(m_page, &PreviewPage::openUrlRequested, this, &PreviewPane::openUrlRequested,
            Qt::QueuedConnection);
    connect(m_page, &PreviewPage::openDocumentRequested, this, &PreviewPane::openDocumentRequested,
            Qt::QueuedConnection);
    connect(m_page, &PreviewPage::linkRefused, this, &PreviewPane::showLinkTarget);
    connect(m_page, &QWebEnginePage::scrollPositionChanged, this, [this] {
        if (m_live && m_liveLoaded)
            reportLivePlace();
    });
    // Only the pane's own page counts: a navigation the page refused (a meta refresh, a form)
    // also ends in a failed load, of another address.
    connect(
        m_page, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo &info) {
            if (info.url().adjusted(QUrl::RemoveFragment) != m_url.adjusted(QUrl::RemoveFragment))
                return;
            if (info.status() == QWebEngineLoadingInfo::LoadSucceededStatus) {
                if (m_live)
                    adoptLivePage();
                Q_EMIT loadFinished(true);
            } else if (info.status() == QWebEngineLoadingInfo::LoadFailedStatus)
                Q_EMIT loadFinished(false);
        });
}

void PreviewPane::LoadPage(const FileItem &page, const QString &fragment)
{
    m_live = false;
    m_livePending = false;
    m_url = pageUrl(page, fragment);
    view();
    load();
    m_view->show();
}

void PreviewPane::clearPage()
{
    m_live = false;
    m_livePending = false;
    m_url.clear();
    if (m_view)
        m_view->hide();
    update();
}

void PreviewPane::load()
{
    // The page, and what it may read, are set before the engine asks for it.
    if (m_live) {
        m_profile->allowLivePage(m_url.toLocalFile(), m_liveFolder.path());
        m_page->setLinkBase(m_liveFolder.isNull()
                                ? QUrl()
                                : QUrl::fromLocalFile(m_liveFolder.path() + QLatin1Char('/')));
    } else {
        m_profile->allowPage(m_url.toLocalFile());
        m_page->setLinkBase({});
    }
    m_page->setPageUrl(m_url);
    m_view->load(m_url);
}

bool PreviewPane::showsLive(const FileItem &page, const FileItem &documentFolder) const
{
    return m_live && m_url == pageUrl(page, {}) && documentFolder == m_liveFolder;
}

QString PreviewPane::showLive(const FileItem &page, const FileItem &documentFolder,
                              const QString &head, const QStringList &parts,
                              const QString &writtenMarker)
{
    if (showsLive(page, documentFolder)) {
        m_pendingHead = head;
        m_pendingParts = parts;
        m_livePending = true;
        if (m_liveLoaded)
            applyLiveUpdate();
        return {};
    }
    // The whole page, from which the page tells which nodes make which part once the engine
    // has parsed it.
    QString marker = writtenMarker;
    if (marker.isEmpty()) {
        const LivePageText text = livePageText(head, parts);
        const QString error = page.writePrivate(text.bytes, FileItem::Flush::No);
        if (!error.isEmpty())
            return QStringLiteral("%1: %2").arg(page.nativePath(), error);
        marker = text.marker;
    }
    m_live = true;
    m_liveLoaded = false;
    m_livePending = false;
    m_updating = false;
    m_pendingHead.clear();
    m_pendingParts.clear();
    m_liveFolder = documentFolder;
    m_shownHead = head;
    m_shownParts = parts;
    m_partMarker = marker;
    m_url = pageUrl(page, {});
    view();
    load();
    m_view->show();
    return {};
}

void PreviewPane::adoptLivePage()
{
    m_page->runJavaScript(
        QStringLiteral("window.quillweaveLive.adopt(%1, %2);")
            .arg(jsString(m_partMarker))
            .arg(m_shownParts.size()),
        QWebEngineScript::ApplicationWorld,
        [pane = QPointer<PreviewPane>(this), url = m_url](const QVariant &answer) {
            if (!pane || !pane->m_live || pane->m_url != url)
                return;
            const QVariantList values = answer.toList();
            // The engine made other nodes of the parts than they read alone (a document that
            // ends inside an element, say): the page holds the body as one part, and the next
            // update replaces it whole.
            if (values.size() != 2 || !values.at(0).toBool())
                pane->m_shownParts = {pane->m_shownParts.join(QString())};
            pane->m_liveLoaded = true;
            const double scrollY = values.value(1).toDouble();
            pane->m_placedY = scrollY;
            Q_EMIT pane->liveUpdated(scrollY);
            pane->applyLiveUpdate();
        });
}

void PreviewPane::applyLiveUpdate()
{
    if (!m_livePending || !m_view || m_updating)
        return;
    m_livePending = false;
    m_updating = true;
    // The head only when it changed: replacing it would load its stylesheets again.
    const bool newHead = m_pendingHead != m_shownHead;
    m_shownHead = m_pendingHead;
    // Only the parts between the unchanged start and the unchanged end go to the page.
    const QStringList &parts = m_pendingParts;
    const qsizetype common = std::min(parts.size(), m_shownParts.size());
    qsizetype first = 0;
    while (first < common && parts.at(first) == m_shownParts.at(first))
        ++first;
    qsizetype same = 0;
    while (same < common - first
           && parts.at(parts.size() - 1 - same) == m_shownParts.at(m_shownParts.size() - 1 - same))
        ++same;
    const qsizetype removed = m_shownParts.size() - first - same;
    const QStringList incoming = parts.mid(first, parts.size() - first - same);
    m_shownParts = parts;
    const QByteArray partsJson
        = QJsonDocument(QJsonArray::fromStringList(incoming)).toJson(QJsonDocument::Compact);
    const QString script = QStringLiteral("window.quillweaveLive.update(%1, %2, %3, %4);")
                               .arg(newHead ? jsString(m_pendingHead) : QStringLiteral("null"))
                               .arg(first)
                               .arg(removed)
                               .arg(QString::fromUtf8(partsJson));
    m_pendingHead.clear();
    m_pendingParts.clear();
    m_page->runJavaScript(
        script, QWebEngineScript::ApplicationWorld,
        [pane = QPointer<PreviewPane>(this), url = m_url](const QVariant &answer) {
            if (!pane || !pane->m_live || pane->m_url != url)
                return;
            pane->m_updating = false;
            const QVariantList values = answer.toList();
            // The engine made other nodes of the new parts than they read alone: the page
            // holds the body as one part now, and the next update replaces it whole.
            if (values.size() != 2 || !values.at(0).toBool())
                pane->m_shownParts = {pane->m_shownParts.join(QString())};
            const double scrollY = values.value(1).toDouble();
            pane->m_placedY = scrollY;
            Q_EMIT pane->liveUpdated(scrollY);
            pane->applyLiveUpdate();
        });
}

void PreviewPane::scrollToPlace(int section, double fraction)
{
    if (!m_live || !m_liveLoaded)
        return;
    m_page->runJavaScript(QStringLiteral("window.quillweaveLive.scrollToPlace(%1, %2);")
                              .arg(section)
                              .arg(fraction, 0, 'f', 4),
                          QWebEngineScript::ApplicationWorld,
                          [pane = QPointer<PreviewPane>(this)](const QVariant &scrollY) {
                              if (pane)
                                  pane->m_placedY = scrollY.toDouble();
                          });
}

void PreviewPane::reportLivePlace()
{
    m_page->runJavaScript(
        QStringLiteral("window.quillweaveLive.place();"), QWebEngineScript::ApplicationWorld,
        [pane = QPointer<PreviewPane>(this)](const QVariant &place) {
            const QVariantList values = place.toList();
            if (!pane || values.size() != 3)
                return;
            // The page where the pane put it: an echo of the pane's own
            // move, answered in order after it.
            if (values.at(2).toDouble() == pane->m_placedY)
                return;
            pane->m_placedY = -1;
            Q_EMIT pane->liveScrolled(values.at(0).toInt(), values.at(1).toDouble());
        });
}

void PreviewPane::showLinkTarget(const QUrl &url)
{
    QToolTip::showText(QCursor::pos(), url.toDisplayString(), m_view);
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
