#include "files/fileitem.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// The shell form of a path, proved through a real /bin/sh. The command line is
//   printf '%s\0' <word>
// which prints every word the shell hands to printf followed by a NUL, so the bytes show how
// many words arrived and exactly what each one held. The shell runs in a scratch folder that
// holds files a glob would match, and several words carry a command that would create the file
// "canary" there if the shell ever ran it.
class TestShellPath : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void canaryCatchesAnUnquotedWord();
    void quotedWordReachesShellUnchanged_data();
    void quotedWordReachesShellUnchanged();
    void shellPathReachesShellUnchanged_data();
    void shellPathReachesShellUnchanged();
    void adjacentWordsStaySeparate();

private:
    QByteArray printedWords(const QString &words);
    bool canaryExists() const { return QFile::exists(m_dir.filePath(QStringLiteral("canary"))); }

    QTemporaryDir m_dir;
};

void TestShellPath::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Targets for a glob that escaped its quotes: "*" and "a?" would expand to these.
    for (const char *name : {"a1", "a2", "[a]x"}) {
        QFile file(m_dir.filePath(QString::fromLatin1(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
}

void TestShellPath::init()
{
    QFile::remove(m_dir.filePath(QStringLiteral("canary")));
}

QByteArray TestShellPath::printedWords(const QString &words)
{
    QProcess shell;
    shell.setWorkingDirectory(m_dir.path());
    shell.start(QStringLiteral("/bin/sh"),
                {QStringLiteral("-c"), QStringLiteral("printf '%s\\0' ") + words});
    if (!shell.waitForFinished(-1) || shell.exitStatus() != QProcess::NormalExit
        || shell.exitCode() != 0) {
        qWarning() << "sh failed:" << shell.exitCode() << shell.readAllStandardError();
        return "<sh failed>";
    }
    return shell.readAllStandardOutput();
}

// Shows that the checks below can fail: the same payload, left unquoted, does run.
void TestShellPath::canaryCatchesAnUnquotedWord()
{
    const QByteArray printed = printedWords(QStringLiteral("$(touch canary)x"));
    QCOMPARE(printed, QByteArray("x", 2));
    QVERIFY(canaryExists());
}

static void addHostileWords()
{
    QTest::addColumn<QString>("word");
    QTest::newRow("blank") << QStringLiteral("my notes");
    QTest::newRow("several blanks and a tab") << QStringLiteral("a  b\tc ");
    QTest::newRow("single quote") << QStringLiteral("it's");
    QTest::newRow("double quotes") << QStringLiteral("say \"hi\"");
    QTest::newRow("command substitution") << QStringLiteral("$(touch canary)");
    QTest::newRow("backticks") << QStringLiteral("`touch canary`");
    QTest::newRow("semicolon") << QStringLiteral("x; touch canary");
    QTest::newRow("and, or and pipe") << QStringLiteral("x && touch canary || a | cat &");
    QTest::newRow("redirection") << QStringLiteral("x > canary");
    QTest::newRow("asterisk") << QStringLiteral("*");
    QTest::newRow("question mark and brackets") << QStringLiteral("a? [a]*");
    QTest::newRow("newline") << QStringLiteral("first\ntouch canary");
    QTest::newRow("trailing newline") << QStringLiteral("name\n");
    QTest::newRow("leading dash") << QStringLiteral("-n");
    QTest::newRow("variables") << QStringLiteral("$HOME ${PWD} $1");
    QTest::newRow("tilde") << QStringLiteral("~");
    QTest::newRow("backslashes") << QStringLiteral("a\\b\\\\'c\\");
    QTest::newRow("comment sign") << QStringLiteral("#not a comment");
    QTest::newRow("non-ASCII") << QStringLiteral("Überschrift ✓ 日本語");
    QTest::newRow("the quote escape itself") << QStringLiteral("'\\''");
    QTest::newRow("only quotes") << QStringLiteral("'''");
}

void TestShellPath::quotedWordReachesShellUnchanged_data()
{
    addHostileWords();
    QTest::newRow("empty") << QString();
}

void TestShellPath::quotedWordReachesShellUnchanged()
{
    QFETCH(QString, word);
    QCOMPARE(printedWords(shellQuote(word)), word.toUtf8() + '\0');
    QVERIFY(!canaryExists());
}

void TestShellPath::shellPathReachesShellUnchanged_data()
{
    addHostileWords();
}

void TestShellPath::shellPathReachesShellUnchanged()
{
    QFETCH(QString, word);
    const FileItem item(m_dir.path() + QLatin1Char('/') + word);
    // The item keeps the name as given, so the shell is handed the hostile name itself.
    QCOMPARE(item.name(), word);

    QCOMPARE(printedWords(item.shellPath()), item.path().toUtf8() + '\0');
    QVERIFY(!canaryExists());
}

void TestShellPath::adjacentWordsStaySeparate()
{
    const FileItem first(m_dir.filePath(QStringLiteral("it's one")));
    const FileItem second(m_dir.filePath(QStringLiteral("two; three")));
    const QByteArray expected = first.path().toUtf8() + '\0' + second.path().toUtf8() + '\0';
    QCOMPARE(printedWords(first.shellPath() + QLatin1Char(' ') + second.shellPath()), expected);
}

QTEST_GUILESS_MAIN(TestShellPath)
#include "tst_shellpath.moc"
