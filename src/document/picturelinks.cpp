/*
 * Turns a picture's path into the text that links it: a suffix test, the path relative to the
 * document's folder, a free file name, the name for a pasted bitmap, a percent-encoded link
 * destination and the Markdown. Each function is pure apart from the `taken` callback, so callers
 * do the file work.
 */
#include "document/picturelinks.h"

#include <QFileInfo>
#include <QStringList>

bool isPictureFile(const QString &path)
{
    // Built once on first call and shared by later calls.
    static const QStringList suffixes
        = {QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
           QStringLiteral("gif"), QStringLiteral("svg"), QStringLiteral("webp"),
           QStringLiteral("bmp"), QStringLiteral("avif")};
    return suffixes.contains(QFileInfo(path).suffix(), Qt::CaseInsensitive);
}

std::optional<QString> relativePicturePath(const QString &documentFolder, const QString &picture)
{
    if (documentFolder.isEmpty() || picture.isEmpty())
        return std::nullopt;
    // The trailing slash makes the prefix test match whole folder names only; a picture equal to
    // the folder itself is refused.
    QString folder = documentFolder;
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    // The separator belongs to the prefix: "/doc/" is not a prefix of "/doc2/a.png".
    if (!picture.startsWith(folder) || picture.size() == folder.size())
        return std::nullopt;
    return picture.mid(folder.size());
}

QString freshPictureName(const QString &wanted, const std::function<bool(const QString &)> &taken)
{
    if (!taken(wanted))
        return wanted;
    // "cat.png" splits into "cat" and ".png"; ".hidden" keeps its dot, so it becomes ".hidden-2".
    const qsizetype dot = wanted.lastIndexOf(QLatin1Char('.'));
    // A leading dot starts a hidden name, not a suffix.
    const QString stem = dot > 0 ? wanted.left(dot) : wanted;
    const QString suffix = dot > 0 ? wanted.mid(dot) : QString();
    // Ends only when `taken` reports a free name.
    for (int n = 2;; ++n) {
        const QString candidate = stem + QLatin1Char('-') + QString::number(n) + suffix;
        if (!taken(candidate))
            return candidate;
    }
}

QString pastedPictureName(const QDateTime &when)
{
    return QStringLiteral("picture-") + when.toString(QStringLiteral("yyyy-MM-dd-HHmmss"))
        + QStringLiteral(".png");
}

QString pictureDestination(const QString &relativePath)
{
    static const QByteArray unsafe(" ()<>[]%#?&\"'\\`");
    QString result;
    for (const QChar ch : relativePath) {
        const char16_t u = ch.unicode();
        // Only ASCII is encoded, as two uppercase hex digits: a blank becomes "%20", a line feed
        // "%0A".
        if (u < 0x80 && (u < 0x20 || u == 0x7F || unsafe.contains(char(u))))
            result += QLatin1Char('%')
                + QStringLiteral("%1").arg(uint(u), 2, 16, QLatin1Char('0')).toUpper();
        else
            result += ch;
    }
    return result;
}

QString pictureMarkdown(const QString &relativePath)
{
    // Drops only the last suffix: "a.b.png" gives "a.b".
    const QString alt = QFileInfo(relativePath).completeBaseName();
    QString escaped;
    for (const QChar ch : alt) {
        if (ch == QLatin1Char('[') || ch == QLatin1Char(']') || ch == QLatin1Char('\\'))
            escaped += QLatin1Char('\\');
        // A line break would end the paragraph, and with it the picture.
        escaped += ch.category() == QChar::Other_Control ? QChar(QLatin1Char(' ')) : ch;
    }
    return QStringLiteral("![%1](%2)").arg(escaped, pictureDestination(relativePath));
}
