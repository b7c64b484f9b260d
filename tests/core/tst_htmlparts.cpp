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

QTEST_GUILESS_MAIN(TestHtmlParts)
#include "tst_htmlparts.moc"
