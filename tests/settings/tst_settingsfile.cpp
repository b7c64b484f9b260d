/*
 * Checks the settings file helpers: leadingNumber reads the integer at the start of a line,
 * parseSettingsFile turns file bytes into the two stored list indexes, and formatSettingsFile
 * writes four lines from size, type, auto-save flag and auto-save time. The data rows fix the edge
 * cases: signs, blanks, fractions, saturation at the qint32 limits, non-ASCII digits, line
 * endings, byte-order marks, NUL bytes and indexes outside the lists. whatIsWrittenIsReadBack ties
 * writer and parser together over every index pair that fontSizeItems and fontNameItems allow.
 */
#include "settings/settingsfile.h"

#include <QTest>

#include <limits>

class TestSettingsFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void leadingNumberReadsTheNumberAtTheStart_data();
    void leadingNumberReadsTheNumberAtTheStart();
    void parseRestoresTheTwoIndexes_data();
    void parseRestoresTheTwoIndexes();
    void formatWritesFourLines_data();
    void formatWritesFourLines();
    void whatIsWrittenIsReadBack();
};

void TestSettingsFile::leadingNumberReadsTheNumberAtTheStart_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<qint32>("expected");

    // The saturation rows compare against these limits.
    constexpr qint32 kMax = std::numeric_limits<qint32>::max();
    constexpr qint32 kMin = std::numeric_limits<qint32>::min();
    QTest::newRow("digits") << "16" << 16;
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("word") << "True" << 0;
    // Reading stops at the first character that is not a digit, so "4abc" gives 4.
    QTest::newRow("digit then text") << "4abc" << 4;
    // Spaces and tabs before the sign are skipped; "\t3" in the next row gives 3.
    QTest::newRow("leading blanks and minus") << " -1" << -1;
    QTest::newRow("leading tab") << "\t3" << 3;
    QTest::newRow("plus sign") << "+5" << 5;
    QTest::newRow("fraction dropped") << "2.9" << 2;
    QTest::newRow("negative fraction dropped") << "-2.9" << -2;
    // A point with no digits before it yields nothing, so the result is 0.
    QTest::newRow("fraction without integer part") << ".5" << 0;
    QTest::newRow("second number ignored") << "3 4" << 3;
    // The sign must be followed directly by a digit; "- 3" yields 0, not 3 or -3.
    QTest::newRow("blank between sign and digits") << "- 3" << 0;
    QTest::newRow("sign alone") << "-" << 0;
    QTest::newRow("leading zeros") << "007" << 7;
    QTest::newRow("largest") << "2147483647" << kMax;
    // One above the largest value clamps to it rather than wrapping round to the smallest.
    QTest::newRow("above largest saturates") << "2147483648" << kMax;
    QTest::newRow("smallest") << "-2147483648" << kMin;
    // Too long even for a 64-bit value; the result still clamps instead of overflowing.
    QTest::newRow("far below smallest saturates") << "-99999999999999999999999" << kMin;
    QTest::newRow("far above largest saturates") << "99999999999999999999999" << kMax;
    // Only ASCII 0 to 9 count as digits, so Unicode decimal digits give 0.
    QTest::newRow("Arabic-Indic digit is not a digit") << QString::fromUtf8("\u0663") << 0;
    QTest::newRow("full-width digit is not a digit") << QString::fromUtf8("\uff13") << 0;
}

void TestSettingsFile::leadingNumberReadsTheNumberAtTheStart()
{
    QFETCH(QString, line);
    QFETCH(qint32, expected);
    QCOMPARE(leadingNumber(line), expected);
}

void TestSettingsFile::parseRestoresTheTwoIndexes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qint32>("fontSize");
    QTest::addColumn<qint32>("fontType");

    // 6 and 3 are accepted, while the rows below show 7 and 4 falling back, so each index is
    // checked against its own list.
    QTest::newRow("largest indexes") << QByteArray("6\n3\n") << 6 << 3;
    QTest::newRow("four lines") << QByteArray("3\n1\nTrue\n25\n") << 3 << 1;
    // A missing second line leaves the font type at 0.
    QTest::newRow("single line") << QByteArray("2") << 2 << 0;
    QTest::newRow("single line with terminator") << QByteArray("2\n") << 2 << 0;
    QTest::newRow("digit then text") << QByteArray("4abc\n2\n") << 4 << 2;
    // -1 and 9 are both out of range and each falls back to 0 independently.
    QTest::newRow("negative and beyond the list") << QByteArray(" -1\n9\n") << 0 << 0;
    QTest::newRow("size just beyond its list") << QByteArray("7\n3\n") << 0 << 3;
    QTest::newRow("font just beyond its list") << QByteArray("6\n4\n") << 6 << 0;
    // The values saturate to the qint32 limits, which are then out of range and so become 0.
    QTest::newRow("huge") << QByteArray("99999999999\n-99999999999\n") << 0 << 0;
    QTest::newRow("empty file") << QByteArray() << 0 << 0;
    // An empty first line reads as 0, and the second line still gives 3.
    QTest::newRow("empty first line") << QByteArray("\n3\n") << 0 << 3;
    QTest::newRow("fractions") << QByteArray("2.9\n1.5\n") << 2 << 1;
    // CRLF and bare CR both end a line, so the "\r" never becomes part of the next number.
    QTest::newRow("CRLF") << QByteArray("5\r\n2\r\n") << 5 << 2;
    QTest::newRow("CR only") << QByteArray("5\r2\r") << 5 << 2;
    // A leading UTF-8 byte-order mark is skipped before the first number.
    QTest::newRow("UTF-8 byte-order mark") << QByteArray("\xEF\xBB\xBF"
                                                         "3\n1\n")
                                           << 3 << 1;
    // The explicit length 10 keeps the embedded NUL bytes; the file is read as bytes, not decoded
    // as UTF-16, so both indexes become 0.
    QTest::newRow("UTF-16 file") << QByteArray("\xFF\xFE"
                                               "3\0\n\0"
                                               "1\0\n\0",
                                               10)
                                 << 0 << 0;
    QTest::newRow("NUL bytes") << QByteArray("\0\0\0\n\0", 5) << 0 << 0;
    // A NUL byte after a digit ends the number as any other text would, giving 3.
    QTest::newRow("NUL after the digit") << QByteArray("3\0\n1\n", 5) << 3 << 1;
    QTest::newRow("garbage bytes") << QByteArray("\x80\x81\xfe\xff\x01\x02garbage\n\xc3") << 0 << 0;
    // "Monaco" reads as 0, and 24 is beyond the font list, so it also gives 0.
    QTest::newRow("words") << QByteArray("Monaco\n24\n") << 0 << 0;
}

void TestSettingsFile::parseRestoresTheTwoIndexes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(qint32, fontSize);
    QFETCH(qint32, fontType);
    const StoredFontChoice choice = parseSettingsFile(bytes);
    QCOMPARE(choice.fontSize, fontSize);
    QCOMPARE(choice.fontType, fontType);
}

void TestSettingsFile::formatWritesFourLines_data()
{
    QTest::addColumn<qint32>("fontSize");
    QTest::addColumn<qint32>("fontType");
    QTest::addColumn<bool>("autoSave");
    QTest::addColumn<qint32>("autoSaveTime");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("initial values") << 0 << 0 << false << 0 << QByteArray("0\n0\nFalse\n0\n");
    QTest::newRow("14 pt Courier New") << 3 << 1 << false << 0 << QByteArray("3\n1\nFalse\n0\n");
    QTest::newRow("auto-save on") << 6 << 3 << true << 25 << QByteArray("6\n3\nTrue\n25\n");
    // Values are written as given, without being clamped to the lists.
    QTest::newRow("negative values")
        << -1 << -20 << false << -300 << QByteArray("-1\n-20\nFalse\n-300\n");
    QTest::newRow("extremes") << std::numeric_limits<qint32>::max()
                              << std::numeric_limits<qint32>::min() << false << 0
                              << QByteArray("2147483647\n-2147483648\nFalse\n0\n");
}

void TestSettingsFile::formatWritesFourLines()
{
    QFETCH(qint32, fontSize);
    QFETCH(qint32, fontType);
    QFETCH(bool, autoSave);
    QFETCH(qint32, autoSaveTime);
    QFETCH(QByteArray, expected);
    // The braced values go in the order fontSize, fontType, autoSave, autoSaveTime.
    QCOMPARE(formatSettingsFile({fontSize, fontType, autoSave, autoSaveTime}), expected);
}

void TestSettingsFile::whatIsWrittenIsReadBack()
{
    // Every pair of list indexes survives a round trip through the file.
    for (qint32 size = 0; size < fontSizeItems().size(); ++size) {
        // The upper bounds come from the same lists the parser checks against, so only valid pairs
        // are tried.
        for (qint32 type = 0; type < fontNameItems().size(); ++type) {
            // The auto-save values are arbitrary; parsing returns only the two indexes, so they
            // cannot affect the comparison.
            const QByteArray bytes = formatSettingsFile({size, type, true, 42});
            // The extra parentheses keep the comma inside the braces from splitting the QCOMPARE
            // macro's arguments.
            QCOMPARE(parseSettingsFile(bytes), (StoredFontChoice {size, type}));
        }
    }
}

QTEST_GUILESS_MAIN(TestSettingsFile)
#include "tst_settingsfile.moc"
