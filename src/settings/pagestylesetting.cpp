/*
 * Maps the page-style choice to and from its one-line file, and to the stylesheet the converter is
 * given. A table pairs each built-in style with its word and its stylesheet file, and parsing,
 * formatting and stylesheet lookup all search it. FollowDesktop and UserFile have no row:
 * FollowDesktop is what empty, unknown or unreadable input becomes, and UserFile carries its path
 * as a file: URL.
 */
#include "settings/pagestylesetting.h"

#include "settings/configfolder.h"

#include <QUrl>

#include <cstdio>

namespace {

struct BuiltIn
{
    PageStyle style;
    const char *word;
    const char *fileName; // in share/quillweave; null for the converter's own
};

// Standard has no file name, so pageStylesheet gives null for it and the converter keeps its own
// style.
constexpr BuiltIn kBuiltIns[] = {
    {PageStyle::Standard, "standard", nullptr},
    {PageStyle::SansSerif, "sans-serif", "page-sans-serif.css"},
    {PageStyle::Compact, "compact", "page-compact.css"},
    {PageStyle::Dark, "dark", "page-dark.css"},
};

// Null for FollowDesktop and UserFile, which have no row in the table.
const BuiltIn *builtIn(PageStyle style)
{
    for (const BuiltIn &b : kBuiltIns) {
        if (b.style == style)
            return &b;
    }
    return nullptr;
}

} // namespace

PageStyleChoice parsePageStyle(const QByteArray &bytes)
{
    // Trimming drops the "\n" that formatPageStyle writes, so "dark\n" matches "dark".
    const QByteArray line = bytes.trimmed();
    for (const BuiltIn &b : kBuiltIns) {
        if (line == b.word)
            return {b.style, {}};
    }
    // "follow-desktop" and any other unknown word match no row and fall through to the default
    // choice.
    if (line.startsWith("file:")) {
        const QUrl url(QString::fromUtf8(line), QUrl::StrictMode);
        // StrictMode refuses malformed percent-encoding, and a URL with no local path is refused,
        // so a UserFile choice always has a path.
        if (url.isValid() && url.isLocalFile() && !url.toLocalFile().isEmpty())
            return {PageStyle::UserFile, url.toLocalFile()};
    }
    return {};
}

QByteArray formatPageStyle(const PageStyleChoice &choice)
{
    // A UserFile choice with an empty path is not written as such: builtIn() finds no row for it,
    // so it is written as "follow-desktop".
    if (choice.style == PageStyle::UserFile && !choice.userFile.isEmpty())
        return QUrl::fromLocalFile(choice.userFile).toEncoded(QUrl::FullyEncoded) + '\n';
    if (const BuiltIn *b = builtIn(choice.style))
        return QByteArray(b->word) + '\n';
    return QByteArrayLiteral("follow-desktop\n");
}

FileItem pageStyleFileItem()
{
    return configFileItem(QStringLiteral("Quillweave.pagestyle"));
}

PageStyleChoice pageStyleChoice()
{
    const FileItem file = pageStyleFileItem();
    // The null check covers a configuration folder that is not known.
    if (file.isNull() || !file.exists())
        return {};
    const FileItem::ReadResult read = file.readAll();
    // A file that cannot be read means following the desktop.
    return read.bytes ? parsePageStyle(*read.bytes) : PageStyleChoice();
}

bool setPageStyleChoice(const PageStyleChoice &choice)
{
    const FileItem file = pageStyleFileItem();
    const QString error = writeConfigFile(file, formatPageStyle(choice));
    if (error.isEmpty())
        return true;
    const QString report
        = QStringLiteral("Quillweave: the Page Style could not be saved to %1: %2\n")
              .arg(file.isNull() ? QStringLiteral("?") : file.nativePath(), error);
    std::fputs(report.toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
    return false;
}

FileItem pageStylesheet(const PageStyleChoice &choice, bool darkDesktop,
                        const FileItem &shareFolder)
{
    PageStyle style = choice.style;
    if (style == PageStyle::UserFile)
        return choice.userFile.isEmpty() ? FileItem() : FileItem(choice.userFile);
    // Following the desktop resolves first: a dark desktop gives Dark and so page-dark.css, a
    // light one gives Standard and so null.
    if (style == PageStyle::FollowDesktop)
        style = darkDesktop ? PageStyle::Dark : PageStyle::Standard;
    const BuiltIn *b = builtIn(style);
    return b && b->fileName ? shareFolder.child(QString::fromLatin1(b->fileName)) : FileItem();
}
