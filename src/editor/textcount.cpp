/*
 * Counts the words and characters of one line, skipping Markdown markup. countLine() first counts
 * code points, so a surrogate pair is one character. At a line start it then gives code fence
 * lines and reference definitions no words, and starts the words after proseStart()'s quote marks,
 * list marker and task box. The walk skips link destinations, footnote markers and tags; each Han
 * or Kana character is a word of its own. readingMinutes() turns a word count into whole minutes.
 */
#include "editor/textcount.h"

#include <QChar>

namespace {

bool isBlankChar(QChar c)
{
    return c == u' ' || c == u'\t';
}

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Where the prose of a line starts: after block-quote marks, a list marker and a task box.
qsizetype proseStart(QStringView line)
{
    // Any number of quote marks, each with optional blanks before it: "> > - a" leaves `i` at the
    // '-' (4).
    qsizetype i = 0;
    for (;;) {
        while (i < line.size() && isBlankChar(line[i]))
            ++i;
        if (i < line.size() && line[i] == u'>') {
            ++i;
            continue;
        }
        break;
    }
    qsizetype marker = i;
    if (marker < line.size()
        && (line[marker] == u'-' || line[marker] == u'*' || line[marker] == u'+')) {
        ++marker;
    } else {
        qsizetype digits = 0;
        // An ordered marker is 1 to 10 digits followed by '.' or ')': "12) x" puts `marker` at 3.
        // Anything else gives the position after the quote marks.
        while (marker + digits < line.size() && digits < 10 && isAsciiDigit(line[marker + digits]))
            ++digits;
        if (digits == 0 || marker + digits >= line.size()
            || (line[marker + digits] != u'.' && line[marker + digits] != u')'))
            return i;
        marker += digits + 1;
    }
    // A marker is followed by a blank or ends the line.
    if (marker < line.size() && !isBlankChar(line[marker]))
        return i;
    while (marker < line.size() && isBlankChar(line[marker]))
        ++marker;
    // A task box directly after the marker's blanks: "- [x] done" ends at 5, before the blank in
    // front of "done".
    if (marker + 2 < line.size() && line[marker] == u'[' && line[marker + 2] == u']'
        && (line[marker + 1] == u' ' || line[marker + 1] == u'x' || line[marker + 1] == u'X')) {
        marker += 3;
    }
    return marker;
}

bool isFenceLine(QStringView line)
{
    const QStringView trimmed = line.trimmed();
    return trimmed.startsWith(u"```") || trimmed.startsWith(u"~~~");
}

// "[id]: destination", not a footnote ("[^id]: text", whose text is prose).
bool isReferenceDefinition(QStringView line)
{
    qsizetype i = 0;
    // At most three leading spaces; four spaces leave `i` at 4, and the line is no definition.
    while (i < line.size() && i < 4 && line[i] == u' ')
        ++i;
    if (i > 3 || i + 1 >= line.size() || line[i] != u'[' || line[i + 1] == u'^')
        return false;
    const qsizetype close = line.indexOf(u']', i + 1);
    // The label must not be empty: "[]: x" is no definition.
    return close > i + 1 && close + 1 < line.size() && line[close + 1] == u':';
}

bool isWordScript(char32_t c)
{
    switch (QChar::script(c)) {
    case QChar::Script_Han:
    case QChar::Script_Hiragana:
    case QChar::Script_Katakana:
        return true;
    default:
        return false;
    }
}

} // namespace

TextCount countLine(QStringView line, bool atLineStart)
{
    TextCount count;
    for (qsizetype i = 0; i < line.size(); ++i) {
        // A low surrogate right after a high one belongs to the same character: "a😀" is 3 code
        // units and 2 characters.
        if (!line[i].isLowSurrogate() || i == 0 || !line[i - 1].isHighSurrogate())
            ++count.characters;
    }
    // Such lines keep their character count; only their words are zero.
    if (atLineStart && (isFenceLine(line) || isReferenceDefinition(line)))
        return count;

    bool inToken = false; // a run of non-blank characters ...
    bool tokenHasLetter = false; // ... holding a letter or digit outside Han and Kana
    const auto endToken = [&] {
        if (inToken && tokenHasLetter)
            ++count.words;
        inToken = tokenHasLetter = false;
    };
    qsizetype i = atLineStart ? proseStart(line) : 0;
    while (i < line.size()) {
        const QChar c = line[i];
        // Markup whose inside is no prose: "](destination)", "[^note]", "<tag ...>".
        if (c == u']' && i + 1 < line.size() && line[i + 1] == u'(') {
            const qsizetype close = line.indexOf(u')', i + 2);
            // indexOf() gives -1 when there is no closing mark; the text is then counted as prose.
            // "[text](url) more" ends the token "[text" at ']', skips "(url)" and counts 2 words.
            if (close > 0) {
                endToken();
                i = close + 1;
                continue;
            }
        } else if (c == u'[' && i + 1 < line.size() && line[i + 1] == u'^') {
            const qsizetype close = line.indexOf(u']', i + 2);
            if (close > 0) {
                endToken();
                i = close + 1;
                // The colon of a footnote definition "[^1]: text" goes with the marker.
                if (i < line.size() && line[i] == u':')
                    ++i;
                continue;
            }
        } else if (c == u'<' && i + 1 < line.size()
                   && (line[i + 1].isLetter() || line[i + 1] == u'/' || line[i + 1] == u'!')) {
            const qsizetype close = line.indexOf(u'>', i + 2);
            if (close > 0) {
                endToken();
                i = close + 1;
                continue;
            }
        }
        if (c.isSpace()) {
            endToken();
            ++i;
            continue;
        }
        char32_t code = c.unicode();
        qsizetype width = 1;
        // A surrogate pair is decoded so that the script and letter tests see the whole character;
        // `width` then steps over both code units.
        if (c.isHighSurrogate() && i + 1 < line.size() && line[i + 1].isLowSurrogate()) {
            code = QChar::surrogateToUcs4(c, line[i + 1]);
            width = 2;
        }
        // "中文abc" counts 2 Han words and then 1 for "abc".
        if (isWordScript(code)) {
            // A word of its own; Latin letters beside it ("中文abc") make another.
            endToken();
            ++count.words;
        } else {
            inToken = true;
            if (QChar::isLetterOrNumber(code))
                tokenHasLetter = true;
        }
        i += width;
    }
    endToken();
    return count;
}

int readingMinutes(qint64 words)
{
    // Whole minutes, rounded up: 231 words give (231 + 229) / 230 = 2, and 0 words give 0.
    return int((words + kWordsPerMinute - 1) / kWordsPerMinute);
}
