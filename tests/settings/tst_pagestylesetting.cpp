/*
 * Tests the page-style setting at three layers. parsePageStyle and formatPageStyle convert between
 * a choice and one line of bytes. pageStylesheet resolves a choice, together with whether the
 * desktop is dark, to a stylesheet below a share folder. pageStyleChoice and setPageStyleChoice
 * read and write the file that pageStyleFileItem names. initTestCase must redirect HOME before the
 * file tests run, and each of those tests removes the file first so it starts from the default
 * choice.
 */
#include "settings/pagestylesetting.h"

#include "isolatedhome.h"

#include <QTest>

// Registers PageStyle as a metatype so it can be a QTest data column and a QFETCH target;
// addColumn<PageStyle> needs this.
Q_DECLARE_METATYPE(PageStyle)

// Window > Page Style's file: what it holds, what a line of it means, what a choice resolves
// to on a light and a dark desktop.
class TestPageStyleSetting : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void lineMeansChoice_data();
    void lineMeansChoice();
    void choiceComesBackFromItsLine_data();
    void choiceComesBackFromItsLine();
    void stylesheetForChoice_data();
    void stylesheetForChoice();
    void choiceWrittenIsReadBack();
    void unwritableFileKeepsNothingAndSaysSo();

private:
    // One isolated home serves every test function of the object, and the temporary folder lasts
    // as long as the object does.
    IsolatedHome m_home;
};

void TestPageStyleSetting::initTestCase()
{
    // If HOME cannot be redirected, initTestCase fails and Qt Test runs no other function, so
    // nothing is written to the real configuration folder.
    QVERIFY(m_home.enter());
}

void TestPageStyleSetting::lineMeansChoice_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<PageStyle>("style");
    QTest::addColumn<QString>("userFile");

    // These rows pin the parser's rules. Blanks around the word and a trailing LF or CRLF are
    // dropped, and keywords match only in lower case. Anything else, an empty input included,
    // gives FollowDesktop with an empty userFile.
    QTest::newRow("empty file follows the desktop")
        << QByteArray() << PageStyle::FollowDesktop << QString();
    QTest::newRow("follow-desktop")
        << QByteArray("follow-desktop\n") << PageStyle::FollowDesktop << QString();
    QTest::newRow("standard") << QByteArray("standard\n") << PageStyle::Standard << QString();
    QTest::newRow("sans-serif, no line end")
        << QByteArray("sans-serif") << PageStyle::SansSerif << QString();
    QTest::newRow("compact, CRLF") << QByteArray("compact\r\n") << PageStyle::Compact << QString();
    QTest::newRow("dark with blanks around")
        << QByteArray("  dark \n") << PageStyle::Dark << QString();
    QTest::newRow("word in capitals is unknown")
        << QByteArray("DARK\n") << PageStyle::FollowDesktop << QString();
    QTest::newRow("unknown word") << QByteArray("solarized\n") << PageStyle::FollowDesktop
                                  << QString();
    // A file: URL becomes UserFile with its path percent-decoded, so %20 comes back as a blank.
    // Another scheme, or file: with no path, counts as unknown.
    QTest::newRow("user file") << QByteArray("file:///home/a/my%20style.css\n")
                               << PageStyle::UserFile << QStringLiteral("/home/a/my style.css");
    QTest::newRow("address of another scheme")
        << QByteArray("http://example.com/a.css\n") << PageStyle::FollowDesktop << QString();
    QTest::newRow("file address without a path")
        << QByteArray("file:\n") << PageStyle::FollowDesktop << QString();
    // The explicit length 3 keeps the leading zero byte; the one-argument QByteArray constructor
    // stops at it and would give an empty array.
    QTest::newRow("binary garbage")
        << QByteArray("\x00\xff\xfe", 3) << PageStyle::FollowDesktop << QString();
}

void TestPageStyleSetting::lineMeansChoice()
{
    QFETCH(QByteArray, bytes);
    QFETCH(PageStyle, style);
    QFETCH(QString, userFile);
    // The parser gets the raw bytes, so any text decoding is its own.
    const PageStyleChoice choice = parsePageStyle(bytes);
    QCOMPARE(choice.style, style);
    QCOMPARE(choice.userFile, userFile);
}

void TestPageStyleSetting::choiceComesBackFromItsLine_data()
{
    QTest::addColumn<PageStyle>("style");
    QTest::addColumn<QString>("userFile");

    QTest::newRow("follow the desktop") << PageStyle::FollowDesktop << QString();
    QTest::newRow("standard") << PageStyle::Standard << QString();
    QTest::newRow("sans-serif") << PageStyle::SansSerif << QString();
    QTest::newRow("compact") << PageStyle::Compact << QString();
    QTest::newRow("dark") << PageStyle::Dark << QString();
    QTest::newRow("plain path") << PageStyle::UserFile << QStringLiteral("/home/a/page.css");
    // These names hold characters that mean something in a URL, and a newline that would split the
    // line; the round trip passes only if formatting encodes them and parsing decodes them.
    QTest::newRow("blanks, quote, percent, hash")
        << PageStyle::UserFile << QStringLiteral("/home/a/it's 100% #1.css");
    QTest::newRow("line break in the name")
        << PageStyle::UserFile << QStringLiteral("/home/a/two\nlines.css");
    QTest::newRow("not ASCII") << PageStyle::UserFile << QStringLiteral("/home/ä/Ünïcødé 表.css");
}

void TestPageStyleSetting::choiceComesBackFromItsLine()
{
    QFETCH(PageStyle, style);
    QFETCH(QString, userFile);
    const QByteArray line = formatPageStyle({style, userFile});
    // Exactly one '\n', at the end, keeps the file to one line, so a newline in a file name must
    // come out encoded. On failure the formatted line is printed.
    QVERIFY2(line.endsWith('\n') && line.count('\n') == 1, line.constData());
    const PageStyleChoice back = parsePageStyle(line);
    QCOMPARE(back.style, style);
    QCOMPARE(back.userFile, userFile);
}

void TestPageStyleSetting::stylesheetForChoice_data()
{
    QTest::addColumn<PageStyle>("style");
    QTest::addColumn<bool>("darkDesktop");
    QTest::addColumn<QString>("expected"); // below the share folder; empty for the built-in

    // FollowDesktop gives the built-in on a light desktop and page-dark.css on a dark one. Every
    // other choice ignores darkDesktop, as the Standard and Dark rows show.
    QTest::newRow("follow a light desktop") << PageStyle::FollowDesktop << false << QString();
    QTest::newRow("follow a dark desktop")
        << PageStyle::FollowDesktop << true << QStringLiteral("page-dark.css");
    QTest::newRow("standard on a dark desktop stays standard")
        << PageStyle::Standard << true << QString();
    QTest::newRow("sans-serif on a dark desktop stays sans-serif")
        << PageStyle::SansSerif << true << QStringLiteral("page-sans-serif.css");
    QTest::newRow("compact") << PageStyle::Compact << false << QStringLiteral("page-compact.css");
    QTest::newRow("dark on a light desktop stays dark")
        << PageStyle::Dark << false << QStringLiteral("page-dark.css");
}

void TestPageStyleSetting::stylesheetForChoice()
{
    QFETCH(PageStyle, style);
    QFETCH(bool, darkDesktop);
    QFETCH(QString, expected);
    // QW_STAGE_DIR must be a string literal, since it is joined to the suffix by literal
    // concatenation inside QStringLiteral.
    const FileItem share(QStringLiteral(QW_STAGE_DIR "/share/quillweave"));
    // The userFile part stays empty; only the built-in styles are resolved here.
    const FileItem sheet = pageStylesheet({style, {}}, darkDesktop, share);
    // The built-in stylesheet comes back as a null FileItem. If it does not, the path it gave is
    // printed.
    if (expected.isEmpty()) {
        QVERIFY2(sheet.isNull(), qPrintable(sheet.path()));
        return;
    }
    QCOMPARE(sheet, share.child(expected));
    // The build stages every built-in stylesheet the table names.
    QVERIFY2(sheet.exists(), qPrintable(sheet.path()));
}

void TestPageStyleSetting::choiceWrittenIsReadBack()
{
    // With the file gone, the read below must return the default choice, PageStyleChoice().
    QFile::remove(pageStyleFileItem().path());
    QCOMPARE(pageStyleChoice(), PageStyleChoice());

    // The path lies inside the temporary home. The stylesheet need not exist, because only the
    // stored choice and the resolved item are compared.
    const PageStyleChoice user {PageStyle::UserFile, m_home.path() + QStringLiteral("/my.css")};
    QVERIFY(setPageStyleChoice(user));
    QCOMPARE(pageStyleChoice(), user);
    // A user's stylesheet is the user's whichever the desktop.
    QCOMPARE(pageStylesheet(pageStyleChoice(), true, FileItem(QStringLiteral("/share"))),
             FileItem(user.userFile));

    // A keyword choice carries no userFile. The file then holds just "compact\n", so the longer
    // file: line before it must be gone entirely.
    QVERIFY(setPageStyleChoice({PageStyle::Compact, {}}));
    QCOMPARE(pageStyleChoice().style, PageStyle::Compact);
    QFile file(pageStyleFileItem().path());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("compact\n"));
}

void TestPageStyleSetting::unwritableFileKeepsNothingAndSaysSo()
{
    // A folder where the file should be: no one, root included, can write the file there.
    const QString path = pageStyleFileItem().path();
    QFile::remove(path);
    QVERIFY(QDir().mkpath(path));
    // Capturing starts just before the write and ends just after it, so only messages from the
    // write are collected, not those from the read that follows.
    StderrCapture capture;
    const bool written = setPageStyleChoice({PageStyle::Compact, {}});
    const QByteArray said = capture.finish();
    const PageStyleChoice read = pageStyleChoice();
    // The folder is removed before any check, because a failing QVERIFY returns at once and would
    // leave it in place.
    QDir().rmdir(path);
    QVERIFY(!written);
    // The message must name both the setting and its file, Quillweave.pagestyle.
    QVERIFY2(said.contains("Page Style") && said.contains("Quillweave.pagestyle"),
             said.constData());
    // After the failed write the read still gives the default, so a failed write stores nothing.
    QCOMPARE(read, PageStyleChoice());
}

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, which is enough because no window is
// opened here.
QTEST_GUILESS_MAIN(TestPageStyleSetting)
#include "tst_pagestylesetting.moc"
