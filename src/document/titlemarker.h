#pragma once

#include <QString>

// The change marker that the document window's title carries while edits are not on disk.
constexpr QLatin1String kUnsavedMarker(" (Unsaved)");

// The document window's title: the document's name, and the marker after it while the
// document has unsaved changes. Derived, never read back: a name that itself ends in
// " (Unsaved)" is shown as it is.
inline QString documentTitle(const QString &name, bool modified)
{
    return modified ? name + kUnsavedMarker : name;
}
