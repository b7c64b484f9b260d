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

// The inside of a page's head and body, decoded. The converter writes one of each; a page
// without them is all body. Looked for in the page's bytes, so that only the two insides are
// decoded, with no copy of the whole page between.
void splitPage(const QByteArray &page, QString *head, QString *body);

// A converter's page cut for updating a shown page in place: the inside of its head and the
// top-level parts of its body, as splitPage() and topLevelParts() give them, with what cutting
// the next page from this one takes: the page's bytes and where its parts end in them.
struct PageCut
{
    QString head;
    QStringList parts;
    QByteArray page; // may be a view of bytes that the one who cut it keeps
    qsizetype bodyFrom = 0; // where the body starts in `page`
    // Where each part ends, in bytes from bodyFrom; none when the body did not decode exactly
    // (it held bytes that are not UTF-8), and the next page is then cut whole.
    QList<qsizetype> partEnds;
};

// `page` cut, from the cut of the page before (`last`, empty for none). The parts in the two
// bodies' common start and end are taken over, and only the bytes between them, out to the
// nearest cuts on either side, are decoded and cut: after a small edit this costs little more
// than comparing the two pages' bytes. The parts are those `page` gives cut alone.
PageCut cutPage(const QByteArray &page, const PageCut &last);

// The <base> that makes a page's relative addresses those of `documentFolder`; empty for a
// document without a file (a null folder), whose relative addresses then lead nowhere.
QString baseTag(const FileItem &documentFolder);
