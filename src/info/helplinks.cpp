/*
 * Fixed addresses of the Help menu's pages; each call builds a fresh QUrl from a literal.
 */
#include "info/helplinks.h"

QUrl markdownGuideUrl()
{
    return QUrl(QStringLiteral("https://daringfireball.net/projects/markdown/basics"));
}

QUrl multiMarkdownUrl()
{
    return QUrl(QStringLiteral("https://fletcherpenney.net/multimarkdown/"));
}

QUrl quillweavePageUrl()
{
    return QUrl(QStringLiteral("https://quillweave.example.org/"));
}
