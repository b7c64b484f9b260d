/*
 * Tests the widget-free functions behind the find bar: compileQuery() turns the query text and its
 * three options into a FindPattern, matchesInLine() lists the matches of that expression in one
 * line, and replacementFor() builds the text put in for a match. A FindPattern with a null
 * expression means nothing can be searched; its error text says why for a bad pattern and stays
 * empty for an empty query. No window is needed, so the test runs without a GUI.
 */
#include "editor/findquery.h"

#include <QTest>

// The find bar's options as the expression a line is searched with, and the text a
// replacement puts in.
class TestFindQuery : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void matches_data();
    void matches();
    void badPatternSaysWhatIsWrong();
    void emptyQueryFindsNothing();
    void replacement_data();
    void replacement();
};

void TestFindQuery::matches_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<bool>("wholeWords");
    QTest::addColumn<bool>("regularExpression");
    // Each match is written as "start+length" so that a whole line's matches compare in one
    // QStringList and a failure prints readable numbers.
    QTest::addColumn<QStringList>("found"); // "start+length"

    QTest::newRow("any case by default")
        << "Cat cat CAT"
        << "cat" << false << false << false << QStringList {"0+3", "4+3", "8+3"};
    QTest::newRow("match case") << "Cat cat CAT"
                                << "cat" << true << false << false << QStringList {"4+3"};
    QTest::newRow("any case beyond ASCII")
        << "Émile ÉMILE"
        << "émile" << false << false << false << QStringList {"0+5", "6+5"};
    // Only the "cat" at 0 and the one at 19 before the full stop stand alone; "catalog" and
    // "bobcat" have word characters touching the match.
    QTest::newRow("whole words skip words that hold it")
        << "cat catalog bobcat cat."
        << "cat" << false << true << false << QStringList {"0+3", "19+3"};
    QTest::newRow("whole words: accented letters are letters")
        << "naïve naïveté"
        << "naïve" << false << true << false << QStringList {"0+5"};
    // The query ends in punctuation, yet "c++x" is still skipped because a word character follows
    // the match.
    QTest::newRow("whole words with punctuation at the edge")
        << "c++ and c++x"
        << "c++" << false << true << false << QStringList {"0+3"};
    QTest::newRow("plain text: pattern characters are themselves")
        << "a.b axb (x)"
        << "a.b" << false << false << false << QStringList {"0+3"};
    QTest::newRow("plain text with brackets")
        << "f(x) and f(y)"
        << "f(x)" << false << false << false << QStringList {"0+4"};
    QTest::newRow("regular expression")
        << "a.b axb"
        << "a.b" << false << false << true << QStringList {"0+3", "4+3"};
    QTest::newRow("regular expression classes")
        << "x 12 y 345"
        << "\\d+" << false << false << true << QStringList {"2+2", "7+3"};
    // "x*" also matches the empty string at each position; only the non-empty run at 1 of length 2
    // is reported.
    QTest::newRow("empty matches are skipped")
        << "axxb"
        << "x*" << false << false << true << QStringList {"1+2"};
    // Whole words apply to the whole alternation, so "cats" yields neither "cat" nor anything
    // else.
    QTest::newRow("whole words around an alternation")
        << "cat dog cats"
        << "cat|dog" << false << true << true << QStringList {"0+3", "4+3"};
    QTest::newRow("no match") << "nothing here"
                              << "zebra" << false << false << false << QStringList {};
}

void TestFindQuery::matches()
{
    QFETCH(QString, line);
    QFETCH(QString, text);
    QFETCH(bool, matchCase);
    QFETCH(bool, wholeWords);
    QFETCH(bool, regularExpression);
    QFETCH(QStringList, found);
    // The braces fill the query in the order text, match case, whole words, regular expression,
    // the same order as the data columns.
    const FindPattern pattern = compileQuery({text, matchCase, wholeWords, regularExpression});
    QVERIFY2(pattern.expression, qPrintable(pattern.error));
    QStringList got;
    for (const LineMatch &m : matchesInLine(*pattern.expression, line))
        got << QStringLiteral("%1+%2").arg(m.start).arg(m.length);
    QCOMPARE(got, found);
}

void TestFindQuery::badPatternSaysWhatIsWrong()
{
    // Both whole-words settings are tried, so wrapping the pattern for whole words must neither
    // hide nor change the error.
    for (const bool wholeWords : {false, true}) {
        const FindPattern pattern = compileQuery({QStringLiteral("a(b"), false, wholeWords, true});
        QVERIFY(!pattern.expression);
        QVERIFY2(pattern.error.contains(QLatin1String("missing closing parenthesis")),
                 qPrintable(pattern.error));
    }
    // The same text as plain text is fine.
    QVERIFY(compileQuery({QStringLiteral("a(b"), false, false, false}).expression);
}

void TestFindQuery::emptyQueryFindsNothing()
{
    // An empty query gives no expression and no error, which lets a caller tell "nothing to find"
    // apart from a bad pattern.
    const FindPattern pattern = compileQuery({QString(), false, false, true});
    QVERIFY(!pattern.expression);
    QVERIFY(pattern.error.isEmpty());
}

void TestFindQuery::replacement_data()
{
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<bool>("regularExpression");
    QTest::addColumn<QString>("result");
    // The test matches "(\w+) (\w+)" against "hello world", so \1 is "hello", \2 is "world" and \0
    // is the whole match.
    QTest::newRow("groups swapped") << "\\2 \\1" << true << "world hello";
    QTest::newRow("whole match") << "<\\0>" << true << "<hello world>";
    QTest::newRow("line break and tab") << "a\\nb\\tc" << true << "a\nb\tc";
    // The C++ literal is the three characters \\1: the escaped backslash gives one backslash, and
    // the "1" after it stays a plain digit.
    QTest::newRow("escaped backslash") << "\\\\1" << true << "\\1";
    // There is no fifth group, so \5 puts in nothing and only the brackets remain.
    QTest::newRow("missing group is empty") << "[\\5]" << true << "[]";
    QTest::newRow("trailing backslash kept") << "end\\" << true << "end\\";
    // Without the regular expression option, backslashes and digits are inserted exactly as typed.
    QTest::newRow("plain text replaces as typed") << "\\2 \\1" << false << "\\2 \\1";
}

void TestFindQuery::replacement()
{
    QFETCH(QString, replacement);
    QFETCH(bool, regularExpression);
    QFETCH(QString, result);
    const QRegularExpression expression(QStringLiteral("(\\w+) (\\w+)"));
    const QRegularExpressionMatch match = expression.match(QStringLiteral("hello world"));
    QVERIFY(match.hasMatch());
    QCOMPARE(replacementFor(match, replacement, regularExpression), result);
}

QTEST_GUILESS_MAIN(TestFindQuery)
#include "tst_findquery.moc"
