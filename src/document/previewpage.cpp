#include "document/previewpage.h"

#include "document/panecode.h"
#include "document/panescripts.h"
#include "document/scriptliteral.h"

#include <QFile>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInfo>

namespace {

QStringList assetFolders()
{
    // The fonts are a link to another folder in Debian's package; the link's target is allowed
    // by its canonical path like any other folder.
    return {katexFolder(), katexFolder() + QStringLiteral("/fonts")};
}

QString readText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// KaTeX and the pane's typesetter (see paneMathScript()); empty when the library is not
// installed: math then stays as TeX source.
QString mathScriptSource()
{
    const QString folder = katexFolder();
    const QString katex = readText(folder + QStringLiteral("/katex.min.js"));
    if (katex.isEmpty())
        return {};
    const QString css = QUrl::fromLocalFile(folder + QStringLiteral("/katex.min.css"))
                            .toString(QUrl::FullyEncoded);
    return paneMathScript(katex, css);
}

// Read once: every page of every pane uses the same library.
const QString &mathScript()
{
    static const QString source = mathScriptSource();
    return source;
}

// highlight.js and the pane's colouring pass (see panecode.h); empty when not installed.
const QString &codeScript()
{
    static const QString source = paneCodeScript();
    return source;
}

// One of the pane's scripts, in the pane's own world and the main frame only. Those that run
// once the document is ready have their run measured on the page's performance timeline
// under `name` (performance.measure), where the benchmarks read how long each took on a page;
// the page's own world, its scripts off, reads nothing.
QWebEngineScript paneScript(const QString &name, QWebEngineScript::InjectionPoint point,
                            const QString &source)
{
    QWebEngineScript script;
    script.setName(name);
    script.setWorldId(QWebEngineScript::ApplicationWorld);
    script.setInjectionPoint(point);
    script.setRunsOnSubFrames(false);
    script.setSourceCode(point == QWebEngineScript::DocumentReady
                             ? QStringLiteral("performance.mark('%1');\n").arg(name) + source
                                 + QStringLiteral("\n;performance.measure('%1', '%1');\n").arg(name)
                             : source);
    return script;
}

void lockDown(QWebEngineSettings *settings)
{
    using S = QWebEngineSettings;
    // The document's own scripts never run. The pane's typesetting runs in a world of its own,
    // which this setting does not reach.
    settings->setAttribute(S::JavascriptEnabled, false);
    for (S::WebAttribute attribute :
         {S::JavascriptCanOpenWindows, S::JavascriptCanAccessClipboard, S::JavascriptCanPaste,
          S::AllowWindowActivationFromJavaScript, S::LocalContentCanAccessRemoteUrls,
          S::LocalStorageEnabled, S::PluginsEnabled, S::PdfViewerEnabled,
          S::FullScreenSupportEnabled, S::ScreenCaptureEnabled, S::WebGLEnabled,
          S::HyperlinkAuditingEnabled, S::DnsPrefetchEnabled, S::AllowRunningInsecureContent,
          S::AutoLoadIconsForPage, S::TouchIconsEnabled,
          // Loading a page must not take the keyboard from the editor.
          S::FocusOnNavigationEnabled,
          // A file dropped on the pane would otherwise replace the document's page.
          S::NavigateOnDropEnabled})
        settings->setAttribute(attribute, false);
}

} // namespace

QString katexFolder()
{
    return QStringLiteral("/usr/share/javascript/katex");
}

void PreviewGuard::interceptRequest(QWebEngineUrlRequestInfo &info)
{
    PreviewRequest kind = PreviewRequest::Other;
    switch (info.resourceType()) {
    case QWebEngineUrlRequestInfo::ResourceTypeMainFrame:
        kind = PreviewRequest::Page;
        break;
    case QWebEngineUrlRequestInfo::ResourceTypeStylesheet:
    case QWebEngineUrlRequestInfo::ResourceTypeImage:
    case QWebEngineUrlRequestInfo::ResourceTypeFontResource:
        kind = PreviewRequest::Shown;
        break;
    default:
        break;
    }
    if (!previewMayLoad(info.requestUrl(), kind, info.requestMethod(), m_access))
        info.block(true);
}

PreviewProfile::PreviewProfile(QObject *parent)
    : QWebEngineProfile(parent), m_guard(new PreviewGuard(this))
{
    setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    setSpellCheckEnabled(false);
    setUrlRequestInterceptor(m_guard);
    lockDown(settings());
    scripts()->insert(paneScript(QStringLiteral("quillweave-layout"),
                                 QWebEngineScript::DocumentCreation, paneLayoutScript()));
    scripts()->insert(paneScript(QStringLiteral("quillweave-layout-end"),
                                 QWebEngineScript::DocumentReady, paneLayoutEndScript()));
    // After the document is parsed and before its load ends, so that a finished load shows
    // typeset math.
    if (!mathScript().isEmpty())
        scripts()->insert(paneScript(QStringLiteral("quillweave-math"),
                                     QWebEngineScript::DocumentReady, mathScript()));
    if (!codeScript().isEmpty())
        scripts()->insert(paneScript(QStringLiteral("quillweave-code"),
                                     QWebEngineScript::DocumentReady, codeScript()));
    scripts()->insert(paneScript(QStringLiteral("quillweave-live"), QWebEngineScript::DocumentReady,
                                 paneLiveScript()));
}

void PreviewProfile::allowPage(const QString &pagePath)
{
    m_guard->setAccess(previewAccessFor(pagePath, assetFolders()));
}

void PreviewProfile::allowLivePage(const QString &pagePath, const QString &documentFolder)
{
    m_guard->setAccess(previewAccessForLive(pagePath, documentFolder, assetFolders()));
}

PreviewPage::PreviewPage(QWebEngineProfile *profile, QObject *parent)
    : QWebEnginePage(profile, parent)
{
    // target=_blank, a middle click: the same as a plain click, never a new window.
    connect(this, &QWebEnginePage::newWindowRequested, this,
            [this](QWebEngineNewWindowRequest &request) { followLink(request.requestedUrl()); });
}

bool PreviewPage::isAnchorOfLinkBase(const QUrl &url) const
{
    return m_linkBase.isValid() && url.hasFragment()
        && url.adjusted(QUrl::RemoveFragment) == m_linkBase;
}

bool PreviewPage::acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame)
{
    if (!isMainFrame)
        return false;
    if (type == NavigationTypeLinkClicked && isAnchorOfLinkBase(url)) {
        scrollToAnchor(url.fragment(QUrl::FullyDecoded));
        return false;
    }
    const PreviewLink link = classifyPreviewLink(url, m_pageUrl);
    if (type == NavigationTypeLinkClicked) {
        if (link == PreviewLink::SamePage) {
            // The engine scrolls to an anchor it has; a live page may hold the anchor's part
            // as text until it is needed, which the pane's script finds.
            if (!m_ownAnchors)
                return true;
            scrollToAnchor(url.fragment(QUrl::FullyDecoded));
            return false;
        }
        followLink(url);
        return false;
    }
    // The pane's own loads. Refused: forms, redirects (a meta refresh), history steps to
    // another page.
    return link == PreviewLink::SamePage
        && (type == NavigationTypeTyped || type == NavigationTypeReload
            || type == NavigationTypeBackForward);
}

QWebEnginePage *PreviewPage::createWindow(WebWindowType)
{
    return nullptr;
}

void PreviewPage::followLink(const QUrl &url)
{
    if (isAnchorOfLinkBase(url)) {
        scrollToAnchor(url.fragment(QUrl::FullyDecoded));
        return;
    }
    switch (classifyPreviewLink(url, m_pageUrl)) {
    case PreviewLink::SamePage:
        scrollToAnchor(url.fragment(QUrl::FullyDecoded));
        break;
    case PreviewLink::Browser:
        Q_EMIT openUrlRequested(url);
        break;
    case PreviewLink::Document:
        Q_EMIT openDocumentRequested(url.toLocalFile());
        break;
    case PreviewLink::Other:
        Q_EMIT linkRefused(url);
        break;
    }
}

void PreviewPage::scrollToAnchor(const QString &anchor)
{
    if (anchor.isEmpty())
        return;
    // The live script finds it also in a part of the page whose nodes are not made yet.
    runJavaScript(
        QStringLiteral("(function (id) {"
                       "  var e = window.quillweaveLive ? window.quillweaveLive.reveal(id)"
                       "      : document.getElementById(id)"
                       "          || document.getElementsByName(id)[0];"
                       "  if (e) e.scrollIntoView();"
                       "})(%1);")
            .arg(jsString(anchor)),
        QWebEngineScript::ApplicationWorld);
}
