#include "editor/findquery.h"

FindPattern compileQuery(const FindQuery &query)
{
    if (query.text.isEmpty())
        return {};
    QString pattern = query.regularExpression ? query.text : QRegularExpression::escape(query.text);
    // A whole word has no letter, digit or underscore right before or after it; unlike \b
    // this holds for a query that begins or ends with punctuation too.
    if (query.wholeWords)
        pattern = QStringLiteral("(?<!\\w)(?:%1)(?!\\w)").arg(pattern);
    QRegularExpression::PatternOptions options = QRegularExpression::UseUnicodePropertiesOption;
    if (!query.matchCase)
        options |= QRegularExpression::CaseInsensitiveOption;
    QRegularExpression expression(pattern, options);
    if (!expression.isValid()) {
        // The offset is in the pattern as compiled: taken back to the query as typed.
        const qsizetype offset
            = qMax<qsizetype>(0, expression.patternErrorOffset() - (query.wholeWords ? 10 : 0));
        return {std::nullopt,
                QStringLiteral("Not a valid regular expression: %1 (at character %2)")
                    .arg(expression.errorString())
                    .arg(qMin(offset, query.text.size()) + 1)};
    }
    expression.optimize();
    return {expression, {}};
}

QList<LineMatch> matchesInLine(const QRegularExpression &expression, const QString &line)
{
    QList<LineMatch> found;
    QRegularExpressionMatchIterator it = expression.globalMatch(line);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        if (match.capturedLength() > 0)
            found.append({match.capturedStart(), match.capturedLength()});
    }
    return found;
}

QString replacementFor(const QRegularExpressionMatch &match, const QString &replacement,
                       bool regularExpression)
{
    if (!regularExpression)
        return replacement;
    QString out;
    out.reserve(replacement.size());
    for (qsizetype i = 0; i < replacement.size(); ++i) {
        const QChar c = replacement[i];
        if (c != u'\\' || i + 1 == replacement.size()) {
            out += c;
            continue;
        }
        const QChar next = replacement[++i];
        if (next.isDigit())
            out += match.captured(next.digitValue());
        else if (next == u'n')
            out += u'\n';
        else if (next == u't')
            out += u'\t';
        else
            out += next; // \\ and any other escaped character stand for themselves
    }
    return out;
}
