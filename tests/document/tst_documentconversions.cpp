#include "document/busysign.h"
#include "document/document.h"
#include "document/documentconversions.h"
#include "document/window1.h"
#include "testapp.h"

#include "docfixtures.h"

#include <QDir>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>

// The document window's conversions through its commands, with a converter that waits until
// the test lets it go: the busy sign and its Stop, exports beside a Save, and Close.
class TestDocumentConversions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void slowPreviewShowsTheSignAndStopEndsIt();
    void exportKeepsRunningThroughASave();
    void closeStopsEveryConversion();

private:
    class Window1 *openDocument();
    QString path(const QString &name) const { return m_dir->filePath(name); }
    void letConverterGo() { writeBytes(m_base->filePath(QStringLiteral("go")), {}); }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QTemporaryDir> m_base;
};

void TestDocumentConversions::init()
{
    resetApplication();
    m_dir = std::make_unique<QTemporaryDir>();
    m_base = std::make_unique<QTemporaryDir>();
    const QString folder = m_base->filePath(QStringLiteral("libexec/quillweave"));
    QVERIFY(QDir().mkpath(folder));
    const QString script = folder + QStringLiteral("/multimarkdown");
    // Copies the document (its last argument) once the test has written the file "go".
    QVERIFY(writeBytes(script,
                       "#!/bin/sh\nwhile [ ! -e '" + QFile::encodeName(m_base->filePath("go"))
                           + "' ]; do sleep 0.02; done\nfor last; do :; done\ncat \"$last\"\n"));
    QVERIFY(QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    App()->setBaseFolder(FileItem(m_base->path()));
}

class Window1 *TestDocumentConversions::openDocument()
{
    writeBytes(path(QStringLiteral("doc.md")), "# Doc\n");
    auto *w = Window1();
    w->TextArea1->setPlainText(QStringLiteral("# Doc\n"));
    w->document()->bindFile(FileItem(path(QStringLiteral("doc.md"))));
    w->setWindowTitle(QStringLiteral("doc.md"));
    w->activateWindow();
    return w;
}

void TestDocumentConversions::slowPreviewShowsTheSignAndStopEndsIt()
{
    auto *w = openDocument();
    auto *sign = w->findChild<BusySign *>();
    QVERIFY(sign);
    QVERIFY(App()->SaveItem_Action());
    QVERIFY(w->session()->conversions()->isPreviewRunning());
    QVERIFY(!sign->isVisible());
    QTRY_VERIFY(sign->isVisible());
    QCOMPARE(entries(m_dir->path()).size(), 2); // the document and the staging file

    QTest::mouseClick(sign->findChild<QPushButton *>(QStringLiteral("BusySignStop")),
                      Qt::LeftButton);
    QVERIFY(!w->session()->conversions()->isPreviewRunning());
    QVERIFY(!sign->isVisible());
    QCOMPARE(entries(m_dir->path()), QStringList {"doc.md"});
    QCOMPARE(w->focusWidget(), w->TextArea1);
    QW_VERIFY_DIALOGS();
}

void TestDocumentConversions::exportKeepsRunningThroughASave()
{
    auto *w = openDocument();
    fakeDialogs().expectSaveFile(path(QStringLiteral("out.rtf")));
    QVERIFY(App()->SaveRTF_Action());
    QCOMPARE(w->session()->conversions()->runningExports(), 1);
    QVERIFY(App()->SaveItem_Action());
    QVERIFY(w->session()->conversions()->isPreviewRunning());
    QCOMPARE(w->session()->conversions()->runningExports(), 1);

    letConverterGo();
    QVERIFY(waitForConversions());
    QCOMPARE(readBytes(path(QStringLiteral("out.rtf"))), QByteArray("# Doc\n"));
    QCOMPARE(readBytes(path(QStringLiteral("doc.html"))),
             readBytes(path(QStringLiteral("doc.md"))));
    QCOMPARE(entries(m_dir->path()), (QStringList {"doc.html", "doc.md", "out.rtf"}));
    QW_VERIFY_DIALOGS();
}

void TestDocumentConversions::closeStopsEveryConversion()
{
    auto *w = openDocument();
    fakeDialogs().expectSaveFile(path(QStringLiteral("out.odt")));
    QVERIFY(App()->ODFItem_Action());
    QVERIFY(App()->SaveItem_Action());
    QCOMPARE(entries(m_dir->path()).size(), 3); // the document and two staging files
    QVERIFY(App()->CloseItem_Action());
    QVERIFY(!w->session()->conversions()->isPreviewRunning());
    QCOMPARE(w->session()->conversions()->runningExports(), 0);
    QCOMPARE(entries(m_dir->path()), QStringList {"doc.md"});
    QW_VERIFY_DIALOGS();
}

QW_GUI_TEST_MAIN(TestDocumentConversions)
#include "tst_documentconversions.moc"
