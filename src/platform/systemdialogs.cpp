#include "platform/systemdialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

namespace {

QWidget *dialogParent()
{
    return QApplication::activeWindow();
}

QString startFolder(const QString &lastFolder)
{
    return lastFolder.isEmpty() ? QDir::homePath() : lastFolder;
}

QString suffixOf(const QList<FileType> &types, const QString &filter)
{
    for (const FileType &type : types) {
        if (type.name == filter && !type.extensions.isEmpty())
            return type.extensions.first();
    }
    return {};
}

} // namespace

QString SystemDialogs::askSaveFile(const QString &suggestedName, const QList<FileType> &types)
{
    QFileDialog dialog(dialogParent());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(dialogFilter(types));
    dialog.setDirectory(startFolder(m_lastFolder));
    dialog.selectFile(suggestedName);
    // The dialog starts on the type of the suggested name, and a typed name without an
    // extension gets the one of the selected type.
    if (!types.isEmpty()) {
        const FileType &type = types[typeIndexForName(suggestedName, types)];
        dialog.selectNameFilter(type.name);
        dialog.setDefaultSuffix(type.extensions.value(0));
    }
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                     [&dialog, &types](const QString &filter) {
                         dialog.setDefaultSuffix(suffixOf(types, filter));
                     });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    const QString path = dialog.selectedFiles().first();
    m_lastFolder = QFileInfo(path).absolutePath();
    return path;
}

QString SystemDialogs::askOpenFile(const QList<FileType> &types)
{
    const QString path = QFileDialog::getOpenFileName(
        dialogParent(), QString(), startFolder(m_lastFolder), dialogFilter(types));
    if (!path.isEmpty())
        m_lastFolder = QFileInfo(path).absolutePath();
    return path;
}

Dialogs::SaveChoice SystemDialogs::askSaveChanges()
{
    QMessageBox box(dialogParent());
    box.setIcon(QMessageBox::Warning);
    box.setText(QStringLiteral("Do you want to save changes to this document before closing?"));
    box.setInformativeText(QStringLiteral("If you don't save, your changes will be lost. "));
    QPushButton *save = box.addButton(QStringLiteral("Save"), QMessageBox::AcceptRole);
    QPushButton *dontSave
        = box.addButton(QStringLiteral("Don't Save"), QMessageBox::DestructiveRole);
    box.setDefaultButton(save);
    // Escape and the close box cancel the command; a third button is not shown for it.
    QPushButton *cancel = box.addButton(QMessageBox::Cancel);
    cancel->hide();
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == save)
        return SaveChoice::Save;
    if (box.clickedButton() == dontSave)
        return SaveChoice::DontSave;
    return SaveChoice::Cancelled;
}

int SystemDialogs::askChoice(const QString &text, const QString &detail, const QStringList &buttons)
{
    QMessageBox box(dialogParent());
    box.setIcon(QMessageBox::Warning);
    box.setText(text);
    box.setInformativeText(detail);
    QList<QPushButton *> pushButtons;
    for (const QString &caption : buttons)
        pushButtons << box.addButton(caption, QMessageBox::ActionRole);
    if (!pushButtons.isEmpty())
        box.setDefaultButton(pushButtons.first());
    QPushButton *dismiss = box.addButton(QMessageBox::Cancel);
    dismiss->hide();
    box.setEscapeButton(dismiss);
    box.exec();
    return int(pushButtons.indexOf(qobject_cast<QPushButton *>(box.clickedButton())));
}

void SystemDialogs::showMessage(const QString &text, const QString &detail)
{
    QMessageBox box(dialogParent());
    box.setIcon(detail.isEmpty() ? QMessageBox::NoIcon : QMessageBox::Warning);
    box.setText(text);
    box.setInformativeText(detail);
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
}
