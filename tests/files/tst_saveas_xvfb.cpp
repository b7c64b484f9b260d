#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "filefixtures.h"
#include "xdotool.h"

// The real program on a desktop with a window manager: Save As by its keys, through the real
// save dialog, and both files read back.
class TestSaveAs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void saveAsWritesTheNewFileAndLeavesTheOld();
};

void TestSaveAs::initTestCase()
{
    QW_SKIP_WITHOUT_X_SERVER();
    QVERIFY(QFile::exists(QStringLiteral(QW_STAGE_DIR "/bin/quillweave")));
}

void TestSaveAs::saveAsWritesTheNewFileAndLeavesTheOld()
{
    QTemporaryDir home;
    QVERIFY(home.isValid());
    const QString original = home.filePath(QStringLiteral("draft.md"));
    const QString copy = home.filePath(QStringLiteral("final.md"));
    QVERIFY(writeBytes(original, "# Draft\n"));

    xdo::Program program(home.path());
    QVERIFY(program.start({original}));
    const quint32 window = xdo::waitForWindow(QStringLiteral("^draft\\.md$"), program);
    QVERIFY(window);
    xdo::pressKeys(window, {"ctrl+End"});
    xdo::typeText(window, QStringLiteral("more words"));
    QVERIFY(xdo::waitForWindow(QStringLiteral("^draft\\.md \\(Unsaved\\)$"), program));

    xdo::pressKeys(window, {"ctrl+shift+s"});
    const quint32 dialog = xdo::waitForWindow(QStringLiteral("^Save"), program);
    QVERIFY(dialog);
    xdo::pressKeys(dialog, {"ctrl+a"});
    xdo::typeText(dialog, copy);
    xdo::pressKeys(dialog, {"Return"});

    // The window is the new document now, saved; the old file is as it was.
    const quint32 saved = xdo::waitForWindow(QStringLiteral("^final\\.md$"), program);
    QVERIFY(saved);
    QTRY_COMPARE_WITH_TIMEOUT(readBytes(copy), QByteArray("# Draft\nmore words"), 20000);
    QCOMPARE(readBytes(original), QByteArray("# Draft\n"));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(home.filePath(QStringLiteral("final.html"))), 30000);
    QVERIFY(!QFile::exists(home.filePath(QStringLiteral("draft.html"))));

    // Found again: the first page shown may have given the window a new native window.
    const quint32 shown = xdo::waitForWindow(QStringLiteral("^final\\.md$"), program);
    QVERIFY(shown);
    xdo::pressKeys(shown, {"ctrl+q"});
    QTRY_COMPARE_WITH_TIMEOUT(program.state(), QProcess::NotRunning, 30000);
}

QTEST_GUILESS_MAIN(TestSaveAs)
#include "tst_saveas_xvfb.moc"
