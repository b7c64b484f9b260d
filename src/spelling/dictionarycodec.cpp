/*
 * Converts spelling words between Qt text and the byte encoding of a Hunspell dictionary.
 * affEncoding reads the encoding name from .aff text. forEncoding maps that name to an iconv name
 * and opens a pair of iconv handles, or none for UTF-8, and encode and decode run words through
 * them via convertAll. The codec owns both handles: it can be moved but not copied, and its
 * destructor closes whichever handles are set.
 */
#include "spelling/dictionarycodec.h"

#include <QList>

#include <cerrno>
#include <iconv.h>
#include <utility>

QByteArray affEncoding(const QByteArray &affText)
{
    // The SET line may come after comments and other options; the first one counts.
    const QList<QByteArray> lines = affText.split('\n');
    for (QByteArray line : lines) {
        if (line.startsWith("\xEF\xBB\xBF"))
            line.remove(0, 3);
        line = line.trimmed();
        // Needs "SET" followed by a space or a tab, so a bare "SET" or a longer word that starts
        // with it is skipped.
        if (!line.startsWith("SET") || line.size() < 4 || (line.at(3) != ' ' && line.at(3) != '\t'))
            continue;
        // The name ends at the first space or tab, so "SET  ISO8859-2  x" gives "ISO8859-2"; a SET
        // line with no name is passed over and the search goes on.
        const QByteArray name = line.mid(4).trimmed().split(' ').value(0).split('\t').value(0);
        if (!name.isEmpty())
            return name;
    }
    return QByteArrayLiteral("ISO8859-1");
}

namespace {

// Hunspell's names to the C library's, where they differ.
QByteArray iconvName(const QByteArray &hunspellName)
{
    const QByteArray upper = hunspellName.toUpper();
    if (upper == "MICROSOFT-CP1251")
        return QByteArrayLiteral("CP1251");
    if (upper == "TIS620-2533")
        return QByteArrayLiteral("TIS-620");
    // Inserts the hyphen that iconv names use, so "iso8859-15" becomes "ISO-8859-15".
    if (upper.startsWith("ISO8859-"))
        return QByteArrayLiteral("ISO-8859-") + upper.mid(8);
    return upper;
}

iconv_t handle(void *h)
{
    return static_cast<iconv_t>(h);
}

// Runs `cd` over all of `in`; false when a character cannot be converted or is cut short.
bool convertAll(iconv_t cd, const char *in, size_t inLeft, std::string &out, bool skipInvalid)
{
    // Resets the handle's conversion state, because the same handle is reused for every word.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    out.clear();
    char buffer[256];
    char *inPtr = const_cast<char *>(in);
    while (inLeft > 0) {
        char *outPtr = buffer;
        size_t outLeft = sizeof buffer;
        const size_t result = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
        out.append(buffer, outPtr - buffer);
        if (result != static_cast<size_t>(-1))
            continue;
        // E2BIG only means the 256-byte buffer filled up; its contents are already in `out`, so
        // the loop carries on with the remaining input.
        if (errno == E2BIG)
            continue;
        if (!skipInvalid)
            return false;
        // EILSEQ or EINVAL: drop one byte and go on.
        ++inPtr;
        --inLeft;
    }
    return true;
}

} // namespace

std::optional<DictionaryCodec> DictionaryCodec::forEncoding(const QByteArray &hunspellName)
{
    DictionaryCodec codec;
    codec.m_name = hunspellName;
    const QByteArray name = iconvName(hunspellName);
    // UTF-8 needs no handles, and isUtf8() tests for the null handle this leaves.
    if (name == "UTF-8" || name == "UTF8")
        return codec;
    const iconv_t to = iconv_open(name.constData(), "UTF-8");
    if (to == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    const iconv_t from = iconv_open("UTF-8", name.constData());
    // Both directions must open; when the second fails, the first is closed before returning none.
    if (from == reinterpret_cast<iconv_t>(-1)) {
        iconv_close(to);
        return std::nullopt;
    }
    codec.m_toDictionary = to;
    codec.m_fromDictionary = from;
    return codec;
}

DictionaryCodec::DictionaryCodec(DictionaryCodec &&other) noexcept
    : m_name(std::move(other.m_name)),
      m_toDictionary(std::exchange(other.m_toDictionary, nullptr)),
      m_fromDictionary(std::exchange(other.m_fromDictionary, nullptr))
{ }

DictionaryCodec &DictionaryCodec::operator=(DictionaryCodec &&other) noexcept
{
    // Swapping hands this object's old handles to `other`, whose destructor then closes them.
    std::swap(m_name, other.m_name);
    std::swap(m_toDictionary, other.m_toDictionary);
    std::swap(m_fromDictionary, other.m_fromDictionary);
    return *this;
}

DictionaryCodec::~DictionaryCodec()
{
    if (m_toDictionary)
        iconv_close(handle(m_toDictionary));
    if (m_fromDictionary)
        iconv_close(handle(m_fromDictionary));
}

std::optional<std::string> DictionaryCodec::encode(QStringView word) const
{
    const QByteArray utf8 = word.toUtf8();
    if (isUtf8())
        return std::string(utf8.constData(), utf8.size());
    std::string out;
    // Bad input is not skipped here: a character with no place in the encoding yields none rather
    // than a different word.
    if (!convertAll(handle(m_toDictionary), utf8.constData(), utf8.size(), out, false))
        return std::nullopt;
    return out;
}

QString DictionaryCodec::decode(const std::string &bytes) const
{
    if (isUtf8())
        return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
    std::string out;
    // Bytes that fail to convert are skipped one at a time, so a suggestion still keeps its
    // convertible characters.
    convertAll(handle(m_fromDictionary), bytes.data(), bytes.size(), out, true);
    return QString::fromUtf8(out.data(), qsizetype(out.size()));
}
