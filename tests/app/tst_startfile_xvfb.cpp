#include <QClipboard>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "xdotool.h"
#include <QUrl>

#include <xcb/xcb.h>

// The real program started as a desktop entry starts it, "quillweave FILE": the document window
// comes up with the file's name as its title, the file's text in the editor and the program's
// icon, and the welcome window stays away.
class TestStartFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void fileOnTheCommandLineOpens();

private:
    xcb_connection_t *m_display = nullptr;
};

namespace {

const QString kProgram = QStringLiteral(QW_STAGE_DIR "/bin/quillweave");

// The sizes of the icons a window offers the desktop (_NET_WM_ICON: width, height, pixels...).
QList<int> iconSizes(xcb_connection_t *connection, quint32 window)
{
    const char name[] = "_NET_WM_ICON";
    xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, sizeof name - 1, name), nullptr);
    QList<int> sizes;
    if (!atom)
        return sizes;
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        connection,
        xcb_get_property(connection, 0, window, atom->atom, XCB_ATOM_CARDINAL, 0, 1 << 20),
        nullptr);
    free(atom);
    if (!reply)
        return sizes;
    const auto *data = static_cast<const quint32 *>(xcb_get_property_value(reply));
    const int length = xcb_get_property_value_length(reply) / 4;
    for (int i = 0; i + 2 <= length;) {
        const quint32 width = data[i], height = data[i + 1];
        if (width == 0 || width != height)
            break;
        sizes << int(width);
        i += 2 + int(width * height);
    }
    free(reply);
    return sizes;
}

} // namespace

void TestStartFile::initTestCase()
{
    QW_SKIP_WITHOUT_X_SERVER();
    m_display = xcb_connect(nullptr, nullptr);
    QVERIFY(!xcb_connection_has_error(m_display));
    QVERIFY2(QFile::exists(kProgram), qPrintable(kProgram));
}

void TestStartFile::cleanupTestCase()
{
    if (m_display)
        xcb_disconnect(m_display);
}

void TestStartFile::fileOnTheCommandLineOpens()
{
    QTemporaryDir home;
    QVERIFY(home.isValid());
    const QString name = QStringLiteral("it's my notes.md");
    const QByteArray text = "# From the command line\n\nIt opened directly.\n";
    QFile file(home.filePath(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(text), text.size());
    file.close();

    xdo::Program program(home.path());
    // A relative name, as a shell in the document's folder passes it.
    program.setWorkingDirectory(home.path());
    QVERIFY(program.start({name}));

    // xdotool takes a regular expression: the dot escaped.
    const quint32 document = xdo::waitForWindow(QStringLiteral("^it's my notes\\.md$"), program);
    QVERIFY(document != 0);
    QVERIFY(xdo::run({"search", "--onlyvisible", "--name", "Welcome to QuillweavePPC"}).isEmpty());
    const QList<int> sizes = iconSizes(m_display, document);
    for (const int size : {16, 32, 48, 64, 128, 256})
        QVERIFY2(sizes.contains(size), qPrintable(QString::number(size)));

    // The editor's text, as the user would copy it out.
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    QVERIFY(xdo::focus(document));
    xdo::run({"key", "--clearmodifiers", "ctrl+a", "ctrl+c"});
    QTRY_COMPARE_WITH_TIMEOUT(clipboard->text(), QString::fromUtf8(text), 10000);

    QSignalSpy finished(&program, &QProcess::finished);
    xdo::run({"key", "--clearmodifiers", "ctrl+q"});
    QVERIFY(finished.wait(30000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    // Remembered for File > Open Recent, in its own file.
    QFile recent(home.filePath(QStringLiteral(".config/Quillweave.recent")));
    QVERIFY(recent.open(QIODevice::ReadOnly));
    QCOMPARE(recent.readAll(),
             QUrl::fromLocalFile(home.filePath(name)).toEncoded() + QByteArray("\n"));
}

QTEST_MAIN(TestStartFile)
#include "tst_startfile_xvfb.moc"
