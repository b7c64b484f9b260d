/*
 * Checks how a page's body is cut into top-level parts: topLevelParts splits a body string, and
 * cutPage splits a whole page's bytes into head text and parts, taking the previous PageCut as its
 * starting point. Every cut must join back to its input and keep the rest as one part where the
 * markup cannot be split. It must also carry partEnds, the running UTF-8 byte end of each part,
 * unless the body holds U+FFFD. The edit tests chain cuts before, after and before again, each
 * made from the one before it.
 */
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
    void bytesThatAreNotUtf8();
};

namespace {

// Wraps a body in a fixed page with title T, so every page has the same head and the body sits
// right after <body>.
QByteArray pageOf(const QString &body)
{
    return QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<title>T</title>\n</head>\n<body>%1"
                          "</body>\n</html>\n")
        .arg(body)
        .toUtf8();
}

// The byte places of a cut agree with its parts. A body holding U+FFFD has none: whether the
// character was in the page or stands for bytes that are not UTF-8 is not known.
void checkPlaces(const PageCut &cut)
{
    if (cut.parts.join(QString()).contains(QChar::ReplacementCharacter)) {
        QVERIFY(cut.partEnds.isEmpty());
        return;
    }
    QCOMPARE(cut.partEnds.size(), cut.parts.size());
    // partEnds are running totals in UTF-8 bytes: parts of 3 and 5 bytes give ends 3 and 8, and é
    // counts as 2.
    qsizetype end = 0;
    for (qsizetype i = 0; i < cut.parts.size(); ++i) {
        end += cut.parts.at(i).toUtf8().size();
        QCOMPARE(cut.partEnds.at(i), end);
    }
}

} // namespace

void TestHtmlParts::parts_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QStringList>("parts");
    // An empty body has no parts at all, not one empty part.
    QTest::newRow("empty") << QString() << QStringList {};
    QTest::newRow("text only") << QStringLiteral("just text") << QStringList {"just text"};
    // A line end between blocks starts the next part, and a final one is a part of its own.
    QTest::newRow("blocks with their line ends")
        << QStringLiteral("<h1 id=\"a\">A</h1>\n<p>b <em>c</em></p>\n")
        << QStringList {"<h1 id=\"a\">A</h1>", "\n<p>b <em>c</em></p>", "\n"};
    QTest::newRow("nested lists") << QStringLiteral(
        "<ul>\n<li>a<ul><li>b</li></ul></li>\n</ul>\n<p>x</p>")
                                  << QStringList {"<ul>\n<li>a<ul><li>b</li></ul></li>\n</ul>",
                                                  "\n<p>x</p>"};
    // Void elements need no end tag, and the > inside a quoted attribute does not end the tag.
    QTest::newRow("void elements at the top are parts")
        << QStringLiteral("<hr>\n<img src=\"a.png\" alt=\"x > y\">")
        << QStringList {"<hr>", "\n<img src=\"a.png\" alt=\"x > y\">"};
    QTest::newRow("quoted brackets in attributes")
        << QStringLiteral("<p title='</p>'>a</p><p>b</p>")
        << QStringList {"<p title='</p>'>a</p>", "<p>b</p>"};
    QTest::newRow("comment is a part of its own")
        << QStringLiteral("<!-- <p> -->\n<p>a</p>") << QStringList {"<!-- <p> -->", "\n<p>a</p>"};
    // Inside script, < and '</p>' are text; only </script> ends it.
    QTest::newRow("script text holds no tags")
        << QStringLiteral("<script>if (a < b) document.write('</p>')</script><p>a</p>")
        << QStringList {"<script>if (a < b) document.write('</p>')</script>", "<p>a</p>"};
    QTest::newRow("upper-case tags")
        << QStringLiteral("<P>a</P><DIV>b</div>") << QStringList {"<P>a</P>", "<DIV>b</div>"};
    QTest::newRow("a less-than sign in text")
        << QStringLiteral("<p>a < b</p><p>c</p>") << QStringList {"<p>a < b</p>", "<p>c</p>"};
    // From the first place the nesting cannot be followed (an unclosed element, implied end tags,
    // a stray end tag, a self-closing div, an unfinished tag or comment, a declaration), all that
    // is left stays one part.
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
    // Inside SVG a /> does close the element, so cutting goes on after it.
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
    // Joining the parts must give the body back exactly, with nothing dropped or added between
    // them.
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
    // Edits right at the edge of the shared start or the shared end, which a cut made from the old
    // parts must still pick up.
    QTest::newRow("an end tag changed where the common start ends")
        << page << QString(page).replace(QStringLiteral("one</p>"), QStringLiteral("one</p >"));
    QTest::newRow("a tag's name changed where the common end starts")
        << page << QString(page).replace(QStringLiteral("<p>three"), QStringLiteral("<div>three"));
    QTest::newRow("a block added at the start and the last changed")
        << QStringLiteral("<p>x</p><p>y</p><p>z</p>")
        << QStringLiteral("<p>w</p><p>x</p><p>y</p><p>Z</p>");
    // With identical blocks it is ambiguous which old part matches which new one; the parts must
    // still equal a fresh cut.
    QTest::newRow("a repeated block added")
        << QStringLiteral("<p>a</p><p>a</p>") << QStringLiteral("<p>a</p><p>a</p><p>a</p>");
    QTest::newRow("a repeated block removed")
        << QStringLiteral("<p>a</p><p>a</p><p>a</p>") << QStringLiteral("<p>a</p><p>a</p>");
    QTest::newRow("text between blocks typed")
        << page
        << QString(page).replace(QStringLiteral("</ul>\n"), QStringLiteral("</ul>\nloose "));
    // Characters of two, three and four UTF-8 bytes, so byte places and character places differ
    // around the edit.
    const QString wide = QStringLiteral("<h1>\u00c9t\u00e9</h1>\n<p>\U0001F600 one</p>\n<p>two "
                                        "\u4e2d</p>\n<p>th\u00e9ree</p>\n");
    QTest::newRow("characters of two, three and four bytes around the edit")
        << wide << QString(wide).replace(QStringLiteral("two"), QStringLiteral("tw\u00f6o"));
    QTest::newRow("a character of four bytes typed at a part's start")
        << wide
        << QString(wide).replace(QStringLiteral("<p>two"), QStringLiteral("<p>\U0001F600two"));
    // é and è share their first UTF-8 byte, so the bytes differ only in the second.
    QTest::newRow("a character changed into another of the same first byte")
        << wide << QString(wide).replace(QStringLiteral("\u00e9ree"), QStringLiteral("\u00e8ree"));
    // U+FFFD typed into the text: such a cut must carry no partEnds, as checkPlaces requires.
    QTest::newRow("a replacement character in the text")
        << wide << QString(wide).replace(QStringLiteral("two"), QStringLiteral("\uFFFD"));
    QTest::newRow("script text swallowing the blocks after it")
        << page
        << QString(page).replace(QStringLiteral("<p>one</p>"), QStringLiteral("<script>one"));
}

void TestHtmlParts::partsAfterAnEdit()
{
    QFETCH(QString, before);
    QFETCH(QString, after);
    // Each page cut from the one before, there and back again, as typing and undoing it do.
    const PageCut first = cutPage(pageOf(before), {});
    // head is the text between <head> and </head>.
    QCOMPARE(first.head, QStringLiteral("\n<title>T</title>\n"));
    QCOMPARE(first.parts, topLevelParts(before));
    checkPlaces(first);
    const PageCut second = cutPage(pageOf(after), first);
    QCOMPARE(second.parts, topLevelParts(after));
    checkPlaces(second);
    // Cutting back to the first body, as an undo does, starting from the second cut.
    const PageCut third = cutPage(pageOf(before), second);
    QCOMPARE(third.parts, topLevelParts(before));
    checkPlaces(third);
}

void TestHtmlParts::bytesThatAreNotUtf8()
{
    // A byte that is not UTF-8 decodes as U+FFFD, one character for bytes of another length:
    // the parts are still right, and the next page is cut whole rather than from wrong places.
    QByteArray bad = pageOf(QStringLiteral("<p>a</p><p>b</p><p>c</p>"));
    // The literal is split so that b is not read as part of the \xfe escape.
    bad.replace("<p>b",
                "<p>\xff\xfe"
                "b");
    const PageCut cut = cutPage(bad, {});
    // The expected parts hold one U+FFFD for each of the two bad bytes here.
    QCOMPARE(cut.parts, topLevelParts(QStringLiteral("<p>a</p><p>\uFFFD\uFFFDb</p><p>c</p>")));
    QVERIFY(cut.partEnds.isEmpty());
    const QString edited = QStringLiteral("<p>a</p><p>b</p><p>cc</p>");
    // The previous cut has no byte places, yet this page must still come out right.
    const PageCut next = cutPage(pageOf(edited), cut);
    QCOMPARE(next.parts, topLevelParts(edited));
    checkPlaces(next);
    // And the other way: a good page, then one with such bytes between the common start and end.
    const PageCut after = cutPage(bad, next);
    // The bad page cut from a good one gives the same parts as when cut alone.
    QCOMPARE(after.parts, cut.parts);
}

QTEST_GUILESS_MAIN(TestHtmlParts)
#include "tst_htmlparts.moc"
