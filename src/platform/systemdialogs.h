#pragma once

#include "platform/dialogs.h"

class SystemDialogs : public Dialogs
{
public:
    QString askSaveFile(const QString &suggestedName, const QList<FileType> &types,
                        const QString &startFolder = {}) override;
    QString askOpenFile(const QList<FileType> &types) override;
    SaveChoice askSaveChanges() override;
    int askChoice(const QString &text, const QString &detail, const QStringList &buttons) override;
    void showMessage(const QString &text, const QString &detail) override;

private:
    // Where the next file dialog starts: the folder of the last file chosen, else the home folder.
    QString m_lastFolder;
};

// A message's explanatory text cut to what a message box shows without growing past the screen:
// at most `maxLines` lines of at most `lineWidth` characters (longer lines are broken),
// and at most kMessageDetailLimit characters. `full` holds the whole text (up to
// kMessageFullLimit characters) when something was cut, else it is empty.
struct MessageDetail
{
    QString summary;
    QString full;
};
constexpr int kMessageDetailLines = 40;
constexpr qsizetype kMessageDetailLimit = 4096;
constexpr qsizetype kMessageLineWidth = 100;
constexpr qsizetype kMessageFullLimit = 256 * 1024;
MessageDetail boundedMessageDetail(const QString &detail, int maxLines = kMessageDetailLines,
                                   qsizetype lineWidth = kMessageLineWidth);
