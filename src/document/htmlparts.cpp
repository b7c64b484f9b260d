#include "document/htmlparts.h"

#include <QList>
#include <QStringView>
#include <QUrl>

#include <algorithm>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <optional>

namespace {

// Names as the tag has them (any case): the scan allocates nothing per tag, which counts on a
// page of ten megabytes.
bool isOneOf(QStringView name, std::initializer_list<QStringView> names)
{
    // Most names are of another length: those cost no comparison of their letters.
    for (QStringView candidate : names) {
        if (name.size() == candidate.size() && name.compare(candidate, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool isVoidElement(QStringView name)
{
    return isOneOf(name,
                   {u"area", u"base", u"br", u"col", u"embed", u"hr", u"img", u"input", u"link",
                    u"meta", u"source", u"track", u"wbr", u"param", u"keygen"});
}

// Elements whose content is text up to their own end tag.
bool isRawTextElement(QStringView name)
{
    return isOneOf(name,
                   {u"script", u"style", u"textarea", u"title", u"xmp", u"iframe", u"noembed",
                    u"noframes", u"plaintext", u"noscript"});
}

// SVG and MathML, inside which "<x/>" closes x.
bool isForeignRoot(QStringView name)
{
    return isOneOf(name, {u"svg", u"math"});
}

bool isNameChar(QChar c)
{
    if (c.unicode() < 128) {
        const char a = char(c.unicode());
        return (a >= 'a' && a <= 'z') || (a >= 'A' && a <= 'Z') || (a >= '0' && a <= '9')
            || a == '-' || a == ':' || a == '_';
    }
    return c.isLetterOrNumber();
}

// The end of the tag that starts at `at` ('<'): the index after its '>', quotes respected;
// -1 when it does not end.
qsizetype tagEnd(const QString &html, qsizetype at)
{
    QChar quote;
    for (qsizetype i = at + 1; i < html.size(); ++i) {
        const QChar c = html.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u'>') {
            return i + 1;
        }
    }
    return -1;
}

// The parts of `body` from `from`, a place where a part starts (as 0 is). With a
// `stopAt`, the cutting ends at the first cut for which it is true: *stoppedAt tells where
// (-1 when it ran to the end).
QStringList partsFrom(const QString &body, qsizetype from,
                      const std::function<bool(qsizetype)> &stopAt, qsizetype *stoppedAt)
{
    *stoppedAt = -1;
    QStringList parts;
    QList<QStringView> open; // the names of the elements open, innermost last
    int foreign = 0; // how many of them are svg or math
    qsizetype partStart = from;
    qsizetype i = from;
    // True when the cutting stops here.
    const auto cut = [&](qsizetype end) {
        parts << body.mid(partStart, end - partStart);
        partStart = end;
        if (stopAt && stopAt(end)) {
            *stoppedAt = end;
            return true;
        }
        return false;
    };
    const auto rest = [&] {
        if (partStart < body.size())
            parts << body.mid(partStart);
        return parts;
    };
    while (i < body.size()) {
        const qsizetype lt = body.indexOf(u'<', i);
        if (lt < 0)
            break;
        if (QStringView(body).mid(lt, 4) == QLatin1String("<!--")) {
            const qsizetype close = body.indexOf(QLatin1String("-->"), lt + 4);
            if (close < 0)
                return rest();
            i = close + 3;
            if (open.isEmpty() && cut(i))
                return parts;
            continue;
        }
        const bool closing = lt + 1 < body.size() && body.at(lt + 1) == u'/';
        qsizetype n = lt + (closing ? 2 : 1);
        const qsizetype nameStart = n;
        while (n < body.size() && isNameChar(body.at(n)))
            ++n;
        if (n == nameStart || !body.at(nameStart).isLetter()) {
            // Not a tag ("a < b", "<!DOCTYPE", "<?x"): a bang or question tag is left to the
            // browser as a whole rest.
            if (nameStart < body.size()
                && (body.at(nameStart) == u'!' || body.at(nameStart) == u'?'))
                return rest();
            i = lt + 1;
            continue;
        }
        const QStringView name = QStringView(body).mid(nameStart, n - nameStart);
        const qsizetype end = tagEnd(body, lt);
        if (end < 0)
            return rest();
        if (closing) {
            if (open.isEmpty() || open.last().compare(name, Qt::CaseInsensitive) != 0)
                return rest();
            if (isForeignRoot(name))
                --foreign;
            open.removeLast();
            i = end;
            if (open.isEmpty() && cut(i))
                return parts;
            continue;
        }
        // "<x/>" closes itself only inside SVG and MathML; elsewhere the browser opens x.
        const bool selfClosing = body.at(end - 2) == u'/';
        if (selfClosing && !isVoidElement(name) && foreign == 0)
            return rest();
        if (isVoidElement(name) || selfClosing) {
            i = end;
            if (open.isEmpty() && cut(i))
                return parts;
            continue;
        }
        if (isRawTextElement(name)) {
            // Up to its own end tag, whatever the text holds.
            const qsizetype close
                = body.indexOf(QStringLiteral("</") + name.toString(), end, Qt::CaseInsensitive);
            const qsizetype closeEnd = close < 0 ? -1 : tagEnd(body, close);
            if (closeEnd < 0)
                return rest();
            i = closeEnd;
            if (open.isEmpty() && cut(i))
                return parts;
            continue;
        }
        open << name;
        if (isForeignRoot(name))
            ++foreign;
        i = end;
    }
    return rest();
}

// Where `tag` (lower case ASCII, starting with '<') first is in `page` in any case, or last
// with `last`; -1 when it is not. UTF-8 never has an ASCII byte inside a longer character, so
// a byte found is the character.
qsizetype indexOfTag(const QByteArray &page, QByteArrayView tag, bool last = false)
{
    const auto matches = [&](qsizetype at) {
        if (at + tag.size() > page.size())
            return false;
        for (qsizetype i = 1; i < tag.size(); ++i) {
            char c = page.at(at + i);
            if (c >= 'A' && c <= 'Z')
                c = char(c - 'A' + 'a');
            if (c != tag.at(i))
                return false;
        }
        return true;
    };
    if (last) {
        for (qsizetype at = page.lastIndexOf('<'); at >= 0;
             at = at > 0 ? page.lastIndexOf('<', at - 1) : -1) {
            if (matches(at))
                return at;
        }
        return -1;
    }
    for (qsizetype at = page.indexOf('<'); at >= 0; at = page.indexOf('<', at + 1)) {
        if (matches(at))
            return at;
    }
    return -1;
}

// Where the inside of a page's head and of its body are in its bytes; a page without them
// has an empty head and is all body.
struct PageRanges
{
    qsizetype headFrom = 0;
    qsizetype headTo = 0;
    qsizetype bodyFrom = 0;
    qsizetype bodyTo = 0;
};

PageRanges pageRanges(const QByteArray &page)
{
    PageRanges ranges;
    const qsizetype headStart = indexOfTag(page, "<head>");
    const qsizetype headEnd = indexOfTag(page, "</head>");
    if (headStart >= 0 && headEnd > headStart) {
        ranges.headFrom = headStart + 6;
        ranges.headTo = headEnd;
    }
    const qsizetype bodyTag = indexOfTag(page, "<body");
    const qsizetype bodyStart = bodyTag < 0 ? -1 : page.indexOf('>', bodyTag);
    const qsizetype bodyEnd = indexOfTag(page, "</body>", true);
    if (bodyStart >= 0 && bodyEnd > bodyStart) {
        ranges.bodyFrom = bodyStart + 1;
        ranges.bodyTo = bodyEnd;
    } else {
        ranges.bodyTo = page.size();
    }
    return ranges;
}

} // namespace

QString baseTag(const FileItem &documentFolder)
{
    if (documentFolder.isNull())
        return {};
    const QString url = QUrl::fromLocalFile(documentFolder.path() + QLatin1Char('/'))
                            .toString(QUrl::FullyEncoded);
    return QStringLiteral("<base href=\"%1\" />\n").arg(url.toHtmlEscaped());
}

void splitPage(const QByteArray &page, QString *head, QString *body)
{
    const PageRanges ranges = pageRanges(page);
    *head = QString::fromUtf8(page.constData() + ranges.headFrom, ranges.headTo - ranges.headFrom);
    *body = QString::fromUtf8(page.constData() + ranges.bodyFrom, ranges.bodyTo - ranges.bodyFrom);
}

QStringList topLevelParts(const QString &body)
{
    qsizetype stoppedAt;
    return partsFrom(body, 0, {}, &stoppedAt);
}

namespace {

// How many bytes `text` takes in UTF-8.
qsizetype utf8Length(QStringView text)
{
    qsizetype bytes = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // A surrogate pair is four bytes: two for each half.
        bytes += u < 0x80 ? 1 : u < 0x800 || QChar::isSurrogate(u) ? 2 : 3;
    }
    return bytes;
}

// Where `a` and `b` first differ (their common start's length), compared a block at a time.
qsizetype commonStart(QByteArrayView a, QByteArrayView b)
{
    constexpr qsizetype kBlock = 4096;
    const qsizetype common = std::min(a.size(), b.size());
    qsizetype at = 0;
    while (at + kBlock <= common && std::memcmp(a.data() + at, b.data() + at, kBlock) == 0)
        at += kBlock;
    while (at < common && a[at] == b[at])
        ++at;
    return at;
}

// The length of the common end of `a` and `b`, at most `limit`.
qsizetype commonEnd(QByteArrayView a, QByteArrayView b, qsizetype limit)
{
    constexpr qsizetype kBlock = 4096;
    qsizetype at = 0;
    while (
        at + kBlock <= limit
        && std::memcmp(a.data() + a.size() - at - kBlock, b.data() + b.size() - at - kBlock, kBlock)
            == 0)
        at += kBlock;
    while (at < limit && a[a.size() - 1 - at] == b[b.size() - 1 - at])
        ++at;
    return at;
}

// `bytes` decoded, when they decode exactly: a byte that is not UTF-8 becomes U+FFFD, which
// makes the byte places of the text unknown, so a text holding U+FFFD is not taken.
std::optional<QString> exactlyDecoded(QByteArrayView bytes)
{
    QString text = QString::fromUtf8(bytes);
    if (text.contains(QChar::ReplacementCharacter))
        return std::nullopt;
    return text;
}

// Appends `parts` to `cut`, the first starting at byte `from` of the body.
void appendParts(PageCut &cut, const QStringList &parts, qsizetype from)
{
    for (const QString &part : parts) {
        cut.parts << part;
        cut.partEnds << (from += utf8Length(part));
    }
}

// Cuts `body` from the cut of `oldBody`, `last`: see cutPage(). False when the text between the
// common start and end does not end at a cut of both, or does not decode exactly; the body is
// then cut whole.
bool cutAfter(QByteArrayView body, QByteArrayView oldBody, const PageCut &last, PageCut &cut)
{
    const QList<qsizetype> &oldEnds = last.partEnds;
    const qsizetype prefix = commonStart(body, oldBody);
    const qsizetype suffix
        = commonEnd(body, oldBody, std::min(body.size(), oldBody.size()) - prefix);
    // The old parts that end inside the common start were cut there in the new body too: a cut
    // depends only on the text before it. Not the last one, which may be a rest.
    qsizetype reused = 0;
    qsizetype from = 0;
    while (reused + 1 < oldEnds.size() && oldEnds.at(reused) <= prefix) {
        cut.parts << last.parts.at(reused);
        cut.partEnds << oldEnds.at(reused);
        from = oldEnds.at(reused);
        ++reused;
    }
    // From a cut in the common end that is also a cut of the old body, the two are cut alike:
    // only the text up to the first old cut there is decoded and cut, and it must end at a cut.
    // The old body's end is such a cut, so there always is one.
    const qsizetype shift = oldBody.size() - body.size();
    const auto same
        = std::lower_bound(oldEnds.cbegin() + reused, oldEnds.cend(), body.size() - suffix + shift);
    if (same == oldEnds.cend())
        return false;
    const qsizetype to = *same - shift;
    const std::optional<QString> between = exactlyDecoded(body.sliced(from, to - from));
    if (!between)
        return false;
    qsizetype stoppedAt = -1;
    const QStringList parts = partsFrom(
        *between, 0, [&](qsizetype at) { return at == between->size(); }, &stoppedAt);
    // Up to the body's end, the text between may end as a rest.
    if (!between->isEmpty() && stoppedAt < 0 && to < body.size())
        return false;
    appendParts(cut, parts, from);
    for (auto old = same + 1; old != oldEnds.cend(); ++old) {
        cut.parts << last.parts.at(old - oldEnds.cbegin());
        cut.partEnds << *old - shift;
    }
    return true;
}

} // namespace

PageCut cutPage(const QByteArray &page, const PageCut &last)
{
    PageCut cut;
    cut.page = page;
    const PageRanges ranges = pageRanges(page);
    cut.head = QString::fromUtf8(
        QByteArrayView(page).sliced(ranges.headFrom, ranges.headTo - ranges.headFrom));
    cut.bodyFrom = ranges.bodyFrom;
    const QByteArrayView body
        = QByteArrayView(page).sliced(ranges.bodyFrom, ranges.bodyTo - ranges.bodyFrom);
    if (!last.partEnds.isEmpty() && last.partEnds.size() == last.parts.size()) {
        const QByteArrayView oldBody
            = QByteArrayView(last.page).sliced(last.bodyFrom, last.partEnds.last());
        if (cutAfter(body, oldBody, last, cut))
            return cut;
        cut.parts.clear();
        cut.partEnds.clear();
    }
    if (const std::optional<QString> text = exactlyDecoded(body)) {
        appendParts(cut, topLevelParts(*text), 0);
    } else {
        // Cut from the text as decoded, with no byte places to cut the next page from.
        cut.parts = topLevelParts(QString::fromUtf8(body));
    }
    return cut;
}
