#pragma once

#include "document/previewrules.h"

#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestInterceptor>

// The preview pane's locked-down web engine: an off-the-record profile whose request
// interceptor applies previewMayLoad(), and a page that runs none of the document's own
// scripts, shows no JavaScript dialog, opens no window and never navigates away from the
// document's page. Links are reported as signals for the pane to act on.

class PreviewGuard : public QWebEngineUrlRequestInterceptor
{
    Q_OBJECT

public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

    void setAccess(const PreviewAccess &access) { m_access = access; }
    // Qt 6 calls this on the UI thread, so the access needs no lock.
    void interceptRequest(QWebEngineUrlRequestInfo &info) override;

private:
    PreviewAccess m_access;
};

// Off the record: no cache, cookies or storage on disk.
class PreviewProfile : public QWebEngineProfile
{
    Q_OBJECT

public:
    explicit PreviewProfile(QObject *parent = nullptr);

    // Lets the pages of this profile read the page at `pagePath`, its folder and the assets.
    void allowPage(const QString &pagePath);
    // Lets them read the page at `pagePath`, the document's folder and the assets, but nothing
    // else of the page's own folder (see previewAccessForLive()).
    void allowLivePage(const QString &pagePath, const QString &documentFolder);

private:
    PreviewGuard *m_guard;
};

class PreviewPage : public QWebEnginePage
{
    Q_OBJECT

public:
    // `profile` must outlive the page.
    PreviewPage(QWebEngineProfile *profile, QObject *parent);

    // The document's page, the only one this page shows (any anchor ignored).
    void setPageUrl(const QUrl &url) { m_pageUrl = url; }
    // The folder URL ("file:///home/a/") that the page's relative links resolve against when
    // it is not the page's own folder (a <base> in the page); a link to an anchor resolved
    // against it ("file:///home/a/#notes") means an anchor of this page. Invalid for none.
    void setLinkBase(const QUrl &folderUrl) { m_linkBase = folderUrl; }
    // Links to an anchor of the page are followed by the pane's script rather than the engine
    // (a live page, whose far parts may not be nodes yet).
    void setOwnAnchors(bool own) { m_ownAnchors = own; }

Q_SIGNALS:
    void openUrlRequested(const QUrl &url);
    void openDocumentRequested(const QString &path);
    // A link the pane does not follow; only its target is shown.
    void linkRefused(const QUrl &url);

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage *createWindow(WebWindowType type) override;
    void javaScriptAlert(const QUrl &, const QString &) override { }
    bool javaScriptConfirm(const QUrl &, const QString &) override { return false; }
    bool javaScriptPrompt(const QUrl &, const QString &, const QString &, QString *) override
    {
        return false;
    }
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &, int,
                                  const QString &) override
    { }

private:
    // A link the user followed, from a click or from a target=_blank click.
    void followLink(const QUrl &url);
    void scrollToAnchor(const QString &anchor);
    bool isAnchorOfLinkBase(const QUrl &url) const;

    QUrl m_pageUrl;
    QUrl m_linkBase;
    bool m_ownAnchors = false;
};

// The folder of the KaTeX library the preview renders math with (Debian's libjs-katex).
QString katexFolder();
