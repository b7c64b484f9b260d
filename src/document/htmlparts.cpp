#include "document/htmlparts.h"

#include <QList>
#include <QStringView>
#include <QUrl>

#include <algorithm>
#include <functional>
#include <initializer_list>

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
    const qsizetype headStart = indexOfTag(page, "<head>");
    const qsizetype headEnd = indexOfTag(page, "</head>");
    const qsizetype bodyTag = indexOfTag(page, "<body");
    const qsizetype bodyStart = bodyTag < 0 ? -1 : page.indexOf('>', bodyTag);
    const qsizetype bodyEnd = indexOfTag(page, "</body>", true);
    *head = headStart >= 0 && headEnd > headStart
        ? QString::fromUtf8(page.constData() + headStart + 6, headEnd - headStart - 6)
        : QString();
    *body = bodyStart >= 0 && bodyEnd > bodyStart
        ? QString::fromUtf8(page.constData() + bodyStart + 1, bodyEnd - bodyStart - 1)
        : QString::fromUtf8(page);
}

QStringList topLevelParts(const QString &body)
{
    qsizetype stoppedAt;
    return partsFrom(body, 0, {}, &stoppedAt);
}

QStringList topLevelPartsAfter(const QString &body, const QString &oldBody,
                               const QStringList &oldParts)
{
    // Parts of another body cannot be taken over; only their length is compared, as joining
    // them for a full comparison would cost a copy of the page at every keystroke.
    qsizetype oldLength = 0;
    for (const QString &part : oldParts)
        oldLength += part.size();
    if (oldLength != oldBody.size())
        return topLevelParts(body);
    const qsizetype common = std::min(body.size(), oldBody.size());
    qsizetype prefix = 0;
    while (prefix < common && body.at(prefix) == oldBody.at(prefix))
        ++prefix;
    qsizetype suffix = 0;
    while (suffix < common - prefix
           && body.at(body.size() - 1 - suffix) == oldBody.at(oldBody.size() - 1 - suffix))
        ++suffix;
    // Where each old part ends.
    QList<qsizetype> oldEnds;
    oldEnds.reserve(oldParts.size());
    qsizetype end = 0;
    for (const QString &part : oldParts)
        oldEnds << (end += part.size());
    // The old parts that end inside the common start were cut there in the new body too: a cut
    // depends only on the text before it. Not the last one, which may be a rest.
    QStringList parts;
    qsizetype from = 0;
    qsizetype reused = 0;
    while (reused + 1 < oldParts.size() && oldEnds.at(reused) <= prefix) {
        parts << oldParts.at(reused);
        from = oldEnds.at(reused);
        ++reused;
    }
    // From a cut in the common end that is also a cut of the old body, the two are cut alike.
    const qsizetype shift = oldBody.size() - body.size();
    const qsizetype sameFrom = body.size() - suffix;
    const auto oldCut = [&](qsizetype at) {
        const qsizetype old = at + shift;
        const auto found = std::lower_bound(oldEnds.cbegin(), oldEnds.cend(), old);
        return found != oldEnds.cend() && *found == old ? qsizetype(found - oldEnds.cbegin()) + 1
                                                        : qsizetype(-1);
    };
    qsizetype stoppedAt;
    parts << partsFrom(
        body, from, [&](qsizetype at) { return at >= sameFrom && oldCut(at) >= 0; }, &stoppedAt);
    if (stoppedAt >= 0)
        parts << oldParts.mid(oldCut(stoppedAt));
    return parts;
}
