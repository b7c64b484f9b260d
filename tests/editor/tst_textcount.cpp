/*
 * Tests countLine, which returns a TextCount of words and characters for one line, and
 * readingMinutes, which turns a word count into minutes. In the rows, Markdown markers such as
 * heading hashes, list and quote markers, task boxes, link destinations and HTML tags are not
 * words. Characters count every character of the line as written, blanks and markup included, one
 * for each code point. With false as its second argument, countLine reads the text as a piece from
 * inside a line, where nothing at its start is a marker.
 */
#include "editor/textcount.h"

#include <QTest>

// Words and characters of a line as a writer counts them.
class TestTextCount : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void countLine_data();
    void countLine();
    void pieceFromInsideALineHasNoMarkers();
    void readingMinutesRoundUp();
};

void TestTextCount::countLine_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<qint64>("words");
    QTest::addColumn<qint64>("characters");
    QTest::newRow("empty") << QString() << 0LL << 0LL;
    QTest::newRow("plain words") << QStringLiteral("three plain words") << 3LL << 17LL;
    // Blanks and tabs only separate words, yet all 15 characters count.
    QTest::newRow("blanks around and between") << QStringLiteral("  two \t words  ") << 2LL << 15LL;
    // An apostrophe, a hyphen or dots between letters keep one word.
    QTest::newRow("apostrophe, hyphen and abbreviation are one word each")
        << QStringLiteral("don't well-known e.g.") << 3LL << 21LL;
    QTest::newRow("numbers are words") << QStringLiteral("in 2024 we") << 3LL << 10LL;
    QTest::newRow("lone punctuation is no word") << QStringLiteral("yes — no !") << 2LL << 10LL;
    QTest::newRow("heading hashes") << QStringLiteral("## Two words ##") << 2LL << 15LL;
    QTest::newRow("emphasis marks") << QStringLiteral("**bold** and *it*") << 3LL << 17LL;
    QTest::newRow("bullet marker") << QStringLiteral("- item text") << 2LL << 11LL;
    // The leading "  * " is a marker. The "+" between words has no letter or digit and is no word,
    // so "a" and "b" are the two.
    QTest::newRow("star marker; a lone plus in the text is no word")
        << QStringLiteral("  * a + b") << 2LL << 9LL;
    QTest::newRow("numbered marker is no word")
        << QStringLiteral("12. twelfth item") << 2LL << 16LL;
    // "3)" is a marker, leaving one word in eight characters.
    QTest::newRow("parenthesis marker") << QStringLiteral("3) third") << 1LL << 8LL;
    QTest::newRow("task box, open and done") << QStringLiteral("- [x] done task") << 2LL << 15LL;
    // "1.5" has no blank after its dot, so it is no marker but a word.
    QTest::newRow("a number starting prose is a word")
        << QStringLiteral("1.5 litres") << 2LL << 10LL;
    QTest::newRow("block quote with a list") << QStringLiteral("> > - quoted item") << 2LL << 17LL;
    // Only "see", "the", "page" and "now" count; the address and its quoted title do not. All 56
    // characters still count.
    QTest::newRow("link destination is not counted")
        << QStringLiteral("see [the page](http://example.org/a/b \"Title words\") now") << 4LL
        << 56LL;
    QTest::newRow("image keeps its alt text")
        << QStringLiteral("![a cat](images/cat.png)") << 2LL << 24LL;
    QTest::newRow("autolink and HTML tags")
        << QStringLiteral("<http://example.org> and <span class=\"x\">word</span>") << 2LL << 52LL;
    QTest::newRow("footnote reference") << QStringLiteral("claim[^note1] holds") << 2LL << 19LL;
    QTest::newRow("footnote definition keeps its prose")
        << QStringLiteral("[^note1]: The source.") << 2LL << 21LL;
    // A link definition counts no word at all, not even its quoted title.
    QTest::newRow("link reference definition")
        << QStringLiteral("[home]: http://example.org \"Home page\"") << 0LL << 38LL;
    QTest::newRow("code fence with its language") << QStringLiteral("```python") << 0LL << 9LL;
    QTest::newRow("horizontal rule") << QStringLiteral("- - -") << 0LL << 5LL;
    QTest::newRow("table row") << QStringLiteral("| Name | Value |") << 2LL << 16LL;
    // Each ideograph or kana is a word of its own.
    QTest::newRow("Chinese counts each character") << QStringLiteral("中文字符") << 4LL << 4LL;
    QTest::newRow("Japanese kana and kanji") << QStringLiteral("日本語のテキスト") << 8LL << 8LL;
    // Full-width punctuation is no word but still a character: 4 words, 6 characters.
    QTest::newRow("CJK punctuation is no word") << QStringLiteral("你好。世界！") << 4LL << 6LL;
    // The Latin runs count one word each beside three ideographs: 用, Qt, 写, 的 and editor make 5,
    // in 1+2+1+1+6 = 11 characters.
    QTest::newRow("Latin beside CJK is a word of its own")
        << QStringLiteral("用Qt写的editor") << 5LL << 11LL;
    QTest::newRow("Korean counts by blanks") << QStringLiteral("한국어 문장") << 2LL << 6LL;
    // Each of the first two takes two UTF-16 units but counts as one character, so the count is 5
    // and not 7.
    QTest::newRow("character outside the BMP counts once")
        << QStringLiteral("\U00020000\U0001F600 ok") << 2LL << 5LL;
}

void TestTextCount::countLine()
{
    QFETCH(QString, line);
    QFETCH(qint64, words);
    QFETCH(qint64, characters);
    const TextCount count = ::countLine(line);
    QCOMPARE(count.words, words);
    QCOMPARE(count.characters, characters);
}

void TestTextCount::pieceFromInsideALineHasNoMarkers()
{
    // The end of a selection that starts inside "see 1. item": "1." is prose there.
    QCOMPARE(::countLine(u"1. item", false).words, 2);
    QCOMPARE(::countLine(u"1. item", true).words, 1);
}

void TestTextCount::readingMinutesRoundUp()
{
    QCOMPARE(readingMinutes(0), 0);
    // Counts round up, so a single word is one minute, and one word past kWordsPerMinute is two.
    QCOMPARE(readingMinutes(1), 1);
    QCOMPARE(readingMinutes(kWordsPerMinute), 1);
    QCOMPARE(readingMinutes(kWordsPerMinute + 1), 2);
}

QTEST_GUILESS_MAIN(TestTextCount)
#include "tst_textcount.moc"
