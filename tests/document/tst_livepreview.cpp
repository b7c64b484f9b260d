#include "app/menubar1.h"
#include "document/document.h"
#include "document/documentsession.h"
#include "document/livepreview.h"
#include "document/panenotice.h"
#include "document/previewpage.h"
#include "document/previewpane.h"
#include "document/privatefolders.h"
#include "document/window1.h"
#include "settings/livepreviewsetting.h"
#include "settings/settingsstore.h"
#include "testapp.h"

#include "docfixtures.h"

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QWebEngineScript>

// Preview While Typing in the document window, on the offscreen platform with the real web
// engine: the private copy of the text, the pause and the one-at-a-time rule, the page updated
// in place, and scroll sync.
class TestLivePreview : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void switchIsOffByDefaultAndKeptInAFileOfItsOwn();
    void offChangesNothingBeforeSave();
    void privateCopyLivesApartAndGoes_data();
    void privateCopyLivesApartAndGoes();
    void typedTextShowsAndTheDocumentWaitsForSave();
    void oneConversionAtATimeAndTheNewestTextWins();
    void aKeyIsConvertedOnce();
    void pauseGrowsWithTheConversionTime();
    void failingConverterIsSaidOnceAndLosesNothing();
    void updateKeepsTheReadersPlace();
    void editBelowTheFoldIsScrolledTo();
    void documentScriptsNeverRun();
    void imagesComeFromTheDocumentFolderOnly();
    void untitledDocumentPreviewsToo();
    void hiddenWindowWaitsUntilShown();
    void scrollSyncBothWays();
    void longPageIsRightWhereverItIsRead();
    void formulaNearTheEndIsTypesetOnceScrolledTo();
    void longPageEditsKeepTheOrder_data();
    void longPageEditsKeepTheOrder();
    void longPageStaysTheTextsThroughEdits();
    void largePageIsReadAndSyncedFarDown();
    void footnoteLinkReachesAPartNotYetMade();
    void largePageEditsReachItsHeldParts_data();
    void largePageEditsReachItsHeldParts();

private:
    QString path(const QString &name) const { return m_dir->filePath(name); }
    class Window1 *openDocument(const QString &name, const QByteArray &text);
    // A page of 400 sections with the switch on, once its last paragraph is in the pane and the
    // preview has settled; null when that does not happen in time.
    class Window1 *openLongLivePage(const QString &name);
    // A page large enough (kHeldPage characters or more) that the pane holds its far chunks as
    // text, once its page is in place with some chunks held and the preview has settled; null
    // otherwise.
    class Window1 *openLargeLivePage(const QString &name, const QByteArray &text);
    void setSwitch(bool on)
    {
        App()->menuBar1()->item(QStringLiteral("PreviewWhileTypingItem"))->setChecked(on);
    }
    // A converter below a base folder of the test's own that waits for the file "go" and then
    // copies the text it was given; it notes each command line in "calls".
    void installHeldConverter();
    void letConverterGo() { writeBytes(m_base->filePath(QStringLiteral("go")), {}); }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QTemporaryDir> m_runtime;
    std::unique_ptr<QTemporaryDir> m_base;
};

namespace {

// The editor's headings of level 1, in order, joined by '|'.
QString textHeadings(QPlainTextEdit *editor)
{
    QStringList headings;
    for (const QString &line : editor->toPlainText().split(u'\n')) {
        if (line.startsWith(QStringLiteral("# ")))
            headings << line.mid(2);
    }
    return headings.join(u'|');
}

// Replaces the editor's text from the first `from` up to the first `until` (up to the end of
// `from` when `until` is empty) with `to`, as one edit; false when either is not in the text.
bool replaceText(QPlainTextEdit *editor, const QString &from, const QString &until,
                 const QString &to)
{
    QTextCursor cursor = editor->document()->find(from);
    if (cursor.isNull())
        return false;
    if (!until.isEmpty()) {
        const QTextCursor end = editor->document()->find(until);
        if (end.isNull())
            return false;
        cursor.setPosition(end.selectionStart(), QTextCursor::KeepAnchor);
    }
    cursor.insertText(to);
    return true;
}

QString bodyText(PreviewPane *pane)
{
    return evaluate(pane, QStringLiteral("document.body ? document.body.innerText : ''"))
        .toString();
}

double scrollY(PreviewPane *pane)
{
    return evaluate(pane, QStringLiteral("window.scrollY")).toDouble();
}

// A long document: `sections` headings, each with paragraphs to scroll through.
QByteArray longDocument(int sections)
{
    QByteArray text;
    for (int s = 0; s < sections; ++s) {
        text += "# Section " + QByteArray::number(s) + "\n\n";
        for (int p = 0; p < 6; ++p)
            text += "Paragraph " + QByteArray::number(s) + "." + QByteArray::number(p)
                + " with enough words in it to fill a line of the page and a bit more.\n\n";
    }
    return text;
}

// Replaces the first occurrence of `from` in the editor with `to`, as typing would.
void typeReplace(QPlainTextEdit *editor, const QString &from, const QString &to)
{
    QTextCursor cursor = editor->document()->find(from);
    QVERIFY2(!cursor.isNull(), qPrintable(from));
    cursor.insertText(to);
    editor->setTextCursor(cursor);
}

QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

void TestLivePreview::init()
{
    resetApplication();
    m_dir = std::make_unique<QTemporaryDir>();
    m_runtime = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid() && m_runtime->isValid());
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime->path()));
}

void TestLivePreview::cleanup()
{
    setSwitch(false);
    QW_VERIFY_DIALOGS();
}

class Window1 *TestLivePreview::openDocument(const QString &name, const QByteArray &text)
{
    writeBytes(path(name), text);
    if (App()->openDocumentPath(path(name)) != DocumentSession::OpenResult::Opened)
        return nullptr;
    auto *w = Window1();
    w->activateWindow();
    return w;
}

class Window1 *TestLivePreview::openLongLivePage(const QString &name)
{
    auto *w = openDocument(name, longDocument(400));
    if (!w)
        return nullptr;
    setSwitch(true);
    const bool shown = QTest::qWaitFor(
        [&] {
            return evaluate(w->HTMLViewer1, QStringLiteral("document.body.textContent"))
                .toString()
                .contains(QStringLiteral("Paragraph 399.5 with"));
        },
        30000);
    const bool settled
        = shown && QTest::qWaitFor([&] {
              return !w->session()->live()->isConverting() && !w->session()->live()->isWaiting();
          });
    return settled ? w : nullptr;
}

class Window1 *TestLivePreview::openLargeLivePage(const QString &name, const QByteArray &text)
{
    auto *w = openDocument(name, text);
    if (!w)
        return nullptr;
    QSignalSpy shown(w->session()->live(), &LivePreview::pageShown);
    QSignalSpy updated(w->HTMLViewer1, &PreviewPane::liveUpdated);
    setSwitch(true);
    if (!shown.wait(30000) || (updated.isEmpty() && !updated.wait(30000)))
        return nullptr;
    const bool settled = QTest::qWaitFor([&] {
        return !w->session()->live()->isConverting() && !w->session()->live()->isWaiting();
    });
    const int held = evaluate(w->HTMLViewer1,
                              QStringLiteral("document.querySelectorAll("
                                             "'quillweave-chunk > noembed[data-quillweave-held]')"
                                             ".length"))
                         .toInt();
    return settled && held > 0 ? w : nullptr;
}

void TestLivePreview::installHeldConverter()
{
    m_base = std::make_unique<QTemporaryDir>();
    const QString folder = m_base->filePath(QStringLiteral("libexec/quillweave"));
    QVERIFY(QDir().mkpath(folder));
    const QString script = folder + QStringLiteral("/multimarkdown");
    QVERIFY(writeBytes(script,
                       "#!/bin/sh\necho \"$*\" >> '" + QFile::encodeName(m_base->filePath("calls"))
                           + "'\nwhile [ ! -e '" + QFile::encodeName(m_base->filePath("go"))
                           + "' ]; do sleep 0.01; done\nfor last; do :; done\n"
                             "printf '<html><head></head><body><p>'\ncat \"$last\"\n"
                             "printf '</p></body></html>'\n"));
    QVERIFY(QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    App()->setBaseFolder(FileItem(m_base->path()));
}

void TestLivePreview::switchIsOffByDefaultAndKeptInAFileOfItsOwn()
{
    QAction *item = App()->menuBar1()->item(QStringLiteral("PreviewWhileTypingItem"));
    QVERIFY(item);
    QVERIFY(item->isCheckable());
    QVERIFY(!item->isChecked());
    QCOMPARE(item->text(), QStringLiteral("Preview While Typing"));
    QCOMPARE(item->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+P")));
    QVERIFY(
        App()->menuBar1()->item(QStringLiteral("WindowMenu"))->menu()->actions().contains(item));

    QFile::remove(previewWhileTypingFileItem().path());
    QVERIFY(App()->saveSettingsFile());
    const QByteArray prefs = readBytes(settingsFileItem().path());
    QVERIFY(!previewWhileTyping());

    item->trigger(); // on, as the menu does
    QVERIFY(item->isChecked());
    QCOMPARE(previewWhileTypingFileItem().parent(), settingsFileItem().parent());
    QCOMPARE(readBytes(previewWhileTypingFileItem().path()), QByteArray("on\n"));
    QVERIFY(previewWhileTyping());
    QVERIFY(Window1(ShowIfNew::No)->session()->live()->isEnabled());
    QVERIFY(App()->saveSettingsFile());
    QCOMPARE(readBytes(settingsFileItem().path()), prefs); // its four lines, as before

    item->trigger();
    QCOMPARE(readBytes(previewWhileTypingFileItem().path()), QByteArray("off\n"));
    QVERIFY(!Window1(ShowIfNew::No)->session()->live()->isEnabled());
    QFile::remove(previewWhileTypingFileItem().path());
}

void TestLivePreview::offChangesNothingBeforeSave()
{
    auto *w = openDocument(QStringLiteral("off.md"), "# Before\n");
    QVERIFY(w);
    QVERIFY(!w->session()->live()->isEnabled());
    QSignalSpy started(w->session()->live(), &LivePreview::conversionStarted);
    typeOver(w->TextArea1, QStringLiteral("# After\n"));
    QVERIFY(!w->session()->live()->isWaiting());
    QVERIFY(!w->session()->live()->isConverting());
    QCOMPARE(started.count(), 0);
    QVERIFY(w->session()->live()->textFile().isNull());
    QVERIFY(filesIn(m_runtime->path()).isEmpty());
    QVERIFY(QDir(m_runtime->path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
    QVERIFY(!w->HTMLViewer1->isLive());
    QCOMPARE(filesIn(m_dir->path()), QStringList {QStringLiteral("off.md")});
    QCOMPARE(readBytes(path(QStringLiteral("off.md"))), QByteArray("# Before\n"));

    // Save, as always: the document and its page beside it, shown in the pane.
    QVERIFY(App()->SaveItem_Action());
    QVERIFY(waitForConversions());
    QCOMPARE(readBytes(path(QStringLiteral("off.md"))), QByteArray("# After\n"));
    QTRY_VERIFY(previewText(w->HTMLViewer1).contains(QStringLiteral("After")));
    QCOMPARE(w->HTMLViewer1->currentUrl(), QUrl::fromLocalFile(path(QStringLiteral("off.html"))));
}

void TestLivePreview::privateCopyLivesApartAndGoes_data()
{
    QTest::addColumn<bool>("runtimeSet");
    QTest::addColumn<QString>("ending");
    QTest::newRow("runtime folder set") << true << QString();
    QTest::newRow("runtime folder unset: the cache folder") << false << QString();
    QTest::newRow("ended by the switch") << true << QStringLiteral("switch");
    QTest::newRow("ended by Close") << true << QStringLiteral("close");
    QTest::newRow("ended by the close box") << true << QStringLiteral("close box");
}

void TestLivePreview::privateCopyLivesApartAndGoes()
{
    QFETCH(bool, runtimeSet);
    QFETCH(QString, ending);
    if (!runtimeSet)
        qunsetenv("XDG_RUNTIME_DIR");
    const QString root = runtimeSet
        ? m_runtime->path()
        : QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    QCOMPARE(privateRoot(), root);

    auto *w = openDocument(QStringLiteral("apart.md"), "# Apart\n\nsecret words\n");
    QVERIFY(w);
    QSignalSpy shown(w->session()->live(), &LivePreview::pageShown);
    setSwitch(true);
    QVERIFY(shown.wait(20000));
    const FileItem text = w->session()->live()->textFile();
    QVERIFY(!text.isNull());
    const QString folder = text.parent().path();
    QCOMPARE(QFileInfo(folder).absolutePath(), QFileInfo(root).absoluteFilePath());
    QVERIFY(!folder.startsWith(m_dir->path()));
    QCOMPARE(QFileInfo(folder).permissions(),
             QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser
                 | QFile::WriteUser | QFile::ExeUser);
    for (const FileItem &file : {text, w->session()->live()->pageFile()}) {
        QCOMPARE(QFileInfo(file.path()).permissions(),
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    }
    QCOMPARE(readBytes(text.path()), QByteArray("# Apart\n\nsecret words\n"));
    // Nothing was written beside the document.
    QCOMPARE(filesIn(m_dir->path()), QStringList {QStringLiteral("apart.md")});

    if (ending.isEmpty())
        return;
    if (ending == QLatin1String("switch"))
        setSwitch(false);
    else if (ending == QLatin1String("close"))
        QVERIFY(App()->CloseItem_Action());
    else
        QVERIFY(w->close());
    QTRY_VERIFY(!QFileInfo::exists(folder));
    QVERIFY(filesIn(m_runtime->path()).isEmpty());
}

void TestLivePreview::typedTextShowsAndTheDocumentWaitsForSave()
{
    auto *w = openDocument(QStringLiteral("typed.md"), "# Title\n\nFirst words.\n");
    QVERIFY(w);
    setSwitch(true);
    QTRY_VERIFY_WITH_TIMEOUT(bodyText(w->HTMLViewer1).contains(QStringLiteral("First words.")),
                             20000);
    QSignalSpy loads(w->HTMLViewer1, &PreviewPane::loadFinished);
    typeReplace(w->TextArea1, QStringLiteral("First"), QStringLiteral("Freshly typed"));
    QTRY_VERIFY_WITH_TIMEOUT(
        bodyText(w->HTMLViewer1).contains(QStringLiteral("Freshly typed words.")), 20000);
    QCOMPARE(loads.count(), 0); // in place: no reload
    QCOMPARE(readBytes(path(QStringLiteral("typed.md"))), QByteArray("# Title\n\nFirst words.\n"));
    QCOMPARE(filesIn(m_dir->path()), QStringList {QStringLiteral("typed.md")});

    // Save writes the document and its page beside it as always; the pane stays in place.
    QVERIFY(App()->SaveItem_Action());
    QVERIFY(waitForConversions());
    QCOMPARE(readBytes(path(QStringLiteral("typed.md"))),
             QByteArray("# Title\n\nFreshly typed words.\n"));
    QVERIFY(readBytes(path(QStringLiteral("typed.html"))).contains("Freshly typed words."));
    QCOMPARE(loads.count(), 0);
    QVERIFY(w->HTMLViewer1->isLive());
}

void TestLivePreview::oneConversionAtATimeAndTheNewestTextWins()
{
    installHeldConverter();
    auto *w = openDocument(QStringLiteral("held.md"), "start");
    QVERIFY(w);
    QSignalSpy started(w->session()->live(), &LivePreview::conversionStarted);
    QSignalSpy shown(w->session()->live(), &LivePreview::pageShown);
    setSwitch(true);
    QCOMPARE(started.count(), 1); // the text as it is, at once
    QVERIFY(w->session()->live()->isConverting());
    // The converter found the document's folder for what the text names.
    QTRY_VERIFY(readBytes(m_base->filePath(QStringLiteral("calls")))
                    .contains("--folder " + QFile::encodeName(m_dir->path())));

    typeOver(w->TextArea1, QStringLiteral("second"));
    typeOver(w->TextArea1, QStringLiteral("third"));
    // While one runs, no other starts, however long the typing pauses.
    QTRY_VERIFY(!w->session()->live()->isWaiting());
    QCOMPARE(started.count(), 1);
    QCOMPARE(shown.count(), 0);

    letConverterGo();
    QVERIFY(shown.wait(20000));
    // The text changed meanwhile: one more, of the newest text only.
    QTRY_COMPARE(started.count(), 2);
    QTRY_COMPARE(shown.count(), 2);
    QTRY_VERIFY_WITH_TIMEOUT(bodyText(w->HTMLViewer1) == QStringLiteral("third"), 20000);
    QCOMPARE(readBytes(w->session()->live()->textFile().path()), QByteArray("third"));
    QVERIFY(!w->session()->live()->isConverting());
    QVERIFY(!w->session()->live()->isWaiting());
    QCOMPARE(started.count(), 2);
}

void TestLivePreview::aKeyIsConvertedOnce()
{
    auto *w = openDocument(QStringLiteral("key.md"), "# Title\n\nSome *words* here.\n");
    QVERIFY(w);
    LivePreview *live = w->session()->live();
    setSwitch(true);
    QTRY_VERIFY_WITH_TIMEOUT(bodyText(w->HTMLViewer1).contains(QStringLiteral("words here.")),
                             20000);
    QTRY_VERIFY(!live->isConverting());
    QTest::qWait(live->pause() + 100); // a quiet spell: the key converts at once
    QSignalSpy started(live, &LivePreview::conversionStarted);
    // A key typed into a line the highlighter formats: the highlighter's own edit inside the
    // key's says the text changed too.
    QTextCursor cursor = w->TextArea1->document()->find(QStringLiteral("here"));
    w->TextArea1->setTextCursor(cursor);
    QTest::keyClicks(w->TextArea1, QStringLiteral("x"));
    QTRY_VERIFY_WITH_TIMEOUT(bodyText(w->HTMLViewer1).contains(QStringLiteral("words x.")), 20000);
    // Once all is quiet again, that was the one conversion.
    QTRY_VERIFY_WITH_TIMEOUT(!live->isConverting() && !live->isWaiting(), 20000);
    QCOMPARE(started.count(), 1);
}

void TestLivePreview::pauseGrowsWithTheConversionTime()
{
    installHeldConverter();
    auto *w = openDocument(QStringLiteral("slow.md"), "slow");
    QVERIFY(w);
    QCOMPARE(w->session()->live()->pause(), LivePreview::kShortestPause);
    QSignalSpy shown(w->session()->live(), &LivePreview::pageShown);
    QElapsedTimer held;
    held.start();
    setSwitch(true);
    // The converter is held until well past the shortest pause.
    QTRY_VERIFY_WITH_TIMEOUT(held.elapsed() > 2 * LivePreview::kShortestPause, 5000);
    letConverterGo();
    QVERIFY(shown.wait(20000));
    QVERIFY(w->session()->live()->lastConversionMs() > 2 * LivePreview::kShortestPause);
    QCOMPARE(w->session()->live()->pause(), int(2 * w->session()->live()->lastConversionMs()));

    // The next change comes within that pause: it waits for it instead of converting at once.
    QSignalSpy started(w->session()->live(), &LivePreview::conversionStarted);
    typeOver(w->TextArea1, QStringLiteral("slower"));
    QVERIFY(w->session()->live()->isWaiting());
    QCOMPARE(started.count(), 0);
    QVERIFY(started.wait(20000));
}

void TestLivePreview::failingConverterIsSaidOnceAndLosesNothing()
{
    QTemporaryDir base;
    QVERIFY(installFailingConverter(base.path(), "multimarkdown: broken"));
    App()->setBaseFolder(FileItem(base.path()));
    auto *w = openDocument(QStringLiteral("broken.md"), "# Kept\n");
    QVERIFY(w);
    QSignalSpy failed(w->session()->live(), &LivePreview::failed);
    QSignalSpy started(w->session()->live(), &LivePreview::conversionStarted);
    setSwitch(true);
    QVERIFY(failed.wait(20000));
    QVERIFY(failed.first().at(1).toString().contains(QStringLiteral("broken")));
    // Said in the pane, with no box in the way of the typing (a box would fail the test).
    auto *notice = w->HTMLViewer1->findChild<PaneNotice *>(QStringLiteral("PaneNotice"));
    QVERIFY(notice);
    QVERIFY(notice->isVisibleTo(w));
    QVERIFY(notice->text().contains(QStringLiteral("could not be made")));
    QVERIFY(notice->toolTip().contains(QStringLiteral("broken")));
    typeOver(w->TextArea1, QStringLiteral("# Kept and more\n"));
    QTRY_VERIFY_WITH_TIMEOUT(started.count() >= 2 && !w->session()->live()->isConverting()
                                 && !w->session()->live()->isWaiting(),
                             20000);
    QCOMPARE(failed.count(), 1); // said once, not at every pause
    QCOMPARE(w->TextArea1->toPlainText(), QStringLiteral("# Kept and more\n"));
    QCOMPARE(readBytes(path(QStringLiteral("broken.md"))), QByteArray("# Kept\n"));

    // The whole text on request.
    fakeDialogs().expectMessage(QStringLiteral("could not be made"));
    notice->findChild<QPushButton *>(QStringLiteral("PaneNoticeDetails"))->click();
    QW_VERIFY_DIALOGS();

    // A converter that works again: the page comes and the note goes.
    App()->setBaseFolder(FileItem(QStringLiteral(QW_STAGE_DIR)));
    QSignalSpy shown(w->session()->live(), &LivePreview::pageShown);
    typeOver(w->TextArea1, QStringLiteral("# Kept and more, fixed\n"));
    QVERIFY(shown.wait(20000));
    QVERIFY(!notice->isVisibleTo(w));
}

void TestLivePreview::updateKeepsTheReadersPlace()
{
    auto *w = openDocument(QStringLiteral("long.md"), longDocument(30));
    QVERIFY(w);
    QSignalSpy shown(w->session()->live(), &LivePreview::pageShown);
    setSwitch(true);
    QTRY_VERIFY_WITH_TIMEOUT(bodyText(w->HTMLViewer1).contains(QStringLiteral("Section 29")),
                             20000);
    // The reader goes to section 12 of the page.
    const double place
        = evaluate(w->HTMLViewer1,
                   QStringLiteral("document.getElementsByTagName('h1')[12].scrollIntoView();"
                                  "window.scrollY"))
              .toDouble();
    QVERIFY(place > 500);
    QSignalSpy loads(w->HTMLViewer1, &PreviewPane::loadFinished);
    QSignalSpy updated(w->HTMLViewer1, &PreviewPane::liveUpdated);
    // An edit in the part the reader sees.
    typeReplace(w->TextArea1, QStringLiteral("Paragraph 12.1 with"),
                QStringLiteral("Paragraph 12.1 now with"));
    QVERIFY(updated.wait(20000));
    QTRY_VERIFY(bodyText(w->HTMLViewer1).contains(QStringLiteral("Paragraph 12.1 now with")));
    QCOMPARE(scrollY(w->HTMLViewer1), place);
    QCOMPARE(loads.count(), 0);
}

void TestLivePreview::editBelowTheFoldIsScrolledTo()
{
    auto *w = openDocument(QStringLiteral("fold.md"), longDocument(30));
    QVERIFY(w);
    setSwitch(true);
    QTRY_VERIFY_WITH_TIMEOUT(bodyText(w->HTMLViewer1).contains(QStringLiteral("Section 29")),
                             20000);
    QCOMPARE(scrollY(w->HTMLViewer1), 0.0);
    QSignalSpy updated(w->HTMLViewer1, &PreviewPane::liveUpdated);
    typeReplace(w->TextArea1, QStringLiteral("Paragraph 25.3 with"),
                QStringLiteral("Paragraph 25.3 edited with"));
    QVERIFY(updated.wait(20000));
    // The edited paragraph is in view.
    QTRY_VERIFY(evaluate(w->HTMLViewer1,
                         QStringLiteral("(function () {"
                                        "  var ps = document.getElementsByTagName('p');"
                                        "  for (var i = 0; i < ps.length; ++i) {"
                                        "    if (ps[i].innerText.indexOf('25.3 edited') >= 0) {"
                                        "      var b = ps[i].getBoundingClientRect();"
                                        "      return b.top >= 0 && b.bottom <= innerHeight;"
                                        "    }"
                                        "  }"
                                        "  return false; })()"))
                    .toBool());
    QVERIFY(scrollY(w->HTMLViewer1) > 0);
}

void TestLivePreview::documentScriptsNeverRun()
{
    auto *w = openDocument(QStringLiteral("hostile.md"), "# Harmless\n");
    QVERIFY(w);
    setSwitch(true);
    QTRY_VERIFY_WITH_TIMEOUT(bodyText(w->HTMLViewer1).contains(QStringLiteral("Harmless")), 20000);
    QSignalSpy updated(w->HTMLViewer1, &PreviewPane::liveUpdated);
    typeOver(
        w->TextArea1,
        QStringLiteral("# Hostile\n\n"
                       "<script>document.body.setAttribute('data-ran', 'script');</script>\n\n"
                       "<img id=\"bad\" src=\"missing.png\" "
                       "onerror=\"document.body.setAttribute('data-ran', 'onerror')\">\n\n"
                       "<svg onload=\"document.body.setAttribute('data-ran', 'svg')\"></svg>\n\n"
                       "<details open ontoggle=\"document.body.setAttribute('data-ran', "
                       "'toggle')\"><summary>s</summary>x</details>\n\n"
                       "Plain end.\n"));
    QVERIFY(updated.wait(20000));
    QTRY_VERIFY(bodyText(w->HTMLViewer1).contains(QStringLiteral("Plain end.")));
    // The handlers had their events: the image failed to load.
    QTRY_VERIFY(evaluate(w->HTMLViewer1,
                         QStringLiteral("(function () { var i = document.getElementById('bad');"
                                        " return !!i && i.complete && i.naturalWidth === 0; })()"))
                    .toBool());
    QVERIFY(
        evaluate(w->HTMLViewer1, QStringLiteral("!!document.querySelector('script')")).toBool());
    QCOMPARE(evaluate(w->HTMLViewer1, QStringLiteral("document.body.getAttribute('data-ran')")),
             QVariant());
}

void TestLivePreview::imagesComeFromTheDocumentFolderOnly()
{
    QTemporaryDir outside;
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::red);
    QVERIFY(QDir().mkpath(path(QStringLiteral("docs/pictures"))));
    QVERIFY(image.save(path(QStringLiteral("docs/pictures/in.png"))));
    QVERIFY(image.save(path(QStringLiteral("outside.png"))));
    writeBytes(path(QStringLiteral("docs/style.css")), "h1 { color: rgb(1, 2, 3); }\n");
    writeBytes(path(QStringLiteral("docs/part.md")), "Transcluded words.\n");
    auto *w = openDocument(QStringLiteral("docs/pictured.md"),
                           "CSS: style.css\n\n# Pictures\n\n![in](pictures/in.png)\n\n"
                           "![out](../outside.png)\n\n{{part.md}}\n");
    QVERIFY(w);
    setSwitch(true);
    QTRY_VERIFY_WITH_TIMEOUT(
        bodyText(w->HTMLViewer1).contains(QStringLiteral("Transcluded words.")), 20000);
    QTRY_COMPARE(evaluate(w->HTMLViewer1,
                          QStringLiteral("document.querySelector('img[alt=in]').naturalWidth"))
                     .toInt(),
                 40);
    QTRY_COMPARE(evaluate(w->HTMLViewer1,
                          QStringLiteral("getComputedStyle(document.querySelector('h1')).color"))
                     .toString(),
                 QStringLiteral("rgb(1, 2, 3)"));
    QTRY_VERIFY(
        evaluate(w->HTMLViewer1, QStringLiteral("document.querySelector('img[alt=out]').complete"))
            .toBool());
    QCOMPARE(evaluate(w->HTMLViewer1,
                      QStringLiteral("document.querySelector('img[alt=out]').naturalWidth"))
                 .toInt(),
             0);
}

void TestLivePreview::untitledDocumentPreviewsToo()
{
    auto *w = Window1();
    w->session()->forget();
    QVERIFY(w->document()->file().isNull());
    setSwitch(true);
    typeOver(w->TextArea1, QStringLiteral("# Untitled\n\nNo file yet.\n"));
    QTRY_VERIFY_WITH_TIMEOUT(bodyText(w->HTMLViewer1).contains(QStringLiteral("No file yet.")),
                             20000);
    QVERIFY(w->document()->isModified());
}

void TestLivePreview::hiddenWindowWaitsUntilShown()
{
    // As at start-up with the switch kept on: the document window exists, hidden.
    auto *w = Window1(ShowIfNew::No);
    w->hide();
    QSignalSpy started(w->session()->live(), &LivePreview::conversionStarted);
    setSwitch(true);
    typeOver(w->TextArea1, QStringLiteral("# Shown later\n"));
    QCOMPARE(started.count(), 0);
    QVERIFY(w->session()->live()->textFile().isNull());
    QVERIFY(!w->HTMLViewer1->hasView()); // the web engine has not started for nothing
    w->show();
    QCOMPARE(started.count(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(bodyText(w->HTMLViewer1).contains(QStringLiteral("Shown later")),
                             20000);
}

void TestLivePreview::scrollSyncBothWays()
{
    auto *w = openDocument(QStringLiteral("sync.md"), longDocument(30));
    QVERIFY(w);
    setSwitch(true);
    QTRY_VERIFY_WITH_TIMEOUT(bodyText(w->HTMLViewer1).contains(QStringLiteral("Section 29")),
                             20000);
    QTRY_VERIFY(!w->session()->live()->isConverting() && !w->session()->live()->isWaiting());
    const auto headingTop = [w](int k) {
        return evaluate(w->HTMLViewer1,
                        QStringLiteral("document.getElementsByTagName('h1')[%1]"
                                       ".getBoundingClientRect().top")
                            .arg(k))
            .toDouble();
    };

    // Editor to page: section 20's heading at the editor's top puts it at the page's top.
    QTextBlock heading = w->TextArea1->document()->find(QStringLiteral("# Section 20")).block();
    w->TextArea1->verticalScrollBar()->setValue(heading.firstLineNumber());
    QTRY_VERIFY(qAbs(headingTop(20)) < 2);

    // Page to editor: the reader scrolls the page to section 7.
    evaluate(w->HTMLViewer1,
             QStringLiteral("document.getElementsByTagName('h1')[7].scrollIntoView()"));
    const int line
        = w->TextArea1->document()->find(QStringLiteral("# Section 7")).block().firstLineNumber();
    QTRY_VERIFY_WITH_TIMEOUT(qAbs(w->TextArea1->verticalScrollBar()->value() - line) <= 1, 10000);

    // Off: neither side follows the other.
    setSwitch(false);
    const double before = scrollY(w->HTMLViewer1);
    w->TextArea1->verticalScrollBar()->setValue(0);
    // A scroll would have been sent before this question, which the page answers in order.
    QCOMPARE(scrollY(w->HTMLViewer1), before);
}

void TestLivePreview::longPageIsRightWhereverItIsRead()
{
    // Long enough that the pane lays out only what is near the view.
    auto *w = openLongLivePage(QStringLiteral("long.md"));
    QVERIFY(w);

    // The reader goes far down: the section is there, laid out and painted where it is read,
    // with its own text.
    const QString shownThere = QStringLiteral(
        "(function () {"
        "  var h = document.getElementsByTagName('h1')[%1];"
        "  var p = h.nextElementSibling;"
        "  var box = p.getBoundingClientRect();"
        "  var seen = document.elementFromPoint(box.left + 2, box.top + 2);"
        "  return box.top >= 0 && box.bottom <= innerHeight && box.height > 0"
        "      && (seen === p || p.contains(seen)) ? h.innerText + '|' + p.innerText"
        "      : 'not in view';"
        "})()");
    evaluate(w->HTMLViewer1,
             QStringLiteral("document.getElementsByTagName('h1')[371].scrollIntoView()"));
    QTRY_COMPARE(evaluate(w->HTMLViewer1, shownThere.arg(371)).toString(),
                 QStringLiteral("Section 371|Paragraph 371.0 with enough words in it to fill a "
                                "line of the page and a bit more."));

    // An edit there shows there, once.
    QSignalSpy updated(w->HTMLViewer1, &PreviewPane::liveUpdated);
    typeReplace(w->TextArea1, QStringLiteral("Paragraph 371.0 with"),
                QStringLiteral("Paragraph 371.0 edited with"));
    QVERIFY(updated.wait(20000));
    QTRY_COMPARE(evaluate(w->HTMLViewer1, shownThere.arg(371)).toString(),
                 QStringLiteral("Section 371|Paragraph 371.0 edited with enough words in it to "
                                "fill a line of the page and a bit more."));
    QCOMPARE(evaluate(w->HTMLViewer1,
                      QStringLiteral("document.body.innerText.split('Paragraph 371.0').length"))
                 .toInt(),
             2);

    // And the very end, past everything never seen.
    evaluate(w->HTMLViewer1,
             QStringLiteral("document.getElementsByTagName('h1')[399].scrollIntoView()"));
    QTRY_COMPARE(evaluate(w->HTMLViewer1, shownThere.arg(399)).toString(),
                 QStringLiteral("Section 399|Paragraph 399.0 with enough words in it to fill a "
                                "line of the page and a bit more."));
}

void TestLivePreview::formulaNearTheEndIsTypesetOnceScrolledTo()
{
    if (!QFile::exists(katexFolder() + QStringLiteral("/katex.min.js")))
        QSKIP("KaTeX is not installed (scripts/install-deps.sh installs libjs-katex)");
    auto *w = openDocument(QStringLiteral("math.md"),
                           "# Math\n\nThe start: \\\\(a^2\\\\)\n\n" + longDocument(400)
                               + "The end: \\\\(e^{i\\pi} + 1 = 0\\\\)\n");
    QVERIFY(w);
    setSwitch(true);
    QTRY_VERIFY_WITH_TIMEOUT(evaluate(w->HTMLViewer1, QStringLiteral("document.body.textContent"))
                                 .toString()
                                 .contains(QStringLiteral("The end:")),
                             30000);
    const QString typeset = QStringLiteral(
        "Array.from(document.querySelectorAll('.katex annotation')).map(a => a.textContent)"
        ".join('|')");
    // The formula on the first screen is typeset with the page.
    QTRY_VERIFY(evaluate(w->HTMLViewer1, typeset).toString().startsWith(QStringLiteral("a^2")));

    // The reader goes to the last paragraph, the formula's.
    evaluate(
        w->HTMLViewer1,
        QStringLiteral("Array.from(document.getElementsByTagName('p')).pop().scrollIntoView()"));
    QTRY_COMPARE(evaluate(w->HTMLViewer1, typeset).toString(),
                 QStringLiteral("a^2|e^{i\\pi} + 1 = 0"));
    QCOMPARE(evaluate(w->HTMLViewer1,
                      QStringLiteral("document.querySelectorAll('.katex-error')"
                                     ".length"))
                 .toInt(),
             0);
}

void TestLivePreview::longPageEditsKeepTheOrder_data()
{
    // Each row replaces the text from `from` up to (not including) `until`, or `from` alone
    // (neither holds a line break: the editor's find does not match one)
    // when `until` is empty, with `to`, in a page long enough to be laid out in runs of
    // blocks. The page's headings must then be the text's, in its order, and the page must
    // hold the new words where the text has them.
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("until");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("shown");
    const QString lastLine = QStringLiteral(
        "Paragraph 399.5 with enough words in it to fill a line of the page and a bit more.");
    QTest::newRow("a section added at the end")
        << lastLine << QString() << lastLine + QStringLiteral("\n\n# Section 400\n\nThe new end.")
        << QStringLiteral("The new end.");
    QTest::newRow("a section added at the start")
        << QStringLiteral("# Section 0") << QString()
        << QStringLiteral("# Section first\n\nThe new start.\n\n# Section 0")
        << QStringLiteral("The new start.");
    QTest::newRow("a third of the page cut away")
        << QStringLiteral("# Section 120") << QStringLiteral("# Section 260")
        << QStringLiteral("# Section joined\n\nWhat is left between.\n\n")
        << QStringLiteral("What is left between.");
    QTest::newRow("all but the last section cut away")
        << QStringLiteral("# Section 0") << QStringLiteral("# Section 399")
        << QStringLiteral("Only a line.\n\n") << QStringLiteral("Only a line.");
}

void TestLivePreview::longPageEditsKeepTheOrder()
{
    QFETCH(QString, from);
    QFETCH(QString, until);
    QFETCH(QString, to);
    QFETCH(QString, shown);
    auto *w = openLongLivePage(QStringLiteral("long.md"));
    QVERIFY(w);

    QVERIFY(replaceText(w->TextArea1, from, until, to));

    const QString pageHeadings = QStringLiteral(
        "Array.from(document.getElementsByTagName('h1')).map(h => h.textContent).join('|')");
    QTRY_COMPARE_WITH_TIMEOUT(evaluate(w->HTMLViewer1, pageHeadings).toString(),
                              textHeadings(w->TextArea1), 20000);
    // The new words follow the heading before them in the text, wherever they are read.
    const QString text = w->TextArea1->toPlainText();
    const qsizetype at = text.indexOf(shown);
    const qsizetype heading = text.lastIndexOf(QStringLiteral("\n# "), at);
    const QString before = heading < 0 && !text.startsWith(QStringLiteral("# "))
        ? QString()
        : text.mid(heading + 3, text.indexOf(u'\n', heading + 1) - heading - 3);
    const QString placed = QStringLiteral(
        "(function () {"
        "  var p = Array.from(document.getElementsByTagName('p'))"
        "      .find(e => e.textContent === %1);"
        "  if (!p) return 'missing';"
        "  p.scrollIntoView();"
        "  var hs = Array.from(document.getElementsByTagName('h1'))"
        "      .filter(h => h.compareDocumentPosition(p) & Node.DOCUMENT_POSITION_FOLLOWING);"
        "  var box = p.getBoundingClientRect();"
        "  return (box.height > 0 ? 'shown' : 'not shown') + '|'"
        "      + (hs.length ? hs[hs.length - 1].textContent : '');"
        "})()");
    QTRY_COMPARE(evaluate(w->HTMLViewer1, placed.arg(QStringLiteral("'%1'").arg(shown))).toString(),
                 QStringLiteral("shown|") + before);
}

void TestLivePreview::longPageStaysTheTextsThroughEdits()
{
    // One page through a series of edits, each updating it in place: a part changed, parts
    // added, parts removed across the page's chunks, at the start, in the middle and near the
    // end. After each, the page's blocks are the text's, in its order, none twice, and a block
    // far down is laid out and painted where it is read, with its own text.
    auto *w = openLongLivePage(QStringLiteral("edits.md"));
    QVERIFY(w);
    QVERIFY(evaluate(w->HTMLViewer1,
                     QStringLiteral("document.querySelectorAll("
                                    "'body > quillweave-chunk').length"))
                .toInt()
            > 1);

    // The page's blocks, one line each ("# heading" or the paragraph's text), and the text's.
    const QString pageBlocks = QStringLiteral(
        "Array.from(document.querySelectorAll('h1, p')).map(e => (e.localName === 'h1' ? '# ' : "
        "'') + e.textContent).join('\\n')");
    const auto textBlocks = [w] {
        QStringList blocks;
        for (const QString &line : w->TextArea1->toPlainText().split(u'\n')) {
            if (!line.isEmpty())
                blocks << line;
        }
        return blocks.join(u'\n');
    };
    const QString shownThere = QStringLiteral(
        "(function () {"
        "  var h = Array.from(document.getElementsByTagName('h1'))"
        "      .find(e => e.textContent === %1);"
        "  if (!h) return 'missing';"
        "  h.scrollIntoView();"
        "  var p = h.nextElementSibling;"
        "  var box = p.getBoundingClientRect();"
        "  var seen = document.elementFromPoint(box.left + 2, box.top + 2);"
        "  return box.top >= 0 && box.bottom <= innerHeight && box.height > 0"
        "      && (seen === p || p.contains(seen)) ? p.textContent : 'not in view';"
        "})()");

    struct Edit
    {
        QString from;
        QString until; // empty: `from` alone is replaced
        QString to;
    };
    const QList<Edit> edits = {
        {QStringLiteral("Paragraph 2.3 with"), {}, QStringLiteral("Paragraph 2.3 changed with")},
        {QStringLiteral("# Section 5"),
         {},
         QStringLiteral("# Section 5\n\nA new first paragraph.\n\nAnd a second one.")},
        {QStringLiteral("# Section 150"), QStringLiteral("# Section 170"), {}},
        {QStringLiteral("# Section 0"), QStringLiteral("# Section 3"),
         QStringLiteral("# Section new\n\nA new start.\n\n")},
        {QStringLiteral("Paragraph 390.2 with"),
         {},
         QStringLiteral("Paragraph 390.2 with\n\n# Section 390b\n\nInserted far down.\n\n"
                        "Paragraph 390.2b with")},
    };
    for (const Edit &edit : edits) {
        QTextCursor cursor = w->TextArea1->document()->find(edit.from);
        QVERIFY2(!cursor.isNull(), qPrintable(edit.from));
        if (!edit.until.isEmpty()) {
            const QTextCursor end = w->TextArea1->document()->find(edit.until);
            QVERIFY2(!end.isNull(), qPrintable(edit.until));
            cursor.setPosition(end.selectionStart(), QTextCursor::KeepAnchor);
        }
        cursor.insertText(edit.to);
        QTRY_COMPARE_WITH_TIMEOUT(evaluate(w->HTMLViewer1, pageBlocks).toString(), textBlocks(),
                                  20000);
        QTRY_VERIFY(!w->session()->live()->isConverting() && !w->session()->live()->isWaiting());
        QTRY_COMPARE(
            evaluate(w->HTMLViewer1, shownThere.arg(QStringLiteral("'Section 395'"))).toString(),
            QStringLiteral("Paragraph 395.0 with enough words in it to fill a line of "
                           "the page and a bit more."));
    }
    QTRY_COMPARE(
        evaluate(w->HTMLViewer1, shownThere.arg(QStringLiteral("'Section 390b'"))).toString(),
        QStringLiteral("Inserted far down."));
}

namespace {

// The page's h1 headings in its order, those in held chunks read from their text.
const char kAllHeadings[] = R"JS(
(function () {
    var out = [];
    var walker = document.createTreeWalker(document.body, NodeFilter.SHOW_ELEMENT);
    for (var e = walker.nextNode(); e; e = walker.nextNode()) {
        if (e.localName === 'h1') {
            out.push(e.textContent);
        } else if (e.localName === 'noembed') {
            var pattern = /<h1[^>]*>([^<]*)<\/h1>/g;
            for (var m = pattern.exec(e.textContent); m; m = pattern.exec(e.textContent))
                out.push(m[1]);
        }
    }
    return out.join('|');
})()
)JS";

// The text of the paragraph after heading %1 when the heading is at the top of the view and the
// paragraph is painted there.
const char kSectionAtTop[] = R"JS(
(function () {
    var h = Array.from(document.getElementsByTagName('h1')).find(e => e.textContent === %1);
    if (!h)
        return 'missing';
    var top = h.getBoundingClientRect().top;
    var p = h.nextElementSibling;
    var box = p.getBoundingClientRect();
    var seen = document.elementFromPoint(box.left + 2, box.top + 2);
    return Math.abs(top) < 2 && box.height > 0 && (seen === p || p.contains(seen))
        ? p.textContent : 'not at the top: ' + top;
})()
)JS";

// The reader scrolls down by half a screen at a time until the paragraph whose text starts
// with %1 is there, then brings it into view: its text once it is painted there, else ''.
const char kScrolledToParagraph[] = R"JS(
(function () {
    var p = Array.from(document.getElementsByTagName('p'))
        .find(e => e.textContent.startsWith(%1));
    if (!p) {
        window.scrollBy(0, innerHeight / 2);
        return '';
    }
    p.scrollIntoView({block: 'center'});
    var box = p.getBoundingClientRect();
    var seen = document.elementFromPoint(box.left + 2, box.top + 2);
    return box.top >= 0 && box.bottom <= innerHeight && (seen === p || p.contains(seen))
        ? p.textContent : '';
})()
)JS";

QString jsQuoted(const QString &text)
{
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

// Scrolls the editor so that the line `heading` is its first.
void scrollEditorTo(QPlainTextEdit *editor, const QString &heading)
{
    const QTextBlock block = editor->document()->find(heading).block();
    QVERIFY2(block.isValid(), qPrintable(heading));
    editor->verticalScrollBar()->setValue(block.firstLineNumber());
}

} // namespace

void TestLivePreview::largePageIsReadAndSyncedFarDown()
{
    // Far enough past the first screens that the far sections are text until they are read.
    const bool math = QFile::exists(katexFolder() + QStringLiteral("/katex.min.js"));
    auto *w = openLargeLivePage(QStringLiteral("large.md"),
                                longDocument(1200) + "The end: \\\\(e^{i\\pi} + 1 = 0\\\\)\n");
    QVERIFY(w);
    PreviewPane *pane = w->HTMLViewer1;
    QVERIFY(evaluate(pane, QStringLiteral("document.getElementsByTagName('h1').length")).toInt()
            < 600);
    QCOMPARE(evaluate(pane, QString::fromUtf8(kAllHeadings)).toString(),
             textHeadings(w->TextArea1));

    // Editor to page: section 1100 at the editor's top puts its heading at the page's top,
    // with its own text painted below it.
    scrollEditorTo(w->TextArea1, QStringLiteral("# Section 1100"));
    QTRY_COMPARE(
        evaluate(pane,
                 QString::fromUtf8(kSectionAtTop).arg(jsQuoted(QStringLiteral("Section 1100"))))
            .toString(),
        QStringLiteral("Paragraph 1100.0 with enough words in it to fill a line of the page and "
                       "a bit more."));

    // Page to editor: the reader scrolls on to section 1103 (every held section above counts).
    QTRY_VERIFY(evaluate(pane,
                         QString::fromUtf8(kScrolledToParagraph)
                             .arg(jsQuoted(QStringLiteral("Paragraph 1103.0"))))
                    .toString()
                    .startsWith(QStringLiteral("Paragraph 1103.0")));
    QVERIFY(evaluate(pane,
                     QStringLiteral("Array.from(document.getElementsByTagName('h1'))"
                                    ".find(e => e.textContent === 'Section 1103').scrollIntoView();"
                                    "true"))
                .toBool());
    const int line = w->TextArea1->document()
                         ->find(QStringLiteral("# Section 1103"))
                         .block()
                         .firstLineNumber();
    QTRY_VERIFY_WITH_TIMEOUT(qAbs(w->TextArea1->verticalScrollBar()->value() - line) <= 1, 10000);

    // The very end, read by scrolling down to it; its formula typeset there.
    QTRY_COMPARE_WITH_TIMEOUT(
        evaluate(pane,
                 QString::fromUtf8(kScrolledToParagraph)
                     .arg(jsQuoted(QStringLiteral("Paragraph 1199.5"))))
            .toString(),
        QStringLiteral("Paragraph 1199.5 with enough words in it to fill a line of the page and "
                       "a bit more."),
        30000);
    if (math) {
        QTRY_COMPARE_WITH_TIMEOUT(
            evaluate(pane,
                     QStringLiteral("Array.from(document.querySelectorAll('.katex "
                                    "annotation')).map(a => a.textContent).join('|')"))
                .toString(),
            QStringLiteral("e^{i\\pi} + 1 = 0"), 30000);
    }
    // Made once each: no block twice.
    QCOMPARE(evaluate(pane,
                      QStringLiteral("document.body.innerText.split('Paragraph 1199.5')"
                                     ".length"))
                 .toInt(),
             2);
    QCOMPARE(evaluate(pane, QString::fromUtf8(kAllHeadings)).toString(),
             textHeadings(w->TextArea1));
}

void TestLivePreview::footnoteLinkReachesAPartNotYetMade()
{
    auto *w = openLargeLivePage(QStringLiteral("notes.md"),
                                "# Notes\n\nA claim.[^far]\n\n" + longDocument(1200)
                                    + "[^far]: The far note.\n");
    QVERIFY(w);
    PreviewPane *pane = w->HTMLViewer1;
    // The note is at the end of the page, still text.
    QVERIFY(evaluate(pane, QStringLiteral("document.getElementById('fn:1') === null")).toBool());
    QVERIFY(
        evaluate(pane, QStringLiteral("document.body.textContent.indexOf('The far note.') >= 0"))
            .toBool());
    const QString inView = QStringLiteral("(function () {"
                                          "  var e = document.getElementById(%1);"
                                          "  if (!e) return 'missing';"
                                          "  var b = e.getBoundingClientRect();"
                                          "  return b.top >= -1 && b.top < innerHeight"
                                          "      ? e.textContent.trim() : 'out of view';"
                                          "})()");

    // The reader clicks the note's mark: the page goes to the note.
    QVERIFY(clickElement(pane, QStringLiteral("fnref:1")));
    QTRY_VERIFY_WITH_TIMEOUT(evaluate(pane, inView.arg(jsQuoted(QStringLiteral("fn:1"))))
                                 .toString()
                                 .startsWith(QStringLiteral("The far note.")),
                             20000);
    QVERIFY(scrollY(pane) > 10000);

    // And back from it to the mark.
    const QString back = evaluate(pane,
                                  QStringLiteral("document.querySelector('#fn\\\\:1 "
                                                 "a.reversefootnote') ? 'yes' : 'no'"))
                             .toString();
    QCOMPARE(back, QStringLiteral("yes"));
    QVERIFY(evaluate(pane,
                     QStringLiteral("document.querySelector('#fn\\\\:1 a.reversefootnote')"
                                    ".id = 'quillweave-test-back'; true"))
                .toBool());
    QVERIFY(clickElement(pane, QStringLiteral("quillweave-test-back")));
    QTRY_VERIFY_WITH_TIMEOUT(scrollY(pane) < 1000, 20000);
    QVERIFY(fakeDesktop().opened.isEmpty());
}

void TestLivePreview::largePageEditsReachItsHeldParts_data()
{
    // As longPageEditsKeepTheOrder, on a page whose far chunks are held as text when the edit
    // comes: each row replaces the text from `from` up to (not including) `until`, or `from`
    // alone when `until` is empty, with `to`; `shown` is then read where the text has it.
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("until");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("shown");
    const QString lastLine = QStringLiteral(
        "Paragraph 1199.5 with enough words in it to fill a line of the page and a bit more.");
    QTest::newRow("a paragraph far down changed")
        << QStringLiteral("Paragraph 1100.3 with") << QString()
        << QStringLiteral("Paragraph 1100.3 edited with")
        << QStringLiteral("Paragraph 1100.3 edited with");
    QTest::newRow("a section added at the end")
        << lastLine << QString() << lastLine + QStringLiteral("\n\n# Section 1200\n\nThe new end.")
        << QStringLiteral("The new end.");
    QTest::newRow("sections far down cut away")
        << QStringLiteral("# Section 900") << QStringLiteral("# Section 1000")
        << QStringLiteral("# Section joined\n\nWhat is left between.\n\n")
        << QStringLiteral("What is left between.");
    QTest::newRow("the start cut away into a held part")
        << QStringLiteral("# Section 0") << QStringLiteral("Paragraph 1140.2 with")
        << QStringLiteral("Only a line.\n\n") << QStringLiteral("Only a line.");
}

void TestLivePreview::largePageEditsReachItsHeldParts()
{
    QFETCH(QString, from);
    QFETCH(QString, until);
    QFETCH(QString, to);
    QFETCH(QString, shown);
    auto *w = openLargeLivePage(QStringLiteral("large.md"), longDocument(1200));
    QVERIFY(w);
    PreviewPane *pane = w->HTMLViewer1;

    QVERIFY(replaceText(w->TextArea1, from, until, to));

    // The page's headings are the text's, those still held included, and the new words are
    // in view: an edit out of sight is scrolled to.
    QTRY_COMPARE_WITH_TIMEOUT(evaluate(pane, QString::fromUtf8(kAllHeadings)).toString(),
                              textHeadings(w->TextArea1), 20000);
    QTRY_VERIFY(!w->session()->live()->isConverting() && !w->session()->live()->isWaiting());
    const QString inView = QStringLiteral(
        "(function () {"
        "  var p = Array.from(document.getElementsByTagName('p'))"
        "      .find(e => e.textContent.startsWith(%1));"
        "  if (!p) return 'missing';"
        "  var b = p.getBoundingClientRect();"
        "  return b.top >= 0 && b.bottom <= innerHeight ? 'in view' : 'out of view';"
        "})()");
    QTRY_COMPARE(evaluate(pane, inView.arg(jsQuoted(shown))).toString(), QStringLiteral("in view"));
    QCOMPARE(
        evaluate(pane,
                 QStringLiteral("document.body.textContent.split(%1).length").arg(jsQuoted(shown)))
            .toInt(),
        2);

    // Scroll sync still finds every section: the editor at section 1150 puts it at the
    // page's top.
    scrollEditorTo(w->TextArea1, QStringLiteral("# Section 1150"));
    QTRY_VERIFY(
        evaluate(pane,
                 QString::fromUtf8(kSectionAtTop).arg(jsQuoted(QStringLiteral("Section 1150"))))
            .toString()
            .startsWith(QStringLiteral("Paragraph 1150.")));
}

QW_GUI_TEST_MAIN(TestLivePreview)
#include "tst_livepreview.moc"
