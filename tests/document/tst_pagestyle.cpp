#include "app/menubar1.h"
#include "app/newproject.h"
#include "app/pagestylemenu.h"
#include "document/document.h"
#include "document/documentsession.h"
#include "document/panecode.h"
#include "document/previewpane.h"
#include "document/window1.h"
#include "editor/highlighttheme.h"
#include "files/documentcodec.h"
#include "testapp.h"

#include "docfixtures.h"

#include <QAction>
#include <QPalette>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextLayout>

Q_DECLARE_METATYPE(PageStyle)

// The look of the page: Window > Page Style and the desktop's colours decide the stylesheet
// in the page beside the document and in the pane, a document's own CSS wins over both, and
// code in a known language is coloured in the pane as it comes into view.
class TestPageStyle : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void styleEndsUpInThePage_data();
    void styleEndsUpInThePage();
    void chooseStylesheetRestylesTheShownPage();
    void unreadableStylesheetIsRefused();
    void darkDesktopGivesDarkPageAndEditor();
    void codeIsColouredWhenScrolledTo();
    void longBlockIsColouredWhole();
    void codeTypedIsColouredInTheLivePage();

private:
    QString path(const QString &name) const { return m_dir->filePath(name); }
    class Window1 *openedDocument(const QString &name, const QByteArray &bytes);
    // Saves the open document and waits for its page in the pane; false when none came.
    bool saveAndShow();
    PreviewPane *pane() const { return Window1()->HTMLViewer1; }

    std::unique_ptr<QTemporaryDir> m_dir;
    QPalette m_desktopPalette;
};

namespace {

const char kUserMarker[] = "USER-STYLE-4711";

// Which style a page's <style> text is: a built-in one by the comment it opens with, the
// user's by its marker, the converter's own by its background colour.
QString styleNameOf(const QString &styleText)
{
    if (styleText.contains(QLatin1String(kUserMarker)))
        return QStringLiteral("user");
    for (const char *name : {"sans-serif", "compact", "dark"}) {
        if (styleText.contains(QStringLiteral("Quillweave page style: ") + QLatin1String(name)))
            return QLatin1String(name);
    }
    if (styleText.contains(QLatin1String("background: #fdfcf9;")))
        return QStringLiteral("standard");
    return QStringLiteral("none");
}

// The text of the <style> elements of an HTML page.
QString styleTextOf(const QString &html)
{
    QString text;
    qsizetype from = 0;
    for (;;) {
        const qsizetype open = html.indexOf(QLatin1String("<style>"), from);
        if (open < 0)
            break;
        const qsizetype close = html.indexOf(QLatin1String("</style>"), open);
        if (close < 0)
            break;
        text += html.mid(open + 7, close - open - 7);
        from = close + 8;
    }
    return text;
}

QString paneStyleText(PreviewPane *pane)
{
    return evaluate(pane,
                    QStringLiteral("Array.from(document.querySelectorAll('style'))"
                                   ".map(function (e) { return e.textContent; }).join('\\n')"))
        .toString();
}

// The desktop's palette becomes `palette`. A running program hears of it through the event
// sent here; Qt sends it itself only once its event loop was entered through exec(), which a
// test does not do.
void setDesktopPalette(const QPalette &palette)
{
    QApplication::setPalette(palette);
    for (QWidget *window : QApplication::topLevelWidgets()) {
        QEvent changed(QEvent::ApplicationPaletteChange);
        QCoreApplication::sendEvent(window, &changed);
    }
}

QPalette darkPalette()
{
    QPalette p;
    p.setColor(QPalette::Window, QColor(0x2a, 0x2e, 0x32));
    p.setColor(QPalette::WindowText, QColor(0xe8, 0xe6, 0xe3));
    p.setColor(QPalette::Base, QColor(0x1b, 0x1e, 0x20));
    p.setColor(QPalette::Text, QColor(0xe8, 0xe6, 0xe3));
    p.setColor(QPalette::Button, QColor(0x31, 0x36, 0x3b));
    p.setColor(QPalette::ButtonText, QColor(0xe8, 0xe6, 0xe3));
    p.setColor(QPalette::Highlight, QColor(0x3d, 0xae, 0xe9));
    p.setColor(QPalette::Link, QColor(0x1d, 0x99, 0xf3));
    return p;
}

bool highlightJsInstalled()
{
    return QFile::exists(highlightFolder() + QStringLiteral("/highlight.min.js"));
}

} // namespace

void TestPageStyle::initTestCase()
{
    m_desktopPalette = QGuiApplication::palette();
    QVERIFY2(!isDarkPalette(m_desktopPalette), "the tests start from a light desktop");
}

void TestPageStyle::init()
{
    resetApplication();
    App()->pageStyles()->choose({});
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    bringToFront(QStringLiteral("document"));
}

void TestPageStyle::cleanup()
{
    setDesktopPalette(m_desktopPalette);
    App()->pageStyles()->choose({});
    QW_VERIFY_DIALOGS();
}

class Window1 *TestPageStyle::openedDocument(const QString &name, const QByteArray &bytes)
{
    writeBytes(path(name), bytes);
    auto *w = Window1();
    w->document()->load(FileItem(path(name)), *decodeDocument(bytes), bytes);
    return w;
}

bool TestPageStyle::saveAndShow()
{
    QSignalSpy loaded(pane(), &PreviewPane::loadFinished);
    if (!Window1()->session()->save())
        return false;
    return loaded.wait(60000) && loaded.last().first().toBool();
}

void TestPageStyle::styleEndsUpInThePage_data()
{
    QTest::addColumn<PageStyle>("style");
    // The user's stylesheet: empty for none, "<missing>" for a file that is not there.
    QTest::addColumn<QByteArray>("userCss");
    QTest::addColumn<QByteArray>("metadata");
    QTest::addColumn<QString>("expected");

    const QByteArray user
        = QByteArray("/* ") + kUserMarker + " */\nbody { color: rgb(1, 2, 3); }\n";
    const QByteArray ownCss = "CSS: own.css\n\n";
    QTest::newRow("following a light desktop: the standard style")
        << PageStyle::FollowDesktop << QByteArray() << QByteArray() << "standard";
    QTest::newRow("standard") << PageStyle::Standard << QByteArray() << QByteArray() << "standard";
    QTest::newRow("sans-serif") << PageStyle::SansSerif << QByteArray() << QByteArray()
                                << "sans-serif";
    QTest::newRow("compact") << PageStyle::Compact << QByteArray() << QByteArray() << "compact";
    QTest::newRow("dark") << PageStyle::Dark << QByteArray() << QByteArray() << "dark";
    QTest::newRow("the user's stylesheet") << PageStyle::UserFile << user << QByteArray() << "user";
    QTest::newRow("the user's stylesheet closing its element early")
        << PageStyle::UserFile << user + "/* </STYLE><p id=\"escaped\">out</p> */\n"
        << QByteArray() << "user";
    QTest::newRow("the user's stylesheet gone: the standard style")
        << PageStyle::UserFile << QByteArray("<missing>") << QByteArray() << "standard";
    QTest::newRow("the document's CSS wins over the user's stylesheet")
        << PageStyle::UserFile << user << ownCss << "standard";
    QTest::newRow("the document's CSS wins over a built-in style")
        << PageStyle::Dark << QByteArray() << ownCss << "standard";
}

void TestPageStyle::styleEndsUpInThePage()
{
    QFETCH(PageStyle, style);
    QFETCH(QByteArray, userCss);
    QFETCH(QByteArray, metadata);
    QFETCH(QString, expected);

    // The user's stylesheet lies outside the document's folder, where the pane loads nothing.
    QTemporaryDir elsewhere;
    const QString userFile = elsewhere.filePath(QStringLiteral("my style.css"));
    if (!userCss.isEmpty() && userCss != "<missing>")
        QVERIFY(writeBytes(userFile, userCss));
    App()->pageStyles()->choose({style, style == PageStyle::UserFile ? userFile : QString()});
    QVERIFY(writeBytes(path(QStringLiteral("own.css")), "h1 { letter-spacing: 3px; }\n"));

    openedDocument(QStringLiteral("notes.md"), metadata + "# Title\n\nSome text.\n");
    QVERIFY(saveAndShow());

    const QString saved = QString::fromUtf8(readBytes(path(QStringLiteral("notes.html"))));
    QCOMPARE(styleNameOf(styleTextOf(saved)), expected);
    QCOMPARE(styleNameOf(paneStyleText(pane())), expected);
    const bool linksOwn
        = saved.contains(QLatin1String("<link rel=\"stylesheet\" href=\"own.css\""));
    QCOMPARE(linksOwn, !metadata.isEmpty());
    if (!metadata.isEmpty()) {
        // The document's stylesheet is applied in the pane, over the page's style.
        QCOMPARE(evaluate(pane(),
                          QStringLiteral("getComputedStyle(document.querySelector('h1'))"
                                         ".letterSpacing"))
                     .toString(),
                 QStringLiteral("3px"));
    }
    if (expected == QLatin1String("user")) {
        // Embedded in the page: applied although its file lies where the pane loads nothing,
        // and nothing in it ends the element and becomes the page's content.
        QCOMPARE(
            evaluate(pane(), QStringLiteral("getComputedStyle(document.body).color")).toString(),
            QStringLiteral("rgb(1, 2, 3)"));
        QCOMPARE(evaluate(pane(), QStringLiteral("document.getElementById('escaped') === null"))
                     .toBool(),
                 true);
        QCOMPARE(evaluate(pane(), QStringLiteral("document.querySelectorAll('body > *').length"))
                     .toInt(),
                 2);
    }
}

void TestPageStyle::chooseStylesheetRestylesTheShownPage()
{
    openedDocument(QStringLiteral("notes.md"), "# Title\n\nSome text.\n");
    QVERIFY(saveAndShow());
    QCOMPARE(styleNameOf(paneStyleText(pane())), QStringLiteral("standard"));

    QTemporaryDir elsewhere;
    const QString userFile = elsewhere.filePath(QStringLiteral("Mine & Yours.css"));
    QVERIFY(writeBytes(userFile, QByteArray("/* ") + kUserMarker + " */\n"));
    QSignalSpy loaded(pane(), &PreviewPane::loadFinished);
    fakeDialogs().expectOpenFile(userFile);
    App()->menuBar1()->item(QStringLiteral("ChooseStylesheetItem"))->trigger();

    QAction *userItem = App()->menuBar1()->item(QStringLiteral("UserStyleItem"));
    QCOMPARE(App()->pageStyles()->choice().userFile, userFile);
    QVERIFY(userItem->isVisible());
    QVERIFY(userItem->isChecked());
    QCOMPARE(userItem->text(), QStringLiteral("Mine && Yours.css"));
    QVERIFY(!App()->menuBar1()->item(QStringLiteral("FollowDesktopStyleItem"))->isChecked());
    QCOMPARE(pageStyleChoice(), (PageStyleChoice {PageStyle::UserFile, userFile}));
    // The page beside the document is made again, without a Save, and shown.
    QVERIFY(loaded.wait(60000));
    QCOMPARE(styleNameOf(paneStyleText(pane())), QStringLiteral("user"));
    QCOMPARE(
        styleNameOf(styleTextOf(QString::fromUtf8(readBytes(path(QStringLiteral("notes.html")))))),
        QStringLiteral("user"));

    // A built-in style from the menu takes its place; the user's file stays offered.
    App()->menuBar1()->item(QStringLiteral("CompactStyleItem"))->trigger();
    QVERIFY(loaded.wait(60000));
    QCOMPARE(styleNameOf(paneStyleText(pane())), QStringLiteral("compact"));
    QVERIFY(userItem->isVisible());
    QVERIFY(!userItem->isChecked());
    QCOMPARE(pageStyleChoice().style, PageStyle::Compact);
}

void TestPageStyle::unreadableStylesheetIsRefused()
{
    App()->pageStyles()->choose({PageStyle::SansSerif, {}});
    // A folder named like a stylesheet cannot be read as one.
    QVERIFY(QDir().mkpath(path(QStringLiteral("folder.css"))));
    fakeDialogs().expectOpenFile(path(QStringLiteral("folder.css")));
    fakeDialogs().expectMessage(QStringLiteral("stylesheet cannot be used"));
    App()->menuBar1()->item(QStringLiteral("ChooseStylesheetItem"))->trigger();
    QCOMPARE(App()->pageStyles()->choice().style, PageStyle::SansSerif);
    QCOMPARE(pageStyleChoice().style, PageStyle::SansSerif);
    QVERIFY(App()->menuBar1()->item(QStringLiteral("SansSerifStyleItem"))->isChecked());
    QAction *userItem = App()->menuBar1()->item(QStringLiteral("UserStyleItem"));
    QVERIFY(!userItem->isChecked());
    QVERIFY(!userItem->isVisible() || userItem->text() != QLatin1String("folder.css"));
}

void TestPageStyle::darkDesktopGivesDarkPageAndEditor()
{
    setDesktopPalette(darkPalette());
    QVERIFY(isDarkPalette(QGuiApplication::palette()));
    auto *w = openedDocument(QStringLiteral("notes.md"), "# Title\n\nSome `code` here.\n");

    // The editor in the desktop's dark colours, its highlighting in hues that read on them.
    const QPalette editor = w->TextArea1->palette();
    QVERIFY(editor.color(QPalette::Base).lightness() < 64);
    QVERIFY(editor.color(QPalette::Text).lightness() > 192);
    const QTextBlock codeLine = w->TextArea1->document()->findBlockByNumber(2);
    QTRY_VERIFY(!codeLine.layout()->formats().isEmpty());
    bool codeSeen = false;
    for (const QTextLayout::FormatRange &range : codeLine.layout()->formats()) {
        if (codeLine.text().mid(range.start, range.length).contains(QLatin1String("code"))
            && range.format.hasProperty(QTextFormat::ForegroundBrush)) {
            codeSeen = true;
            QVERIFY2(range.format.foreground().color().lightness() > 128,
                     qPrintable(range.format.foreground().color().name()));
        }
    }
    QVERIFY(codeSeen);

    // The welcome window turns dark too: its light backdrop, lettering and all.
    const QImage welcome = NewProject()->grab().toImage();
    if (!qEnvironmentVariableIsEmpty("QW_KEEP_GRABS"))
        welcome.save(qEnvironmentVariable("QW_KEEP_GRABS") + QStringLiteral("/welcome-dark.png"));
    QVERIFY(QColor(welcome.pixel(welcome.width() / 2, welcome.height() - 10)).lightness() < 64);
    QVERIFY(QColor(welcome.pixel(welcome.width() / 2, 10)).lightness() < 128);

    // The page follows the desktop ...
    QVERIFY(saveAndShow());
    QCOMPARE(styleNameOf(paneStyleText(pane())), QStringLiteral("dark"));
    if (!qEnvironmentVariableIsEmpty("QW_KEEP_GRABS"))
        w->grab().save(qEnvironmentVariable("QW_KEEP_GRABS") + QStringLiteral("/window-dark.png"));
    // ... unless the user chose a style.
    QSignalSpy loaded(pane(), &PreviewPane::loadFinished);
    App()->menuBar1()->item(QStringLiteral("StandardStyleItem"))->trigger();
    QVERIFY(loaded.wait(60000));
    QCOMPARE(styleNameOf(paneStyleText(pane())), QStringLiteral("standard"));

    // Back to following a desktop that turns light: the page and the editor turn with it.
    App()->menuBar1()->item(QStringLiteral("FollowDesktopStyleItem"))->trigger();
    QVERIFY(loaded.wait(60000));
    QCOMPARE(styleNameOf(paneStyleText(pane())), QStringLiteral("dark"));
    setDesktopPalette(m_desktopPalette);
    QVERIFY(loaded.wait(60000));
    QCOMPARE(styleNameOf(paneStyleText(pane())), QStringLiteral("standard"));
    QCOMPARE(w->TextArea1->palette().color(QPalette::Base), QColor(Qt::white));
}

void TestPageStyle::codeIsColouredWhenScrolledTo()
{
    if (!highlightJsInstalled())
        QSKIP("highlight.js is not installed (scripts/install-deps.sh installs "
              "libjs-highlight.js)");
    QByteArray text = "```python\ndef first(x):\n    return x  # near\n```\n\n"
                      "```nosuchlanguage\ndef plain(x):\n    return x\n```\n\n"
                      "```\ndef unnamed(x):\n    return x\n```\n\n";
    for (int i = 0; i < 400; ++i)
        text += "A paragraph to push the last block far below the view.\n\n";
    text += "```python\ndef last(x):\n    return x  # far\n```\n";
    openedDocument(QStringLiteral("code.md"), text);
    QVERIFY(saveAndShow());

    const QString codes = QStringLiteral("document.querySelectorAll('pre > code')");
    const auto colouredAt = [&](int n) {
        return evaluate(pane(), codes + QStringLiteral("[%1].classList.contains('hljs')").arg(n))
            .toBool();
    };
    const auto spansAt = [&](int n) {
        return evaluate(pane(),
                        codes + QStringLiteral("[%1].querySelectorAll('span').length").arg(n))
            .toInt();
    };
    QTRY_VERIFY(colouredAt(0));
    QVERIFY(evaluate(pane(),
                     codes
                         + QStringLiteral("[0].querySelector('.hljs-keyword')"
                                          ".textContent === 'def'"))
                .toBool());
    QCOMPARE(evaluate(pane(), codes + QStringLiteral("[0].textContent")).toString(),
             QStringLiteral("def first(x):\n    return x  # near\n"));
    // The colours are the theme's: a keyword is not drawn in the text's colour.
    QVERIFY(evaluate(pane(),
                     QStringLiteral("(function () {"
                                    "  var k = document.querySelector('.hljs-keyword');"
                                    "  var c = k.closest('code');"
                                    "  return getComputedStyle(k).fontWeight"
                                    "      !== getComputedStyle(c).fontWeight"
                                    "    || getComputedStyle(k).color"
                                    "      !== getComputedStyle(c).color; })()"))
                .toBool());
    QCOMPARE(evaluate(pane(),
                      QStringLiteral("document.documentElement"
                                     ".getAttribute('data-quillweave-code-theme')"))
                 .toString(),
             QStringLiteral("light"));
    // An unknown language and none stay plain.
    QVERIFY(!colouredAt(1));
    QCOMPARE(spansAt(1), 0);
    QVERIFY(!colouredAt(2));
    QCOMPARE(spansAt(2), 0);
    // The far block waits until it comes near the view.
    QVERIFY(!colouredAt(3));
    QCOMPARE(spansAt(3), 0);
    evaluate(pane(), codes + QStringLiteral("[3].scrollIntoView(); true"));
    QTRY_VERIFY(colouredAt(3));
    QVERIFY(spansAt(3) > 0);
}

void TestPageStyle::longBlockIsColouredWhole()
{
    if (!highlightJsInstalled())
        QSKIP("highlight.js is not installed (scripts/install-deps.sh installs "
              "libjs-highlight.js)");
    // Several of the pieces a long block is coloured in, with a string that runs over the
    // line breaks between pieces: the state carries over and the text stays as it was.
    QString code;
    for (int n = 0; code.size() < 5 * kColouredPiece; ++n) {
        code += QStringLiteral("def f%1(x):\n    return x + %1\n").arg(n);
        if (n % 97 == 0)
            code += QStringLiteral("s = \"\"\"a string\nover\nlines %1\n\"\"\"\n").arg(n);
    }
    code += QStringLiteral("def last_function():\n    pass\n");
    openedDocument(QStringLiteral("long.md"), "```python\n" + code.toUtf8() + "```\n");
    QVERIFY(saveAndShow());
    const QString block = QStringLiteral("document.querySelector('pre > code')");
    QTRY_VERIFY(evaluate(pane(), block + QStringLiteral(".classList.contains('hljs')")).toBool());
    QCOMPARE(evaluate(pane(), block + QStringLiteral(".textContent")).toString(), code);
    QVERIFY(evaluate(pane(),
                     QStringLiteral("Array.from(document.querySelectorAll('.hljs-title'))"
                                    ".some(function (t) {"
                                    "  return t.textContent === 'last_function'; })"))
                .toBool());
    // Every string opened is closed within the block: no span runs past a piece's end.
    const int strings
        = evaluate(pane(), QStringLiteral("document.querySelectorAll('.hljs-string').length"))
              .toInt();
    QVERIFY(strings >= code.count(QLatin1String("s = ")));
}

void TestPageStyle::codeTypedIsColouredInTheLivePage()
{
    if (!highlightJsInstalled())
        QSKIP("highlight.js is not installed (scripts/install-deps.sh installs "
              "libjs-highlight.js)");
    App()->pageStyles()->choose({PageStyle::Dark, {}});
    auto *w = openedDocument(QStringLiteral("live.md"), "# Live\n");
    QSignalSpy updated(pane(), &PreviewPane::loadFinished);
    App()->menuBar1()->item(QStringLiteral("PreviewWhileTypingItem"))->setChecked(true);
    QTRY_VERIFY_WITH_TIMEOUT(pane()->isLive(), 60000);
    typeOver(w->TextArea1, QStringLiteral("# Live\n\n```js\nconst answer = 42;\n```\n"));
    QTRY_VERIFY_WITH_TIMEOUT(
        evaluate(pane(), QStringLiteral("!!document.querySelector('code.hljs .hljs-keyword')"))
            .toBool(),
        60000);
    // On the dark page the dark theme.
    QCOMPARE(evaluate(pane(),
                      QStringLiteral("document.documentElement"
                                     ".getAttribute('data-quillweave-code-theme')"))
                 .toString(),
             QStringLiteral("dark"));
    App()->menuBar1()->item(QStringLiteral("PreviewWhileTypingItem"))->setChecked(false);
}

QW_GUI_TEST_MAIN(TestPageStyle)
#include "tst_pagestyle.moc"
