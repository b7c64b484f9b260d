#include "document/document.h"
#include "document/documentsession.h"
#include "document/previewpane.h"
#include "document/window1.h"
#include "testapp.h"

#include "docfixtures.h"

#include <QTemporaryDir>

// A link in the page to another .md or .txt: a document from anywhere may point anywhere the
// user can read, so a file outside the document's folder (a symbolic link out of it included)
// opens only after a question that names it.
class TestLinkedDocuments : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup() { QW_VERIFY_DIALOGS(); }
    void linkOutsideTheFolderAsksFirst_data();
    void linkOutsideTheFolderAsksFirst();
    void untitledDocumentAsksForEveryLink();

private:
    QString path(const QString &name) const { return m_dir->filePath(name); }
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestLinkedDocuments::init()
{
    resetApplication();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // docs/ holds the document; secret/ and docs-old/ lie beside it.
    for (const char *folder : {"docs/sub", "secret", "docs-old"})
        QVERIFY(QDir().mkpath(path(QString::fromLatin1(folder))));
    QVERIFY(writeBytes(path(QStringLiteral("docs/doc.md")), "# Doc\n"));
    QVERIFY(writeBytes(path(QStringLiteral("docs/near.md")), "near\n"));
    QVERIFY(writeBytes(path(QStringLiteral("docs/sub/deep.txt")), "deep\n"));
    QVERIFY(writeBytes(path(QStringLiteral("secret/keys.md")), "secret\n"));
    QVERIFY(writeBytes(path(QStringLiteral("docs-old/old.md")), "old\n"));
    QVERIFY(
        QFile::link(path(QStringLiteral("secret/keys.md")), path(QStringLiteral("docs/out.md"))));
    QVERIFY(QFile::link(path(QStringLiteral("docs/near.md")), path(QStringLiteral("docs/in.md"))));
    QVERIFY(QFile::link(path(QStringLiteral("secret")), path(QStringLiteral("docs/hole"))));
}

void TestLinkedDocuments::linkOutsideTheFolderAsksFirst_data()
{
    QTest::addColumn<QString>("link"); // as the page hands it over, below the test folder
    QTest::addColumn<QString>("named"); // the file the question names; empty: no question
    QTest::addColumn<int>("answer"); // 0 Open, 1 Cancel, -1 Escape
    QTest::addColumn<QString>("opened"); // the file in the editor afterwards
    QTest::newRow("beside the document") << "docs/near.md"
                                         << "" << 0 << "docs/near.md";
    QTest::newRow("in a subfolder") << "docs/sub/deep.txt"
                                    << "" << 0 << "docs/sub/deep.txt";
    QTest::newRow("link to a file beside it") << "docs/in.md"
                                              << "" << 0 << "docs/in.md";
    QTest::newRow("up and out, Cancel") << "docs/../secret/keys.md"
                                        << "secret/keys.md" << 1 << "docs/doc.md";
    QTest::newRow("up and out, Escape") << "docs/../secret/keys.md"
                                        << "secret/keys.md" << -1 << "docs/doc.md";
    QTest::newRow("up and out, Open") << "docs/../secret/keys.md"
                                      << "secret/keys.md" << 0 << "secret/keys.md";
    QTest::newRow("folder sharing the name's start") << "docs-old/old.md"
                                                     << "docs-old/old.md" << 1 << "docs/doc.md";
    QTest::newRow("symbolic link out of the folder") << "docs/out.md"
                                                     << "secret/keys.md" << 1 << "docs/doc.md";
    QTest::newRow("through a linked folder") << "docs/hole/keys.md"
                                             << "secret/keys.md" << 1 << "docs/doc.md";
}

void TestLinkedDocuments::linkOutsideTheFolderAsksFirst()
{
    QFETCH(QString, link);
    QFETCH(QString, named);
    QFETCH(int, answer);
    QFETCH(QString, opened);
    auto *w = Window1();
    QCOMPARE(w->session()->openPath(path(QStringLiteral("docs/doc.md"))),
             DocumentSession::OpenResult::Opened);
    if (!named.isEmpty()) {
        const QString real = QFileInfo(path(named)).canonicalFilePath();
        fakeDialogs().expectChoice(answer,
                                   QStringLiteral("Open \u201c%1\u201d in the editor?").arg(real));
    }
    Q_EMIT w->HTMLViewer1->openDocumentRequested(path(link));
    QTRY_COMPARE(w->document()->file().path(), FileItem(path(opened)).path());
    QW_VERIFY_DIALOGS();
    // A symbolic link is named too, beside the file it leads to.
    if (link == u"docs/out.md")
        QVERIFY2(fakeDialogs().messages.value(0).contains(
                     QStringLiteral("\u201c%1\u201d, a symbolic link").arg(path(link))),
                 qPrintable(fakeDialogs().messages.value(0)));
}

void TestLinkedDocuments::untitledDocumentAsksForEveryLink()
{
    auto *w = Window1();
    QVERIFY(w->document()->file().isNull());
    fakeDialogs().expectChoice(1, QStringLiteral("near.md"));
    Q_EMIT w->HTMLViewer1->openDocumentRequested(path(QStringLiteral("docs/near.md")));
    QTRY_VERIFY(fakeDialogs().problems().isEmpty());
    QVERIFY(w->document()->file().isNull());
}

QW_GUI_TEST_MAIN(TestLinkedDocuments)
#include "tst_linkeddocuments.moc"
