#pragma once

#include <QList>
#include <QRegularExpression>
#include <QString>

#include <optional>

// What the find bar looks for: the text typed and its options, made into one regular
// expression that a line is searched with. Matches never span lines and are never empty.
struct FindQuery
{
    QString text;
    bool matchCase = false;
    bool wholeWords = false;
    bool regularExpression = false;

    friend bool operator==(const FindQuery &, const FindQuery &) = default;
};

struct FindPattern
{
    std::optional<QRegularExpression> expression; // none for an empty or a bad query
    QString error; // for a bad regular expression, ready to show: what is wrong and where
};

FindPattern compileQuery(const FindQuery &query);

struct LineMatch
{
    qsizetype start = 0;
    qsizetype length = 0;
    friend bool operator==(const LineMatch &, const LineMatch &) = default;
};

// The non-empty matches in `line`, in order, not overlapping.
QList<LineMatch> matchesInLine(const QRegularExpression &expression, const QString &line);

// The text that replaces `match`: `replacement` as typed; for a regular expression query,
// with \0 to \9 standing for the captured groups, \n for a line break, \t for a tab and \\ for
// a backslash ("\2, \1" swaps two words caught as "(\w+) (\w+)").
QString replacementFor(const QRegularExpressionMatch &match, const QString &replacement,
                       bool regularExpression);
