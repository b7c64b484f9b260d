/*
 * Checks FileItem, which cleans a path, reads a file's bytes whole and replaces a file's contents
 * whole, reporting each failure as a non-empty error string, where an empty string means success.
 * Failure cases come from the hostilefs helpers, such as a small disk and read-only marks, and are
 * skipped where the machine cannot provide them. The free function saveAccess is tested as a pure
 * decision from mode, owner, user and the answer of access(2). readOnlyFileIsNeverReplaced checks
 * the same rule on a real file, and liesWithin is checked against real links in a temporary
 * folder.
 */
#include "files/fileitem.h"

#include "hostilefs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

class TestFileItem : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pathParts();
    void liesWithin_data();
    void liesWithin();
    void readsBytesExactly();
    void readFailuresCarryTheReason_data();
    void readFailuresCarryTheReason();
    void writeReplacesTheWholeFile();
    void failedWriteKeepsTheOldFile_data();
    void failedWriteKeepsTheOldFile();
    void saveAccessFollowsModeAndOwner_data();
    void saveAccessFollowsModeAndOwner();
    void readOnlyFileIsNeverReplaced_data();
    void readOnlyFileIsNeverReplaced();
};

void TestFileItem::pathParts()
{
    // The path is cleaned: some dir/.. cancels out, and the space in the name is kept.
    const FileItem item(QStringLiteral("/tmp/some dir/../notes.md"));
    QCOMPARE(item.path(), QStringLiteral("/tmp/notes.md"));
    QCOMPARE(item.name(), QStringLiteral("notes.md"));
    QCOMPARE(item.parent().path(), QStringLiteral("/tmp"));
    QCOMPARE(item.parent().child(QStringLiteral("x.html")).path(), QStringLiteral("/tmp/x.html"));
    // The root has no parent, and a null item has no child and does not exist.
    QVERIFY(FileItem(QStringLiteral("/")).parent().isNull());
    QVERIFY(FileItem().child(QStringLiteral("a")).isNull());
    QVERIFY(!FileItem().exists());
}

void TestFileItem::readsBytesExactly()
{
    QTemporaryDir dir;
    // Nine bytes with all three line ends and bytes that are not UTF-8: readAll must give them
    // back with no conversion of any kind.
    const QByteArray bytes("a\r\nb\rc\n\xFF\xFE", 9);
    QFile file(dir.filePath(QStringLiteral("f.txt")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    const FileItem::ReadResult read = FileItem(file.fileName()).readAll();
    // bytes is optional and present only when the read succeeds.
    QVERIFY(read.bytes);
    QCOMPARE(*read.bytes, bytes);
}

void TestFileItem::readFailuresCarryTheReason_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("missing file") << QStringLiteral("missing.md");
    QTest::newRow("a folder") << QStringLiteral("folder.md");
}

void TestFileItem::readFailuresCarryTheReason()
{
    QFETCH(QString, name);
    QTemporaryDir dir;
    // The folder is made in both rows; only the row named folder.md reads it.
    QDir(dir.path()).mkdir(QStringLiteral("folder.md"));
    const FileItem::ReadResult read = FileItem(dir.filePath(name)).readAll();
    QVERIFY(!read.bytes);
    QVERIFY(!read.error.isEmpty());
}

void TestFileItem::writeReplacesTheWholeFile()
{
    QTemporaryDir dir;
    const FileItem item(dir.filePath(QStringLiteral("doc.md")));
    // An empty returned string means the write succeeded.
    QCOMPARE(item.writeAll("a much longer first version"), QString());
    // The shorter text must replace the file whole: no tail of the longer first version may
    // remain.
    QCOMPARE(item.writeAll("short"), QString());
    QCOMPARE(*item.readAll().bytes, QByteArray("short"));
    // An empty array is a valid write and leaves the file empty.
    QCOMPARE(item.writeAll(QByteArray()), QString());
    QCOMPARE(QFileInfo(item.path()).size(), 0);
}

void TestFileItem::failedWriteKeepsTheOldFile_data()
{
    // Each situation names a way the write must fail; failedWriteKeepsTheOldFile builds it.
    QTest::addColumn<QString>("situation");
    QTest::newRow("folder vanished") << QStringLiteral("vanished");
    QTest::newRow("parent is a file") << QStringLiteral("notdir");
    QTest::newRow("read-only file") << QStringLiteral("rofile");
    QTest::newRow("read-only file in a read-only folder") << QStringLiteral("rodir");
    QTest::newRow("full disk") << QStringLiteral("full");
}

void TestFileItem::failedWriteKeepsTheOldFile()
{
    QFETCH(QString, situation);
    QTemporaryDir dir;
    const QByteArray old("the old text\n");
    // New content that differs from old, so any partial write would show against old.
    const QByteArray fresh(64 * 1024, 'n');
    QString target = dir.filePath(QStringLiteral("doc.md"));
    std::unique_ptr<hostilefs::ReadOnly> readOnly, readOnlyFolder;
    std::unique_ptr<hostilefs::SmallDisk> disk;
    // Whether the target holds old before the write; rows without it instead require that no file
    // appears at the target.
    bool oldFileExists = true;

    // The small disk is made first so its path replaces the target before old is written to it.
    if (situation == QLatin1String("full")) {
        disk = std::make_unique<hostilefs::SmallDisk>(32);
        if (!disk->ok())
            QSKIP(qPrintable(QStringLiteral("no tmpfs here: ") + disk->error()));
        target = disk->path() + QStringLiteral("/doc.md");
    }
    if (situation == QLatin1String("vanished")) {
        // gone is never created, so the target's folder does not exist.
        target = dir.filePath(QStringLiteral("gone/doc.md"));
        oldFileExists = false;
    } else if (situation == QLatin1String("notdir")) {
        // plain is a regular file, so plain/doc.md has a file as its parent.
        QVERIFY(FileItem(dir.filePath(QStringLiteral("plain"))).writeAll("x").isEmpty());
        target = dir.filePath(QStringLiteral("plain/doc.md"));
        oldFileExists = false;
    } else {
        QVERIFY(FileItem(target).writeAll(old).isEmpty());
    }
    // Filled only after old is written, so the old file exists and only the new write lacks space.
    if (situation == QLatin1String("full"))
        disk->fill();
    if (situation == QLatin1String("rofile") || situation == QLatin1String("rodir")) {
        // A writable file in a read-only folder is written in place: both must refuse.
        readOnly = std::make_unique<hostilefs::ReadOnly>(target);
        if (situation == QLatin1String("rodir"))
            readOnlyFolder = std::make_unique<hostilefs::ReadOnly>(dir.path());
        if (!readOnly->ok() || (readOnlyFolder && !readOnlyFolder->ok()))
            QSKIP("cannot make it read-only here");
    }

    // The write must fail and leave either the old bytes or no file at all.
    const QString error = FileItem(target).writeAll(fresh);
    QVERIFY2(!error.isEmpty(), "the write must report its failure");
    if (oldFileExists)
        QCOMPARE(*FileItem(target).readAll().bytes, old);
    else
        QVERIFY(!QFile::exists(target));
}

// Registered so SaveAccess values can be a data column.
Q_DECLARE_METATYPE(SaveAccess)

void TestFileItem::saveAccessFollowsModeAndOwner_data()
{
    QTest::addColumn<unsigned>("mode");
    QTest::addColumn<unsigned>("owner");
    QTest::addColumn<unsigned>("user");
    QTest::addColumn<bool>("accessGrantsWrite");
    QTest::addColumn<SaveAccess>("expected");
    // Two ordinary user ids; uid 0 is root.
    const unsigned ann = 1000, bob = 1001;
    // A non-root owner whom access(2) lets write gets Replace.
    QTest::newRow("own file 0644") << 0644u << ann << ann << true << SaveAccess::Replace;
    QTest::newRow("own file 0444") << 0444u << ann << ann << false << SaveAccess::ReadOnly;
    // access(2) has the last word for a user: an ACL or a read-only mount outrank the bits.
    QTest::newRow("own file 0644 on a read-only mount")
        << 0644u << ann << ann << false << SaveAccess::ReadOnly;
    // Write bits for the owner alone give another user nothing.
    QTest::newRow("another user's file 0644")
        << 0644u << bob << ann << false << SaveAccess::ReadOnly;
    // Writable through group or others but not owned: only InPlace is allowed, not Replace.
    QTest::newRow("another user's file, group-writable")
        << 0664u << bob << ann << true << SaveAccess::InPlace;
    QTest::newRow("another user's file, writable by all")
        << 0666u << bob << ann << true << SaveAccess::InPlace;
    // Root: access(2) always grants; the bits say what the owner meant.
    QTest::newRow("root, own file 0644") << 0644u << 0u << 0u << true << SaveAccess::Replace;
    // Root is refused when no write bit is set at all.
    QTest::newRow("root, file 0444") << 0444u << 0u << 0u << true << SaveAccess::ReadOnly;
    QTest::newRow("root, another user's file 0644")
        << 0644u << ann << 0u << true << SaveAccess::Replace;
    QTest::newRow("root, another user's file 0400")
        << 0400u << ann << 0u << true << SaveAccess::ReadOnly;
    // Any one write bit is enough for root, and root gets Replace even on another user's file.
    QTest::newRow("root, file writable only by its group")
        << 0464u << ann << 0u << true << SaveAccess::Replace;
}

void TestFileItem::saveAccessFollowsModeAndOwner()
{
    QFETCH(unsigned, mode);
    QFETCH(unsigned, owner);
    QFETCH(unsigned, user);
    QFETCH(bool, accessGrantsWrite);
    // Calls the decision directly, so no real file or account is needed.
    QTEST(saveAccess(mode, owner, user, accessGrantsWrite), "expected");
}

void TestFileItem::readOnlyFileIsNeverReplaced_data()
{
    QTest::addColumn<unsigned>("mode");
    QTest::addColumn<bool>("otherOwner"); // owned by "nobody" (only root can give it away)
    QTest::addColumn<bool>("readOnly");
    QTest::newRow("0444") << 0444u << false << true;
    QTest::newRow("0400") << 0400u << false << true;
    QTest::newRow("0644") << 0644u << false << false;
    QTest::newRow("another user's 0444") << 0444u << true << true;
    // For root, another user's 0644 file is writable, so not read-only; for anyone else it is.
    QTest::newRow("another user's 0644") << 0644u << true << (::geteuid() != 0);
}

void TestFileItem::readOnlyFileIsNeverReplaced()
{
    QFETCH(unsigned, mode);
    QFETCH(bool, otherOwner);
    QFETCH(bool, readOnly);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("doc.md"));
    // The path in the file system's byte form, for the POSIX calls.
    const QByteArray encodedPath = QFile::encodeName(path);
    QVERIFY(FileItem(path).writeAll("the old text").isEmpty());
    if (otherOwner) {
        if (::geteuid() != 0)
            QSKIP("only root can give a file to another user here");
        QCOMPARE(::chown(encodedPath.constData(), 65534, 65534), 0);
    }
    // The mode is set only after the first write, so that write is not hindered by it.
    QCOMPARE(::chmod(encodedPath.constData(), mode), 0);
    // Taken before the write, to compare owner, group, mode and inode after it.
    struct stat before;
    QCOMPARE(::stat(encodedPath.constData(), &before), 0);

    const FileItem item(path);
    // isReadOnly must agree with whether the write is refused.
    QCOMPARE(item.isReadOnly(), readOnly);
    const QString error = item.writeAll("new text");
    struct stat after;
    QCOMPARE(::stat(encodedPath.constData(), &after), 0);
    // Whatever happened, the owner and the mode are the file's own.
    QCOMPARE(after.st_uid, before.st_uid);
    QCOMPARE(after.st_gid, before.st_gid);
    QCOMPARE(after.st_mode, before.st_mode);
    // A refused write must mention read-only and leave both the bytes and the inode as they were.
    if (readOnly) {
        QVERIFY(error.contains(QStringLiteral("read-only")));
        QCOMPARE(*item.readAll().bytes, QByteArray("the old text"));
        QCOMPARE(after.st_ino, before.st_ino); // not replaced by another file either
    } else {
        // Otherwise the write succeeds, and the checks above show the owner and mode survive it.
        QCOMPARE(error, QString());
        QCOMPARE(*item.readAll().bytes, QByteArray("new text"));
    }
}

void TestFileItem::liesWithin_data()
{
    // Paths are relative to the temporary folder liesWithin builds; the links there decide several
    // rows.
    QTest::addColumn<QString>("item"); // below the test folder
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("within");
    QTest::newRow("file in the folder") << "docs/a.md"
                                        << "docs" << true;
    QTest::newRow("file in a subfolder") << "docs/sub/b.md"
                                         << "docs" << true;
    QTest::newRow("up and back in") << "docs/sub/../a.md"
                                    << "docs" << true;
    QTest::newRow("up and out") << "docs/../secret/s.md"
                                << "docs" << false;
    // A shared prefix is not containment: docs-old is not inside docs.
    QTest::newRow("folder sharing the name's start") << "docs-old/o.md"
                                                     << "docs" << false;
    // A folder does not lie within itself.
    QTest::newRow("the folder itself") << "docs"
                                       << "docs" << false;
    // out.md is a link inside docs to a file in secret; its target decides, so it lies outside.
    QTest::newRow("link out of the folder") << "docs/out.md"
                                            << "docs" << false;
    QTest::newRow("link to a file inside") << "docs/in.md"
                                           << "docs" << true;
    // hole links to secret, so a path through it leads outside docs.
    QTest::newRow("through a linked folder") << "docs/hole/s.md"
                                             << "docs" << false;
    // alias links to docs, so docs/a.md lies within the folder reached through it.
    QTest::newRow("folder reached through a link") << "docs/a.md"
                                                   << "alias" << true;
    // A path that does not exist, as the file or as the folder, is not within.
    QTest::newRow("missing file") << "docs/none.md"
                                  << "docs" << false;
    QTest::newRow("missing folder") << "docs/a.md"
                                    << "none" << false;
}

void TestFileItem::liesWithin()
{
    QFETCH(QString, item);
    QFETCH(QString, folder);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Builds the tree: folders, empty files, then four links; QFile::link takes the target first
    // and the link's name second.
    for (const char *sub : {"docs/sub", "secret", "docs-old"})
        QVERIFY(QDir().mkpath(dir.filePath(QString::fromLatin1(sub))));
    for (const char *file : {"docs/a.md", "docs/sub/b.md", "secret/s.md", "docs-old/o.md"}) {
        QFile f(dir.filePath(QString::fromLatin1(file)));
        // Opening for writing creates the empty file; it is closed when f goes out of scope.
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("secret/s.md")),
                        dir.filePath(QStringLiteral("docs/out.md"))));
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("docs/a.md")),
                        dir.filePath(QStringLiteral("docs/in.md"))));
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("secret")),
                        dir.filePath(QStringLiteral("docs/hole"))));
    QVERIFY(
        QFile::link(dir.filePath(QStringLiteral("docs")), dir.filePath(QStringLiteral("alias"))));
    QTEST(FileItem(dir.filePath(item)).liesWithin(FileItem(dir.filePath(folder))), "within");
}

QTEST_GUILESS_MAIN(TestFileItem)
#include "tst_fileitem.moc"
