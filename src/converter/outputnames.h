#pragma once

#include <QString>

// Names of the files the converter writes, derived from the document's name (DocName).
// Each test looks for its text anywhere in the name, ignoring case; the first that holds wins.
//
//   DocName          preview tick               Save            export stem
//   notes.txt        notes.html                 notes.html      notes
//   notes.md         notes.md.html#CurrentPlace notes.html      notes.md
//   notes            notes.html#CurrentPlace    notes.html      notes
//   draft.txt.md     draft.tx.html              draft.tx.html   draft.tx
//
// The file the converter writes and the file the preview shows are always the same one,
// because both are made from these names, never by cutting characters off a quoted path.

struct PreviewName
{
    QString fileName; // beside the document
    QString fragment; // empty, or the anchor the preview scrolls to
};

PreviewName tickPreviewName(const QString &docName);
PreviewName savePreviewName(const QString &docName);

// The suggested name of an export: the stem followed by the format's suffix (".rtf").
QString exportSuggestedName(const QString &docName, const QString &suffix);
