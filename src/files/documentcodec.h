#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// How a document's bytes become editor text and back. The editor holds text with "\n" line
// ends only; the file keeps the encoding and line ends it had when it was opened.
enum class TextEncoding { Utf8, Utf8WithBom, Latin1 };
enum class LineEnding { Lf, CrLf, Cr };

struct DocumentFormat
{
    TextEncoding encoding = TextEncoding::Utf8;
    LineEnding lineEnding = LineEnding::Lf;
    friend bool operator==(const DocumentFormat &, const DocumentFormat &) = default;
};

struct DecodedDocument
{
    QString text; // "\n" line ends only
    DocumentFormat format;
};

// A byte that is not part of valid UTF-8 in a UTF-8 document is held in the text as the lone
// surrogate U+DC80 + (byte - 0x80): the editor shows a replacement mark, and encoding writes
// the very byte back. Nothing else produces lone low surrogates, so the round trip is exact.
constexpr char16_t kStrayByteBase = 0xDC00;

// Empty when the bytes are not text (they hold a NUL byte). UTF-8 with a few stray bytes is
// UTF-8 with those bytes kept as above; bytes that look like no UTF-8 at all (no valid
// multi-byte sequence, or more stray bytes than valid ones) are read as Latin-1, which
// maps every byte to one character, so nothing is lost either way.
// The most frequent line end becomes the document's; a tie goes to "\n".
std::optional<DecodedDocument> decodeDocument(const QByteArray &bytes);

struct EncodedDocument
{
    QByteArray bytes;
    DocumentFormat format; // what was used: Latin-1 text that gained other characters is UTF-8
    // The text the bytes hold when that is not the text given; null otherwise. A Latin-1
    // document that must become UTF-8 keeps each of its byte sequences that was UTF-8 already
    // ("caf\xC3\xA9" read as Latin-1 shows "cafÃ©"; it is written as "caf\xC3\xA9" again, not
    // encoded a second time), and those now read as the characters they stand for ("café").
    QString text;
    // The first character that made a Latin-1 document UTF-8; empty when the encoding stayed.
    QString newCharacter;
};

// The bytes for `text` in `format`. Latin-1 text that gains a character outside Latin-1 is
// written as UTF-8: the characters read from the file's bytes as Latin-1 are read again from
// those bytes, as decodeDocument() reads UTF-8 with stray bytes (valid sequences as their
// characters, every other byte as its Latin-1 character), and then written as UTF-8 once.
EncodedDocument encodeDocument(const QString &text, DocumentFormat format);
