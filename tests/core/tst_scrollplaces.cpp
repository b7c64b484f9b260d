/*
 * Tests two things. markdownHeadingLines finds the zero-based lines that start Markdown headings.
 * placeOfLine and lineOfPlace turn a fractional line into a section and a fraction within it, and
 * back again. Sections are bounded by the heading lines. Section -1 is the text before the first
 * heading, and the last section runs to lineCount.
 */
#include "document/scrollplaces.h"

#include <QTest>

// Scroll sync's sections: which lines of the text are headings, and places within sections.
class TestScrollPlaces : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void headingLines_data();
    void headingLines();
    void placeOfLine_data();
    void placeOfLine();
    void placesAndLinesAreInverse();
};

void TestScrollPlaces::headingLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("lines");
    QTest::newRow("no headings") << QStringLiteral("text\n\nmore\n") << QList<int> {};
    QTest::newRow("ATX levels one to six")
        << QStringLiteral("# A\ntext\n###### F\n") << QList<int> {0, 2};
    QTest::newRow("seven hashes are text") << QStringLiteral("####### G\n") << QList<int> {};
    QTest::newRow("hash without a blank is text") << QStringLiteral("#hashtag\n") << QList<int> {};
    QTest::newRow("empty heading") << QStringLiteral("#\n") << QList<int> {0};
    QTest::newRow("indented four blanks is code")
        << QStringLiteral("    # code\n") << QList<int> {};
    // A setext heading is reported at its text line (0 and 3), not at the underline below it.
    QTest::newRow("setext = and -")
        << QStringLiteral("Title\n=====\n\nPart\n---\n") << QList<int> {0, 3};
    QTest::newRow("rule after a blank line is no heading")
        << QStringLiteral("text\n\n---\n") << QList<int> {};
    QTest::newRow("fenced code hides headings")
        << QStringLiteral("```\n# not\n```\n# yes\n") << QList<int> {3};
    QTest::newRow("tilde fence needs a tilde fence to close")
        << QStringLiteral("~~~\n```\n# not\n~~~\n# yes\n") << QList<int> {4};
    QTest::newRow("unclosed fence hides the rest")
        << QStringLiteral("```\n# not\n# not either\n") << QList<int> {};
    QTest::newRow("metadata block is skipped")
        << QStringLiteral("Title: x\nCSS: a.css\n\n# First\n") << QList<int> {3};
    // The last line has no newline after it and is still read as a heading.
    QTest::newRow("CRLF-free lines only: a heading at the end")
        << QStringLiteral("text\n\n## Last") << QList<int> {2};
}

void TestScrollPlaces::headingLines()
{
    QFETCH(QString, text);
    QFETCH(QList<int>, lines);
    QCOMPARE(markdownHeadingLines(text), lines);
}

void TestScrollPlaces::placeOfLine_data()
{
    QTest::addColumn<QList<int>>("headings");
    QTest::addColumn<double>("line");
    QTest::addColumn<int>("lineCount");
    QTest::addColumn<int>("section");
    QTest::addColumn<double>("fraction");
    // With headings at 10, 20 and 40, section 0 is 10..20, section 1 is 20..40 and section 2 is
    // 40..lineCount. Each fraction is the distance into the section divided by the section's
    // length.
    const QList<int> h {10, 20, 40};
    QTest::newRow("top of the text") << h << 0.0 << 100 << -1 << 0.0;
    QTest::newRow("half way to the first heading") << h << 5.0 << 100 << -1 << 0.5;
    QTest::newRow("on a heading") << h << 20.0 << 100 << 1 << 0.0;
    QTest::newRow("a quarter into a section") << h << 25.0 << 100 << 1 << 0.25;
    QTest::newRow("last section runs to the end") << h << 70.0 << 100 << 2 << 0.5;
    // A line past lineCount is clamped to fraction 1.0 of the last section.
    QTest::newRow("past the end") << h << 130.0 << 100 << 2 << 1.0;
    // Without headings, the whole text is section -1: 25 / 100 = 0.25.
    QTest::newRow("no headings at all") << QList<int> {} << 25.0 << 100 << -1 << 0.25;
    QTest::newRow("heading on the first line") << QList<int> {0} << 0.0 << 10 << 0 << 0.0;
    // A lineCount of zero gives fraction 0, not a division by zero.
    QTest::newRow("empty text") << QList<int> {} << 0.0 << 0 << -1 << 0.0;
}

void TestScrollPlaces::placeOfLine()
{
    QFETCH(QList<int>, headings);
    QFETCH(double, line);
    QFETCH(int, lineCount);
    QFETCH(int, section);
    QFETCH(double, fraction);
    const ScrollPlace place = ::placeOfLine(headings, line, lineCount);
    QCOMPARE(place.section, section);
    QCOMPARE(place.fraction, fraction);
}

void TestScrollPlaces::placesAndLinesAreInverse()
{
    const QList<int> headings {3, 9, 10, 30};
    // Half-line steps cover every section, including the one-line section 9..10, and the round
    // trip must be exact.
    for (double line = 0; line < 50; line += 0.5) {
        const double back = lineOfPlace(headings, ::placeOfLine(headings, line, 50), 50);
        QCOMPARE(back, line);
    }
    // A place the page has but the text lacks (more headings there) ends at the last one.
    QCOMPARE(lineOfPlace(headings, {9, 0.5}, 50), 40.0);
}

QTEST_GUILESS_MAIN(TestScrollPlaces)
#include "tst_scrollplaces.moc"
