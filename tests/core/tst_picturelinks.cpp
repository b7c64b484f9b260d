/*
 * Tests the helpers that turn a picture file into a Markdown image link. They decide which files
 * count as pictures, give a picture's path relative to the document's folder, and pick a name that
 * is not yet taken. They also name pasted bitmaps by a time and write the link with escaped alt
 * text and a percent-encoded target. Each helper is tested on its own through data-driven rows.
 */
#include "document/picturelinks.h"

#include <QSet>
#include <QTest>

class TestPictureLinks : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void whichFilesArePictures_data();
    void whichFilesArePictures();
    void relativeToTheDocumentsFolder_data();
    void relativeToTheDocumentsFolder();
    void freshNamesNeverOverwrite_data();
    void freshNamesNeverOverwrite();
    void pastedBitmapsAreNamedForTheirTime();
    void markdownForAPicture_data();
    void markdownForAPicture();
};

void TestPictureLinks::whichFilesArePictures_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("picture");
    QTest::newRow("png") << QStringLiteral("/a/cat.png") << true;
    // The suffix match ignores case.
    QTest::newRow("upper-case JPG") << QStringLiteral("/a/CAT.JPG") << true;
    QTest::newRow("jpeg") << QStringLiteral("/a/cat.jpeg") << true;
    QTest::newRow("svg") << QStringLiteral("/a/diagram.svg") << true;
    QTest::newRow("webp") << QStringLiteral("/a/photo.webp") << true;
    QTest::newRow("gif") << QStringLiteral("/a/anim.gif") << true;
    QTest::newRow("a Markdown document") << QStringLiteral("/a/notes.md") << false;
    // Only the suffix after the last dot counts, never the rest of the name.
    QTest::newRow("a text file named like a picture") << QStringLiteral("/a/png.txt") << false;
    QTest::newRow("no suffix") << QStringLiteral("/a/png") << false;
    QTest::newRow("a PDF") << QStringLiteral("/a/paper.pdf") << false;
}

void TestPictureLinks::whichFilesArePictures()
{
    QFETCH(QString, path);
    // QTEST compares against the "picture" column of the current row.
    QTEST(isPictureFile(path), "picture");
}

void TestPictureLinks::relativeToTheDocumentsFolder_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QString>("relative"); // empty: outside the folder
    QTest::newRow("beside the document")
        << QStringLiteral("/home/ann/book") << QStringLiteral("/home/ann/book/cat.png")
        << QStringLiteral("cat.png");
    QTest::newRow("in a folder below")
        << QStringLiteral("/home/ann/book") << QStringLiteral("/home/ann/book/images/a/cat.png")
        << QStringLiteral("images/a/cat.png");
    // A trailing slash on the folder gives the same result.
    QTest::newRow("folder given with a slash")
        << QStringLiteral("/home/ann/book/") << QStringLiteral("/home/ann/book/cat.png")
        << QStringLiteral("cat.png");
    QTest::newRow("the folder above")
        << QStringLiteral("/home/ann/book") << QStringLiteral("/home/ann/cat.png") << QString();
    QTest::newRow("a sibling folder") << QStringLiteral("/home/ann/book")
                                      << QStringLiteral("/home/ann/pics/cat.png") << QString();
    // Containment is by whole path segments, so "book2" is not inside "book".
    QTest::newRow("a folder whose name starts the same")
        << QStringLiteral("/home/ann/book") << QStringLiteral("/home/ann/book2/cat.png")
        << QString();
    // The folder itself has no file part, so there is no relative path.
    QTest::newRow("the folder itself")
        << QStringLiteral("/home/ann/book") << QStringLiteral("/home/ann/book") << QString();
    QTest::newRow("document at the root")
        << QStringLiteral("/") << QStringLiteral("/cat.png") << QStringLiteral("cat.png");
    // Blanks and non-ASCII letters stay as they are here; encoding happens only in
    // pictureMarkdown.
    QTest::newRow("blanks and other scripts kept")
        << QStringLiteral("/home/ann/my book")
        << QStringLiteral("/home/ann/my book/fotos/gr\u00fcn (1).png")
        << QStringLiteral("fotos/gr\u00fcn (1).png");
}

void TestPictureLinks::relativeToTheDocumentsFolder()
{
    QFETCH(QString, folder);
    QFETCH(QString, picture);
    QFETCH(QString, relative);
    const std::optional<QString> got = relativePicturePath(folder, picture);
    // An empty expected value means no result, so a real result is never expected to be empty.
    QCOMPARE(got.has_value(), !relative.isEmpty());
    if (got)
        QCOMPARE(*got, relative);
}

void TestPictureLinks::freshNamesNeverOverwrite_data()
{
    QTest::addColumn<QString>("wanted");
    QTest::addColumn<QStringList>("taken");
    QTest::addColumn<QString>("fresh");
    QTest::newRow("free") << QStringLiteral("cat.png") << QStringList {}
                          << QStringLiteral("cat.png");
    // Numbering starts at 2, joined to the base name by a hyphen.
    QTest::newRow("taken once") << QStringLiteral("cat.png") << QStringList {"cat.png"}
                                << QStringLiteral("cat-2.png");
    QTest::newRow("several taken")
        << QStringLiteral("cat.png") << QStringList {"cat.png", "cat-2.png", "cat-3.png"}
        << QStringLiteral("cat-4.png");
    // Counting goes up from 2 and stops at the first free number, so the gap wins over "cat-4".
    QTest::newRow("a gap is used")
        << QStringLiteral("cat.png") << QStringList {"cat.png", "cat-3.png"}
        << QStringLiteral("cat-2.png");
    // The number goes before the last suffix only, which is "png" here.
    QTest::newRow("two dots: the last is the suffix")
        << QStringLiteral("cat.small.png") << QStringList {"cat.small.png"}
        << QStringLiteral("cat.small-2.png");
    QTest::newRow("no suffix") << QStringLiteral("cat") << QStringList {"cat"}
                               << QStringLiteral("cat-2");
    // A name with nothing before its dot is treated as having no suffix, so the number goes at its
    // end.
    QTest::newRow("hidden name") << QStringLiteral(".png") << QStringList {".png"}
                                 << QStringLiteral(".png-2");
}

void TestPictureLinks::freshNamesNeverOverwrite()
{
    QFETCH(QString, wanted);
    QFETCH(QStringList, taken);
    const QSet<QString> there(taken.begin(), taken.end());
    // The callback alone decides whether a name is taken, so the test needs no real folder.
    QTEST(freshPictureName(wanted, [&](const QString &name) { return there.contains(name); }),
          "fresh");
}

void TestPictureLinks::pastedBitmapsAreNamedForTheirTime()
{
    const QDateTime when(QDate(2024, 5, 1), QTime(13, 45, 1));
    // Time fields are zero-padded and joined without separators, so 13:45:01 becomes 134501, and
    // the suffix is png.
    QCOMPARE(pastedPictureName(when), QStringLiteral("picture-2024-05-01-134501.png"));
    // The generated name must pass the same picture check as a chosen file.
    QVERIFY(isPictureFile(pastedPictureName(when)));
}

void TestPictureLinks::markdownForAPicture_data()
{
    QTest::addColumn<QString>("relative");
    QTest::addColumn<QString>("markdown");
    // The alt text is the file name without its folder or suffix.
    QTest::newRow("plain") << QStringLiteral("cat.png") << QStringLiteral("![cat](cat.png)");
    QTest::newRow("in a folder") << QStringLiteral("images/cat.png")
                                 << QStringLiteral("![cat](images/cat.png)");
    QTest::newRow("blanks") << QStringLiteral("my pictures/a cat.png")
                            << QStringLiteral("![a cat](my%20pictures/a%20cat.png)");
    QTest::newRow("parentheses would end the link")
        << QStringLiteral("cat (1).png") << QStringLiteral("![cat (1)](cat%20%281%29.png)");
    QTest::newRow("square brackets in the name")
        << QStringLiteral("my [best] cat.png")
        << QStringLiteral("![my \\[best\\] cat](my%20%5Bbest%5D%20cat.png)");
    QTest::newRow("percent, hash and question mark")
        << QStringLiteral("100%#1?.png") << QStringLiteral("![100%#1?](100%25%231%3F.png)");
    QTest::newRow("ampersand would start an entity")
        << QStringLiteral("a&amp;b.png") << QStringLiteral("![a&amp;b](a%26amp;b.png)");
    QTest::newRow("angle brackets and quotes")
        << QStringLiteral("<x>\"'.png") << QStringLiteral("![<x>\"'](%3Cx%3E%22%27.png)");
    // A backslash is doubled in the alt text and encoded as %5C in the target.
    QTest::newRow("backslash") << QStringLiteral("a\\b.png")
                               << QStringLiteral("![a\\\\b](a%5Cb.png)");
    // A newline becomes a space in the alt text and %0A in the target, so the link stays on one
    // line.
    QTest::newRow("line break in the name")
        << QStringLiteral("two\nlines.png") << QStringLiteral("![two lines](two%0Alines.png)");
    // Non-ASCII letters are not encoded, and the folder part does not appear in the alt text.
    QTest::newRow("other scripts stay readable")
        << QStringLiteral("\u732b/gr\u00fcn.png")
        << QStringLiteral("![gr\u00fcn](\u732b/gr\u00fcn.png)");
}

void TestPictureLinks::markdownForAPicture()
{
    QFETCH(QString, relative);
    QTEST(pictureMarkdown(relative), "markdown");
}

QTEST_GUILESS_MAIN(TestPictureLinks)
#include "tst_picturelinks.moc"
