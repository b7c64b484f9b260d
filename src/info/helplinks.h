#pragma once

#include <QString>
#include <QUrl>

// The three pages of the Help menu. The program's own page is also the web address that the
// About window gives.
QUrl markdownGuideUrl();
QUrl multiMarkdownUrl();
QUrl quillweavePageUrl();

// The release that the About window names beside the version number.
inline constexpr char kReleaseStage[] = "beta";
inline constexpr char kReleaseMonth[] = "December 2026";
