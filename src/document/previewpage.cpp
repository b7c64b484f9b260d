#include "document/previewpage.h"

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

// KaTeX and its auto-render extension, and a function that typesets the math the converters
// leave in a part of the page as text: inline \( ... \) and display \[ ... \]. Dollar signs are
// not math delimiters here: both converters turn $...$ math into the bracket forms, and a "$5"
// in ordinary text must stay as it is. A TeX error shows the source in red with the error as its
// tooltip. KaTeX's stylesheet (and through it its fonts) is linked only into pages with math.
// KaTeX refuses pages in quirks mode (no doctype); the converters always write one. The whole
// page is typeset once it is parsed; a page updated in place typesets what it was given. Empty
// when the library is not installed: math then stays as TeX source.
QString mathScriptSource()
{
    const QString folder = katexFolder();
    const QString katex = readText(folder + QStringLiteral("/katex.min.js"));
    const QString autoRender = readText(folder + QStringLiteral("/contrib/auto-render.js"));
    if (katex.isEmpty() || autoRender.isEmpty())
        return {};
    const QString css = QUrl::fromLocalFile(folder + QStringLiteral("/katex.min.css"))
                            .toString(QUrl::FullyEncoded);
    return katex + QLatin1Char('\n') + autoRender + QLatin1Char('\n')
        + QStringLiteral(R"JS(
window.quillweaveTypeset = function (root) {
    if (!root || typeof renderMathInElement !== 'function')
        return;
    renderMathInElement(root, {
        delimiters: [
            {left: '\\[', right: '\\]', display: true},
            {left: '\\(', right: '\\)', display: false}
        ],
        throwOnError: false,
        errorColor: '#cc0000',
        trust: false,
        maxSize: 100,
        maxExpand: 1000
    });
    // Math the converter marked whose TeX could not even be delimited (an unclosed brace).
    Array.prototype.forEach.call(root.querySelectorAll('.math'), function (e) {
        if (e.querySelector('.katex, .katex-error'))
            return;
        e.classList.add('katex-error');
        e.style.color = '#cc0000';
        e.title = 'This TeX could not be read.';
    });
    window.quillweaveLinkMathStyle();
};
window.quillweaveLinkMathStyle = function () {
    if (!document.querySelector('.katex') || document.getElementById('quillweave-katex-css'))
        return;
    var link = document.createElement('link');
    link.id = 'quillweave-katex-css';
    link.rel = 'stylesheet';
    link.href = %1;
    (document.head || document.documentElement).appendChild(link);
};
window.quillweaveTypeset(document.body);
)JS")
              .arg(jsString(css));
}

// The pane's side of a page updated in place (PreviewPane::showLive), run in the pane's own
// world. The body is kept as groups of nodes, one group for each part of topLevelParts(); an
// update names the first group that changed, how many groups go, and the parts that come in
// their place. The new parts are parsed together into an inert template, with a marker comment
// of this page's own between them to tell their nodes apart, so that only the part being
// edited is parsed, laid out and painted again. Parsing into a template and inserting the
// nodes runs no script of the document: the page has JavaScript off for its own world, which
// holds for event-handler attributes too. The reader's place stays: the scroll position is put
// back after the change, and when the changed part is out of sight the page scrolls to it.
//
// Scroll sync works by sections: section k runs from the k-th heading (0-based) to the next,
// section -1 from the top to the first heading; a place is a section and the fraction of it.
const char kLiveScript[] = R"JS(
(function () {
    var groups = [];
    var marker = 'quillweave-part-' + Math.random().toString(36).slice(2);
    function headings() {
        return document.body ? document.body.querySelectorAll('h1, h2, h3, h4, h5, h6') : [];
    }
    function topOf(e) {
        return e.getBoundingClientRect().top + window.scrollY;
    }
    function pageEnd() {
        return Math.max(document.documentElement.scrollHeight - window.innerHeight, 0);
    }
    // The range of section k in page coordinates: [start, end).
    function section(k, hs) {
        var start = k < 0 ? 0 : topOf(hs[k]);
        var end = k + 1 < hs.length ? topOf(hs[k + 1]) : document.documentElement.scrollHeight;
        return [start, end];
    }
    function parse(parts) {
        if (parts.length === 0)
            return [];
        var template = document.createElement('template');
        template.innerHTML = parts.join('<!--' + marker + '-->');
        var fresh = [[]];
        Array.prototype.forEach.call(template.content.childNodes, function (node) {
            if (node.nodeType === 8 && node.nodeValue === marker)
                fresh.push([]);
            else
                fresh[fresh.length - 1].push(node);
        });
        return fresh;
    }
    window.quillweaveLive = {
        update: function (head, first, removed, parts) {
            var y = window.scrollY;
            if (head !== null) {
                document.head.innerHTML = head;
                if (window.quillweaveLinkMathStyle)
                    window.quillweaveLinkMathStyle();
            }
            var fresh = parse(parts);
            var next = null;
            for (var g = first + removed; g < groups.length && !next; ++g) {
                for (var n = 0; n < groups[g].length && !next; ++n) {
                    if (groups[g][n].parentNode === document.body)
                        next = groups[g][n];
                }
            }
            for (var r = first; r < first + removed && r < groups.length; ++r) {
                groups[r].forEach(function (node) {
                    if (node.parentNode)
                        node.parentNode.removeChild(node);
                });
            }
            var changed = null;
            fresh.forEach(function (group) {
                group.forEach(function (node) {
                    document.body.insertBefore(node, next);
                    if (node.nodeType === 1) {
                        changed = changed || node;
                        if (window.quillweaveTypeset)
                            window.quillweaveTypeset(node);
                    }
                });
            });
            Array.prototype.splice.apply(groups, [first, removed].concat(fresh));
            window.scrollTo(window.scrollX, y);
            if (changed) {
                var box = changed.getBoundingClientRect();
                if (box.top >= window.innerHeight || box.bottom <= 0)
                    changed.scrollIntoView({block: 'center'});
            }
            return window.scrollY;
        },
        // The place at the top of the view, and the scroll position.
        place: function () {
            var hs = headings();
            var y = window.scrollY;
            var k = -1;
            while (k + 1 < hs.length && topOf(hs[k + 1]) <= y + 1)
                ++k;
            var range = section(k, hs);
            var fraction = range[1] > range[0] ? (y - range[0]) / (range[1] - range[0]) : 0;
            return [k, Math.min(Math.max(fraction, 0), 1), y];
        },
        scrollToPlace: function (k, fraction) {
            var hs = headings();
            k = Math.min(k, hs.length - 1);
            var range = section(k, hs);
            var y = range[0] + fraction * (range[1] - range[0]);
            window.scrollTo(window.scrollX, Math.min(Math.round(y), pageEnd()));
            return window.scrollY;
        }
    };
})();
)JS";

// Read once: every page of every pane uses the same library.
const QString &mathScript()
{
    static const QString source = mathScriptSource();
    return source;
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
    if (!mathScript().isEmpty()) {
        QWebEngineScript math;
        math.setName(QStringLiteral("quillweave-math"));
        math.setWorldId(QWebEngineScript::ApplicationWorld);
        // After the document is parsed and before its load ends, so that a finished load
        // shows typeset math.
        math.setInjectionPoint(QWebEngineScript::DocumentReady);
        math.setRunsOnSubFrames(false);
        math.setSourceCode(mathScript());
        scripts()->insert(math);
    }
    QWebEngineScript live;
    live.setName(QStringLiteral("quillweave-live"));
    live.setWorldId(QWebEngineScript::ApplicationWorld);
    live.setInjectionPoint(QWebEngineScript::DocumentReady);
    live.setRunsOnSubFrames(false);
    live.setSourceCode(QString::fromUtf8(kLiveScript));
    scripts()->insert(live);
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
        if (link == PreviewLink::SamePage)
            return true; // the engine scrolls to the anchor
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
    runJavaScript(QStringLiteral("(function (id) {"
                                 "  var e = document.getElementById(id)"
                                 "      || document.getElementsByName(id)[0];"
                                 "  if (e) e.scrollIntoView();"
                                 "})(%1);")
                      .arg(jsString(anchor)),
                  QWebEngineScript::ApplicationWorld);
}
