/*
 * Tests what the desktop sees of the program: the staged desktop entry, an install into a scratch
 * prefix, the window icon, and the command-line answers of the real executable. runProgram starts
 * the staged program as a child process, with or without a display in its environment, and gathers
 * its exit code and both output streams. The icon test changes the application's base folder and
 * puts it back at the end, so later tests find the staged resources again. Each test starts from
 * resetApplication() and ends with QW_VERIFY_DIALOGS().
 */
#include "app/about.h"
#include "app/newproject.h"
#include "app/preferences.h"
#include "document/window1.h"
#include "testapp.h"

#include <QDirIterator>
#include <QFile>
#include <QImageReader>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

// What the desktop sees of the program: its entry, its icon, its answers on the command line.
class TestDesktop : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { resetApplication(); }
    void cleanup() { QW_VERIFY_DIALOGS(); }

    void desktopEntryIsValid();
    void installLaysOutEntryAndIcons();
    void everyWindowShowsTheIcon();
    void answersOnStandardOutput_data();
    void answersOnStandardOutput();
    void unknownOptionIsRefused();
};

namespace {

// The staged build of the program, which these tests run and inspect rather than an installed
// copy.
const QString kProgram = QStringLiteral(QW_STAGE_DIR "/bin/quillweave");
const QString kStagedEntry = QStringLiteral(QW_STAGE_DIR "/share/applications/quillweave.desktop");
// The bitmap icon sizes, checked both among the installed files and in the window icon.
constexpr int kPngSizes[] = {16, 32, 48, 64, 128, 256};

// Runs the real program to its end; empty process output on failure to start.
struct Run
{
    int exitCode = -1;
    QByteArray out, err;
};

// Without a display every variable a platform plugin could use to find one is removed, so the help
// and version answers are shown to work with no display at all.
Run runProgram(const QStringList &arguments, bool withDisplay)
{
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!withDisplay) {
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QLatin1String(name));
    }
    program.setProcessEnvironment(env);
    program.start(kProgram, arguments);
    Run run;
    // A program still running after 60 s is killed, and the default Run is returned: exit code -1
    // and empty output, which fails any test expecting 0.
    if (!program.waitForFinished(60000)) {
        program.kill();
        program.waitForFinished();
        return run;
    }
    // A crash also gives -1, so it never passes as a clean exit whose exit code happens to be 0.
    run.exitCode = program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
    run.out = program.readAllStandardOutput();
    run.err = program.readAllStandardError();
    return run;
}

} // namespace

void TestDesktop::desktopEntryIsValid()
{
    QVERIFY2(QFile::exists(kStagedEntry), qPrintable(kStagedEntry));
    QSettings entry(kStagedEntry, QSettings::IniFormat);
    entry.beginGroup(QStringLiteral("Desktop Entry"));
    QCOMPARE(entry.value("Type").toString(), QStringLiteral("Application"));
    QCOMPARE(entry.value("Name").toString(), QStringLiteral("Quillweave"));
    QVERIFY(!entry.value("GenericName").toString().isEmpty());
    QVERIFY(!entry.value("Comment").toString().isEmpty());
    QCOMPARE(entry.value("Exec").toString(), QStringLiteral("quillweave %F"));
    QCOMPARE(entry.value("Icon").toString(), QStringLiteral("quillweave"));
    // QSettings reads ";"-lists as several values; the raw line is what the desktop reads.
    QFile raw(kStagedEntry);
    QVERIFY(raw.open(QIODevice::ReadOnly));
    const QByteArray text = raw.readAll();
    // The leading and trailing '\n' make this match one whole line, trailing semicolon included.
    QVERIFY(text.contains("\nMimeType=text/markdown;text/x-markdown;text/plain;\n"));
    QVERIFY(text.contains("\nCategories="));

    const QString validator
        = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    // The checks above still run without the validator; only its verdict is skipped.
    if (validator.isEmpty())
        QSKIP("desktop-file-validate is not installed (Debian desktop-file-utils, in "
              "scripts/install-deps.sh)");
    QProcess validate;
    // Both streams go into one report, which the checks below print when they fail.
    validate.setProcessChannelMode(QProcess::MergedChannels);
    validate.start(validator, {kStagedEntry});
    QVERIFY(validate.waitForFinished(30000));
    const QByteArray report = validate.readAll();
    QVERIFY2(validate.exitCode() == 0, report.constData());
    // Hints and warnings are printed too, and would still exit 0.
    QVERIFY2(report.trimmed().isEmpty(), report.constData());
}

void TestDesktop::installLaysOutEntryAndIcons()
{
    QTemporaryDir prefix;
    QVERIFY(prefix.isValid());
    QProcess install;
    install.setProcessChannelMode(QProcess::MergedChannels);
    // Installs the configured build tree into a temporary prefix, which is removed with `prefix`
    // when the test ends.
    install.start(QStringLiteral(QW_CMAKE_COMMAND),
                  {QStringLiteral("--install"), QStringLiteral(QW_BINARY_DIR),
                   QStringLiteral("--prefix"), prefix.path()});
    QVERIFY(install.waitForFinished(120000));
    const QByteArray log = install.readAll();
    // The install log is printed when the install fails or crashes.
    QVERIFY2(install.exitStatus() == QProcess::NormalExit && install.exitCode() == 0,
             log.constData());

    const QDir root(prefix.path());
    // Each of these paths must exist under the prefix, the program, its helper, its background and
    // the entry among them.
    for (const char *path :
         {"bin/quillweave", "libexec/quillweave/multimarkdown",
          "share/quillweave/quillweavebackground.png", "share/applications/quillweave.desktop",
          "share/icons/hicolor/scalable/apps/quillweave.svg"})
        QVERIFY2(root.exists(QLatin1String(path)), path);
    // Each bitmap icon is checked for being PNG data and for its exact square size, not merely for
    // being present.
    for (const int size : kPngSizes) {
        const QString png = root.filePath(
            QStringLiteral("share/icons/hicolor/%1x%1/apps/quillweave.png").arg(size));
        QImageReader reader(png);
        QCOMPARE(reader.format(), QByteArray("png"));
        QCOMPARE(reader.size(), QSize(size, size));
    }
    QFile svg(root.filePath(QStringLiteral("share/icons/hicolor/scalable/apps/quillweave.svg")));
    QVERIFY(svg.open(QIODevice::ReadOnly));
    // A cheap check that the scalable icon holds SVG markup.
    QVERIFY(svg.readAll().contains("<svg"));
    // Nothing of the tests is installed.
    QDirIterator all(prefix.path(), QDir::Files, QDirIterator::Subdirectories);
    while (all.hasNext())
        QVERIFY2(!all.next().contains(QLatin1String("tst_")), qPrintable(all.filePath()));
}

void TestDesktop::everyWindowShowsTheIcon()
{
    // Found beside the program, as its other resources are.
    const QIcon icon = QApplication::windowIcon();
    // Every bitmap size must be present in the icon itself, not produced by scaling a larger one.
    QVERIFY(!icon.isNull());
    for (const int size : kPngSizes)
        QVERIFY2(icon.availableSizes().contains(QSize(size, size)),
                 qPrintable(QString::number(size)));
    // The drawing: the dark disc at the edge, the white nib in the middle.
    const QImage image = icon.pixmap(QSize(64, 64)).toImage();
    QCOMPARE(image.size(), QSize(64, 64));
    QCOMPARE(QColor(image.pixel(32, 8)).name(), QStringLiteral("#2f4b6e"));
    QCOMPARE(QColor(image.pixel(24, 32)).name(), QStringLiteral("#ffffff"));

    // An equal cacheKey means each window carries the application's own icon, not merely one that
    // looks the same.
    for (QWidget *w :
         std::initializer_list<QWidget *> {Window1(), NewProject(), About(), Preferences()})
        QCOMPARE(w->windowIcon().cacheKey(), icon.cacheKey());

    // A program without its icons beside it still starts, with the theme's icon or none.
    QTemporaryDir empty;
    // A base folder without the icon files: the icon then either lacks the 16×16 bitmap or comes
    // from the theme.
    App()->setBaseFolder(FileItem(empty.path()));
    QVERIFY(!QApplication::windowIcon().availableSizes().contains(QSize(16, 16))
            || QIcon::hasThemeIcon(QStringLiteral("quillweave")));
    // Puts the staged folder back so later tests find the program's resources.
    App()->setBaseFolder(FileItem(QStringLiteral(QW_STAGE_DIR)));
}

void TestDesktop::answersOnStandardOutput_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("startsWith");
    QTest::addColumn<bool>("withDisplay");
    // The option may come after a file name and is still answered, here with a display present.
    QTest::newRow("--help without a display")
        << QStringList {"--help"} << QByteArray("Usage: quillweave [options] [FILE...]\n") << false;
    QTest::newRow("--version without a display")
        << QStringList {"--version"} << QByteArray("Quillweave " QW_VERSION "\n") << false;
    QTest::newRow("-h with a file and a display")
        << QStringList {"notes.md", "-h"} << QByteArray("Usage: quillweave") << true;
    QTest::newRow("-v with a display")
        << QStringList {"-v"} << QByteArray("Quillweave " QW_VERSION "\n") << true;
}

// Each row must exit 0, print the expected start on standard output and write nothing at all to
// standard error.
void TestDesktop::answersOnStandardOutput()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, startsWith);
    QFETCH(bool, withDisplay);
    const Run run = runProgram(arguments, withDisplay);
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.out.startsWith(startsWith), run.out.constData());
    QVERIFY2(run.err.isEmpty(), run.err.constData());
}

void TestDesktop::unknownOptionIsRefused()
{
    // An unknown option exits 2, leaves standard output empty and names the option on standard
    // error.
    const Run run = runProgram({QStringLiteral("--bogus")}, true);
    QCOMPARE(run.exitCode, 2);
    QVERIFY(run.out.isEmpty());
    QVERIFY2(run.err.contains("Unknown option 'bogus'"), run.err.constData());
}

QW_GUI_TEST_MAIN(TestDesktop)
#include "tst_desktop.moc"
