#include "document/htmlparts.h"

#include <QSet>

namespace {

bool isVoidElement(const QString &name)
{
    static const QSet<QString> names {
        QStringLiteral("area"), QStringLiteral("base"),   QStringLiteral("br"),
        QStringLiteral("col"),  QStringLiteral("embed"),  QStringLiteral("hr"),
        QStringLiteral("img"),  QStringLiteral("input"),  QStringLiteral("link"),
        QStringLiteral("meta"), QStringLiteral("source"), QStringLiteral("track"),
        QStringLiteral("wbr"),  QStringLiteral("param"),  QStringLiteral("keygen")};
    return names.contains(name);
}

// Elements whose content is text up to their own end tag.
bool isRawTextElement(const QString &name)
{
    return name == QLatin1String("script") || name == QLatin1String("style")
        || name == QLatin1String("textarea") || name == QLatin1String("title")
        || name == QLatin1String("xmp") || name == QLatin1String("iframe")
        || name == QLatin1String("noembed") || name == QLatin1String("noframes")
        || name == QLatin1String("plaintext") || name == QLatin1String("noscript");
}

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'-' || c == u':' || c == u'_';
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

} // namespace

QStringList topLevelParts(const QString &body)
{
    QStringList parts;
    QStringList open; // the names of the elements open, innermost last
    qsizetype partStart = 0;
    qsizetype i = 0;
    const auto cut = [&](qsizetype end) {
        parts << body.mid(partStart, end - partStart);
        partStart = end;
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
        if (body.mid(lt, 4) == QLatin1String("<!--")) {
            const qsizetype close = body.indexOf(QLatin1String("-->"), lt + 4);
            if (close < 0)
                return rest();
            i = close + 3;
            if (open.isEmpty())
                cut(i);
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
        const QString name = body.mid(nameStart, n - nameStart).toLower();
        const qsizetype end = tagEnd(body, lt);
        if (end < 0)
            return rest();
        if (closing) {
            if (open.isEmpty() || open.last() != name)
                return rest();
            open.removeLast();
            i = end;
            if (open.isEmpty())
                cut(i);
            continue;
        }
        // "<x/>" closes itself only inside SVG and MathML; elsewhere the browser opens x.
        const bool selfClosing = body.at(end - 2) == u'/';
        if (selfClosing && !isVoidElement(name) && !open.contains(QLatin1String("svg"))
            && !open.contains(QLatin1String("math")))
            return rest();
        if (isVoidElement(name) || selfClosing) {
            i = end;
            if (open.isEmpty())
                cut(i);
            continue;
        }
        if (isRawTextElement(name)) {
            // Up to its own end tag, whatever the text holds.
            const qsizetype close
                = body.indexOf(QStringLiteral("</") + name, end, Qt::CaseInsensitive);
            const qsizetype closeEnd = close < 0 ? -1 : tagEnd(body, close);
            if (closeEnd < 0)
                return rest();
            i = closeEnd;
            if (open.isEmpty())
                cut(i);
            continue;
        }
        open << name;
        i = end;
    }
    return rest();
}
