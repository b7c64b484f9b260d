/*
 * Finds installed Hunspell dictionaries and picks one for a document. dictionaryFolders gives the
 * search path, and findDictionaries scans it into a list sorted by code with no duplicate codes.
 * matchDictionary and chooseDictionary pick from that list by language code, and metadataLanguage
 * supplies the code the document itself names. dictionaryDisplayName turns a code into a name for
 * menus, and every function works only on its arguments.
 */
#include "spelling/dictionaries.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QSet>

#include <algorithm>

QStringList dictionaryFolders()
{
    const QString fromEnvironment = qEnvironmentVariable("DICPATH");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    return {QStringLiteral("/usr/share/hunspell")};
}

QList<DictionaryInfo> findDictionaries(const QStringList &folders)
{
    QList<DictionaryInfo> found;
    // Codes already taken: folders are scanned in order, so the first folder holding a code wins
    // and later copies are skipped.
    QSet<QString> codes;
    for (const QString &folder : folders) {
        const QDir dir(folder);
        const QStringList dics
            = dir.entryList({QStringLiteral("*.dic")}, QDir::Files | QDir::Readable, QDir::Name);
        for (const QString &dic : dics) {
            // Drops the ".dic" suffix, so "en_US.dic" gives "en_US"; a file named just ".dic"
            // gives an empty code and is skipped.
            const QString code = dic.chopped(4);
            if (code.isEmpty() || codes.contains(code))
                continue;
            const QString aff = dir.filePath(code + QStringLiteral(".aff"));
            // A .dic without a readable .aff is skipped before its code is recorded, so a later
            // folder may still supply a complete pair for that code.
            if (!QFileInfo(aff).isReadable())
                continue;
            codes.insert(code);
            found.append({code, dir.filePath(dic), aff});
        }
    }
    // Sorting after the scan makes the result's order independent of folder order.
    std::sort(found.begin(), found.end(),
              [](const DictionaryInfo &a, const DictionaryInfo &b) { return a.code < b.code; });
    return found;
}

namespace {

// "en-gb" and "en_GB" alike: lower case, "_" between the parts.
QString normalisedCode(QString code)
{
    return code.trimmed().replace(QLatin1Char('-'), QLatin1Char('_')).toLower();
}

QString languagePart(const QString &normalised)
{
    return normalised.section(QLatin1Char('_'), 0, 0);
}

} // namespace

QString dictionaryDisplayName(const QString &code)
{
    // Debian's codes may carry a variant after the locale ("de_DE_frami", "hu_HU_comb"): the
    // locale is named, the variant shown after it: "German (Germany), frami".
    const QStringList parts = code.split(QLatin1Char('_'));
    // Only the first part is looked up as a language; when QLocale knows no language for it, the
    // whole code comes back unchanged.
    const QLocale::Language language = QLocale::codeToLanguage(parts.first());
    if (language == QLocale::AnyLanguage || language == QLocale::C)
        return code;
    QString name = QLocale::languageToString(language);
    if (parts.size() > 1) {
        const QLocale::Territory territory = QLocale::codeToTerritory(parts.at(1));
        // A second part that QLocale cannot place is shown raw, so for a code "en_XX" with an
        // unknown "XX" the result is "English (XX)".
        name += QStringLiteral(" (%1)").arg(territory == QLocale::AnyTerritory
                                                ? parts.at(1)
                                                : QLocale::territoryToString(territory));
    }
    if (parts.size() > 2)
        name += QStringLiteral(", %1").arg(parts.mid(2).join(QLatin1Char(' ')));
    return name;
}

QString metadataLanguage(QStringView text)
{
    // The metadata block is the run of lines before the first blank one; the first line must
    // be "Key: value", later ones may continue a value with indentation.
    qsizetype start = 0;
    bool first = true;
    // Walks the text line by line by index; a line ends at the next '\n' or at the end of the
    // text, and a trailing '\r' is removed so CRLF text works too.
    while (start < text.size()) {
        qsizetype end = text.indexOf(QLatin1Char('\n'), start);
        if (end < 0)
            end = text.size();
        QStringView line = text.mid(start, end - start);
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.trimmed().isEmpty())
            break;
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        // The first line is never a continuation, so indentation there is ignored and the line
        // must still hold a key.
        const bool continuation = !first && (line.startsWith(u' ') || line.startsWith(u'\t'));
        if (!continuation) {
            // A key line without a key (no colon, or a colon at position 0) means there is no
            // metadata block, so nothing is returned even if a Language line comes later.
            if (colon <= 0)
                return {};
            const QStringView key = line.left(colon).trimmed();
            // Keys are trimmed and compared without case, so "LANGUAGE : fr" matches, and the
            // first such line wins.
            if (key.compare(QLatin1String("language"), Qt::CaseInsensitive) == 0)
                return line.mid(colon + 1).trimmed().toString();
        }
        first = false;
        start = end + 1;
    }
    return {};
}

DictionaryInfo matchDictionary(const QList<DictionaryInfo> &installed, const QString &language)
{
    // Both sides are normalised before comparing, so " en-GB " becomes "en_gb" and matches an
    // installed "en_GB"; a blank language matches nothing.
    const QString wanted = normalisedCode(language);
    if (wanted.isEmpty())
        return {};
    for (const DictionaryInfo &dictionary : installed) {
        if (normalisedCode(dictionary.code) == wanted)
            return dictionary;
    }
    // A variant for the same locale ("de_DE_frami" for "de_DE")...
    if (wanted.contains(QLatin1Char('_'))) {
        for (const DictionaryInfo &dictionary : installed) {
            // The appended '_' makes "de_de" match "de_DE_frami" but not a code such as "de_deu";
            // the first match in list order is returned.
            if (normalisedCode(dictionary.code).startsWith(wanted + QLatin1Char('_')))
                return dictionary;
        }
    }
    // ... else one for the same language, preferring the country named like the language
    // (de_DE for "de", fr_FR for "fr"), else the first.
    const QString language_ = languagePart(wanted);
    const DictionaryInfo *sameLanguage = nullptr;
    for (const DictionaryInfo &dictionary : installed) {
        const QString code = normalisedCode(dictionary.code);
        if (languagePart(code) != language_)
            continue;
        // For "de", "de_DE" returns at once while "de_AT" is only kept as a fallback. For "en_gb"
        // with no en_GB installed, language_ is "en", so unless an "en_EN" exists, the first en_*
        // code in list order is returned.
        if (code.section(QLatin1Char('_'), 1, 1) == language_)
            return dictionary;
        if (!sameLanguage)
            sameLanguage = &dictionary;
    }
    return sameLanguage ? *sameLanguage : DictionaryInfo {};
}

DictionaryInfo chooseDictionary(const QList<DictionaryInfo> &installed,
                                const QString &metadataLanguage, const QString &lastChosen,
                                const QString &localeName)
{
    if (installed.isEmpty())
        return {};
    // Candidates are tried in priority order, and an empty one matches nothing and falls through
    // to the next.
    for (const QString &candidate : {metadataLanguage, lastChosen, localeName}) {
        const DictionaryInfo found = matchDictionary(installed, candidate);
        if (!found.isNull())
            return found;
    }
    const DictionaryInfo english = matchDictionary(installed, QStringLiteral("en_US"));
    // The list is non-empty here, so a null result comes only from an empty `installed`.
    return english.isNull() ? installed.first() : english;
}
