#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

// The shipped converter script on its own, run directly: how it is called, how it fails, and
// what it makes of MultiMarkdown text.
class TestMultiMarkdown : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void usageErrors_data();
    void usageErrors();
    void pandocMissing();
    void pandocFailureKeepsItsStatus();
    void fileReachesPandocAsData_data();
    void fileReachesPandocAsData();
    void dataFilesFoundBesideTheScript_data();
    void dataFilesFoundBesideTheScript();
    void html_data();
    void html();

private:
    struct Run
    {
        int exitCode = -1;
        QByteArray out;
        QByteArray err;
    };
    Run run(const QString &program, const QStringList &args, const QString &workingFolder,
            const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment());
    QString writeDoc(const QString &name, const QByteArray &text);

    QTemporaryDir m_dir;
    QString m_script;
};

namespace {

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

bool makeExecutable(const QString &path)
{
    return QFile::setPermissions(path,
                                 QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                     | QFile::ReadUser | QFile::ExeUser);
}

// Exactly one line on standard error, in the converter's own name.
bool isOneMessageLine(const QByteArray &err)
{
    return err.startsWith("multimarkdown: ") && err.endsWith('\n') && err.count('\n') == 1;
}

} // namespace

void TestMultiMarkdown::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_script = QStringLiteral(QW_STAGE_DIR "/libexec/quillweave/multimarkdown");
    QVERIFY2(QFileInfo(m_script).isExecutable(), qPrintable(m_script));
    QVERIFY(writeFile(m_dir.filePath(QStringLiteral("doc.md")), "# Doc\n"));
}

TestMultiMarkdown::Run TestMultiMarkdown::run(const QString &program, const QStringList &args,
                                              const QString &workingFolder,
                                              const QProcessEnvironment &env)
{
    QProcess process;
    process.setWorkingDirectory(workingFolder);
    process.setProcessEnvironment(env);
    process.start(program, args);
    Run result;
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit)
        return result;
    result.exitCode = process.exitCode();
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

QString TestMultiMarkdown::writeDoc(const QString &name, const QByteArray &text)
{
    const QString path = m_dir.filePath(name);
    if (!writeFile(path, text))
        qWarning() << "cannot write" << path;
    return path;
}

void TestMultiMarkdown::usageErrors_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");

    QTest::newRow("no arguments") << QStringList {} << 2 << "no input file";
    QTest::newRow("-t without a format") << QStringList {"-t"} << 2 << "-t needs a format";
    QTest::newRow("unknown format")
        << QStringList {"-t", "pdf", "doc.md"} << 2 << "unknown format 'pdf'";
    QTest::newRow("html is the default, not an option")
        << QStringList {"-t", "html", "doc.md"} << 2 << "unknown format 'html'";
    QTest::newRow("format without a file") << QStringList {"-t", "rtf"} << 2 << "no input file";
    QTest::newRow("two files") << QStringList {"doc.md", "doc.md"} << 2 << "too many arguments";
    QTest::newRow("option after the file")
        << QStringList {"doc.md", "-t", "rtf"} << 2 << "too many arguments";
    QTest::newRow("unknown option") << QStringList {"-x"} << 2 << "unknown option '-x'";
    QTest::newRow("empty file name") << QStringList {""} << 2 << "empty input file name";
    QTest::newRow("missing file") << QStringList {"gone.md"} << 1
                                  << "cannot read 'gone.md': no such file";
    QTest::newRow("missing file after --")
        << QStringList {"--", "-x"} << 1 << "cannot read '-x': no such file";
    QTest::newRow("folder") << QStringList {"-t", "latex", "."} << 1
                            << "cannot read '.': it is a folder";
    QTest::newRow("line break in the name stays one line")
        << QStringList {"two\nlines.md"} << 1 << "cannot read 'two lines.md': no such file";
}

void TestMultiMarkdown::usageErrors()
{
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QString, message);

    const Run result = run(m_script, args, m_dir.path());
    QCOMPARE(result.exitCode, status);
    QCOMPARE(result.out, QByteArray());
    QVERIFY2(isOneMessageLine(result.err), result.err.constData());
    QVERIFY2(result.err.contains(message.toUtf8()), result.err.constData());
}

void TestMultiMarkdown::pandocMissing()
{
    QTemporaryDir emptyPath;
    QVERIFY(emptyPath.isValid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PATH"), emptyPath.path());

    const Run result = run(m_script, {QStringLiteral("doc.md")}, m_dir.path(), env);
    QCOMPARE(result.exitCode, 127);
    QCOMPARE(result.out, QByteArray());
    QVERIFY2(isOneMessageLine(result.err), result.err.constData());
    QVERIFY2(result.err.contains("pandoc is not installed"), result.err.constData());
}

// A broken metadata block makes pandoc itself fail: its status and its words come through.
void TestMultiMarkdown::pandocFailureKeepsItsStatus()
{
    writeDoc(QStringLiteral("bad yaml.md"), "---\ntitle: [unclosed\n---\n\n# Text\n");
    const Run result = run(m_script, {QStringLiteral("bad yaml.md")}, m_dir.path());
    QCOMPARE(result.exitCode, 64);
    QVERIFY2(result.err.contains("YAML parse exception"), result.err.constData());
    QVERIFY(!result.err.startsWith("multimarkdown: "));
}

// A stand-in pandoc records the folder it runs in and the arguments it gets, one per line of
// NUL-separated words, so the test sees exactly how the file name was handed over.
void TestMultiMarkdown::fileReachesPandocAsData_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("args"); // %1: the file's absolute path

    QTest::newRow("option-like name after --") << "."
                                               << "-t rtf.md" << QStringList {"--", "-t rtf.md"};
    QTest::newRow("hostile name in hostile folder")
        << "it's $(x) `y`; *"
        << "--help \"'\n'\".md" << QStringList {"-t", "odf", "%1"};
    QTest::newRow("relative path") << "rel"
                                   << "notes.md" << QStringList {"-t", "latex", "rel/notes.md"};
    QTest::newRow("colon in folder") << "a:b"
                                     << "notes.md" << QStringList {"a:b/notes.md"};
}

void TestMultiMarkdown::fileReachesPandocAsData()
{
    QFETCH(QString, folder);
    QFETCH(QString, name);
    QFETCH(QStringList, args);

    QTemporaryDir fakeBin;
    QVERIFY(fakeBin.isValid());
    const QString log = fakeBin.filePath(QStringLiteral("log"));
    const QString fake = fakeBin.filePath(QStringLiteral("pandoc"));
    QVERIFY(writeFile(fake, "#!/bin/sh\n{ pwd; printf '%s\\0' \"$@\"; } > \"$PANDOC_LOG\"\n"));
    QVERIFY(makeExecutable(fake));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PATH"), fakeBin.path());
    env.insert(QStringLiteral("PANDOC_LOG"), log);

    QVERIFY(QDir(m_dir.path()).mkpath(folder));
    const QString folderPath = m_dir.filePath(folder);
    QVERIFY(writeFile(folderPath + QLatin1Char('/') + name, "# Text\n"));
    for (QString &arg : args) {
        if (arg == QLatin1String("%1"))
            arg = folderPath + QLatin1Char('/') + name;
    }

    const Run result = run(m_script, args, m_dir.path(), env);
    QVERIFY2(result.exitCode == 0, result.err.constData());

    QFile file(log);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray pwd = file.readLine();
    QCOMPARE(pwd, QFileInfo(folderPath).canonicalFilePath().toUtf8() + '\n');
    QList<QByteArray> words = file.readAll().split('\0');
    QVERIFY(words.size() >= 3);
    QCOMPARE(words.takeLast(), QByteArray()); // after the last NUL
    QCOMPARE(words.takeLast(), QStringLiteral("./%1").arg(name).toUtf8());
    QCOMPARE(words.takeLast(), QByteArray("--"));
    QVERIFY(words.contains("--resource-path=."));
}

void TestMultiMarkdown::dataFilesFoundBesideTheScript_data()
{
    QTest::addColumn<bool>("relative");
    QTest::newRow("called by absolute path from elsewhere") << false;
    QTest::newRow("called by relative path") << true;
}

// The script and its data files copied into a hostile folder still make our page, also when
// called by a path relative to the working folder it then leaves for the document's.
void TestMultiMarkdown::dataFilesFoundBesideTheScript()
{
    QFETCH(bool, relative);

    const QString install = QStringLiteral("it's $(x) `y`\nhere");
    QVERIFY(QDir(m_dir.path()).mkpath(install));
    const QDir source(QFileInfo(m_script).path());
    for (const QString &name : source.entryList(QDir::Files)) {
        const QString target = m_dir.filePath(install + QLatin1Char('/') + name);
        QFile::remove(target);
        QVERIFY(QFile::copy(source.filePath(name), target));
    }
    const QString docFolder = m_dir.filePath(QStringLiteral("elsewhere"));
    QVERIFY(QDir().mkpath(docFolder));
    QVERIFY(writeFile(docFolder + QStringLiteral("/moved.md"), "# Moved\n"));

    const QString script = m_dir.filePath(install + QStringLiteral("/multimarkdown"));
    Run result;
    if (relative) {
        result = run(QStringLiteral("/bin/sh"),
                     {QStringLiteral("-c"), QStringLiteral("./\"$0\" \"$1\""),
                      install + QStringLiteral("/multimarkdown"),
                      QStringLiteral("elsewhere/moved.md")},
                     m_dir.path());
    } else {
        result = run(script, {docFolder + QStringLiteral("/moved.md")}, QDir::rootPath());
    }
    QVERIFY2(result.exitCode == 0, result.err.constData());
    QVERIFY2(result.out.contains("<meta name=\"generator\" content=\"Quillweave multimarkdown\""),
             result.out.left(300).constData());
    QVERIFY(result.out.contains("<title>moved.md</title>"));
    QVERIFY(result.out.contains("<h1 id=\"moved\">Moved</h1>"));
}

void TestMultiMarkdown::html_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArrayList>("wanted");
    QTest::addColumn<QByteArrayList>("unwanted");
    QTest::addColumn<QByteArray>("warning"); // empty: none expected

    QTest::newRow("no title: the file name, shown nowhere else")
        << QByteArray("# Hi\n")
        << QByteArrayList {"<meta charset=\"utf-8\" />", "<title>page.md</title>",
                           "<h1 id=\"hi\">Hi</h1>"}
        << QByteArrayList {"title-block-header", "<script"} << QByteArray();
    QTest::newRow("MultiMarkdown title")
        << QByteArray("Title: A \"Real\" Title\nAuthor: Ann\n\n# Hi\n")
        << QByteArrayList {"<title>A &quot;Real&quot; Title</title>",
                           "<meta name=\"author\" content=\"Ann\" />"}
        << QByteArrayList {"title-block-header", "<title>page.md"} << QByteArray();
    QTest::newRow("base header level")
        << QByteArray("Base Header Level: 3\n\n# Top\n\n## Next\n\n##### Deep\n")
        << QByteArrayList {"<h3 id=\"top\">Top</h3>", "<h4 id=\"next\">Next</h4>",
                           "<h6 id=\"deep\">Deep</h6>"}
        << QByteArrayList {"<h1", "<h2"} << QByteArray();
    QTest::newRow("css") << QByteArray("CSS: css/light.css\n\n# Hi\n")
                         << QByteArrayList {"<link rel=\"stylesheet\" href=\"css/light.css\" />\n"}
                         << QByteArrayList {"<p>CSS:"} << QByteArray();
    QTest::newRow("html header") << QByteArray(
        "HTML Header: <script src=\"local.js\"></script>\n\n# Hi\n")
                                 << QByteArrayList {"<script src=\"local.js\"></script>\n</head>"}
                                 << QByteArrayList {"&lt;script"} << QByteArray();
    QTest::newRow("language") << QByteArray("Language: de\n\n# Hallo\n")
                              << QByteArrayList {"<html lang=\"de\">"}
                              << QByteArrayList {"lang=\"en\""} << QByteArray();
    QTest::newRow("yaml block")
        << QByteArray("---\ntitle: From YAML\nBase Header Level: 2\nCSS: [a.css, b.css]\n---\n\n"
                      "# Top\n")
        << QByteArrayList {"<title>From YAML</title>", "<h2 id=\"top\">Top</h2>",
                           "href=\"a.css\" />\n<link rel=\"stylesheet\" href=\"b.css\" />"}
        << QByteArrayList {"title-block-header"} << QByteArray();
    QTest::newRow("math stays TeX, no script")
        << QByteArray("# Maths\n\nEuler says $e^{i\\pi}+1=0$ and \\\\(x\\\\).\n")
        << QByteArrayList {"\\(e^{i\\pi}+1=0\\)", "\\(x\\)"} << QByteArrayList {"<script"}
        << QByteArray();
    QTest::newRow("other syntaxes left as text")
        << QByteArray("# Refs\n\nSee [@doe99] and ^[inline].\n\n*[HTML]: Hyper Text\n")
        << QByteArrayList {"[@doe99]", "^[inline]", "*[HTML]: Hyper Text"}
        << QByteArrayList {"class=\"citation\"", "footnote-ref", "<abbr"} << QByteArray();
    QTest::newRow("smart punctuation")
        << QByteArray("# Typography\n\n\"Quoted\" -- and so on... it's\n")
        << QByteArrayList {"“Quoted” – and so on… it’s"} << QByteArrayList {} << QByteArray();
    QTest::newRow("fenced code with attributes")
        << QByteArray("# Code\n\n```{.python}\nx = 1\n```\n")
        << QByteArrayList {"<code class=\"sourceCode python\">", "code span.op"}
        << QByteArrayList {"{.python}"} << QByteArray();
    QTest::newRow("byte order mark and CRLF")
        << QByteArray("\xef\xbb\xbf# Windows\r\n\r\nA line.\r\n")
        << QByteArrayList {"<h1 id=\"windows\">Windows</h1>", "<p>A line.</p>"}
        << QByteArrayList {"\r"} << QByteArray();
    QTest::newRow("Latin-1 text is read, with a warning")
        << QByteArray("# Caf\xe9\n") << QByteArrayList {"<h1 id=\"café\">Café</h1>"}
        << QByteArrayList {} << QByteArray("not UTF-8 encoded");
}

void TestMultiMarkdown::html()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArrayList, wanted);
    QFETCH(QByteArrayList, unwanted);
    QFETCH(QByteArray, warning);

    writeDoc(QStringLiteral("page.md"), text);
    const Run result = run(m_script, {QStringLiteral("page.md")}, m_dir.path());
    QVERIFY2(result.exitCode == 0, result.err.constData());
    QVERIFY(result.out.startsWith("<!DOCTYPE html>"));
    if (warning.isEmpty())
        QCOMPARE(result.err, QByteArray());
    else
        QVERIFY2(result.err.contains(warning), result.err.constData());
    for (const QByteArray &needle : wanted)
        QVERIFY2(result.out.contains(needle), needle.constData());
    for (const QByteArray &needle : unwanted)
        QVERIFY2(!result.out.contains(needle), needle.constData());
}

QTEST_GUILESS_MAIN(TestMultiMarkdown)
#include "tst_multimarkdown.moc"
