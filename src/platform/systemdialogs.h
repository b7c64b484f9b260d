#pragma once

#include "platform/dialogs.h"

class SystemDialogs : public Dialogs
{
public:
    QString askSaveFile(const QString &suggestedName, const QList<FileType> &types) override;
    QString askOpenFile(const QList<FileType> &types) override;
    SaveChoice askSaveChanges() override;
    int askChoice(const QString &text, const QString &detail, const QStringList &buttons) override;
    void showMessage(const QString &text, const QString &detail) override;

private:
    // Where the next file dialog starts: the folder of the last file chosen, else the home folder.
    QString m_lastFolder;
};
