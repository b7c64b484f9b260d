#pragma once

#include "files/fileitem.h"

#include <QByteArray>
#include <QString>

// The look of the page beside the document (Window > Page Style), kept in "Quillweave.pagestyle"
// in the user's configuration folder, a file of its own so that the settings file keeps its
// four lines. The file holds one line: a built-in style's word ("standard", "sans-serif",
// "compact", "dark"), or the file: address of a stylesheet of the user's own. No file, or a
// line this program does not know, means following the desktop: the standard style on a light
// desktop, the dark one on a dark desktop.

enum class PageStyle { FollowDesktop, Standard, SansSerif, Compact, Dark, UserFile };

struct PageStyleChoice
{
    PageStyle style = PageStyle::FollowDesktop;
    QString userFile; // the stylesheet's path, for UserFile only

    friend bool operator==(const PageStyleChoice &a, const PageStyleChoice &b)
    {
        return a.style == b.style && a.userFile == b.userFile;
    }
};

PageStyleChoice parsePageStyle(const QByteArray &bytes);
// The file's line. The user's file is written as a file: address, so that any name (one with
// a line break in it too) fits on the one line and comes back the same.
QByteArray formatPageStyle(const PageStyleChoice &choice);

// The file; null when no configuration folder is known.
FileItem pageStyleFileItem();
PageStyleChoice pageStyleChoice();
// Writes the choice at once; a file that cannot be written is reported on standard error and
// false returned (see writeSwitchFile()).
bool setPageStyleChoice(const PageStyleChoice &choice);

// The stylesheet the converter puts in the page in place of its own, for `choice` on a
// desktop that is dark or not; the built-in ones lie in `shareFolder` (share/quillweave).
// Null for the converter's own style: Standard, and following a light desktop.
FileItem pageStylesheet(const PageStyleChoice &choice, bool darkDesktop,
                        const FileItem &shareFolder);
