#pragma once

#include <QByteArray>
#include <QStringList>
#include <QStringView>
#include <QtGlobal>

// The settings file "Quillweave.prefs": four lines, one value each, in this order:
//   GlobalFontSize   decimal index into fontSizeItems()      e.g. "3"
//   GlobalFontType   decimal index into fontNameItems()      e.g. "1"
//   AutoSavePref     "True" or "False"
//   AutoSaveTime     decimal integer
// Each line ends in "\n"; there is no header and nothing else. Only the first two lines are
// read back; the other two are written for the file's sake and ignored on reading.

// The items of the Preferences window's two lists. The settings store indexes into them.
const QStringList &fontSizeItems(); // "10", "12", "13", "14", "16", "18", "24"
const QStringList &fontNameItems(); // "Courier", "Courier New", "Andale Mono", "Monaco"

struct SettingsValues
{
    qint32 fontSize = 0; // GlobalFontSize
    qint32 fontType = 0; // GlobalFontType
    bool autoSave = false; // AutoSavePref
    qint32 autoSaveTime = 0; // AutoSaveTime
};

// What a settings file restores: the two list indexes, each always inside its list.
struct StoredFontChoice
{
    qint32 fontSize = 0;
    qint32 fontType = 0;

    friend bool operator==(const StoredFontChoice &, const StoredFontChoice &) = default;
};

// The number at the start of a line, as the settings file has always been read: leading
// blanks (spaces, tabs) are skipped, then an optional sign and decimal digits are taken; the
// rest of the line is ignored, so "4abc" is 4 and "2.9" is 2. A line that does not start with a
// number is 0. Values beyond the 32-bit range saturate at its ends.
qint32 leadingNumber(QStringView line);

// Reads the two indexes from the file's bytes. A missing line reads as 0; an index outside its
// list, negative ones included, also reads as 0 (the first item), so that the settings, the
// Preferences window and the editor always agree. Lines may end in "\n", "\r\n" or "\r"; a
// UTF-8 byte-order mark at the start is skipped. Any bytes are accepted.
StoredFontChoice parseSettingsFile(const QByteArray &bytes);

// The file's bytes for the four settings, e.g. "3\n1\nFalse\n0\n".
QByteArray formatSettingsFile(const SettingsValues &values);
