#include "spelling/wordtokenizer.h"

#include <QChar>

#include <algorithm>

namespace {

// Up to this many words, mentionsAnyWord() first searches the text for each of them.
constexpr qsizetype kFewWords = 8;

bool isHyphen(char32_t c)
{
    return c == U'-' || c == U'\u2010';
}

// Scripts that do not separate words with spaces.
bool isUnspacedScript(char32_t c)
{
    switch (QChar::script(c)) {
    case QChar::Script_Han:
    case QChar::Script_Hiragana:
    case QChar::Script_Katakana:
    case QChar::Script_Hangul:
    case QChar::Script_Bopomofo:
    case QChar::Script_Yi:
    case QChar::Script_Thai:
    case QChar::Script_Lao:
    case QChar::Script_Khmer:
    case QChar::Script_Myanmar:
        return true;
    default:
        return false;
    }
}

enum class Kind { Other, Letter, Mark, Digit };

Kind kindOf(char32_t c)
{
    if (c < 0x80) {
        if ((c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z'))
            return Kind::Letter;
        return c >= U'0' && c <= U'9' ? Kind::Digit : Kind::Other;
    }
    if (isUnspacedScript(c))
        return Kind::Other;
    if (QChar::isLetter(c))
        return Kind::Letter;
    if (QChar::isMark(c))
        return Kind::Mark;
    if (QChar::isDigit(c) || QChar::category(c) == QChar::Number_Letter
        || QChar::category(c) == QChar::Number_Other)
        return Kind::Digit;
    return Kind::Other;
}

// The code point at `i` and its length in UTF-16 units.
char32_t codePointAt(QStringView text, qsizetype i, qsizetype *units)
{
    const QChar c = text.at(i);
    if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
        *units = 2;
        return QChar::surrogateToUcs4(c, text.at(i + 1));
    }
    *units = 1;
    return c.unicode();
}

bool isWordPart(Kind kind)
{
    return kind != Kind::Other;
}

} // namespace

QList<SpellChecker::Word> proseWords(QStringView text, bool skipAllCaps)
{
    QList<SpellChecker::Word> words;
    qsizetype i = 0;
    const qsizetype size = text.size();
    while (i < size) {
        qsizetype units = 1;
        char32_t c = codePointAt(text, i, &units);
        Kind kind = kindOf(c);
        // A word starts with a letter or a digit, never with a mark or a joiner.
        if (kind != Kind::Letter && kind != Kind::Digit) {
            i += units;
            continue;
        }
        const qsizetype start = i;
        int letters = 0;
        bool digit = false;
        bool lowerOrTitle = false;
        while (i < size) {
            c = codePointAt(text, i, &units);
            kind = kindOf(c);
            if (isWordPart(kind)) {
                if (kind == Kind::Letter) {
                    ++letters;
                    if (!QChar::isUpper(c))
                        lowerOrTitle = true;
                }
                digit = digit || kind == Kind::Digit;
                i += units;
                continue;
            }
            // An apostrophe or a hyphen joins two parts of one word.
            if ((isApostrophe(c) || isHyphen(c)) && i + 1 < size) {
                qsizetype nextUnits = 1;
                const Kind next = kindOf(codePointAt(text, i + 1, &nextUnits));
                if (next == Kind::Letter || next == Kind::Digit) {
                    i += units;
                    continue;
                }
            }
            break;
        }
        const qsizetype length = i - start;
        if (digit || letters < 2 || (skipAllCaps && !lowerOrTitle))
            continue;
        words.append({start, length});
    }
    return words;
}

QList<SpellChecker::Word> hyphenParts(QStringView word)
{
    QList<SpellChecker::Word> parts;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= word.size(); ++i) {
        if (i == word.size() || isHyphen(word.at(i).unicode())) {
            if (i > start)
                parts.append({start, i - start});
            start = i + 1;
        }
    }
    return parts;
}

bool mentionsAnyWord(QStringView text, const QSet<QString> &words)
{
    if (words.isEmpty())
        return false;
    // A block that holds none of a few words anywhere in its text (the common case when a word
    // or two changed verdict and every block is asked) is answered without splitting it into
    // words: a search of the text is many times quicker.
    if (words.size() <= kFewWords
        && std::none_of(words.begin(), words.end(),
                        [&](const QString &word) { return text.contains(word); }))
        return false;
    for (const SpellChecker::Word &word : proseWords(text, false)) {
        const QStringView whole = text.mid(word.start, word.length);
        if (words.contains(whole.toString()))
            return true;
        const QList<SpellChecker::Word> parts = hyphenParts(whole);
        if (parts.size() == 1)
            continue;
        for (const SpellChecker::Word &part : parts) {
            if (words.contains(whole.mid(part.start, part.length).toString()))
                return true;
        }
    }
    return false;
}
