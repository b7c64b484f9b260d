#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "filefixtures.h"
#include "spelling/dictionaries.h"
#include "spelling/hunspellchecker.h"
#include "spelling/spellingwords.h"
#include "xdotool.h"

// The real program on a desktop, driven by keys as a user drives it: a misspelt word typed,
// the context menu opened from the keyboard on it, its first suggestion taken, the document
// saved with the correction.
class TestSpellingXvfb : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void menuKeyTakesTheFirstSuggestion();

private:
    DictionaryInfo m_english;
};

void TestSpellingXvfb::initTestCase()
{
#ifndef QW_HAVE_EDITOR_HIGHLIGHTER
    QSKIP("needs the editor's Markdown highlighter (src/editor/, from the editor's branch) to "
          "underline misspelt words; this test runs once it is in the tree");
#endif
    QW_SKIP_WITHOUT_X_SERVER();
    QVERIFY(QFile::exists(QStringLiteral(QW_STAGE_DIR "/bin/quillweave")));
    m_english = matchDictionary(findDictionaries({QStringLiteral("/usr/share/hunspell")}),
                                QStringLiteral("en_US"));
    if (m_english.code != QLatin1String("en_US"))
        QSKIP("Debian's en_US dictionary is not installed (scripts/install-deps.sh installs "
              "hunspell-en-us)");
}

void TestSpellingXvfb::menuKeyTakesTheFirstSuggestion()
{
    const QString misspelt = QStringLiteral("wrold");
    // The correction the program will offer first, from the same dictionary.
    SpellingWords none({});
    HunspellChecker checker(none);
    checker.setDictionary(m_english);
    QTRY_VERIFY_WITH_TIMEOUT(checker.isActive(), 20000);
    const QString first = checker.suggestions(misspelt).value(0);
    QVERIFY(!first.isEmpty());

    QTemporaryDir home;
    QVERIFY(home.isValid());
    const QString document = home.filePath(QStringLiteral("spelt.md"));
    xdo::Program program(home.path());
    program.environment.remove(QStringLiteral("DICPATH"));
    QVERIFY(program.start());

    const quint32 welcome
        = xdo::waitForWindow(QStringLiteral("^Welcome to QuillweavePPC"), program);
    QVERIFY(welcome);
    xdo::pressKeys(welcome, {"ctrl+n"});
    const quint32 saveDialog = xdo::waitForWindow(QStringLiteral("^Save"), program);
    QVERIFY(saveDialog);
    xdo::pressKeys(saveDialog, {"ctrl+a"});
    xdo::typeText(saveDialog, document);
    xdo::pressKeys(saveDialog, {"Return"});
    const quint32 window = xdo::waitForWindow(QStringLiteral("^spelt\\.md$"), program);
    QVERIFY(window);

    xdo::typeText(window, QStringLiteral("Hello ") + misspelt);
    QVERIFY(xdo::waitForWindow(QStringLiteral("^spelt\\.md \\(Unsaved\\)$"), program));
    // The cursor is just after the word; the menu opens on it with the first suggestion
    // active, and Return takes it.
    xdo::pressKeys(window, {"Menu"});
    xdo::pressKeys(window, {"Return"});
    xdo::pressKeys(window, {"ctrl+s"});
    QTRY_COMPARE_WITH_TIMEOUT(readBytes(document), (QStringLiteral("Hello ") + first).toUtf8(),
                              20000);

    const quint32 saved = xdo::waitForWindow(QStringLiteral("^spelt\\.md$"), program);
    QVERIFY(saved);
    xdo::pressKeys(saved, {"ctrl+q"});
    QTRY_COMPARE_WITH_TIMEOUT(program.state(), QProcess::NotRunning, 30000);
}

QTEST_GUILESS_MAIN(TestSpellingXvfb)
#include "tst_spelling_xvfb.moc"
