#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

// An installed Hunspell dictionary: a "CODE.dic" word list with its "CODE.aff" rules beside it.
struct DictionaryInfo
{
    QString code; // the file name without ".dic": "en_US", "de_DE_frami", "sr-Latn"
    QString dicPath;
    QString affPath;

    bool isNull() const { return code.isEmpty(); }
    friend bool operator==(const DictionaryInfo &, const DictionaryInfo &) = default;
};

// Where dictionaries are looked for: the folders in $DICPATH (colon-separated, as Hunspell's
// own tools read it) when it is set, else /usr/share/hunspell, where Debian's hunspell-*
// packages put them.
QStringList dictionaryFolders();

// Every dictionary in `folders` that has both files, sorted by code; a code found in an earlier
// folder hides the same code in a later one.
QList<DictionaryInfo> findDictionaries(const QStringList &folders);

// The dictionary's language for people, in English as the menus are: "English (United States)"
// for "en_US". A code QLocale does not know is shown as it is.
QString dictionaryDisplayName(const QString &code);

// The value of the document's "Language:" metadata (MultiMarkdown's block of "Key: value" lines
// at the top, ended by a blank line), trimmed; empty when there is none.
QString metadataLanguage(QStringView text);

// The installed dictionary that best matches a language as people write it ("en-GB", "en_gb",
// "de"): the same code (ignoring case and "-" against "_") first, else one for the same
// language, preferring the country named like it ("de" -> de_DE, "fr" -> fr_FR). Null when
// none fits.
DictionaryInfo matchDictionary(const QList<DictionaryInfo> &installed, const QString &language);

// The dictionary a document is checked with: the one for its "Language:" metadata when there
// is one, else the last one the user chose, else the one for the desktop's locale, else en_US,
// else the first installed. Null only when nothing is installed.
DictionaryInfo chooseDictionary(const QList<DictionaryInfo> &installed,
                                const QString &metadataLanguage, const QString &lastChosen,
                                const QString &localeName);
