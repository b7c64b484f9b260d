#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

// What the preview pane lets a document's page do. A document comes from anywhere, so its page
// is treated like a web page from an unknown site: it may show itself and what it needs to be
// shown (images, stylesheets, fonts) from its own folder and from the program's own assets, and
// nothing else. These rules decide; the pane's request interceptor and page only apply them.

// The files a page may read: the page itself and anything below the given folders. All paths
// are canonical (symbolic links and ".." resolved), so that a link inside a folder cannot lead
// out of it.
struct PreviewAccess
{
    QString pagePath;
    QStringList folders;
};

// The access for the page at `pagePath`: the page, its own folder and `assetFolders` (which
// need not exist). Empty folders when the page's folder does not exist.
PreviewAccess previewAccessFor(const QString &pagePath, const QStringList &assetFolders);

// The access for a page kept apart from the document (the page of the text being typed, in a
// private folder): the page itself, the document's folder (empty for a document without a
// file) and `assetFolders`; nothing else of the page's own folder.
PreviewAccess previewAccessForLive(const QString &pagePath, const QString &documentFolder,
                                   const QStringList &assetFolders);

enum class PreviewRequest {
    Page, // the top-level page
    Shown, // an image, a stylesheet or a font
    Other // scripts, frames, XMLHttpRequest/fetch, web sockets, pings, media, ...
};

// True when the page may make a request of `kind` for `url` with the HTTP method `method`.
// Only GETs of local files, with no host, that exist and lie inside the access.
bool previewMayLoad(const QUrl &url, PreviewRequest kind, const QByteArray &method,
                    const PreviewAccess &access);

enum class PreviewLink {
    SamePage, // the page itself, with or without an anchor: the pane scrolls
    Browser, // http, https, mailto: the desktop's browser or mail program
    Document, // another local .md or .txt document: opened in the editor
    Other // anything else: only its target is shown
};

// What a click on a link to `target` does in the pane that shows `page`.
PreviewLink classifyPreviewLink(const QUrl &target, const QUrl &page);
