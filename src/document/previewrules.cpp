/*
 * Builds the set of canonical paths a preview page may read, then judges each request and each
 * clicked link against it. previewAccessFor() and previewAccessForLive() resolve the page and its
 * permitted folders once. previewMayLoad() canonicalizes every requested file URL the same way, so
 * a request and the access are compared in one form. classifyPreviewLink() sorts a click by scheme
 * first, then by whether it names the page itself, then by suffix.
 */
#include "document/previewrules.h"

#include <QFileInfo>

namespace {

// The canonical form of an existing path, empty when there is nothing there.
QString canonical(const QString &path)
{
    return path.isEmpty() ? QString() : QFileInfo(path).canonicalFilePath();
}

// The slash keeps "/a/docs" from admitting "/a/docs2/x", and the folder itself is not inside. An
// empty folder gives false, since its prefix "/" would admit every absolute path.
bool isInside(const QString &path, const QString &folder)
{
    if (folder.isEmpty())
        return false;
    const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    return path.startsWith(prefix);
}

// The local path of a plain file URL: no host (file://server/share is not local), no query.
QString localPath(const QUrl &url)
{
    if (!url.isValid() || url.scheme() != QLatin1String("file") || !url.host().isEmpty()
        || url.hasQuery())
        return {};
    return url.toLocalFile();
}

} // namespace

PreviewAccess previewAccessFor(const QString &pagePath, const QStringList &assetFolders)
{
    PreviewAccess access;
    access.pagePath = canonical(pagePath);
    // A folder that does not resolve is skipped, and the asset folders are added after it either
    // way.
    const QString folder = canonical(QFileInfo(pagePath).absolutePath());
    if (!folder.isEmpty())
        access.folders << folder;
    for (const QString &asset : assetFolders) {
        const QString path = canonical(asset);
        if (!path.isEmpty())
            access.folders << path;
    }
    return access;
}

PreviewAccess previewAccessForLive(const QString &pagePath, const QString &documentFolder,
                                   const QStringList &assetFolders)
{
    PreviewAccess access;
    access.pagePath = canonical(pagePath);
    // An empty documentFolder (a document without a file) canonicalizes to empty and is skipped,
    // so the page's own private folder is reachable only through pagePath.
    for (const QString &folder : QStringList {documentFolder} + assetFolders) {
        const QString path = canonical(folder);
        if (!path.isEmpty())
            access.folders << path;
    }
    return access;
}

bool previewMayLoad(const QUrl &url, PreviewRequest kind, const QByteArray &method,
                    const PreviewAccess &access)
{
    // Every request of kind Other, and every method but GET, is refused before the path is looked
    // at.
    if (kind == PreviewRequest::Other || method != "GET")
        return false;
    // A URL that is not a plain local file, or that names nothing on disk, comes out empty and is
    // refused.
    const QString path = canonical(localPath(url));
    if (path.isEmpty())
        return false;
    // The top-level page must be exactly the page, not merely something inside a permitted folder.
    if (kind == PreviewRequest::Page)
        return path == access.pagePath;
    for (const QString &folder : access.folders) {
        if (isInside(path, folder))
            return true;
    }
    return false;
}

PreviewLink classifyPreviewLink(const QUrl &target, const QUrl &page)
{
    const QString scheme = target.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https")
        || scheme == QLatin1String("mailto"))
        return target.isValid() ? PreviewLink::Browser : PreviewLink::Other;
    // Fragments are dropped, so "page.html#intro" counts as the page, but only when the page is a
    // local file.
    if (target.adjusted(QUrl::RemoveFragment) == page.adjusted(QUrl::RemoveFragment)
        && page.isLocalFile())
        return PreviewLink::SamePage;
    const QString path = localPath(target);
    const QString suffix = QFileInfo(path).suffix().toLower();
    // The suffix is lowercased, so "Notes.MD" is a Document. A .md URL with a host or a query has
    // an empty path and is Other.
    if (!path.isEmpty() && (suffix == QLatin1String("md") || suffix == QLatin1String("txt")))
        return PreviewLink::Document;
    return PreviewLink::Other;
}
