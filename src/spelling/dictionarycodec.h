#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <optional>
#include <string>

// The encoding a Hunspell .aff file declares on its "SET" line ("SET ISO8859-1"); Hunspell's
// own default, ISO8859-1, when it has none.
QByteArray affEncoding(const QByteArray &affText);

// Converts words between the program's text and a dictionary's encoding. Many Debian
// dictionaries are not UTF-8 (ISO8859-x, KOI8-R, microsoft-cp1251, TIS620-2533), and Qt's own
// converters know only UTF-8/16/32 and Latin-1, so every other encoding goes through the C
// library's iconv. Not safe to use from two threads at once.
class DictionaryCodec
{
public:
    // A codec for Hunspell's name of an encoding; none when the C library cannot convert it.
    static std::optional<DictionaryCodec> forEncoding(const QByteArray &hunspellName);

    DictionaryCodec(DictionaryCodec &&other) noexcept;
    DictionaryCodec &operator=(DictionaryCodec &&other) noexcept;
    DictionaryCodec(const DictionaryCodec &) = delete;
    DictionaryCodec &operator=(const DictionaryCodec &) = delete;
    ~DictionaryCodec();

    QByteArray encodingName() const { return m_name; }
    bool isUtf8() const { return m_toDictionary == nullptr; }

    // The word in the dictionary's encoding; none when one of its characters has no place
    // there (such a word cannot be in the dictionary).
    std::optional<std::string> encode(QStringView word) const;
    // Text from the dictionary (a suggestion); bytes that do not convert are dropped.
    QString decode(const std::string &bytes) const;

private:
    DictionaryCodec() = default;

    QByteArray m_name;
    void *m_toDictionary = nullptr; // iconv_t; null for UTF-8
    void *m_fromDictionary = nullptr;
};
