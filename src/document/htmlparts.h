#pragma once

#include "files/fileitem.h"

#include <QByteArray>
#include <QStringList>

// The body of a page cut into its top-level parts, for updating a shown page in place: each
// part is some text and one whole top-level element (or comment), so the page can replace only
// the parts that changed. A cut is made only where the tags seen so far are balanced, each end
// tag closing the element opened last; from the first place where they are not (an element
// left open, "<li>" without "</li>", a stray end tag) the rest is one part, because the
// browser's own repairs there depend on what comes before. The parts joined give the body.
//   "<h1>A</h1>\n<p>b <em>c</em></p>\n"  ->  "<h1>A</h1>", "\n<p>b <em>c</em></p>", "\n"
QStringList topLevelParts(const QString &body);

// The same parts as topLevelParts(body), found from those of a body cut before (`oldParts` must
// be topLevelParts(oldBody); parts whose lengths do not add up to it are not used): the parts
// in the common start and end of the two are taken over, and only the text between them is
// cut. For a page after a small edit this costs little more than comparing the two bodies.
QStringList topLevelPartsAfter(const QString &body, const QString &oldBody,
                               const QStringList &oldParts);

// The inside of a page's head and body, decoded. The converter writes one of each; a page
// without them is all body. Looked for in the page's bytes, so that only the two insides are
// decoded, with no copy of the whole page between.
void splitPage(const QByteArray &page, QString *head, QString *body);

// The <base> that makes a page's relative addresses those of `documentFolder`; empty for a
// document without a file (a null folder), whose relative addresses then lead nowhere.
QString baseTag(const FileItem &documentFolder);
