/*
 * Turns a document's name into the names of its preview and export files; each test looks for a
 * suffix's text anywhere in the name, ignoring case, and then cuts that suffix's length off the
 * end.
 */
#include "converter/outputnames.h"

namespace {

bool mentions(const QString &docName, QLatin1String text)
{
    return docName.contains(text, Qt::CaseInsensitive);
}

const QLatin1String kTxt(".txt");
const QLatin1String kMd(".md");
const QLatin1String kHtml(".html");

} // namespace

PreviewName tickPreviewName(const QString &docName)
{
    // The text may sit anywhere, but four characters always go from the end: "draft.txt.md"
    // becomes "draft.tx.html".
    if (mentions(docName, kTxt))
        return {docName.chopped(4) + kHtml, {}};
    return {docName + kHtml, QStringLiteral("CurrentPlace")};
}

PreviewName savePreviewName(const QString &docName)
{
    if (mentions(docName, kTxt))
        return {docName.chopped(4) + kHtml, {}};
    if (mentions(docName, kMd))
        return {docName.chopped(3) + kHtml, {}};
    return {docName + kHtml, {}};
}

QString exportSuggestedName(const QString &docName, const QString &suffix)
{
    if (mentions(docName, kTxt))
        return docName.chopped(4) + suffix;
    return docName + suffix;
}
