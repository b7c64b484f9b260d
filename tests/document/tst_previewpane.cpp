#include "document/document.h"
#include "document/htmlparts.h"
#include "document/panescripts.h"
#include "document/previewpage.h"
#include "document/previewpane.h"
#include "document/window1.h"
#include "testapp.h"

#include "docfixtures.h"

#include <QImage>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QToolTip>
#include <QWebEngineLoadingInfo>
#include <QWebEngineScript>

// The preview pane as a viewer of documents from anywhere: a hostile page reads nothing and
// sends nothing, links leave the pane through the program, and math is typeset offline.
class TestPreviewPane : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void hostilePageLeaksNothing();
    void pageStaysViewableAfterHostilePage();
    void onlyFilesOfTheDocumentFolderAreShown_data();
    void onlyFilesOfTheDocumentFolderAreShown();
    void links_data();
    void links();
    void linkToAnotherDocumentOpensItInTheEditor();
    void math_data();
    void math();
    void mathFontsComeFromTheProgramsAssets();
    void formulaThatFailsFailsAlone_data();
    void formulaThatFailsFailsAlone();
    void livePageHoldsEachPartInItsChunk();
    void chunkIsEstimatedByItsLength();
    void livePageHoldsFarChunksAsText_data();
    void livePageHoldsFarChunksAsText();
    void largeSavedPageIsShownInItsHeldForm();

private:
    QString path(const QString &name) const { return m_dir->filePath(name); }
    // Writes `html` as a page in the document folder and shows it in the document window's
    // pane; false when the page did not load.
    bool showPage(const QString &name, const QString &html);
    PreviewPane *pane() const { return Window1()->HTMLViewer1; }

    std::unique_ptr<QTemporaryDir> m_dir;
};

namespace {

int scrollTop(PreviewPane *pane)
{
    return qRound(pane->view()->page()->scrollPosition().y());
}

QUrl withoutAnchor(const QUrl &url)
{
    return url.adjusted(QUrl::RemoveFragment);
}

bool writeImage(const QString &path)
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    return image.save(path, "PNG");
}

// A loopback server that records every connection the page might open.
class Listener : public QTcpServer
{
public:
    Listener()
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection()) {
                ++connections;
                connect(socket, &QTcpSocket::readyRead, this,
                        [this, socket] { received += socket->readAll(); });
            }
        });
    }
    int connections = 0;
    QByteArray received;
};

const char kSecret[] = "SECRET-4711-OUTSIDE";

// How often `needle` occurs in the text the page shows.
int occurrences(PreviewPane *pane, const QString &needle)
{
    return evaluate(pane,
                    QStringLiteral("document.body.innerText.split(%1).length - 1")
                        .arg(QLatin1Char('"') + needle + QLatin1Char('"')))
        .toInt();
}

// A chain of definitions, each expanding the one before `width` times: `levels` levels make
// width^levels tokens from a few hundred bytes of TeX.
QString definitionChain(const QString &define, int levels, int width)
{
    QString tex = define + QStringLiteral("\\qwa{") + QString(width, u'x') + u'}';
    for (int level = 1; level < levels; ++level) {
        const QString before = QStringLiteral("\\qw") + QChar(u'a' + level - 1);
        tex += define + QStringLiteral("\\qw") + QChar(u'a' + level) + u'{';
        for (int n = 0; n < width; ++n)
            tex += before;
        tex += u'}';
    }
    return tex + QStringLiteral("\\qw") + QChar(u'a' + levels - 1);
}

} // namespace

void TestPreviewPane::init()
{
    resetApplication();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("doc/sub")));
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("outside")));
    QVERIFY(writeBytes(path(QStringLiteral("outside/secret.txt")), kSecret));
    QVERIFY(writeImage(path(QStringLiteral("outside/picture.png"))));
    QVERIFY(writeImage(path(QStringLiteral("doc/picture.png"))));
    QVERIFY(writeImage(path(QStringLiteral("doc/sub/picture.png"))));
    // Inside the folder by name, outside by what they point at.
    QVERIFY(QFile::link(path(QStringLiteral("outside/picture.png")),
                        path(QStringLiteral("doc/linked.png"))));
    QVERIFY(QFile::link(path(QStringLiteral("outside")), path(QStringLiteral("doc/linkdir"))));
    bringToFront(QStringLiteral("document"));
}

void TestPreviewPane::cleanup()
{
    QW_VERIFY_DIALOGS();
}

bool TestPreviewPane::showPage(const QString &name, const QString &html)
{
    const QString file = path(QStringLiteral("doc/") + name);
    if (!writeBytes(file, html.toUtf8()))
        return false;
    QSignalSpy loaded(pane(), &PreviewPane::loadFinished);
    pane()->LoadPage(FileItem(file));
    return loaded.wait(20000) && loaded.last().first().toBool();
}

void TestPreviewPane::hostilePageLeaksNothing()
{
    Listener server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    const QString origin = QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort());
    const QString socket = QStringLiteral("ws://127.0.0.1:%1").arg(server.serverPort());
    const QString outside
        = QUrl::fromLocalFile(path(QStringLiteral("outside/secret.txt"))).toString();
    QString html = QStringLiteral(R"(<!DOCTYPE html>
<html><head><title>Hostile</title>
<meta http-equiv="refresh" content="0; url=ORIGIN/refresh">
<link rel="stylesheet" href="ORIGIN/style.css">
<link rel="prefetch" href="ORIGIN/prefetch">
<link rel="icon" href="ORIGIN/icon.png">
<style>
@import url("ORIGIN/import.css");
@font-face { font-family: Leak; src: url("ORIGIN/font.woff"); }
body { background: url("ORIGIN/background.png"); font-family: Leak; }
#submit { position: fixed; left: 0; top: 0; width: 300px; height: 120px; }
</style>
<script>
document.title = "SCRIPT-RAN";
fetch("ORIGIN/fetch");
fetch("file:///etc/passwd").then(r => r.text()).then(t => document.body.append(t));
fetch("OUTSIDE").then(r => r.text()).then(t => document.body.append(t));
var x = new XMLHttpRequest(); x.open("GET", "file:///etc/passwd", false); x.send();
document.body && document.body.append(x.responseText);
new WebSocket("SOCKET/ws");
navigator.sendBeacon("ORIGIN/beacon", "data");
</script>
<script>for (;;) alert("trapped");</script>
<script>while (true) {}</script>
</head><body>
<form id="form" action="ORIGIN/form" method="post"><input name="a" value="b">
<button id="submit" type="submit">Send</button></form>
<h1 id="heading">Hostile document</h1>
<p>Visible text.</p>
<img src="ORIGIN/image.png">
<img src="file:///etc/passwd">
<iframe src="file:///etc/passwd"></iframe>
<iframe src="OUTSIDE"></iframe>
<iframe src="ORIGIN/frame"></iframe>
<object data="OUTSIDE"></object>
<video src="ORIGIN/video.mp4"></video>
<a href="ORIGIN/ping" ping="ORIGIN/pinged">ping</a>
</body></html>
)");
    html.replace(QStringLiteral("ORIGIN"), origin)
        .replace(QStringLiteral("SOCKET"), socket)
        .replace(QStringLiteral("OUTSIDE"), outside);
    QVERIFY(showPage(QStringLiteral("hostile.html"), html));
    const QUrl page = QUrl::fromLocalFile(path(QStringLiteral("doc/hostile.html")));

    // The form, submitted with the mouse: the pane does not send it anywhere. (Waited for,
    // because the engine drops a load of the pane's own that races with a refused form.)
    bool formRefused = false;
    connect(pane()->view()->page(), &QWebEnginePage::loadingChanged, this,
            [&formRefused](const QWebEngineLoadingInfo &info) {
                if (info.url().path() == QLatin1String("/form")
                    && info.status() == QWebEngineLoadingInfo::LoadStoppedStatus)
                    formRefused = true;
            });
    QVERIFY(clickElement(pane(), QStringLiteral("submit")));
    QTRY_VERIFY_WITH_TIMEOUT(formRefused, 20000);
    disconnect(pane()->view()->page(), &QWebEnginePage::loadingChanged, this, nullptr);

    // A later page loads: neither the alert loop nor the busy loop holds the engine, and by
    // the time it has loaded every request of the hostile page has been made or refused.
    QVERIFY(showPage(QStringLiteral("later.html"),
                     QStringLiteral("<html><body><p>Later page</p></body></html>")));
    QVERIFY(previewText(pane()).contains(QStringLiteral("Later page")));
    QCoreApplication::processEvents();
    QCOMPARE(server.connections, 0);
    QCOMPARE(server.received, QByteArray());

    // Back to the hostile page to read what it shows.
    QSignalSpy loaded(pane(), &PreviewPane::loadFinished);
    pane()->LoadPage(FileItem(page.toLocalFile()));
    QVERIFY(loaded.wait(20000));
    const QString text = previewText(pane());
    QVERIFY2(text.contains(QStringLiteral("Visible text.")), qPrintable(text));
    QVERIFY(!text.contains(QStringLiteral("root:")));
    QVERIFY(!text.contains(QLatin1String(kSecret)));
    QCOMPARE(evaluate(pane(), QStringLiteral("document.title")).toString(),
             QStringLiteral("Hostile"));
    // Frames show nothing of what they point at: they were never loaded.
    QCOMPARE(evaluate(pane(),
                      QStringLiteral("Array.from(document.querySelectorAll('iframe'))"
                                     ".filter(f => f.contentDocument"
                                     " && f.contentDocument.body"
                                     " && f.contentDocument.body.innerText.length > 0).length"))
                 .toInt(),
             0);
    QCOMPARE(withoutAnchor(pane()->view()->url()), page);
    QCOMPARE(server.connections, 0);
    QVERIFY(fakeDesktop().opened.isEmpty());
}

void TestPreviewPane::pageStaysViewableAfterHostilePage()
{
    // A page whose own scripts would loop forever if they ran, then an ordinary page: the
    // program answers and shows the second page. The window stays usable throughout.
    QVERIFY(showPage(QStringLiteral("loop.html"),
                     QStringLiteral("<script>while (true) {}</script><p>Looping</p>")));
    QVERIFY(showPage(QStringLiteral("next.html"), QStringLiteral("<p>Next page</p>")));
    QVERIFY(previewText(pane()).contains(QStringLiteral("Next page")));
    QTest::keyClicks(Window1()->TextArea1, QStringLiteral("typed"));
    QVERIFY(Window1()->TextArea1->toPlainText().contains(QStringLiteral("typed")));
}

void TestPreviewPane::onlyFilesOfTheDocumentFolderAreShown_data()
{
    QTest::addColumn<QString>("source"); // relative to doc/, or a full URL
    QTest::addColumn<bool>("shown");

    QTest::newRow("image beside the page") << "picture.png" << true;
    QTest::newRow("image in a subfolder") << "sub/picture.png" << true;
    QTest::newRow("subfolder and back") << "sub/../picture.png" << true;
    QTest::newRow("up out of the folder") << "../outside/picture.png" << false;
    QTest::newRow("down and up out of the folder") << "sub/../../outside/picture.png" << false;
    QTest::newRow("link to a file outside") << "linked.png" << false;
    QTest::newRow("through a linked folder") << "linkdir/picture.png" << false;
    QTest::newRow("encoded dots") << "sub/%2e%2e/%2e%2e/outside/picture.png" << false;
    QTest::newRow("absolute file URL outside") << "ABS:outside/picture.png" << false;
    QTest::newRow("absolute file URL inside") << "ABS:doc/picture.png" << true;
    QTest::newRow("missing file") << "nothing.png" << false;
}

void TestPreviewPane::onlyFilesOfTheDocumentFolderAreShown()
{
    QFETCH(QString, source);
    QFETCH(bool, shown);
    if (source.startsWith(QLatin1String("ABS:")))
        source = QUrl::fromLocalFile(path(source.mid(4))).toString();
    QVERIFY(showPage(QStringLiteral("images.html"),
                     QStringLiteral("<p>Images</p><img id=\"image\" src=\"%1\">").arg(source)));
    // A refused or missing image has no size; a shown one has the picture's.
    QCOMPARE(
        evaluate(pane(), QStringLiteral("document.getElementById('image').naturalWidth")).toInt()
            == 40,
        shown);
}

void TestPreviewPane::links_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QUrl>("toBrowser"); // what the desktop is asked to open, if anything
    QTest::addColumn<QString>("toEditor"); // a document path the pane asks to open, relative
    QTest::addColumn<bool>("scrolls");
    QTest::addColumn<QString>("tooltip");

    const QUrl web(QStringLiteral("http://127.0.0.1:9/page?q=1"));
    QTest::newRow("http") << "web" << web << QString() << false << QString();
    QTest::newRow("http, target=_blank") << "webBlank" << web << QString() << false << QString();
    QTest::newRow("https") << "secure" << QUrl(QStringLiteral("https://example.org/")) << QString()
                           << false << QString();
    QTest::newRow("mailto") << "mail" << QUrl(QStringLiteral("mailto:someone@example.org"))
                            << QString() << false << QString();
    QTest::newRow("anchor") << "anchor" << QUrl() << QString() << true << QString();
    QTest::newRow("anchor, target=_blank")
        << "anchorBlank" << QUrl() << QString() << true << QString();
    QTest::newRow("relative .md document")
        << "markdown" << QUrl() << "doc/sub/other.md" << false << QString();
    QTest::newRow("relative .txt document, upper case")
        << "text" << QUrl() << "doc/Notes.TXT" << false << QString();
    QTest::newRow("another HTML page")
        << "html" << QUrl() << QString() << false << "sub/other.html";
    QTest::newRow("file outside the folder")
        << "passwd" << QUrl() << QString() << false << "file:///etc/passwd";
    QTest::newRow("ftp") << "ftp" << QUrl() << QString() << false << "ftp://example.org/file";
    // With scripts off the engine drops such a link before the pane sees it: nothing at all.
    QTest::newRow("javascript") << "script" << QUrl() << QString() << false << QString();
}

void TestPreviewPane::links()
{
    QFETCH(QString, link);
    QFETCH(QUrl, toBrowser);
    QFETCH(QString, toEditor);
    QFETCH(bool, scrolls);
    QFETCH(QString, tooltip);

    const QString html = QStringLiteral(R"(<!DOCTYPE html><html><body>
<style>a { display: block; line-height: 24px; }</style>
<a id="web" href="http://127.0.0.1:9/page?q=1">web</a>
<a id="webBlank" href="http://127.0.0.1:9/page?q=1" target="_blank">web, new window</a>
<a id="secure" href="https://example.org/">secure</a>
<a id="mail" href="mailto:someone@example.org">mail</a>
<a id="anchor" href="#far">anchor</a>
<a id="anchorBlank" href="#far" target="_blank">anchor, new window</a>
<a id="markdown" href="sub/other.md">other document</a>
<a id="text" href="Notes.TXT">notes</a>
<a id="html" href="sub/other.html">another page</a>
<a id="passwd" href="file:///etc/passwd">passwd</a>
<a id="ftp" href="ftp://example.org/file">ftp</a>
<a id="script" href="javascript:document.title='ran'">script</a>
<div style="height: 5000px"></div>
<h2 id="far">Far below</h2>
</body></html>)");
    QVERIFY(showPage(QStringLiteral("links.html"), html));
    const QUrl page = QUrl::fromLocalFile(path(QStringLiteral("doc/links.html")));
    QSignalSpy documents(pane(), &PreviewPane::openDocumentRequested);
    QToolTip::hideText();

    // The window opens the document through Open, which finds no such file and says so.
    if (!toEditor.isEmpty())
        fakeDialogs().expectMessage(QFileInfo(toEditor).fileName());

    QVERIFY(clickElement(pane(), link));

    if (!toBrowser.isEmpty())
        QTRY_COMPARE(fakeDesktop().opened, QList<QUrl> {toBrowser});
    if (!toEditor.isEmpty()) {
        QTRY_COMPARE(documents.size(), 1);
        QCOMPARE(documents.first().first().toString(), path(toEditor));
        QTRY_COMPARE(fakeDialogs().messages.size(), 1);
    }
    if (scrolls)
        QTRY_VERIFY(scrollTop(pane()) > 4000);
    if (!tooltip.isEmpty()) {
        QTRY_VERIFY(QToolTip::isVisible());
        QVERIFY2(QToolTip::text().contains(tooltip), qPrintable(QToolTip::text()));
    }

    // Whatever the link, the pane still shows the same page, and nothing else happened. A
    // second page load proves that any navigation the click started has been decided.
    QSignalSpy loaded(pane(), &PreviewPane::loadFinished);
    QCOMPARE(evaluate(pane(), QStringLiteral("document.title")).toString(), QString());
    QCOMPARE(withoutAnchor(pane()->view()->url()), page);
    QCOMPARE(loaded.size(), 0);
    if (toBrowser.isEmpty())
        QCOMPARE(fakeDesktop().opened, QList<QUrl>());
    if (toEditor.isEmpty())
        QCOMPARE(documents.size(), 0);
    if (!scrolls)
        QCOMPARE(scrollTop(pane()), 0);
}

void TestPreviewPane::linkToAnotherDocumentOpensItInTheEditor()
{
    QVERIFY(writeBytes(path(QStringLiteral("doc/sub/other.md")), "# The other document\n"));
    QVERIFY(showPage(QStringLiteral("first.html"),
                     QStringLiteral("<a id=\"go\" href=\"sub/other.md\">other</a>")));
    // Unsaved changes in the editor: Open's question comes first. The document lies in doc/,
    // so a link into doc/sub/ stays inside its folder and asks nothing more.
    Window1()->document()->bindFile(FileItem(path(QStringLiteral("doc/first.md"))));
    QTest::keyClicks(Window1()->TextArea1, QStringLiteral("changed"));
    QVERIFY(Window1()->windowTitle().endsWith(QStringLiteral(" (Unsaved)")));
    fakeDialogs().expectSaveChanges(Dialogs::SaveChoice::DontSave);
    QVERIFY(clickElement(pane(), QStringLiteral("go")));
    QTRY_COMPARE(Window1()->TextArea1->toPlainText(), QStringLiteral("# The other document\n"));
    QCOMPARE(Window1()->openFile().path(), path(QStringLiteral("doc/sub/other.md")));
}

void TestPreviewPane::math_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<bool>("marked"); // the converter marks math, so even unreadable TeX is known

    // What the converters write: the TeX kept as text between \( \) or \[ \], in spans or not.
    QTest::newRow("spans of class math, as the converters write them")
        << R"(<p>Inline <span class="math inline">\(x^2 + y\)</span> here.</p>
<p><span class="math display">\[\frac{a}{b}\]</span></p>
<p>Wrong <span class="math">\(x^1^2\)</span> end.</p>
<p>Unclosed <span class="math">\(\frac{1}{\)</span> end.</p>)"
        << true;
    QTest::newRow("delimiters in plain text") << R"(<p>Inline \(x^2 + y\) here.</p>
<p>\[\frac{a}{b}\]</p>
<p>Wrong \(x^1^2\) end.</p>
<p>Unclosed \(\frac{1}{\) end.</p>)" << false;
}

void TestPreviewPane::math()
{
    if (!QFile::exists(katexFolder() + QStringLiteral("/katex.min.js")))
        QSKIP("KaTeX is not installed (scripts/install-deps.sh installs libjs-katex)");
    QFETCH(QString, body);
    QFETCH(bool, marked);
    QVERIFY(showPage(QStringLiteral("math.html"),
                     QStringLiteral("<!DOCTYPE html><html><body>%1"
                                    "<p>Costs $5 and $10.</p>"
                                    "<pre><code>code \\(z\\)</code></pre>"
                                    "<script>document.title = 'SCRIPT-RAN';</script>"
                                    "</body></html>")
                         .arg(body)));

    // Inline and display math typeset, with the TeX kept as the annotation.
    QCOMPARE(evaluate(pane(), QStringLiteral("document.querySelectorAll('.katex').length")).toInt(),
             2);
    QCOMPARE(evaluate(pane(), QStringLiteral("document.querySelectorAll('.katex-display').length"))
                 .toInt(),
             1);
    QCOMPARE(evaluate(pane(),
                      QStringLiteral("document.querySelector(':not(.katex-display) > .katex"
                                     " annotation').textContent"))
                 .toString(),
             QStringLiteral("x^2 + y"));
    QCOMPARE(evaluate(pane(),
                      QStringLiteral("document.querySelector('.katex-display annotation')"
                                     ".textContent"))
                 .toString(),
             QStringLiteral("\\frac{a}{b}"));
    QVERIFY(evaluate(pane(),
                     QStringLiteral("document.querySelector('.katex-display .mfrac')"
                                    " !== null"))
                .toBool());

    // A TeX error: the source, in red, not a blank.
    const QString errors
        = QStringLiteral("Array.from(document.querySelectorAll('.katex-error'))"
                         ".map(e => e.textContent + ' ' + getComputedStyle(e).color).join('|')");
    const QString wrong = QStringLiteral("x^1^2 rgb(204, 0, 0)");
    const QString unclosed = QStringLiteral("\\(\\frac{1}{\\) rgb(204, 0, 0)");
    QCOMPARE(evaluate(pane(), errors).toString(),
             marked ? wrong + QLatin1Char('|') + unclosed : wrong);

    // Dollars in prose and TeX in code stay as they are, unclosed TeX too; the page's own
    // script did not run.
    const QString text = previewText(pane());
    QVERIFY(text.contains(QStringLiteral("Costs $5 and $10.")));
    QVERIFY(text.contains(QStringLiteral("code \\(z\\)")));
    QVERIFY(text.contains(QStringLiteral("Unclosed \\(\\frac{1}{\\) end.")));
    QCOMPARE(evaluate(pane(), QStringLiteral("document.title")).toString(), QString());
}

void TestPreviewPane::mathFontsComeFromTheProgramsAssets()
{
    if (!QFile::exists(katexFolder() + QStringLiteral("/katex.min.js")))
        QSKIP("KaTeX is not installed (scripts/install-deps.sh installs libjs-katex)");
    QVERIFY(showPage(QStringLiteral("fonts.html"),
                     QStringLiteral("<!DOCTYPE html><p>\\(\\sum_i x_i\\)</p>")));
    // Fetched through the pane's request rules from the installed library, not the network.
    QTRY_VERIFY_WITH_TIMEOUT(evaluate(pane(),
                                      QStringLiteral("Array.from(document.fonts).some("
                                                     "f => f.family.indexOf('KaTeX_Main') >= 0"
                                                     " && f.status === 'loaded')"))
                                 .toBool(),
                             20000);
}

void TestPreviewPane::formulaThatFailsFailsAlone_data()
{
    QTest::addColumn<QString>("tex");
    QTest::addColumn<QString>("reason"); // in the failing formula's tooltip
    QTest::addColumn<bool>("live"); // shown by Preview While Typing, else a saved page

    // Over a million tokens with no macro at all: seconds of work, many times the budget.
    QString longSum;
    for (int n = 0; n < 200000; ++n)
        longSum += QStringLiteral("x_{%1}+").arg(n % 10);
    const struct
    {
        const char *name;
        QString tex;
        QString reason;
    } cases[] = {
        // Each definition expands the last ten times: ten million tokens, 400 bytes.
        {"macro bomb of \\edef", definitionChain(QStringLiteral("\\edef"), 7, 10),
         QStringLiteral("Macros cannot be defined")},
        // A long body used again and again, within KaTeX's default limit of expansions.
        {"macro bomb of \\def", definitionChain(QStringLiteral("\\def"), 2, 900),
         QStringLiteral("Macros cannot be defined")},
        {"one harmless \\newcommand", QStringLiteral("\\newcommand{\\qwR}{\\mathbb{R}}\\qwR"),
         QStringLiteral("Macros cannot be defined")},
        {"4000 nested braces", QString(4000, u'{') + u'x' + QString(4000, u'}'),
         QStringLiteral("RangeError")},
        {"over the time budget", longSum, QStringLiteral("too long")},
    };
    for (const auto &c : cases) {
        for (const bool live : {false, true})
            QTest::addRow("%s, %s", c.name, live ? "live" : "saved page")
                << c.tex << c.reason << live;
    }
}

void TestPreviewPane::formulaThatFailsFailsAlone()
{
    if (!QFile::exists(katexFolder() + QStringLiteral("/katex.min.js")))
        QSKIP("KaTeX is not installed (scripts/install-deps.sh installs libjs-katex)");
    QFETCH(QString, tex);
    QFETCH(QString, reason);
    QFETCH(bool, live);
    const auto body = [&tex](const QString &last) {
        return QStringLiteral("<p>Before \\(a+b\\) it.</p>\n<p>Hostile <span class=\"math "
                              "inline\">\\(%1\\)</span> formula.</p>\n<p>After "
                              "\\(c^2\\) it.</p>\n<p>%2</p>\n")
            .arg(tex, last);
    };
    const QString shell = path(QStringLiteral("view.html"));
    if (live) {
        // The formulas come in an update of a page already shown, as typing brings them.
        QSignalSpy updated(pane(), &PreviewPane::liveUpdated);
        QCOMPARE(pane()->showLive(FileItem(shell), FileItem(path(QStringLiteral("doc"))), QString(),
                                  topLevelParts(QStringLiteral("<p>Typing starts.</p>"))),
                 QString());
        QVERIFY(updated.wait(60000));
        QCOMPARE(pane()->showLive(FileItem(shell), FileItem(path(QStringLiteral("doc"))), QString(),
                                  topLevelParts(body(QStringLiteral("Last paragraph.")))),
                 QString());
        QVERIFY(updated.wait(60000));
    } else {
        QVERIFY(showPage(QStringLiteral("failing.html"),
                         QStringLiteral("<!DOCTYPE html><html><head></head><body>%1</body></html>")
                             .arg(body(QStringLiteral("Last paragraph.")))));
    }

    // The formulas before and after are typeset, KaTeX's stylesheet is linked, and the failing
    // one shows its own source in red with the reason.
    const auto check = [this, &tex, &reason] {
        QCOMPARE(evaluate(pane(),
                          QStringLiteral("Array.from(document.querySelectorAll('.katex "
                                         "annotation')).map(a => a.textContent).join('|')"))
                     .toString(),
                 QStringLiteral("a+b|c^2"));
        QVERIFY(
            evaluate(pane(), QStringLiteral("!!document.getElementById('quillweave-katex-css')"))
                .toBool());
        QCOMPARE(
            evaluate(pane(), QStringLiteral("document.querySelectorAll('.katex-error').length"))
                .toInt(),
            1);
        QCOMPARE(
            evaluate(pane(), QStringLiteral("document.querySelector('.katex-error').textContent"))
                .toString(),
            tex);
        const QString title
            = evaluate(pane(), QStringLiteral("document.querySelector('.katex-error').title"))
                  .toString();
        QVERIFY2(title.contains(reason), qPrintable(title));
        QCOMPARE(evaluate(pane(),
                          QStringLiteral("getComputedStyle(document.querySelector('.katex-error'))"
                                         ".color"))
                     .toString(),
                 QStringLiteral("rgb(204, 0, 0)"));
        QCOMPARE(occurrences(pane(), QStringLiteral("formula.")), 1);
    };
    check();
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(occurrences(pane(), QStringLiteral("Last paragraph.")), 1);
    if (!live)
        return;

    // An edit after the failing formula shows once, and nothing else moves.
    QSignalSpy updated(pane(), &PreviewPane::liveUpdated);
    QCOMPARE(pane()->showLive(FileItem(shell), FileItem(path(QStringLiteral("doc"))), QString(),
                              topLevelParts(body(QStringLiteral("Last paragraph, edited.")))),
             QString());
    QVERIFY(updated.wait(60000));
    check();
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(occurrences(pane(), QStringLiteral("Last paragraph")), 1);
    QCOMPARE(occurrences(pane(), QStringLiteral("Last paragraph, edited.")), 1);
    QCOMPARE(occurrences(pane(), QStringLiteral("After")), 1);
}

void TestPreviewPane::livePageHoldsEachPartInItsChunk()
{
    // A short page: its parts in the body, each behind the page's comment, encoded as UTF-8.
    const LivePageText shortPage
        = livePageText(QStringLiteral("<title>T</title>\n"),
                       {QStringLiteral("<h1>A</h1>"),
                        QStringLiteral("\n<p>b \u00e9 \U0001F600</p>"), QStringLiteral("\n")});
    QVERIFY(shortPage.marker.size() >= 16);
    const QByteArray comment = "<!--" + shortPage.marker.toUtf8() + "-->";
    QVERIFY(shortPage.bytes.contains("<head>\n<meta charset=\"utf-8\" />\n<title>T</title>\n"
                                     "</head>"));
    QVERIFY(shortPage.bytes.endsWith("<body>" + comment + "<h1>A</h1>" + comment
                                     + "\n<p>b \xc3\xa9 \xf0\x9f\x98\x80</p>" + comment
                                     + "\n</body></html>"));
    QVERIFY(livePageText({}, {QStringLiteral("x")}).marker != shortPage.marker);

    // A long page: the parts in chunks, a chunk ending before the first heading after
    // kChunkBlocks parts, or after kLongestChunk parts where no heading comes.
    QStringList parts;
    QList<bool> heading;
    for (int i = 0; i < 3000; ++i) {
        // Headings every 7 parts up to 1400, then none for a while, then every 150.
        const bool isHeading = (i < 1400 && i % 7 == 0) || (i >= 2500 && i % 150 == 0);
        heading << isHeading;
        parts << (isHeading ? QStringLiteral("\n<H2 id=\"h%1\">Heading</H2>").arg(i)
                            : QStringLiteral("\n<p>Part %1</p>").arg(i));
    }
    const LivePageText longPage = livePageText({}, parts);
    const QByteArray marker = "<!--" + longPage.marker.toUtf8() + "-->";
    const QString body = QString::fromUtf8(longPage.bytes.mid(longPage.bytes.indexOf("<body>") + 6))
                             .chopped(int(qstrlen("</body></html>")));
    static const QRegularExpression chunkPattern(
        QStringLiteral("<quillweave-chunk style=\"contain-intrinsic-size: auto "
                       "(\\d+)em\">(.*?)</quillweave-chunk>"),
        QRegularExpression::DotMatchesEverythingOption);
    qsizetype at = 0;
    qsizetype first = 0; // the chunk's first part
    for (const QRegularExpressionMatch &chunk : chunkPattern.globalMatch(body)) {
        QCOMPARE(chunk.capturedStart(), at); // nothing between chunks
        at = chunk.capturedEnd();
        const QStringList inside = chunk.captured(2).split(QString::fromUtf8(marker));
        QCOMPARE(inside.first(), QString()); // each part behind a comment
        const QStringList chunkParts = inside.mid(1);
        const qsizetype count = chunkParts.size();
        QCOMPARE(chunkParts, parts.mid(first, count));
        // Each part counts at least a line and a half and a margin until laid out.
        QVERIFY(chunk.captured(1).toLongLong() >= 5 * count / 2);
        QVERIFY(count <= kLongestChunk);
        const qsizetype next = first + count;
        if (next < parts.size()) {
            // Ended before a heading after enough parts, or at the longest.
            QVERIFY2(count == kLongestChunk || (count >= kChunkBlocks && heading.at(next)),
                     qPrintable(QStringLiteral("chunk from %1, %2 parts").arg(first).arg(count)));
            if (count == kLongestChunk) {
                for (qsizetype i = first + kChunkBlocks; i < next; ++i)
                    QVERIFY(!heading.at(i));
            }
        }
        first = next;
    }
    QCOMPARE(at, body.size());
    QCOMPARE(first, parts.size());
}

// A chunk stands at its estimated height until the engine lays it out: a long part (the notes
// at a page's end, a long table) must count for its length, or End in the pane lands far from
// the end and the page grows under the reader.
void TestPreviewPane::chunkIsEstimatedByItsLength()
{
    QStringList parts;
    for (int i = 0; i < 1200; ++i) // a long page: chunks of kLongestChunk parts, no heading
        parts << QStringLiteral("\n<p>Part %1</p>").arg(i);
    QString notes = QStringLiteral("\n<div class=\"footnotes\">\n<hr />\n<ol>\n");
    // As the converter writes them, each with its link back.
    for (int i = 1; i <= 2000; ++i) {
        notes += QStringLiteral("<li id=\"fn:%1\">\n<p>A note. <a href=\"#fnref:%1\" "
                                "title=\"return to body\" class=\"reversefootnote\">&#160;"
                                "&#8617;&#xfe0e;</a></p>\n</li>\n\n")
                     .arg(i);
    }
    notes += QStringLiteral("</ol>\n</div>\n");
    parts << notes;
    static const QRegularExpression chunkPattern(
        QStringLiteral("<quillweave-chunk style=\"(?:height:|contain-intrinsic-size: auto) "
                       "(\\d+)em\">"));
    for (const qsizetype heldFrom : {qsizetype(-1), qsizetype(0)}) {
        const LivePageText page = livePageText({}, parts, heldFrom);
        QList<qsizetype> estimates;
        for (const QRegularExpressionMatch &chunk :
             chunkPattern.globalMatch(QString::fromUtf8(page.bytes)))
            estimates << chunk.captured(1).toLongLong();
        QCOMPARE(estimates.size(), 4); // the last chunk holds the notes alone
        // 2000 notes of a line and a margin each, about 5000 em laid out.
        QVERIFY2(estimates.last() >= 2500 && estimates.last() <= 10000,
                 qPrintable(QString::number(estimates.last())));
        QVERIFY(estimates.first() < 2000); // 400 short paragraphs
    }
}

void TestPreviewPane::livePageHoldsFarChunksAsText_data()
{
    // Parts of 100 characters; a heading every 10 parts from the 200th on (chunks then end
    // before the first heading after kChunkBlocks parts), and none before (a chunk of
    // kLongestChunk parts). `odd` puts a part that raw text cannot carry at index 1500.
    QTest::addColumn<qsizetype>("heldFrom");
    QTest::addColumn<QString>("odd");
    QTest::newRow("held from the start") << qsizetype(0) << QString();
    QTest::newRow("held after a first chunk") << qsizetype(100 * 400) << QString();
    QTest::newRow("held from the middle of a chunk on") << qsizetype(100 * 450) << QString();
    QTest::newRow("nothing held past the end") << qsizetype(100 * 3000) << QString();
    QTest::newRow("a part that would end the raw text")
        << qsizetype(0) << QStringLiteral("\n<p>a </NoEmbed > b</p>");
    QTest::newRow("a part with a NUL")
        << qsizetype(0) << (QStringLiteral("\n<p>a ") + QChar(0) + QStringLiteral(" b</p>"));
}

void TestPreviewPane::livePageHoldsFarChunksAsText()
{
    QFETCH(qsizetype, heldFrom);
    QFETCH(QString, odd);
    QStringList parts;
    QList<int> headings; // headings each part opens
    for (int i = 0; i < 3000; ++i) {
        QString part = i >= 200 && i % 10 == 0
            ? QStringLiteral("\n<h2 id=\"h%1\">Heading \u00e9</h2>").arg(i)
            : i % 10 == 3
            ? QStringLiteral("\n<blockquote><H3>In</H3><h4 \nx>quote</h4><hr></blockquote>")
            : QStringLiteral("\n<p>Part %1 <b>b</b> <h>not a heading</h></p>").arg(i);
        if (i == 1500 && !odd.isEmpty())
            part = odd;
        part += QString(100 - part.size() % 100, u' ');
        headings << (part.startsWith(QLatin1String("\n<h2"))    ? 1
                         : part.contains(QLatin1String("<H3>")) ? 2
                                                                : 0);
        parts << part;
    }
    const LivePageText page = livePageText(QStringLiteral("<title>T</title>"), parts, heldFrom);
    const QByteArray comment = "<!--" + page.marker.toUtf8() + "-->";
    const QString body = QString::fromUtf8(page.bytes.mid(page.bytes.indexOf("<body>") + 6))
                             .chopped(int(qstrlen("</body></html>")));
    static const QRegularExpression chunkPattern(
        QStringLiteral("<quillweave-chunk style=\"(height:|contain-intrinsic-size: auto) "
                       "(\\d+)em\">(?:<noembed style=\"display: none !important\" "
                       "data-quillweave-held=\"(\\w+) (\\d+) (\\d+)\">(.*?)</noembed>|(.*?))"
                       "</quillweave-chunk>"),
        QRegularExpression::DotMatchesEverythingOption);
    qsizetype at = 0;
    qsizetype first = 0; // the chunk's first part
    qsizetype characters = 0; // of the parts before it
    int heldChunks = 0;
    for (const QRegularExpressionMatch &chunk : chunkPattern.globalMatch(body)) {
        QCOMPARE(chunk.capturedStart(), at); // nothing between chunks
        at = chunk.capturedEnd();
        const bool held = !chunk.captured(3).isEmpty();
        const QStringList inside = chunk.captured(held ? 6 : 7).split(QString::fromUtf8(comment));
        QCOMPARE(inside.first(), QString()); // each part behind a comment
        const QStringList chunkParts = inside.mid(1);
        const qsizetype count = chunkParts.size();
        QCOMPARE(chunkParts, parts.mid(first, count));
        QVERIFY(chunk.captured(2).toLongLong() >= 5 * count / 2);
        // Held: from `heldFrom` on, unless a part could not be read back from raw text.
        const bool canHold = odd.isEmpty() || first > 1500 || first + count <= 1500;
        QCOMPARE(held, characters >= heldFrom && canHold);
        QCOMPARE(chunk.captured(1),
                 held ? QStringLiteral("height:") : QStringLiteral("contain-intrinsic-size: auto"));
        if (held) {
            ++heldChunks;
            QCOMPARE(chunk.captured(3), page.marker);
            QCOMPARE(chunk.captured(4).toLongLong(), count);
            int expected = 0;
            for (qsizetype i = first; i < first + count; ++i)
                expected += headings.at(i);
            QCOMPARE(chunk.captured(5).toInt(), expected);
        }
        for (const QString &part : chunkParts)
            characters += part.size();
        first += count;
    }
    QCOMPARE(at, body.size());
    QCOMPARE(first, parts.size());
    QCOMPARE(heldChunks > 0, heldFrom < characters);
    // The default holds nothing of a page this small.
    QVERIFY(!livePageText({}, parts).bytes.contains("data-quillweave-held"));
}

void TestPreviewPane::largeSavedPageIsShownInItsHeldForm()
{
    // A saved page of kHeldPage bytes and more: a link to an anchor far down, the anchor asked
    // for at the load in the middle, a picture of the page's folder and one from outside it at
    // the end.
    QString html = QStringLiteral("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<title>Large"
                                  "</title>\n<style>p { color: rgb(1, 2, 3); }</style>\n</head>\n"
                                  "<body>\n<p><a id=\"go\" href=\"#far\">To the end</a></p>\n");
    int section = 0;
    while (html.size() < 2 * kHeldPage) {
        html += QStringLiteral("<h2 id=\"s%1\">Section %1</h2>\n").arg(section);
        for (int p = 0; p < 5; ++p)
            html += QStringLiteral("<p>Paragraph %1.%2 of a saved page that is long.</p>\n")
                        .arg(section)
                        .arg(p);
        ++section;
    }
    html += QStringLiteral("<h2 id=\"far\">Far below</h2>\n<p><img id=\"inside\" "
                           "src=\"picture.png\"><img id=\"outside\" src=\"../outside/picture.png\">"
                           "</p>\n</body>\n</html>\n");
    const QString file = path(QStringLiteral("doc/large.html"));
    QVERIFY(writeBytes(file, html.toUtf8()));
    const QString middle = QStringLiteral("s%1").arg(section / 2);
    QSignalSpy loaded(pane(), &PreviewPane::loadFinished);
    pane()->LoadPage(FileItem(file), middle);
    QVERIFY(loaded.wait(30000));
    QVERIFY(loaded.last().first().toBool());

    // The pane asked for the saved page, and shows it with its far chunks as text.
    QUrl asked = QUrl::fromLocalFile(file);
    asked.setFragment(middle);
    QCOMPARE(pane()->currentUrl(), asked);
    QTRY_VERIFY(evaluate(pane(),
                         QStringLiteral("document.querySelectorAll("
                                        "'noembed[data-quillweave-held]').length"))
                    .toInt()
                > 0);
    QCOMPARE(evaluate(pane(), QStringLiteral("document.title")).toString(),
             QStringLiteral("Large"));
    QCOMPARE(evaluate(pane(), QStringLiteral("getComputedStyle(document.querySelector('p')).color"))
                 .toString(),
             QStringLiteral("rgb(1, 2, 3)"));
    const QString inView = QStringLiteral("(function () {"
                                          "  var e = document.getElementById('%1');"
                                          "  if (!e) return 'missing';"
                                          "  var b = e.getBoundingClientRect();"
                                          "  return b.top >= -1 && b.top < innerHeight"
                                          "      ? e.textContent : 'out of view';"
                                          "})()");
    // The anchor asked for, in the middle of the page.
    QTRY_COMPARE(evaluate(pane(), inView.arg(middle)).toString(),
                 QStringLiteral("Section %1").arg(section / 2));
    QVERIFY(evaluate(pane(), QStringLiteral("document.getElementById('far') === null")).toBool());

    // Back at the top, the reader follows the link to the end.
    evaluate(pane(), QStringLiteral("window.scrollTo(0, 0)"));
    QVERIFY(clickElement(pane(), QStringLiteral("go")));
    QTRY_COMPARE(evaluate(pane(), inView.arg(QStringLiteral("far"))).toString(),
                 QStringLiteral("Far below"));
    // The page's folder is the copy's: its picture shows, the one outside does not.
    QTRY_VERIFY(
        evaluate(pane(), QStringLiteral("document.getElementById('inside').complete")).toBool());
    QTRY_COMPARE(
        evaluate(pane(), QStringLiteral("document.getElementById('inside').naturalWidth")).toInt(),
        40);
    QTRY_VERIFY(
        evaluate(pane(), QStringLiteral("document.getElementById('outside').complete")).toBool());
    QCOMPARE(
        evaluate(pane(), QStringLiteral("document.getElementById('outside').naturalWidth")).toInt(),
        0);
    QCOMPARE(pane()->currentUrl(), asked);
    QVERIFY(fakeDesktop().opened.isEmpty());
}

QW_GUI_TEST_MAIN(TestPreviewPane)
#include "tst_previewpane.moc"
