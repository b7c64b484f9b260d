#pragma once

#include <QString>

// The change marker that the document window's title carries while edits are not on disk.
constexpr QLatin1String kUnsavedMarker(" (Unsaved)");

// The marker is only ever appended, so it is looked for at the end of the title: a document
// whose own name contains " (Unsaved)" keeps its name intact.
inline bool hasUnsavedMarker(const QString &title)
{
    return title.endsWith(kUnsavedMarker);
}

inline QString withUnsavedMarker(const QString &title)
{
    return hasUnsavedMarker(title) ? title : title + kUnsavedMarker;
}

inline QString withoutUnsavedMarker(const QString &title)
{
    return hasUnsavedMarker(title) ? title.chopped(kUnsavedMarker.size()) : title;
}
