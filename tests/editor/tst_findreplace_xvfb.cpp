#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "filefixtures.h"
#include "xdotool.h"

// The real program on a desktop with a window manager, driven by keys as a user drives it:
// Find and Replace from its key, a word, Tab, its replacement, Replace All, Escape back to the
// text, Save, and the file holds the replaced text.
class TestFindReplace : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void replaceAllByKeysThenSave();
};

void TestFindReplace::initTestCase()
{
    QW_SKIP_WITHOUT_X_SERVER();
    QVERIFY(QFile::exists(QStringLiteral(QW_STAGE_DIR "/bin/quillweave")));
}

void TestFindReplace::replaceAllByKeysThenSave()
{
    QTemporaryDir home;
    QVERIFY(home.isValid());
    const QString document = home.filePath(QStringLiteral("pets.md"));
    QVERIFY(writeBytes(document, "the cat sat\non the cat mat\n"));

    xdo::Program program(home.path());
    QVERIFY(program.start({document}));
    const quint32 window = xdo::waitForWindow(QStringLiteral("^pets\\.md$"), program);
    QVERIFY(window);

    xdo::pressKeys(window, {"ctrl+h"});
    xdo::typeText(window, QStringLiteral("cat"));
    xdo::pressKeys(window, {"Tab"});
    xdo::typeText(window, QStringLiteral("dog"));
    xdo::pressKeys(window, {"alt+a"});
    QVERIFY(xdo::waitForWindow(QStringLiteral("^pets\\.md \\(Unsaved\\)$"), program));
    // Escape puts the keys back in the text: what is typed next lands in the document.
    xdo::pressKeys(window, {"Escape", "ctrl+End"});
    xdo::typeText(window, QStringLiteral("ok"));
    xdo::pressKeys(window, {"ctrl+s"});
    QTRY_COMPARE_WITH_TIMEOUT(readBytes(document), QByteArray("the dog sat\non the dog mat\nok"),
                              20000);
    const quint32 saved = xdo::waitForWindow(QStringLiteral("^pets\\.md$"), program);
    QVERIFY(saved);
    xdo::pressKeys(saved, {"ctrl+q"});
    QTRY_COMPARE_WITH_TIMEOUT(program.state(), QProcess::NotRunning, 30000);
}

QTEST_GUILESS_MAIN(TestFindReplace)
#include "tst_findreplace_xvfb.moc"
