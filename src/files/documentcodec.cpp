#include "files/documentcodec.h"

#include <QStringDecoder>
#include <QStringEncoder>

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

bool fitsLatin1(const QString &text)
{
    for (QChar c : text) {
        if (c.unicode() > 0xFF)
            return false;
    }
    return true;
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
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    doc.text = utf8.decode(body);
    if (utf8.hasError()) {
        doc.format.encoding = TextEncoding::Latin1;
        doc.text = QString::fromLatin1(bytes);
    }
    doc.format.lineEnding = dominantLineEnding(bytes);
    doc.text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    doc.text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return doc;
}

EncodedDocument encodeDocument(const QString &text, DocumentFormat format)
{
    QString withEnds = text;
    if (format.lineEnding == LineEnding::CrLf)
        withEnds.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    else if (format.lineEnding == LineEnding::Cr)
        withEnds.replace(QLatin1Char('\n'), QLatin1Char('\r'));

    if (format.encoding == TextEncoding::Latin1 && !fitsLatin1(withEnds))
        format.encoding = TextEncoding::Utf8;

    EncodedDocument out;
    out.format = format;
    switch (format.encoding) {
    case TextEncoding::Latin1:
        out.bytes = withEnds.toLatin1();
        break;
    case TextEncoding::Utf8WithBom:
        out.bytes = QByteArray(kUtf8Bom) + withEnds.toUtf8();
        break;
    case TextEncoding::Utf8:
        out.bytes = withEnds.toUtf8();
        break;
    }
    return out;
}
