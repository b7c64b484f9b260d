/*
 * Checks the document codec in both directions: decodeDocument turns file bytes into text plus a
 * DocumentFormat (encoding and line ending), or gives nothing for bytes it takes as binary, and
 * encodeDocument turns text back into bytes under a format. Most tests decode first, optionally
 * edit the text, then encode with the decoded format, so every check depends on that format being
 * passed on unchanged. The mixed-file cases also check the EncodedDocument fields text and
 * newCharacter, which report when encoding changed what the file holds. They then require that
 * reading the result back and saving it again gives the same bytes.
 */
#include "files/documentcodec.h"

#include <QTest>

// Registering both enums lets QTest hold them as data columns and compare them with QTEST.
Q_DECLARE_METATYPE(TextEncoding)
Q_DECLARE_METATYPE(LineEnding)

class TestDocumentCodec : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void roundTrip_data();
    void roundTrip();
    void editedTextKeepsTheFileFormat_data();
    void editedTextKeepsTheFileFormat();
    void binaryIsNotText_data();
    void binaryIsNotText();
    void latin1GainsCharactersOutsideIt();
    void mixedFilesAreEncodedOnce_data();
    void mixedFilesAreEncodedOnce();
    void strayBytesSurviveEdits();
};

void TestDocumentCodec::strayBytesSurviveEdits()
{
    // Typing a character outside Latin-1 into a UTF-8 file with a stray byte must neither
    // re-encode the other characters nor lose the byte.
    const std::optional<DecodedDocument> decoded = decodeDocument("caf\xC3\xA9 \x80\n");
    QVERIFY(decoded);
    QCOMPARE(decoded->format.encoding, TextEncoding::Utf8);
    const EncodedDocument encoded
        = encodeDocument(decoded->text + QStringLiteral("\u20AC"), decoded->format);
    // The expected bytes are the original ones untouched, 0x80 included, followed by the
    // three-byte UTF-8 form of the euro sign.
    QCOMPARE(encoded.bytes, QByteArray("caf\xC3\xA9 \x80\n\xE2\x82\xAC"));
}

// Each row pairs file bytes with the text and format decoding must give; roundTrip then requires
// that encoding that text with that format returns the bytes exactly.
void TestDocumentCodec::roundTrip_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<TextEncoding>("encoding");
    QTest::addColumn<LineEnding>("lineEnding");

    // An empty file is still text, and its format is UTF-8 with LF.
    QTest::newRow("empty file") << QByteArray() << QString() << TextEncoding::Utf8
                                << LineEnding::Lf;
    // No final line end: encoding must not add one.
    QTest::newRow("utf-8 with LF, no final line end")
        << QByteArray("# T\xC3\xADtulo\n\nb\xE2\x80\x94z") << QStringLiteral("# Título\n\nb—z")
        << TextEncoding::Utf8 << LineEnding::Lf;
    // The BOM is not part of the text; it lives in the format as Utf8WithBom and is written back
    // in front.
    QTest::newRow("utf-8 with BOM") << QByteArray("\xEF\xBB\xBF# H\n") << QStringLiteral("# H\n")
                                    << TextEncoding::Utf8WithBom << LineEnding::Lf;
    // Each CRLF becomes \n in the text and the CrLf format brings it back; the blank line is two
    // CRLFs in a row.
    QTest::newRow("CRLF") << QByteArray("a\r\nb\r\n\r\nc") << QStringLiteral("a\nb\n\nc")
                          << TextEncoding::Utf8 << LineEnding::CrLf;
    QTest::newRow("lone CR") << QByteArray("a\rb\r") << QStringLiteral("a\nb\n")
                             << TextEncoding::Utf8 << LineEnding::Cr;
    // 0xE9 followed by a space and 0xEF followed by v are no valid sequences, so with only stray
    // bytes the file is read as Latin-1, one character per byte.
    QTest::newRow("latin-1 (not valid utf-8)")
        << QByteArray("caf\xE9 na\xEFve\r\n") << QStringLiteral("café naïve\n")
        << TextEncoding::Latin1 << LineEnding::CrLf;
    // These characters must pass through as they are: U+2028 is not turned into a line end, nor
    // U+00A0 into a space.
    QTest::newRow("no-break space and line separator survive")
        << QByteArray("a\xC2\xA0"
                      "b\xE2\x80\xA8"
                      "c")
        << QStringLiteral("a\u00A0b\u2028c") << TextEncoding::Utf8 << LineEnding::Lf;
    // UTF-8 but for stray bytes: each kept as a lone surrogate, written back as itself.
    QTest::newRow("utf-8 with one stray byte")
        << QByteArray("caf\xC3\xA9 \xFF na\xC3\xAFve\n")
        << QStringLiteral("café ") + QChar(0xDCFF) + QStringLiteral(" naïve\n")
        << TextEncoding::Utf8 << LineEnding::Lf;
    // A three-byte lead with only one continuation byte gives two stray bytes, U+DCE2 and U+DC82,
    // while the emoji's four bytes decode as one character.
    QTest::newRow("utf-8 with a cut sequence and an emoji")
        << QByteArray("\xE2\x82 \xF0\x9F\x98\x80 \xC3\xA9")
        << QString(QChar(0xDCE2)) + QChar(0xDC82) + QStringLiteral(" \U0001F600 é")
        << TextEncoding::Utf8 << LineEnding::Lf;
    // ED A0 80 has the shape of a sequence but would stand for a surrogate, so its three bytes
    // stay stray bytes; the four é sequences outnumber those three, which keeps the file UTF-8.
    QTest::newRow("encoded surrogate is not text but bytes")
        << QByteArray("\xED\xA0\x80 \xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9")
        << QString(QChar(0xDCED)) + QChar(0xDCA0) + QChar(0xDC80) + QStringLiteral(" éééé")
        << TextEncoding::Utf8 << LineEnding::Lf;
}

// Decodes, checks text and format against the row, then encodes the decoded text with the decoded
// format and requires the original bytes and the same format.
void TestDocumentCodec::roundTrip()
{
    QFETCH(QByteArray, bytes);
    const std::optional<DecodedDocument> decoded = decodeDocument(bytes);
    QVERIFY(decoded);
    QTEST(decoded->text, "text");
    QTEST(decoded->format.encoding, "encoding");
    QTEST(decoded->format.lineEnding, "lineEnding");
    const EncodedDocument encoded = encodeDocument(decoded->text, decoded->format);
    QCOMPARE(encoded.bytes, bytes);
    QCOMPARE(encoded.format, decoded->format);
}

// Each row decodes original and encodes edited with that decoded format: new lines, the BOM and
// Latin-1 follow the file, not the text typed.
void TestDocumentCodec::editedTextKeepsTheFileFormat_data()
{
    QTest::addColumn<QByteArray>("original");
    QTest::addColumn<QString>("edited");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("CRLF file gains a line")
        << QByteArray("a\r\nb") << QStringLiteral("a\nb\nc") << QByteArray("a\r\nb\r\nc");
    QTest::newRow("CR file gains a line")
        << QByteArray("a\rb") << QStringLiteral("a\nX\nb") << QByteArray("a\rX\rb");
    QTest::newRow("BOM stays") << QByteArray("\xEF\xBB\xBFx") << QStringLiteral("xy")
                               << QByteArray("\xEF\xBB\xBFxy");
    // Two stray bytes and no sequence make the file Latin-1; the added ! fits Latin-1, so every
    // character stays one byte.
    QTest::newRow("latin-1 stays latin-1")
        << QByteArray("\xE9t\xE9") << QStringLiteral("été!") << QByteArray("\xE9t\xE9!");
    // Two CRLF against one LF: CRLF wins, and every line end, the LF one too, is written as CRLF.
    QTest::newRow("mixed ends: the most frequent wins")
        << QByteArray("a\r\nb\r\nc\nd") << QStringLiteral("a\nb\nc\nd")
        << QByteArray("a\r\nb\r\nc\r\nd");
}

void TestDocumentCodec::editedTextKeepsTheFileFormat()
{
    QFETCH(QByteArray, original);
    QFETCH(QString, edited);
    const std::optional<DecodedDocument> decoded = decodeDocument(original);
    QVERIFY(decoded);
    QTEST(encodeDocument(edited, decoded->format).bytes, "expected");
}

void TestDocumentCodec::binaryIsNotText_data()
{
    // Rows of bytes decodeDocument must refuse; each size is given explicitly because the data
    // holds NUL bytes that would end a C string early.
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("PNG header") << QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16);
    // UTF-16 text with its byte order mark is refused too, not decoded.
    QTest::newRow("UTF-16 text") << QByteArray("\xFF\xFE"
                                               "a\0b\0",
                                               6);
    // A single NUL, even as the last byte, is enough for the bytes not to count as text.
    QTest::newRow("a single NUL at the end") << QByteArray("text\0", 5);
}

void TestDocumentCodec::binaryIsNotText()
{
    QFETCH(QByteArray, bytes);
    QVERIFY(!decodeDocument(bytes));
}

void TestDocumentCodec::latin1GainsCharactersOutsideIt()
{
    // A character Latin-1 cannot hold must not be lost: the document is written as UTF-8.
    const DocumentFormat latin1 {TextEncoding::Latin1, LineEnding::Lf};
    // é fits Latin-1 but € does not, so the whole text, é included, comes out as UTF-8 and the
    // returned format says Utf8.
    const EncodedDocument encoded = encodeDocument(QStringLiteral("\u00E9 \u20AC"), latin1);
    QCOMPARE(encoded.format.encoding, TextEncoding::Utf8);
    QCOMPARE(encoded.bytes, QByteArray("\xC3\xA9 \xE2\x82\xAC"));
}

// Files with UTF-8 sequences and stray bytes, edited. One read as Latin-1 (more stray bytes than
// sequences) that gains a character outside Latin-1 becomes UTF-8 once: what was UTF-8 already
// keeps its bytes and now reads as its characters, every other byte becomes its Latin-1
// character in UTF-8. Saving again what the file then holds writes the same bytes.
void TestDocumentCodec::mixedFilesAreEncodedOnce_data()
{
    QTest::addColumn<QByteArray>("original");
    QTest::addColumn<int>("at"); // where `typed` goes into the text read; -1: at the end
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<TextEncoding>("encoding");
    QTest::addColumn<QString>("reread"); // the text the bytes hold, when not the edited text
    // The character that forced the change of encoding; empty in the rows where the encoding does
    // not change.
    QTest::addColumn<QString>("newCharacter");

    const QString euro = QStringLiteral("\u20AC");
    // One sequence against three stray bytes reads as Latin-1, so C3 A9 is two characters in the
    // text; once € is added, C3 A9 is kept as is and E9, E8 and FF become their two-byte UTF-8
    // forms, and reread shows the kept sequence as é.
    QTest::newRow("read as Latin-1, gains the euro")
        << QByteArray("caf\xC3\xA9 \xE9\xE8\xFF\n") << -1 << euro
        << QByteArray("caf\xC3\xA9 \xC3\xA9\xC3\xA8\xC3\xBF\n\xE2\x82\xAC") << TextEncoding::Utf8
        << QStringLiteral("caf\u00E9 \u00E9\u00E8\u00FF\n\u20AC") << euro;
    // The CRLF line ending is kept through the change of encoding, while the reread text holds \n.
    QTest::newRow("read as Latin-1 with CRLF, gains omega")
        << QByteArray("\xC3\xA9\r\n\xE9\xE8\r\n") << -1 << QStringLiteral("\u03A9")
        << QByteArray("\xC3\xA9\r\n\xC3\xA9\xC3\xA8\r\n\xCE\xA9") << TextEncoding::Utf8
        << QStringLiteral("\u00E9\n\u00E9\u00E8\n\u03A9") << QStringLiteral("\u03A9");
    // at 0 inserts before everything, so the emoji's four bytes come first; the CR line ends stay
    // CR.
    QTest::newRow("read as Latin-1 with CR, gains an emoji")
        << QByteArray("\xC3\xA9\r\xE9\xE8\r") << 0 << QStringLiteral("\U0001F600")
        << QByteArray("\xF0\x9F\x98\x80\xC3\xA9\r\xC3\xA9\xC3\xA8\r") << TextEncoding::Utf8
        << QStringLiteral("\U0001F600\u00E9\n\u00E9\u00E8\n") << QStringLiteral("\U0001F600");
    QTest::newRow("four-byte sequence kept")
        << QByteArray("\xF0\x9F\x98\x80 \xE9\xE9") << -1 << euro
        << QByteArray("\xF0\x9F\x98\x80 \xC3\xA9\xC3\xA9\xE2\x82\xAC") << TextEncoding::Utf8
        << QStringLiteral("\U0001F600 \u00E9\u00E9\u20AC") << euro;
    QTest::newRow("sequence next to a stray byte")
        << QByteArray("\xC3\xA9\xE9 \xE8") << -1 << euro
        << QByteArray("\xC3\xA9\xC3\xA9 \xC3\xA8\xE2\x82\xAC") << TextEncoding::Utf8
        << QStringLiteral("\u00E9\u00E9 \u00E8\u20AC") << euro;
    // C0 AF is an overlong form and ED A0 80 a surrogate form, so with E9 they are six stray bytes
    // against one sequence; each is rewritten as its Latin-1 character in UTF-8, while the real é
    // sequence is kept.
    QTest::newRow("overlong and surrogate forms are stray bytes")
        << QByteArray("\xC0\xAF \xED\xA0\x80 \xC3\xA9 \xE9") << -1 << euro
        << QByteArray("\xC3\x80\xC2\xAF \xC3\xAD\xC2\xA0\xC2\x80 \xC3\xA9 \xC3\xA9\xE2\x82\xAC")
        << TextEncoding::Utf8
        << QStringLiteral("\u00C0\u00AF \u00ED\u00A0\u0080 \u00E9 \u00E9\u20AC") << euro;
    // Read as Latin-1 the text is Ã © é é; inserting at 1 puts € between Ã and ©, so C3 and A9 no
    // longer form a sequence and each is written as its own character (C3 83, C2 A9); reread is
    // null as the bytes read back as the edited text.
    QTest::newRow("character typed inside a sequence splits it")
        << QByteArray("\xC3\xA9\xE9\xE9") << 1 << euro
        << QByteArray("\xC3\x83\xE2\x82\xAC\xC2\xA9\xC3\xA9\xC3\xA9") << TextEncoding::Utf8
        << QString() << euro;
    // No sequence was in the file, so the edited text is already what the bytes hold and text
    // stays null.
    QTest::newRow("pure Latin-1 gains the euro: nothing read again")
        << QByteArray("caf\xE9\n") << -1 << euro << QByteArray("caf\xC3\xA9\n\xE2\x82\xAC")
        << TextEncoding::Utf8 << QString() << euro;
    // ! fits Latin-1, so the bytes stay as they were with ! appended, and the format stays
    // Latin-1.
    QTest::newRow("read as Latin-1, gains a Latin-1 character: byte for byte")
        << QByteArray("caf\xC3\xA9 \xE9\xE8\xFF") << -1 << QStringLiteral("!")
        << QByteArray("caf\xC3\xA9 \xE9\xE8\xFF!") << TextEncoding::Latin1 << QString()
        << QString();
    // Two sequences against one stray byte read as UTF-8; E9 is written back as itself and the
    // encoding does not change, so newCharacter is empty.
    QTest::newRow("read as UTF-8 with a stray byte, gains the euro")
        << QByteArray("caf\xC3\xA9 na\xC3\xAFve \xE9") << -1 << euro
        << QByteArray("caf\xC3\xA9 na\xC3\xAFve \xE9\xE2\x82\xAC") << TextEncoding::Utf8
        << QString() << QString();
    // The BOM keeps the file UTF-8 even though stray bytes outnumber sequences; the encoding stays
    // Utf8WithBom.
    QTest::newRow("UTF-8 with BOM and stray bytes, gains the euro")
        << QByteArray("\xEF\xBB\xBF\xE9\xE9 \xC3\xA9") << -1 << euro
        << QByteArray("\xEF\xBB\xBF\xE9\xE9 \xC3\xA9\xE2\x82\xAC") << TextEncoding::Utf8WithBom
        << QString() << QString();
}

// Decodes, inserts typed, encodes, and checks bytes, encoding, line ending, reread text and new
// character; then decodes the written bytes and encodes them once more, requiring the same bytes.
void TestDocumentCodec::mixedFilesAreEncodedOnce()
{
    QFETCH(QByteArray, original);
    QFETCH(int, at);
    QFETCH(QString, typed);
    QFETCH(QString, reread);
    QFETCH(QString, newCharacter);
    const std::optional<DecodedDocument> decoded = decodeDocument(original);
    QVERIFY(decoded);
    QString edited = decoded->text;
    // at -1 means append: the text is inserted at edited.size().
    edited.insert(at < 0 ? edited.size() : at, typed);
    const EncodedDocument encoded = encodeDocument(edited, decoded->format);
    QTEST(encoded.bytes, "expected");
    QTEST(encoded.format.encoding, "encoding");
    QCOMPARE(encoded.format.lineEnding, decoded->format.lineEnding);
    // Nullness is compared on its own because QString equality treats a null string and an empty
    // one as equal.
    QCOMPARE(encoded.text.isNull(), reread.isNull());
    QCOMPARE(encoded.text, reread);
    QCOMPARE(encoded.newCharacter, newCharacter);
    // The file now holds this text, and it is read back as such ...
    const QString held = encoded.text.isNull() ? edited : encoded.text;
    const std::optional<DecodedDocument> back = decodeDocument(encoded.bytes);
    QVERIFY(back);
    QCOMPARE(back->text, held);
    // ... and written again as the same bytes: nothing is encoded twice.
    const EncodedDocument again = encodeDocument(held, encoded.format);
    QCOMPARE(again.bytes, encoded.bytes);
    // The second save needs no re-encoding, so it reports no new text.
    QVERIFY(again.text.isNull());
}

// Runs the tests with no GUI application object.
QTEST_GUILESS_MAIN(TestDocumentCodec)
#include "tst_documentcodec.moc"
