/*
 * Tests the Preview While Typing setting: how its file's bytes read as on or off, how a choice
 * round-trips through that file, and what happens when the configuration folder cannot be made. It
 * also checks that the outline choice lives in a separate file. initTestCase points
 * XDG_CONFIG_HOME at a folder that does not exist yet, and every later slot reads and writes
 * there. The slots run in declaration order and share that folder, so the round-trip slot still
 * finds no file and the outline slot finds one left behind.
 */
#include "settings/livepreviewsetting.h"
#include "settings/outlinesetting.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// The Preview While Typing and Outline choices, each in its own file beside the settings file.
class TestLivePreviewSetting : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void parse_data();
    void parse();
    void choiceRoundTripsThroughItsFile();
    void unwritableFolderKeepsGoing();
    void outlineChoiceKeepsAFileOfItsOwn();

private:
    QTemporaryDir m_home;
};

void TestLivePreviewSetting::initTestCase()
{
    QVERIFY(m_home.isValid());
    // The config folder is not created here, so the first successful write must create it.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home.filePath(QStringLiteral("config"))));
}

void TestLivePreviewSetting::parse_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("on");
    QTest::newRow("on") << QByteArray("on\n") << true;
    QTest::newRow("on with CRLF") << QByteArray("on\r\n") << true;
    QTest::newRow("on without a line end") << QByteArray("on") << true;
    QTest::newRow("off") << QByteArray("off\n") << false;
    QTest::newRow("empty file") << QByteArray() << false;
    // Matching is case-sensitive: only the exact lower-case word counts.
    QTest::newRow("other case is not on") << QByteArray("ON\n") << false;
    // The explicit length of 6 keeps the embedded zero bytes, which would otherwise end the
    // literal.
    QTest::newRow("garbage") << QByteArray("\xff\xfe\x00o\x00n", 6) << false;
    // Only a single line counts, so a repeated "on" reads as off.
    QTest::newRow("two lines") << QByteArray("on\non\n") << false;
}

void TestLivePreviewSetting::parse()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, on);
    QCOMPARE(parsePreviewWhileTyping(bytes), on);
}

void TestLivePreviewSetting::choiceRoundTripsThroughItsFile()
{
    const QString file = previewWhileTypingFileItem().path();
    // The path follows XDG_CONFIG_HOME as set in initTestCase.
    QCOMPARE(file, m_home.filePath(QStringLiteral("config/Quillweave.live")));
    QVERIFY(!QFile::exists(file));
    QVERIFY(!previewWhileTyping()); // no file: off
    QVERIFY(setPreviewWhileTyping(true)); // makes the folder too
    QVERIFY(previewWhileTyping());
    QVERIFY(setPreviewWhileTyping(false));
    QVERIFY(!previewWhileTyping());
    QFile read(file);
    QVERIFY(read.open(QIODevice::ReadOnly));
    // The last write replaces the file's content instead of appending to it.
    QCOMPARE(read.readAll(), formatPreviewWhileTyping(false));
    // Nothing else was written there: the settings file is not this one's business.
    QCOMPARE(QDir(m_home.filePath(QStringLiteral("config"))).entryList(QDir::Files),
             QStringList {QStringLiteral("Quillweave.live")});
}

void TestLivePreviewSetting::unwritableFolderKeepsGoing()
{
    // The configuration folder is a file: nothing can be written below it.
    QTemporaryDir other;
    const QString blocked = other.filePath(QStringLiteral("blocked"));
    QFile block(blocked);
    QVERIFY(block.open(QIODevice::WriteOnly));
    block.close();
    // A regular file used as the config home means no folder or file can be created beneath it.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(blocked));
    QVERIFY(!setPreviewWhileTyping(true));
    // A file that cannot be read falls back to off, as when no file exists.
    QVERIFY(!previewWhileTyping());
    // Restores the config home so the later slots find the shared folder again.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home.filePath(QStringLiteral("config"))));
}

void TestLivePreviewSetting::outlineChoiceKeepsAFileOfItsOwn()
{
    const QString folder = m_home.filePath(QStringLiteral("config"));
    QCOMPARE(outlineShownFileItem().path(), folder + QStringLiteral("/Quillweave.outline"));
    QVERIFY(!outlineShown());
    // Preview is set off first, so the check below shows that turning the outline on leaves the
    // preview choice alone.
    QVERIFY(setPreviewWhileTyping(false));
    QVERIFY(setOutlineShown(true));
    QVERIFY(outlineShown());
    QVERIFY(!previewWhileTyping()); // the two choices do not mix
    QVERIFY(setOutlineShown(false));
    QVERIFY(!outlineShown());
    // The preview file is still there after the outline writes, so each choice is kept in its own
    // file.
    QVERIFY(QFile::exists(folder + QStringLiteral("/Quillweave.live")));
}

QTEST_GUILESS_MAIN(TestLivePreviewSetting)
#include "tst_livepreviewsetting.moc"
