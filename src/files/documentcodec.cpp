#include "files/documentcodec.h"

#include <QStringDecoder>

namespace {

constexpr char kUtf8Bom[] = "\xEF\xBB\xBF";

LineEnding dominantLineEnding(const QByteArray &bytes)
{
    qsizetype lf = 0, crlf = 0, cr = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r') {
            if (i + 1 < bytes.size() && bytes[i + 1] == '\n') {
                ++crlf;
                ++i;
            } else {
                ++cr;
            }
        } else if (bytes[i] == '\n') {
            ++lf;
        }
    }
    if (crlf > lf && crlf >= cr)
        return LineEnding::CrLf;
    if (cr > lf && cr > crlf)
        return LineEnding::Cr;
    return LineEnding::Lf;
}

// The length of the valid UTF-8 sequence that starts at `p` (at most `left` bytes), 0 when
// none does. Overlong forms, surrogates and code points above U+10FFFF are not valid.
int validSequenceLength(const uchar *p, qsizetype left, char32_t *codePoint)
{
    const uchar lead = p[0];
    int length;
    char32_t value;
    if (lead < 0x80) {
        *codePoint = lead;
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
    } else {
        return 0;
    }
    if (left < length)
        return 0;
    for (int i = 1; i < length; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        value = (value << 6) | (p[i] & 0x3F);
    }
    const bool overlong = (length == 3 && value < 0x800) || (length == 4 && value < 0x10000);
    if (overlong || (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF)
        return 0;
    *codePoint = value;
    return length;
}

// UTF-8 with stray bytes kept as lone surrogates; the counts decide whether it is UTF-8 at all.
struct Utf8Reading
{
    QString text;
    qsizetype multiByte = 0; // valid sequences of two bytes or more
    qsizetype stray = 0;
};

Utf8Reading readUtf8(QByteArrayView bytes)
{
    Utf8Reading out;
    out.text.reserve(bytes.size());
    const auto *p = reinterpret_cast<const uchar *>(bytes.data());
    const qsizetype size = bytes.size();
    for (qsizetype i = 0; i < size;) {
        char32_t codePoint = 0;
        const int length = validSequenceLength(p + i, size - i, &codePoint);
        if (length == 0) {
            out.text.append(QChar(char16_t(kStrayByteBase + p[i])));
            ++out.stray;
            ++i;
            continue;
        }
        if (length > 1)
            ++out.multiByte;
        if (codePoint >= 0x10000) {
            out.text.append(QChar(QChar::highSurrogate(codePoint)));
            out.text.append(QChar(QChar::lowSurrogate(codePoint)));
        } else {
            out.text.append(QChar(char16_t(codePoint)));
        }
        i += length;
    }
    return out;
}

bool isStrayByte(const QString &text, qsizetype i)
{
    const char16_t c = text[i].unicode();
    return c >= kStrayByteBase + 0x80 && c <= kStrayByteBase + 0xFF
        && (i == 0 || !text[i - 1].isHighSurrogate());
}

// UTF-8, with each stray byte written back as itself and any other unpaired surrogate (which
// UTF-8 cannot hold) as U+FFFD.
QByteArray writeUtf8(const QString &text)
{
    QByteArray out;
    out.reserve(text.size() + text.size() / 4);
    qsizetype runStart = 0;
    const auto flush = [&](qsizetype end) {
        if (end > runStart)
            out.append(QStringView(text).sliced(runStart, end - runStart).toUtf8());
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isLowSurrogate() && isStrayByte(text, i)) {
            flush(i);
            out.append(char(text[i].unicode() - kStrayByteBase));
            runStart = i + 1;
        }
    }
    flush(text.size());
    return out;
}

// The first character of `text` that Latin-1 cannot hold (both halves of a surrogate pair);
// empty when there is none.
QString firstOutsideLatin1(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].unicode() > 0xFF) {
            const bool pair
                = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
            return text.mid(i, pair ? 2 : 1);
        }
    }
    return {};
}

struct Reencoded
{
    QByteArray bytes;
    QString text; // what the bytes hold
    bool kept = false; // a sequence that was UTF-8 already was kept
};

// Latin-1 text that gained characters outside Latin-1, as UTF-8. Each run of characters Latin-1
// holds stands for the file's own bytes: a sequence in them that is valid UTF-8 was UTF-8
// already and is written as it is; every other byte is the Latin-1 character it was read as.
Reencoded latin1RunsToUtf8(const QString &text)
{
    Reencoded out;
    out.bytes.reserve(text.size() + text.size() / 4);
    out.text.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        qsizetype end = i;
        while (end < text.size() && text[end].unicode() <= 0xFF)
            ++end;
        if (end > i) {
            const QByteArray bytes = QStringView(text).sliced(i, end - i).toLatin1();
            const auto *p = reinterpret_cast<const uchar *>(bytes.constData());
            for (qsizetype k = 0; k < bytes.size();) {
                char32_t codePoint = 0;
                const int length = validSequenceLength(p + k, bytes.size() - k, &codePoint);
                if (length > 1) {
                    out.bytes.append(bytes.constData() + k, length);
                    out.text.append(QString::fromUcs4(&codePoint, 1));
                    out.kept = true;
                    k += length;
                } else {
                    const QChar c(char16_t(p[k]));
                    out.bytes.append(QString(c).toUtf8());
                    out.text.append(c);
                    ++k;
                }
            }
            i = end;
        }
        while (end < text.size() && text[end].unicode() > 0xFF)
            ++end;
        if (end > i) {
            out.bytes.append(writeUtf8(text.mid(i, end - i)));
            out.text.append(QStringView(text).sliced(i, end - i));
            i = end;
        }
    }
    return out;
}

} // namespace

std::optional<DecodedDocument> decodeDocument(const QByteArray &bytes)
{
    if (bytes.contains('\0'))
        return std::nullopt;

    DecodedDocument doc;
    QByteArrayView body(bytes);
    if (bytes.startsWith(kUtf8Bom)) {
        doc.format.encoding = TextEncoding::Utf8WithBom;
        body = body.sliced(3);
    }
    QStringDecoder strict(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    doc.text = strict.decode(body);
    if (!strict.hasError()) {
        // Valid UTF-8, the common case, decoded the fast way.
    } else if (Utf8Reading utf8 = readUtf8(body); doc.format.encoding != TextEncoding::Utf8WithBom
               && (utf8.multiByte == 0 || utf8.stray > utf8.multiByte)) {
        doc.format.encoding = TextEncoding::Latin1;
        doc.text = QString::fromLatin1(bytes);
    } else {
        doc.text = std::move(utf8.text);
    }
    doc.format.lineEnding = dominantLineEnding(bytes);
    doc.text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    doc.text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return doc;
}

EncodedDocument encodeDocument(const QString &text, DocumentFormat format)
{
    EncodedDocument out;
    if (format.encoding == TextEncoding::Latin1) {
        if (QString outside = firstOutsideLatin1(text); !outside.isEmpty()) {
            Reencoded utf8 = latin1RunsToUtf8(text);
            // A line end is one byte in UTF-8 and never inside a sequence.
            if (format.lineEnding == LineEnding::CrLf)
                utf8.bytes.replace('\n', "\r\n");
            else if (format.lineEnding == LineEnding::Cr)
                utf8.bytes.replace('\n', '\r');
            out.bytes = std::move(utf8.bytes);
            out.format = {TextEncoding::Utf8, format.lineEnding};
            out.newCharacter = std::move(outside);
            if (utf8.kept)
                out.text = std::move(utf8.text);
            return out;
        }
    }

    QString withEnds = text;
    if (format.lineEnding == LineEnding::CrLf)
        withEnds.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    else if (format.lineEnding == LineEnding::Cr)
        withEnds.replace(QLatin1Char('\n'), QLatin1Char('\r'));

    out.format = format;
    switch (format.encoding) {
    case TextEncoding::Latin1:
        out.bytes = withEnds.toLatin1();
        break;
    case TextEncoding::Utf8WithBom:
        out.bytes = QByteArray(kUtf8Bom) + writeUtf8(withEnds);
        break;
    case TextEncoding::Utf8:
        out.bytes = writeUtf8(withEnds);
        break;
    }
    return out;
}
