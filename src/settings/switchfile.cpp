/*
 * Stores an on/off choice as one line in a file: parseSwitch and formatSwitch turn bytes into a
 * bool and back, readSwitchFile reads through FileItem, and writeSwitchFile writes through
 * writeConfigFile and reports any failure on standard error.
 */
#include "settings/switchfile.h"

#include "settings/configfolder.h"

#include <cstdio>

bool parseSwitch(const QByteArray &bytes)
{
    // Trimming lets "on\n" or " on " count as on, but "On" or "yes" do not.
    return bytes.trimmed() == "on";
}

QByteArray formatSwitch(bool on)
{
    return on ? QByteArrayLiteral("on\n") : QByteArrayLiteral("off\n");
}

bool readSwitchFile(const FileItem &file)
{
    // A null or missing file reads as off, and so does one whose read gives no bytes.
    if (file.isNull() || !file.exists())
        return false;
    const FileItem::ReadResult read = file.readAll();
    return read.bytes && parseSwitch(*read.bytes);
}

bool writeSwitchFile(const FileItem &file, bool on, const QString &what)
{
    const QString error = writeConfigFile(file, formatSwitch(on));
    if (error.isEmpty())
        return true;
    const QString report
        = QStringLiteral("Quillweave: %1 could not be saved to %2: %3\n")
              .arg(what, file.isNull() ? QStringLiteral("?") : file.nativePath(), error);
    std::fputs(report.toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
    return false;
}
