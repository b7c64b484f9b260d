/*
 * Checks Quillweave.prefs in the configuration folder through start-up and quit.
 * App()->Event_Open() reads the file into GlobalFontSize and GlobalFontType, the document window's
 * font and the Preferences menus. saveSettingsFile writes four lines back, and Event_Close does
 * that write at quit. Each startUpRestoresAndQuitWrites row puts nothing, some bytes or a folder
 * at the file's path, then checks what start-up restored and what a save writes. A failed save
 * must print exactly one line on standard error, which StderrCapture collects, and must show no
 * dialog.
 */
#include "app/preferences.h"
#include "document/window1.h"
#include "filefixtures.h"
#include "isolatedhome.h"
#include "settings/settingsstore.h"
#include "testapp.h"

#include <QComboBox>
#include <QFile>
#include <QPlainTextEdit>

// The settings file through the real start-up (App()->Event_Open()) and the real quit.
class TestSettings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup() { QW_VERIFY_DIALOGS(); }

    void fileLivesInTheConfigurationFolder();
    void startUpRestoresAndQuitWrites_data();
    void startUpRestoresAndQuitWrites();
    void quitWritesTheFileOnce();
    void saveCreatesAMissingConfigurationFolder();
    void saveReplacesALongerFileWhole();
    void failedSaveIsReportedOnStandardError_data();
    void failedSaveIsReportedOnStandardError();

private:
    QString settingsPath() const { return settingsFileItem().path(); }
    QString configFolder() const
    {
        return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    }

    IsolatedHome m_home;
};

namespace {

// What sits at the settings path before start-up: nothing, a file holding the row's bytes, or a
// folder, which can be neither read nor written as the file.
enum class Stored { Missing, Bytes, Directory };

} // namespace

void TestSettings::initTestCase()
{
    QVERIFY(m_home.enter());
}

void TestSettings::init()
{
    resetApplication();
    // Clearing and then recreating leaves an empty folder, so each test starts without a file but
    // with somewhere to write one.
    QDir(configFolder()).removeRecursively();
    QVERIFY(QDir().mkpath(configFolder()));
}

void TestSettings::fileLivesInTheConfigurationFolder()
{
    // The file sits directly in the configuration folder, and that folder lies inside the
    // temporary home.
    QCOMPARE(settingsPath(), configFolder() + QStringLiteral("/Quillweave.prefs"));
    QVERIFY(settingsPath().startsWith(m_home.path()));
}

void TestSettings::startUpRestoresAndQuitWrites_data()
{
    QTest::addColumn<Stored>("stored");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("points");
    QTest::addColumn<int>("sizeIndex");
    QTest::addColumn<int>("fontIndex");
    QTest::addColumn<QByteArray>("written"); // empty: the write at quit fails

    // Without a readable file the editor keeps the document window's own font, Courier 14.
    QTest::newRow("missing file") << Stored::Missing << QByteArray() << "Courier" << 14 << 0 << 0
                                  << QByteArray("0\n0\nFalse\n0\n");
    // Size index 6 is 24 points, and font index 3 is Monaco.
    QTest::newRow("6 and 3") << Stored::Bytes << QByteArray("6\n3\n") << "Monaco" << 24 << 6 << 3
                             << QByteArray("6\n3\nFalse\n0\n");
    // A lone 2 with no line end still gives index 2, which is 13 points; the missing second line
    // gives font index 0.
    QTest::newRow("single line 2") << Stored::Bytes << QByteArray("2") << "Courier" << 13 << 2 << 0
                                   << QByteArray("2\n0\nFalse\n0\n");
    // Only the leading digits count, so "4abc" reads as 4, which is 16 points.
    QTest::newRow("4 then text") << Stored::Bytes << QByteArray("4abc\n") << "Courier" << 16 << 4
                                 << 0 << QByteArray("4\n0\nFalse\n0\n");
    // Values outside 0..6 and 0..3 fall back to 0, so -1 and 9 both give 10 points in Courier.
    QTest::newRow("negative and beyond the list")
        << Stored::Bytes << QByteArray(" -1\n9\n") << "Courier" << 10 << 0 << 0
        << QByteArray("0\n0\nFalse\n0\n");
    // The third and fourth lines are not restored; the save writes False and 0 whatever the file
    // held.
    QTest::newRow("True and 25 are not read back")
        << Stored::Bytes << QByteArray("3\n1\nTrue\n25\n") << "Courier New" << 14 << 3 << 1
        << QByteArray("3\n1\nFalse\n0\n");
    // The CR before each LF is ignored, so 5 and 2 give 18 points in Andale Mono.
    QTest::newRow("CRLF lines") << Stored::Bytes << QByteArray("5\r\n2\r\n") << "Andale Mono" << 18
                                << 5 << 2 << QByteArray("5\n2\nFalse\n0\n");
    // An existing file is applied even when nothing in it is a number: the first items.
    QTest::newRow("garbage bytes") << Stored::Bytes << QByteArray("\xff\xfe\x00\x01zz\n\x80", 8)
                                   << "Courier" << 10 << 0 << 0 << QByteArray("0\n0\nFalse\n0\n");
    // A present but empty file differs from a missing one: it applies the first items, 10 points
    // instead of the window's own 14.
    QTest::newRow("empty file") << Stored::Bytes << QByteArray() << "Courier" << 10 << 0 << 0
                                << QByteArray("0\n0\nFalse\n0\n");
    // A folder at the path reads like a missing file at start-up, keeping 14 points, and the save
    // at the end fails.
    QTest::newRow("unreadable: a folder in the file's place")
        << Stored::Directory << QByteArray() << "Courier" << 14 << 0 << 0 << QByteArray();
}

void TestSettings::startUpRestoresAndQuitWrites()
{
    QFETCH(Stored, stored);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, family);
    QFETCH(int, points);
    QFETCH(int, sizeIndex);
    QFETCH(int, fontIndex);
    QFETCH(QByteArray, written);

    if (stored == Stored::Bytes)
        QVERIFY(writeBytes(settingsPath(), bytes));
    else if (stored == Stored::Directory)
        QVERIFY(QDir().mkpath(settingsPath()));

    // Start-up reads the file here, once; every check below sees what it restored.
    App()->Event_Open();

    // ShowIfNew::No reads the font and the menus without showing either window.
    const QFont font = Window1(ShowIfNew::No)->TextArea1->font();
    QCOMPARE(font.family(), family);
    QCOMPARE(font.pointSize(), points);
    QCOMPARE(App()->GlobalFontSize, sizeIndex);
    QCOMPARE(App()->GlobalFontType, fontIndex);
    QCOMPARE(Preferences(ShowIfNew::No)->PopupMenu1->currentIndex(), sizeIndex);
    QCOMPARE(Preferences(ShowIfNew::No)->PopupMenu2->currentIndex(), fontIndex);
    // Both auto-save values are reset whatever the file held, which matches the False and 0
    // written later.
    QCOMPARE(App()->AutoSavePref, false);
    QCOMPARE(App()->AutoSaveTime, 0);
    // The font is there when the document window is next shown.
    Window1()->show();
    QCOMPARE(Window1()->TextArea1->font().family(), family);

    // Capturing covers only the save.
    StderrCapture errors;
    const bool saved = App()->saveSettingsFile();
    const QByteArray report = errors.finish();
    // For the folder row, the save must fail with one line naming the file and leave the folder in
    // place. For every other row it must succeed silently and write the row's bytes.
    if (written.isEmpty()) {
        QVERIFY(!saved);
        QCOMPARE(report.count('\n'), 1);
        QVERIFY2(report.contains("Quillweave.prefs"), report.constData());
        QVERIFY(QFileInfo(settingsPath()).isDir());
    } else {
        QVERIFY(saved);
        QCOMPARE(report, QByteArray());
        QCOMPARE(readBytes(settingsPath()), written);
    }
}

void TestSettings::quitWritesTheFileOnce()
{
    // The application's close event runs once per process: this is its only test here.
    App()->Event_Open();
    // Start-up alone writes nothing; the file appears only at quit.
    QVERIFY(!QFile::exists(settingsPath()));
    App()->Event_Close();
    QCOMPARE(readBytes(settingsPath()), QByteArray("0\n0\nFalse\n0\n"));

    QVERIFY(QFile::remove(settingsPath()));
    // After the file is removed, a second close must not write it again, so only the first close
    // saves.
    App()->Event_Close();
    QVERIFY(!QFile::exists(settingsPath()));
}

void TestSettings::saveCreatesAMissingConfigurationFolder()
{
    // A first run on a fresh account: ~/.config does not exist yet.
    QVERIFY(QDir(configFolder()).removeRecursively());
    // The indices 1 and 2 must come back as the first two lines, and the save has to create the
    // removed folder first.
    App()->GlobalFontSize = 1;
    App()->GlobalFontType = 2;
    QVERIFY(App()->saveSettingsFile());
    QCOMPARE(readBytes(settingsPath()), QByteArray("1\n2\nFalse\n0\n"));
}

void TestSettings::saveReplacesALongerFileWhole()
{
    // Five long lines are stored first. The save must replace the whole file, or the tail of each
    // number and the "extra" line would remain after the new, shorter lines.
    QVERIFY(writeBytes(settingsPath(), QByteArray("123456789\n987654321\nTrue\n55555\nextra\n")));
    QVERIFY(App()->saveSettingsFile());
    QCOMPARE(readBytes(settingsPath()), QByteArray("0\n0\nFalse\n0\n"));
}

void TestSettings::failedSaveIsReportedOnStandardError_data()
{
    QTest::addColumn<bool>("folderIsAFile");
    // Two ways to make the path unusable: a folder where the file should be, or a plain file where
    // the configuration folder should be, so the folder cannot be created.
    QTest::newRow("a folder in the file's place") << false;
    QTest::newRow("a file in the configuration folder's place") << true;
}

void TestSettings::failedSaveIsReportedOnStandardError()
{
    QFETCH(bool, folderIsAFile);
    if (folderIsAFile) {
        QVERIFY(QDir(configFolder()).removeRecursively());
        QVERIFY(writeBytes(configFolder(), "not a folder"));
    } else {
        QVERIFY(QDir().mkpath(settingsPath()));
    }

    StderrCapture errors;
    const bool saved = App()->saveSettingsFile();
    const QByteArray report = errors.finish();

    QVERIFY(!saved);
    // The report must be exactly one line that starts with the program's prefix and names the path
    // in its file-system encoding.
    QCOMPARE(report.count('\n'), 1);
    QVERIFY2(report.startsWith("Quillweave: "), report.constData());
    QVERIFY2(report.contains(QFile::encodeName(settingsPath())), report.constData());
    // No dialog: the fake dialogs fail the test in cleanup() if one was shown.

    if (folderIsAFile)
        QCOMPARE(readBytes(configFolder()), QByteArray("not a folder"));
    else
        QVERIFY(QFileInfo(settingsPath()).isDir());
}

QW_GUI_TEST_MAIN(TestSettings)
#include "tst_settings.moc"
