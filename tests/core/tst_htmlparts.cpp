#include "document/htmlparts.h"

#include <QTest>

// Cutting a page's body into top-level parts for an update in place: cuts only where the
// browser would see the same nodes in the parts as in the whole.
class TestHtmlParts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parts_data();
    void parts();
    void partsAfterAnEdit_data();
    void partsAfterAnEdit();
};

void TestHtmlParts::parts_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QStringList>("parts");
    QTest::newRow("empty") << QString() << QStringList {};
    QTest::newRow("text only") << QStringLiteral("just text") << QStringList {"just text"};
    QTest::newRow("blocks with their line ends")
        << QStringLiteral("<h1 id=\"a\">A</h1>\n<p>b <em>c</em></p>\n")
        << QStringList {"<h1 id=\"a\">A</h1>", "\n<p>b <em>c</em></p>", "\n"};
    QTest::newRow("nested lists") << QStringLiteral(
        "<ul>\n<li>a<ul><li>b</li></ul></li>\n</ul>\n<p>x</p>")
                                  << QStringList {"<ul>\n<li>a<ul><li>b</li></ul></li>\n</ul>",
                                                  "\n<p>x</p>"};
    QTest::newRow("void elements at the top are parts")
        << QStringLiteral("<hr>\n<img src=\"a.png\" alt=\"x > y\">")
        << QStringList {"<hr>", "\n<img src=\"a.png\" alt=\"x > y\">"};
    QTest::newRow("quoted brackets in attributes")
        << QStringLiteral("<p title='</p>'>a</p><p>b</p>")
        << QStringList {"<p title='</p>'>a</p>", "<p>b</p>"};
    QTest::newRow("comment is a part of its own")
        << QStringLiteral("<!-- <p> -->\n<p>a</p>") << QStringList {"<!-- <p> -->", "\n<p>a</p>"};
    QTest::newRow("script text holds no tags")
        << QStringLiteral("<script>if (a < b) document.write('</p>')</script><p>a</p>")
        << QStringList {"<script>if (a < b) document.write('</p>')</script>", "<p>a</p>"};
    QTest::newRow("upper-case tags")
        << QStringLiteral("<P>a</P><DIV>b</div>") << QStringList {"<P>a</P>", "<DIV>b</div>"};
    QTest::newRow("a less-than sign in text")
        << QStringLiteral("<p>a < b</p><p>c</p>") << QStringList {"<p>a < b</p>", "<p>c</p>"};
    QTest::newRow("unclosed element: the rest is one part")
        << QStringLiteral("<p>a</p><b>bold<p>b</p><p>c</p>")
        << QStringList {"<p>a</p>", "<b>bold<p>b</p><p>c</p>"};
    QTest::newRow("implied end tags: the rest is one part")
        << QStringLiteral("<p>a</p><ul><li>one<li>two</ul><p>c</p>")
        << QStringList {"<p>a</p>", "<ul><li>one<li>two</ul><p>c</p>"};
    QTest::newRow("stray end tag: the rest is one part")
        << QStringLiteral("<p>a</p></div><p>b</p>") << QStringList {"<p>a</p>", "</div><p>b</p>"};
    QTest::newRow("self-closing div opens it: the rest is one part")
        << QStringLiteral("<p>a</p><div/><p>b</p>") << QStringList {"<p>a</p>", "<div/><p>b</p>"};
    QTest::newRow("self-closing inside SVG")
        << QStringLiteral("<svg><circle r=\"1\"/></svg><p>b</p>")
        << QStringList {"<svg><circle r=\"1\"/></svg>", "<p>b</p>"};
    QTest::newRow("unfinished tag: the rest is one part")
        << QStringLiteral("<p>a</p><p class=\"x") << QStringList {"<p>a</p>", "<p class=\"x"};
    QTest::newRow("unclosed comment")
        << QStringLiteral("<p>a</p><!-- open") << QStringList {"<p>a</p>", "<!-- open"};
    QTest::newRow("doctype-like declaration: the rest is one part")
        << QStringLiteral("<p>a</p><!DOCTYPE html><p>b</p>")
        << QStringList {"<p>a</p>", "<!DOCTYPE html><p>b</p>"};
}

void TestHtmlParts::parts()
{
    QFETCH(QString, body);
    QFETCH(QStringList, parts);
    const QStringList cut = topLevelParts(body);
    QCOMPARE(cut, parts);
    QCOMPARE(cut.join(QString()), body);
}

void TestHtmlParts::partsAfterAnEdit_data()
{
    // The body before and after an edit; cut from the parts before, the body after must give
    // the parts it gives alone.
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    const QString page
        = QStringLiteral("<h1>A</h1>\n<p>one</p>\n<ul>\n<li>x</li>\n</ul>\n<p>two</p>\n"
                         "<p>three</p>\n");
    QTest::newRow("a word typed in the middle")
        << page << QString(page).replace(QStringLiteral("two"), QStringLiteral("twoo"));
    QTest::newRow("a paragraph added at the end") << page << page + QStringLiteral("<p>four</p>\n");
    QTest::newRow("the first block gone")
        << page << QString(page).remove(QStringLiteral("<h1>A</h1>\n"));
    QTest::newRow("the same body") << page << page;
    QTest::newRow("from nothing") << QString() << page;
    QTest::newRow("to nothing") << page << QString();
    QTest::newRow("an element left open in the middle")
        << page << QString(page).replace(QStringLiteral("<p>two</p>"), QStringLiteral("<b>two"));
    QTest::newRow("the open element closed again")
        << QString(page).replace(QStringLiteral("<p>two</p>"), QStringLiteral("<b>two")) << page;
    QTest::newRow("a comment left open")
        << page << QString(page).replace(QStringLiteral("<p>one</p>"), QStringLiteral("<!-- one"));
    QTest::newRow("an end tag changed where the common start ends")
        << page << QString(page).replace(QStringLiteral("one</p>"), QStringLiteral("one</p >"));
    QTest::newRow("a tag's name changed where the common end starts")
        << page << QString(page).replace(QStringLiteral("<p>three"), QStringLiteral("<div>three"));
    QTest::newRow("a block added at the start and the last changed")
        << QStringLiteral("<p>x</p><p>y</p><p>z</p>")
        << QStringLiteral("<p>w</p><p>x</p><p>y</p><p>Z</p>");
    QTest::newRow("a repeated block added")
        << QStringLiteral("<p>a</p><p>a</p>") << QStringLiteral("<p>a</p><p>a</p><p>a</p>");
    QTest::newRow("a repeated block removed")
        << QStringLiteral("<p>a</p><p>a</p><p>a</p>") << QStringLiteral("<p>a</p><p>a</p>");
    QTest::newRow("text between blocks typed")
        << page
        << QString(page).replace(QStringLiteral("</ul>\n"), QStringLiteral("</ul>\nloose "));
    QTest::newRow("script text swallowing the blocks after it")
        << page
        << QString(page).replace(QStringLiteral("<p>one</p>"), QStringLiteral("<script>one"));
}

void TestHtmlParts::partsAfterAnEdit()
{
    QFETCH(QString, before);
    QFETCH(QString, after);
    QCOMPARE(topLevelPartsAfter(after, before, topLevelParts(before)), topLevelParts(after));
}

QTEST_GUILESS_MAIN(TestHtmlParts)
#include "tst_htmlparts.moc"
