#include "settings/livepreviewsetting.h"

#include "settings/configfolder.h"

#include <cstdio>

namespace {
const QString kLiveFileName = QStringLiteral("Quillweave.live");
}

bool parsePreviewWhileTyping(const QByteArray &bytes)
{
    return bytes.trimmed() == "on";
}

QByteArray formatPreviewWhileTyping(bool on)
{
    return on ? QByteArrayLiteral("on\n") : QByteArrayLiteral("off\n");
}

FileItem previewWhileTypingFileItem()
{
    return configFileItem(kLiveFileName);
}

bool previewWhileTyping()
{
    const FileItem file = previewWhileTypingFileItem();
    if (!file.exists())
        return false;
    const FileItem::ReadResult read = file.readAll();
    return read.bytes && parsePreviewWhileTyping(*read.bytes);
}

bool setPreviewWhileTyping(bool on)
{
    const FileItem file = previewWhileTypingFileItem();
    const QString error = writeConfigFile(file, formatPreviewWhileTyping(on));
    if (error.isEmpty())
        return true;
    const QString report
        = QStringLiteral(
              "Quillweave: the Preview While Typing choice could not be saved to %1: %2\n")
              .arg(file.isNull() ? kLiveFileName : file.nativePath(), error);
    std::fputs(report.toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
    return false;
}
