/*
 * Tests the recent-documents list. The pure helpers turn a list into file-URL lines and back, and
 * add an entry newest first without repeats, capped at kRecentDocumentsLimit. The file-backed
 * calls remember, forget and clear entries in a file of their own. initTestCase turns on
 * QStandardPaths test mode and points HOME at a temporary folder, so the file-backed slot never
 * touches a real list.
 */
#include "settings/recentdocuments.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

class TestRecentDocuments : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void roundTripOfHostileNames_data();
    void roundTripOfHostileNames();
    void readingSkipsWhatIsNotADocument();
    void newestFirstWithoutRepeatsUpToTheLimit();
    void keptInAFileOfItsOwn();

private:
    QTemporaryDir m_home;
};

void TestRecentDocuments::initTestCase()
{
    QVERIFY(m_home.isValid());
    // Test mode is enabled before the path is queried, so the standard locations resolve under the
    // temporary HOME.
    QStandardPaths::setTestModeEnabled(true);
    qputenv("HOME", QFile::encodeName(m_home.path()));
    // Checks the file lands inside the temporary home before any slot writes to it.
    QVERIFY(recentDocumentsFileItem().path().startsWith(m_home.path() + QLatin1Char('/')));
}

void TestRecentDocuments::roundTripOfHostileNames_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("plain") << QStringLiteral("/home/ann/notes.md");
    QTest::newRow("blanks and quotes") << QStringLiteral("/home/ann/it's \"my\" notes.md");
    QTest::newRow("line break in the name") << QStringLiteral("/tmp/two\nlines.md");
    QTest::newRow("carriage return") << QStringLiteral("/tmp/a\rb.md");
    QTest::newRow("hash and question mark") << QStringLiteral("/tmp/#1 why?.md");
    // The literal "%25" must come back unchanged, not decoded to "%".
    QTest::newRow("percent sign") << QStringLiteral("/tmp/100%25 done.md");
    QTest::newRow("non-ASCII") << QStringLiteral("/tmp/Gr\u00fc\u00dfe \u65e5\u672c.md");
    QTest::newRow("ampersand") << QStringLiteral("/tmp/this & that.md");
}

void TestRecentDocuments::roundTripOfHostileNames()
{
    QFETCH(QString, path);
    // A plain second entry shows where the tricky name ends.
    const QStringList paths {path, QStringLiteral("/after.md")};
    const QByteArray bytes = formatRecentDocuments(paths);
    // One line per document, whatever the name holds.
    QCOMPARE(bytes.count('\n'), 2);
    // No carriage return may be written even when a name contains one, so each name must be
    // encoded within its own line.
    QVERIFY(!bytes.contains('\r'));
    QCOMPARE(parseRecentDocuments(bytes), paths);
}

void TestRecentDocuments::readingSkipsWhatIsNotADocument()
{
    const QByteArray bytes = "file:///a.md\r\n"
                             "\n"
                             "https://example.org/b.md\n"
                             "not a url\n"
                             "relative/c.md\n"
                             "file:///a.md\n"
                             "file:///d%20e.txt\n"
                             "file:///f.md#frag\n";
    // Only absolute file URLs survive: CRLF endings are accepted, while blank lines, other
    // schemes, non-URLs, relative paths, URLs with a fragment and a repeat of /a.md are dropped.
    // Any suffix, such as .txt, is kept.
    QCOMPARE(parseRecentDocuments(bytes), (QStringList {"/a.md", "/d e.txt"}));
    QCOMPARE(parseRecentDocuments(QByteArray()), QStringList());
    // The explicit length keeps the embedded zero byte, and no entry is read from these bytes.
    QCOMPARE(parseRecentDocuments(QByteArray("\xff\xfe\x00garbage", 10)), QStringList());
}

void TestRecentDocuments::newestFirstWithoutRepeatsUpToTheLimit()
{
    QStringList paths;
    for (int i = 0; i < 12; ++i)
        paths = withRecentDocument(paths, QStringLiteral("/doc%1.md").arg(i));
    QCOMPARE(paths.size(), kRecentDocumentsLimit);
    QCOMPARE(paths.first(), QStringLiteral("/doc11.md"));
    QCOMPARE(paths.last(), QStringLiteral("/doc2.md"));
    // Opening one again moves it to the front, not in twice.
    paths = withRecentDocument(paths, QStringLiteral("/doc5.md"));
    QCOMPARE(paths.size(), kRecentDocumentsLimit);
    QCOMPARE(paths.first(), QStringLiteral("/doc5.md"));
    QCOMPARE(paths.count(QStringLiteral("/doc5.md")), 1);
    QCOMPARE(paths[1], QStringLiteral("/doc11.md"));

    // A file written by hand with more than the limit is read only up to it.
    QByteArray many;
    for (int i = 0; i < 15; ++i)
        many += "file:///many" + QByteArray::number(i) + ".md\n";
    // Fifteen valid lines are cut to the limit while reading.
    QCOMPARE(parseRecentDocuments(many).size(), kRecentDocumentsLimit);
}

void TestRecentDocuments::keptInAFileOfItsOwn()
{
    const FileItem file = recentDocumentsFileItem();
    QCOMPARE(file.name(), QStringLiteral("Quillweave.recent"));
    // Removing the file first gives an empty list, since a missing file reads as none.
    QFile::remove(file.path());
    QVERIFY(recentDocuments().isEmpty());

    rememberRecentDocument(QStringLiteral("/one.md"));
    rememberRecentDocument(QStringLiteral("/two.md"));
    // Remembering /one.md again moves it ahead of /two.md instead of adding a second copy.
    rememberRecentDocument(QStringLiteral("/one.md"));
    QCOMPARE(recentDocuments(), (QStringList {"/one.md", "/two.md"}));
    QFile stored(file.path());
    QVERIFY(stored.open(QIODevice::ReadOnly));
    // Stored as one file URL per line, newest first, each line ending in a newline.
    QCOMPARE(stored.readAll(), QByteArray("file:///one.md\nfile:///two.md\n"));
    stored.close();

    forgetRecentDocument(QStringLiteral("/one.md"));
    QCOMPARE(recentDocuments(), QStringList {"/two.md"});
    // Forgetting a path that is not listed leaves the list as it was.
    forgetRecentDocument(QStringLiteral("/never.md"));
    QCOMPARE(recentDocuments(), QStringList {"/two.md"});
    clearRecentDocuments();
    QVERIFY(recentDocuments().isEmpty());
    // Clearing empties the list but keeps the file.
    QVERIFY(file.exists());

    // Nothing else appears in the folder: the settings file is not touched.
    QVERIFY(!file.parent().child(QStringLiteral("Quillweave.prefs")).exists());
}

QTEST_GUILESS_MAIN(TestRecentDocuments)
#include "tst_recentdocuments.moc"
