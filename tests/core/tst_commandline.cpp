/*
 * Checks parseCommandLine, which turns the argument list and a working folder into a CommandLine
 * holding the action, the files to open and the text to print. File rows expect Run with absolute
 * paths and no output, question rows expect help or version text with no files, and an unknown
 * option on its own gives Fail with a message.
 */
#include "app/commandline.h"

#include <QTest>

// Lets CommandLine::Action serve as a QTest data column, which needs a declared metatype.
Q_DECLARE_METATYPE(CommandLine::Action)

class TestCommandLine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void files_data();
    void files();
    void questions_data();
    void questions();
    void unknownOptionFails();
};

namespace {
// The folder that relative names resolve against, passed in so results do not depend on where the
// test runs.
const QString kFolder = QStringLiteral("/home/ann/docs");
}

void TestCommandLine::files_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("files");

    QTest::newRow("no file") << QStringList {"quillweave"} << QStringList {};
    QTest::newRow("relative name")
        << QStringList {"quillweave", "notes.md"} << QStringList {"/home/ann/docs/notes.md"};
    // ".." is collapsed and the space kept: paths are cleaned, not merely joined.
    QTest::newRow("relative path with ..") << QStringList {"quillweave", "../drafts/a b.md"}
                                           << QStringList {"/home/ann/drafts/a b.md"};
    QTest::newRow("absolute path")
        << QStringList {"quillweave", "/tmp/x.txt"} << QStringList {"/tmp/x.txt"};
    QTest::newRow("several, in order") << QStringList {"quillweave", "b.md", "/tmp/a.md"}
                                       << QStringList {"/home/ann/docs/b.md", "/tmp/a.md"};
    // A file URL becomes a local path with its percent-escapes decoded.
    QTest::newRow("file URL from a launcher")
        << QStringList {"quillweave", "file:///tmp/it%27s%20here.md"}
        << QStringList {"/tmp/it's here.md"};
    // After "--", a name starting with a dash is taken as a file, not an option.
    QTest::newRow("dash name after --") << QStringList {"quillweave", "--", "-notes.md"}
                                        << QStringList {"/home/ann/docs/-notes.md"};
    // An empty argument is dropped instead of resolving to the folder itself.
    QTest::newRow("empty argument skipped")
        << QStringList {"quillweave", "", "a.md"} << QStringList {"/home/ann/docs/a.md"};
    // Without "//" after the scheme, "file:" stays part of a relative name.
    QTest::newRow("name that looks like a URL scheme")
        << QStringList {"quillweave", "file:notes.md"}
        << QStringList {"/home/ann/docs/file:notes.md"};
}

void TestCommandLine::files()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, files);
    const CommandLine line = parseCommandLine(arguments, kFolder);
    QCOMPARE(line.action, CommandLine::Action::Run);
    QCOMPARE(line.files, files);
    QVERIFY(line.output.isEmpty());
}

void TestCommandLine::questions_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<CommandLine::Action>("action");

    using A = CommandLine::Action;
    QTest::newRow("--help") << QStringList {"quillweave", "--help"} << A::ShowHelp;
    QTest::newRow("-h") << QStringList {"quillweave", "-h"} << A::ShowHelp;
    QTest::newRow("--help-all") << QStringList {"quillweave", "--help-all"} << A::ShowHelp;
    // Help wins over files and over an unknown option beside it, and files stay empty.
    QTest::newRow("--help with a file")
        << QStringList {"quillweave", "a.md", "--help"} << A::ShowHelp;
    QTest::newRow("--help beside an unknown option")
        << QStringList {"quillweave", "--bogus", "--help"} << A::ShowHelp;
    QTest::newRow("--version") << QStringList {"quillweave", "--version"} << A::ShowVersion;
    QTest::newRow("-v") << QStringList {"quillweave", "-v"} << A::ShowVersion;
}

void TestCommandLine::questions()
{
    QFETCH(QStringList, arguments);
    QFETCH(CommandLine::Action, action);
    const CommandLine line = parseCommandLine(arguments, kFolder);
    QCOMPARE(line.action, action);
    QVERIFY(line.files.isEmpty());
    if (action == CommandLine::Action::ShowVersion) {
        // QW_VERSION is joined as a string literal; the version text is exact and ends with a
        // newline.
        QCOMPARE(line.output, QStringLiteral("Quillweave " QW_VERSION "\n"));
    } else {
        // Help is checked by its first line and by naming the options and FILE, not word for word.
        QVERIFY2(line.output.startsWith(QLatin1String("Usage: quillweave [options] [FILE...]\n")),
                 qPrintable(line.output));
        for (const char *part : {"--help", "--version", "FILE"})
            QVERIFY2(line.output.contains(QLatin1String(part)), part);
    }
}

void TestCommandLine::unknownOptionFails()
{
    // An unknown option fails the whole line even with a valid file after it; the message names
    // the option and points to --help.
    const CommandLine line = parseCommandLine(
        {QStringLiteral("quillweave"), QStringLiteral("--bogus"), QStringLiteral("a.md")}, kFolder);
    QCOMPARE(line.action, CommandLine::Action::Fail);
    QVERIFY(line.files.isEmpty());
    QVERIFY2(line.output.contains(QLatin1String("bogus")), qPrintable(line.output));
    QVERIFY2(line.output.contains(QLatin1String("--help")), qPrintable(line.output));
}

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
