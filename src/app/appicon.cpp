/*
 * Builds the program's icon from whichever installed PNG sizes exist below the base folder, each
 * added at its own size, and falls back to the desktop theme's icon when none is found.
 */
#include "app/appicon.h"

namespace {
constexpr int kIconSizes[] = {16, 32, 48, 64, 128, 256};
}

QIcon applicationIcon(const FileItem &baseFolder)
{
    const FileItem theme = baseFolder.child(QStringLiteral("share"))
                               .child(QStringLiteral("icons"))
                               .child(QStringLiteral("hicolor"));
    QIcon icon;
    for (const int size : kIconSizes) {
        const FileItem file = theme.child(QStringLiteral("%1x%1").arg(size))
                                  .child(QStringLiteral("apps"))
                                  .child(QStringLiteral("quillweave.png"));
        if (file.exists())
            icon.addFile(file.path(), QSize(size, size));
    }
    // Only when no file was added; the theme's icon may be null as well.
    if (icon.isNull())
        icon = QIcon::fromTheme(QStringLiteral("quillweave"));
    return icon;
}
