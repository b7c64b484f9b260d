/*
 * Ties the Preview While Typing choice to its own file in the configuration folder and leaves the
 * on/off format, the reading and the writing to the shared switch-file helpers.
 */
#include "settings/livepreviewsetting.h"

#include "settings/configfolder.h"
#include "settings/switchfile.h"

bool parsePreviewWhileTyping(const QByteArray &bytes)
{
    return parseSwitch(bytes);
}

QByteArray formatPreviewWhileTyping(bool on)
{
    return formatSwitch(on);
}

FileItem previewWhileTypingFileItem()
{
    return configFileItem(QStringLiteral("Quillweave.live"));
}

bool previewWhileTyping()
{
    return readSwitchFile(previewWhileTypingFileItem());
}

bool setPreviewWhileTyping(bool on)
{
    return writeSwitchFile(previewWhileTypingFileItem(), on,
                           QStringLiteral("the Preview While Typing choice"));
}
