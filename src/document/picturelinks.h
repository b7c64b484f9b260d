#pragma once

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

// What a picture put into a document becomes in its text, computed apart from the files: the
// path it is linked by, the name a copy or a pasted bitmap gets, and the Markdown that shows it.
// PictureInsert (pictureinsert.h) does the copying and the typing.

// Whether `path` names a picture the preview shows, by its suffix (any case): PNG, JPEG, GIF,
// SVG, WebP, BMP, AVIF.
bool isPictureFile(const QString &path);

// The path of `picture` relative to the folder `documentFolder` when the picture is inside
// that folder or below it; nullopt when it is elsewhere (a sibling folder, above, another
// disk). Both are absolute, clean paths; "/doc" does not contain "/doc2/a.png".
//   "/home/ann/book", "/home/ann/book/images/cat.png"  ->  "images/cat.png"
//   "/home/ann/book", "/home/ann/cat.png"              ->  nullopt
std::optional<QString> relativePicturePath(const QString &documentFolder, const QString &picture);

// The folder, beside the document, that pictures from elsewhere are copied into.
inline constexpr char kPictureFolderName[] = "images";

// `wanted` when `taken` says it is free, otherwise the first free "stem-2.suffix",
// "stem-3.suffix", ... so that nothing already there is overwritten.
//   "cat.png" (taken), "cat-2.png" (taken)  ->  "cat-3.png"
QString freshPictureName(const QString &wanted, const std::function<bool(const QString &)> &taken);

// The name a pasted bitmap is saved under: "picture-2024-05-01-134501.png".
QString pastedPictureName(const QDateTime &when);

// A relative path as a link destination the converter reads back to the same path: each
// character that would end or change the link is percent-encoded (blanks, parentheses, angle
// and square brackets, '%', '#', '?', '&' which would start an entity, quotes, backslashes,
// control characters); letters of any script stay readable.
//   "my pictures/cat (1).png"  ->  "my%20pictures/cat%20%281%29.png"
QString pictureDestination(const QString &relativePath);

// "![alt](destination)" for the picture at `relativePath`; the alt text is the file's name
// without its suffix, with the characters that would end it escaped.
//   "images/my [best] cat.png"  ->  "![my \[best\] cat](images/my%20%5Bbest%5D%20cat.png)"
QString pictureMarkdown(const QString &relativePath);
