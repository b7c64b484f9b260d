/*
 * Tests breakLongLines, which returns nothing when no line is over the limit. Otherwise it returns
 * the text with extra line breaks and the length of the longest original line. The table rows use
 * a limit of 8, and the last slot uses the default kLongLineLimit on a line of about a megabyte.
 */
#include "document/longlines.h"

#include <QTest>

// Breaking over-long lines for the eye: every piece fits, the pieces put back together are the
// line, and nothing else moves.
class TestLongLines : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void breaks_data();
    void breaks();
    void realLimitOnAMegabyteLine();
};

void TestLongLines::breaks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown"); // null: nothing to break

    const QString smile = QString::fromUtf8("\xF0\x9F\x99\x82"); // a surrogate pair
    QTest::newRow("no line over the limit") << QStringLiteral("12345678\nab\n") << QString();
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("one over, no space: cut at the limit")
        << QStringLiteral("123456789") << QStringLiteral("12345678\n9");
    // With a limit of 8, the space at index 6 lies in the last quarter, so the break falls after
    // it: "abcdef " (7 chars), then "gh ijk".
    QTest::newRow("after a space in the last quarter")
        << QStringLiteral("abcdef gh ijk") << QStringLiteral("abcdef \ngh ijk");
    // The only space is at index 1, outside the last quarter of 8, so the cut falls at 8: "a
    // bcdefg", then "hij".
    QTest::newRow("a space too early does not count")
        << QStringLiteral("a bcdefghij") << QStringLiteral("a bcdefg\nhij");
    QTest::newRow("several pieces, other lines and the last newline kept")
        << QStringLiteral("x\n11111111222222223\ny\n")
        << QStringLiteral("x\n11111111\n22222222\n3\ny\n");
    // A cut at 8 would split the pair at indexes 7 and 8, so the piece ends at 7 instead.
    QTest::newRow("a surrogate pair at the cut stays whole") << QStringLiteral("1234567") + smile
            + QStringLiteral("9") << QStringLiteral("1234567\n") + smile + QStringLiteral("9");
}

void TestLongLines::breaks()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    // The limit is passed explicitly as 8 for every row.
    const std::optional<BrokenLines> broken = breakLongLines(text, 8);
    QCOMPARE(broken.has_value(), !shown.isNull());
    if (!broken)
        return;
    QCOMPARE(broken->text, shown);
    qsizetype longest = 0;
    for (const QString &line : text.split(QLatin1Char('\n')))
        longest = qMax(longest, line.size());
    // longest is measured on the original lines in UTF-16 units, not on the broken pieces.
    QCOMPARE(broken->longest, longest);
}

void TestLongLines::realLimitOnAMegabyteLine()
{
    QString line;
    while (line.size() < 1024 * 1024)
        line += QStringLiteral("word after word, ");
    const QString text = QStringLiteral("# Title\n\n") + line + QStringLiteral("\nend\n");
    const std::optional<BrokenLines> broken = breakLongLines(text);
    QVERIFY(broken);
    QCOMPARE(broken->longest, line.size());
    const QStringList pieces = broken->text.split(QLatin1Char('\n'));
    for (const QString &piece : pieces)
        QVERIFY(piece.size() <= kLongLineLimit);
    // Breaks only after spaces here, so the pieces joined give the line back.
    QCOMPARE(pieces.mid(2, pieces.size() - 4).join(QString()), line);
    QCOMPARE(pieces.first(), QStringLiteral("# Title"));
    // The final newline is kept, so splitting leaves an empty last piece.
    QCOMPARE(pieces.last(), QString());
}

QTEST_GUILESS_MAIN(TestLongLines)
#include "tst_longlines.moc"
