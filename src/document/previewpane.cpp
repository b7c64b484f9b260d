#include "document/previewpane.h"

#include "document/htmlparts.h"
#include "document/panescripts.h"
#include "document/previewpage.h"
#include "document/privatefolders.h"
#include "document/scriptliteral.h"

#include <QCursor>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QOpenGLWidget>
#include <QPainter>
#include <QPointer>
#include <QRandomGenerator>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolTip>
#include <QWebEngineLoadingInfo>
#include <QWebEngineScript>
#include <QWebEngineView>

#include <algorithm>
#include <cmath>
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

namespace {

// Reads the HTML `part` for a held chunk: adds to `headings` how many headings (h1 to h6, in
// any case) it opens, and returns whether raw text carries it unchanged: it does not end the
// raw text ("</noembed" in any case) and holds no NUL, which raw text reads as U+FFFD. One look
// at each '<', as this runs over every held character of a page.
bool readForHolding(const QString &part, int *headings)
{
    if (part.contains(QChar(0)))
        return false;
    const QChar *const text = part.constData();
    const qsizetype size = part.size();
    const auto lower = [](QChar c) {
        const char16_t u = c.unicode();
        return u >= u'A' && u <= u'Z' ? char16_t(u - u'A' + u'a') : u;
    };
    static constexpr char16_t kEnd[] = u"/noembed";
    for (qsizetype at = part.indexOf(u'<'); at >= 0; at = part.indexOf(u'<', at + 1)) {
        if (at + 1 >= size)
            break;
        const char16_t next = lower(text[at + 1]);
        if (next == u'h' && at + 2 < size && text[at + 2] >= u'1' && text[at + 2] <= u'6'
            && (at + 3 == size || text[at + 3] == u'>' || text[at + 3] == u'/'
                || text[at + 3].isSpace())) {
            ++*headings;
        } else if (next == u'/' && at + 9 <= size) {
            qsizetype i = 1;
            while (i < 8 && lower(text[at + 1 + i]) == kEnd[i])
                ++i;
            if (i == 8)
                return false;
        }
    }
    return true;
}

// About how tall a part stands on the page, in em, from its length: a margin and at least a
// line and a half, then a line for every 90 characters of its HTML (a paragraph's markup and
// text in a pane of common width; a list of notes, a note's). What comes after a long list or
// table stands where it will be until the engine has laid them out.
double estimatedHeight(const QString &part)
{
    return 1.0 + std::max(1.5, double(part.size()) / 60.0);
}

} // namespace

LivePageText livePageText(const QString &head, const QStringList &parts, qsizetype heldFrom)
{
    LivePageText page;
    page.marker = QStringLiteral("qw%1").arg(QRandomGenerator::global()->generate64(), 16, 16,
                                             QLatin1Char('0'));
    const QByteArray comment = "<!--" + page.marker.toLatin1() + "-->";
    qsizetype characters = 0;
    for (const QString &part : parts)
        characters += part.size();
    if (heldFrom < 0)
        heldFrom = characters >= kHeldPage ? kShownFirst : characters + 1;
    const bool holds = heldFrom < characters;
    // Where each chunk ends (the index of its first part after it); none for a short page.
    QList<qsizetype> chunkEnds;
    if (parts.size() >= kLongPage || holds) {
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
    size += (chunkEnds.size() + 1) * 256;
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
    qsizetype chunkStart = 0;
    qsizetype written = 0; // characters of parts before the chunk
    for (const qsizetype chunkEnd : chunkEnds) {
        const qsizetype count = chunkEnd - chunkStart;
        bool held = written >= heldFrom;
        int headings = 0;
        qsizetype chunkCharacters = 0;
        double estimate = 0; // em
        for (qsizetype i = chunkStart; i < chunkEnd; ++i) {
            chunkCharacters += parts.at(i).size();
            estimate += estimatedHeight(parts.at(i));
            if (held)
                held = readForHolding(parts.at(i), &headings);
        }
        // A held chunk stands at its estimated height (the lines that a chunk of its own counts
        // while out of view) until its nodes are made.
        add("<quillweave-chunk style=\"");
        add(held ? "height: " : "contain-intrinsic-size: auto ");
        add(QByteArray::number(static_cast<qlonglong>(std::ceil(estimate))));
        add("em\">");
        if (held) {
            add("<noembed style=\"display: none !important\" data-quillweave-held=\"");
            add(page.marker.toLatin1());
            add(" ");
            add(QByteArray::number(count));
            add(" ");
            add(QByteArray::number(headings));
            add("\">");
        }
        for (qsizetype i = chunkStart; i < chunkEnd; ++i) {
            add(comment);
            out = encoder.appendToBuffer(out, parts.at(i));
        }
        if (held)
            add("</noembed>");
        add("</quillweave-chunk>");
        written += chunkCharacters;
        chunkStart = chunkEnd;
    }
    if (chunkEnds.isEmpty()) {
        for (const QString &part : parts) {
            add(comment);
            out = encoder.appendToBuffer(out, part);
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
    m_reader.setMaxThreadCount(1);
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
    // A saved page being read posts to this pane: it ends first.
    m_reader.clear();
    m_reader.waitForDone();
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
        m_view->setVisible(!m_viewUrl.isEmpty());
        if (!m_viewUrl.isEmpty())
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
    connect(m_page, &QWebEnginePage::loadingChanged, this,
            [this](const QWebEngineLoadingInfo &info) {
                if (info.url().adjusted(QUrl::RemoveFragment)
                    != m_viewUrl.adjusted(QUrl::RemoveFragment))
                    return;
                if (info.status() == QWebEngineLoadingInfo::LoadSucceededStatus) {
                    if (m_live)
                        adoptLivePage();
                    else if (m_large)
                        adoptLargePage();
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
    ++m_pageRequest;
    if (QFileInfo(page.path()).size() >= kHeldPage && showLargePage(page, fragment))
        return;
    m_large = false;
    m_viewUrl = m_url;
    view();
    load();
    m_view->show();
}

bool PreviewPane::showLargePage(const FileItem &page, const QString &fragment)
{
    if (!m_ownFolder) {
        QString error;
        m_ownFolder = makePrivateFolder(&error);
        if (!m_ownFolder)
            return false;
    }
    const FileItem copy(m_ownFolder->filePath(QStringLiteral("saved.html")));
    // Read, cut and written beside the event loop, as the live page's first page is; the
    // view keeps the page it has until then.
    m_reader.start([this, page, copy, fragment, request = m_pageRequest] {
        QFile file(page.path());
        bool ok = file.open(QIODevice::ReadOnly);
        QString head, body;
        splitPage(ok ? file.readAll() : QByteArray(), &head, &body);
        file.close();
        const QStringList parts = topLevelParts(body);
        body.clear();
        const LivePageText text = livePageText(baseTag(page.parent()) + head, parts);
        ok = ok && copy.writePrivate(text.bytes, FileItem::Flush::No).isEmpty();
        QMetaObject::invokeMethod(
            this,
            [this, page, copy, fragment, request, ok, marker = text.marker, count = parts.size()] {
                if (request != m_pageRequest)
                    return; // another page was asked for meanwhile
                m_large = ok;
                m_viewUrl = ok ? pageUrl(copy, {}) : m_url;
                m_largeFolder = page.parent();
                m_partMarker = marker;
                m_largeParts = count;
                m_largeFragment = fragment;
                view();
                load();
                m_view->show();
            },
            Qt::QueuedConnection);
    });
    return true;
}

void PreviewPane::adoptLargePage()
{
    // Its parts as the live page's, and the anchor asked for, which may be in a held chunk.
    m_page->runJavaScript(QStringLiteral("(function () {"
                                         "  window.quillweaveLive.adopt(%1, %2);"
                                         "  var anchor = %3;"
                                         "  var e = anchor ? window.quillweaveLive.reveal(anchor)"
                                         "                 : null;"
                                         "  if (e) e.scrollIntoView();"
                                         "})();")
                              .arg(jsString(m_partMarker))
                              .arg(m_largeParts)
                              .arg(jsString(m_largeFragment)),
                          QWebEngineScript::ApplicationWorld);
}

void PreviewPane::clearPage()
{
    m_live = false;
    m_livePending = false;
    m_large = false;
    ++m_pageRequest;
    m_url.clear();
    m_viewUrl.clear();
    if (m_view)
        m_view->hide();
    update();
}

void PreviewPane::load()
{
    // The page, and what it may read, are set before the engine asks for it.
    if (m_live || m_large) {
        const FileItem &folder = m_live ? m_liveFolder : m_largeFolder;
        m_profile->allowLivePage(m_viewUrl.toLocalFile(), folder.path());
        m_page->setLinkBase(
            folder.isNull() ? QUrl() : QUrl::fromLocalFile(folder.path() + QLatin1Char('/')));
    } else {
        m_profile->allowPage(m_viewUrl.toLocalFile());
        m_page->setLinkBase({});
    }
    m_page->setOwnAnchors(m_live || m_large);
    m_page->setPageUrl(m_viewUrl);
    m_view->load(m_viewUrl);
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
    m_large = false;
    ++m_pageRequest;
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
    m_viewUrl = m_url;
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
