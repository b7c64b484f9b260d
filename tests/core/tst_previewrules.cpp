/*
 * Tests the preview's rules for which requests may load and how a clicked link is classified.
 * initTestCase builds a real tree in a temporary folder: a document folder "doc" with the page, a
 * neighbour whose name starts the same, a secret file outside, and symbolic links that point out
 * of "doc" or within the assets. It then computes one PreviewAccess for the page, which the
 * request rows check through previewMayLoad. Link rows call classifyPreviewLink against the same
 * page URL.
 */
#include "document/previewrules.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// The preview's request and link rules against a real folder tree with links and dots.
class TestPreviewRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void requests_data();
    void requests();
    void links_data();
    void links();

private:
    // Absolute path of a name inside the temporary tree.
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QUrl file(const QString &name) const { return QUrl::fromLocalFile(path(name)); }

    QTemporaryDir m_dir;
    // Built once in initTestCase and shared by every request row.
    PreviewAccess m_access;
};

// These declarations let the enum types be used as QTest data columns and fetched with QFETCH.
Q_DECLARE_METATYPE(PreviewRequest)
Q_DECLARE_METATYPE(PreviewLink)

namespace {

// Returns true only if the file opens for writing and its one byte is written.
bool touch(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write("x") == 1;
}

} // namespace

void TestPreviewRules::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QDir root(m_dir.path());
    QVERIFY(root.mkpath(QStringLiteral("doc/img")));
    QVERIFY(root.mkpath(QStringLiteral("doc-other")));
    QVERIFY(root.mkpath(QStringLiteral("assets/fonts-real")));
    for (const char *name : {"doc/page.html", "doc/img/a.png", "doc/style.css", "doc-other/a.png",
                             "secret.txt", "assets/math.css", "assets/fonts-real/f.woff2"})
        QVERIFY(touch(path(QLatin1String(name))));
    // doc/link.png is a file link whose target lies outside doc.
    QVERIFY(QFile::link(path(QStringLiteral("secret.txt")), path(QStringLiteral("doc/link.png"))));
    // doc/other is a folder link to the neighbour folder outside doc.
    QVERIFY(QFile::link(path(QStringLiteral("doc-other")), path(QStringLiteral("doc/other"))));
    // This folder link stays inside assets, so loading through it is expected to stay allowed.
    QVERIFY(QFile::link(path(QStringLiteral("assets/fonts-real")),
                        path(QStringLiteral("assets/fonts"))));
    // Access is derived from the page's path together with asset folders, including one that is
    // never created; that missing folder must not make the setup fail.
    m_access
        = previewAccessFor(path(QStringLiteral("doc/page.html")),
                           {path(QStringLiteral("assets")), path(QStringLiteral("assets/fonts")),
                            path(QStringLiteral("not-installed"))});
}

void TestPreviewRules::requests_data()
{
    QTest::addColumn<QUrl>("url");
    QTest::addColumn<PreviewRequest>("kind");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<bool>("allowed");

    const auto shown = PreviewRequest::Shown;
    QTest::newRow("the page") << file("doc/page.html") << PreviewRequest::Page << QByteArray("GET")
                              << true;
    // A fragment on the page URL still counts as the page.
    QTest::newRow("the page with an anchor")
        << QUrl(file("doc/page.html").toString() + QStringLiteral("#here")) << PreviewRequest::Page
        << QByteArray("GET") << true;
    // The Page kind matches only the page file itself, even for an allowed file beside it.
    QTest::newRow("another page as the page")
        << file("doc/img/a.png") << PreviewRequest::Page << QByteArray("GET") << false;
    QTest::newRow("image beside") << file("doc/img/a.png") << shown << QByteArray("GET") << true;
    QTest::newRow("stylesheet beside")
        << file("doc/style.css") << shown << QByteArray("GET") << true;
    // Only GET is allowed, even for a file that may otherwise load.
    QTest::newRow("posted") << file("doc/style.css") << shown << QByteArray("POST") << false;
    // The Other kind is refused even for a file inside the document folder.
    QTest::newRow("script beside")
        << file("doc/style.css") << PreviewRequest::Other << QByteArray("GET") << false;
    // Read literally this path starts in doc/img, but after resolving the dot-dots it names
    // secret.txt at the top of the tree.
    QTest::newRow("dot-dot out") << QUrl(QStringLiteral("file://")
                                         + path(QStringLiteral("doc/img/../../secret.txt")))
                                 << shown << QByteArray("GET") << false;
    QTest::newRow("dot-dot staying in")
        << QUrl(QStringLiteral("file://") + path(QStringLiteral("doc/img/../style.css"))) << shown
        << QByteArray("GET") << true;
    // "doc" is a string prefix of "doc-other", but not a containing folder.
    QTest::newRow("folder with the same prefix")
        << file("doc-other/a.png") << shown << QByteArray("GET") << false;
    // The link itself sits in doc, but its resolved target is outside, so it is refused.
    QTest::newRow("file link out") << file("doc/link.png") << shown << QByteArray("GET") << false;
    QTest::newRow("folder link out")
        << file("doc/other/a.png") << shown << QByteArray("GET") << false;
    // A file that does not exist is refused, even inside the document folder.
    QTest::newRow("missing file") << file("doc/none.png") << shown << QByteArray("GET") << false;
    QTest::newRow("asset") << file("assets/math.css") << shown << QByteArray("GET") << true;
    QTest::newRow("asset through the linked fonts folder")
        << file("assets/fonts/f.woff2") << shown << QByteArray("GET") << true;
    QTest::newRow("system file") << QUrl(QStringLiteral("file:///etc/passwd")) << shown
                                 << QByteArray("GET") << false;
    QTest::newRow("file on a host")
        << QUrl(QStringLiteral("file://server") + path(QStringLiteral("doc/style.css"))) << shown
        << QByteArray("GET") << false;
    // A query string is refused even when the file itself is allowed.
    QTest::newRow("with a query") << QUrl(file("doc/style.css").toString() + QStringLiteral("?x=1"))
                                  << shown << QByteArray("GET") << false;
    // Every scheme other than file is refused, including loopback and embedded data.
    for (const char *url : {"http://127.0.0.1/a.png", "https://example.org/a.png",
                            "ws://127.0.0.1/", "wss://example.org/", "ftp://example.org/a.png",
                            "data:image/png;base64,AAAA", "qrc:/a.png"})
        QTest::newRow(url) << QUrl(QLatin1String(url)) << shown << QByteArray("GET") << false;
}

void TestPreviewRules::requests()
{
    QFETCH(QUrl, url);
    QFETCH(PreviewRequest, kind);
    QFETCH(QByteArray, method);
    QFETCH(bool, allowed);
    QCOMPARE(previewMayLoad(url, kind, method, m_access), allowed);
}

void TestPreviewRules::links_data()
{
    QTest::addColumn<QUrl>("target");
    QTest::addColumn<PreviewLink>("link");

    const QString page = file("doc/page.html").toString();
    QTest::newRow("anchor") << QUrl(page + QStringLiteral("#far")) << PreviewLink::SamePage;
    // The page URL with no fragment also stays on the same page.
    QTest::newRow("the page itself") << QUrl(page) << PreviewLink::SamePage;
    QTest::newRow("http") << QUrl(QStringLiteral("http://example.org/")) << PreviewLink::Browser;
    QTest::newRow("HTTPS in capitals")
        << QUrl(QStringLiteral("HTTPS://example.org/")) << PreviewLink::Browser;
    // mailto links go to the browser along with web links.
    QTest::newRow("mailto") << QUrl(QStringLiteral("mailto:a@example.org")) << PreviewLink::Browser;
    QTest::newRow("markdown document") << file("doc/notes.md") << PreviewLink::Document;
    QTest::newRow("text document with an anchor")
        << QUrl(file("doc/notes.txt").toString() + QStringLiteral("#x")) << PreviewLink::Document;
    // The document suffix check ignores case.
    QTest::newRow("document in capitals") << file("doc/NOTES.MD") << PreviewLink::Document;
    // A document outside the page's folder is still a Document link, unlike the folder check for
    // loads.
    QTest::newRow("document up a folder") << file("notes.md") << PreviewLink::Document;
    // A file URL that names a host is never treated as a document.
    QTest::newRow("document on a host")
        << QUrl(QStringLiteral("file://server/notes.md")) << PreviewLink::Other;
    // Only the final suffix counts, so ".md" earlier in the name does not make a document.
    QTest::newRow("md only in the name") << file("doc/notes.md.html") << PreviewLink::Other;
    QTest::newRow("another page") << file("doc/other.html") << PreviewLink::Other;
    QTest::newRow("system file") << QUrl(QStringLiteral("file:///etc/passwd"))
                                 << PreviewLink::Other;
    QTest::newRow("ftp") << QUrl(QStringLiteral("ftp://example.org/x.md")) << PreviewLink::Other;
    QTest::newRow("javascript") << QUrl(QStringLiteral("javascript:alert(1)"))
                                << PreviewLink::Other;
    QTest::newRow("data") << QUrl(QStringLiteral("data:text/html,x")) << PreviewLink::Other;
}

void TestPreviewRules::links()
{
    QFETCH(QUrl, target);
    QFETCH(PreviewLink, link);
    // Every target is classified against the same page URL.
    QCOMPARE(classifyPreviewLink(target, file("doc/page.html")), link);
}

QTEST_GUILESS_MAIN(TestPreviewRules)
#include "tst_previewrules.moc"
