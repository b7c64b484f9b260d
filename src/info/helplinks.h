#pragma once

#include <QUrl>

// The three pages of the Help menu.
QUrl markdownGuideUrl();
QUrl multiMarkdownUrl();
QUrl quillweavePageUrl();
