#include "platform/systemdialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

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

// Room the message box needs besides its explanatory lines: title bar, main text, buttons.
constexpr int kBoxChromeHeight = 220;

} // namespace

MessageDetail boundedMessageDetail(const QString &detail, int maxLines, qsizetype lineWidth)
{
    const QStringList lines = detail.split(QLatin1Char('\n'));
    QStringList shown;
    qsizetype shownSize = 0;
    bool cut = false;
    for (const QString &line : lines) {
        // A long line is broken into pieces, so that a word without blanks cannot make the
        // box wider than the screen.
        for (qsizetype at = 0; at == 0 || at < line.size(); at += lineWidth) {
            const QString piece = line.mid(at, lineWidth);
            if (shown.size() >= maxLines || shownSize + piece.size() > kMessageDetailLimit) {
                cut = true;
                break;
            }
            shown << piece;
            shownSize += piece.size() + 1;
        }
        if (cut)
            break;
    }
    if (!cut)
        return {detail, {}};
    MessageDetail bounded;
    bounded.summary = shown.join(QLatin1Char('\n')) + QLatin1Char('\n')
        + QObject::tr("\u2026 (the whole text is under \u201cShow Details\u2026\u201d)");
    bounded.full = detail.left(kMessageFullLimit);
    if (detail.size() > kMessageFullLimit)
        bounded.full
            += QObject::tr("\n\u2026 (%1 more characters)").arg(detail.size() - kMessageFullLimit);
    return bounded;
}

QString SystemDialogs::askSaveFile(const QString &suggestedName, const QList<FileType> &types,
                                   const QString &folder)
{
    QFileDialog dialog(dialogParent());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(dialogFilter(types));
    dialog.setDirectory(folder.isEmpty() ? startFolder(m_lastFolder) : folder);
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
    QWidget *parent = dialogParent();
    QMessageBox box(parent);
    box.setIcon(detail.isEmpty() ? QMessageBox::NoIcon : QMessageBox::Warning);
    box.setText(text);
    // As many lines of the detail as fit the screen, at most kMessageDetailLines; the rest is
    // behind the box's "Show Details" button, in a scrolling field.
    const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    const QSize room = screen ? screen->availableGeometry().size() : QSize(800, 600);
    const QFontMetrics metrics = box.fontMetrics();
    const int lines = (room.height() - kBoxChromeHeight) / qMax(1, metrics.lineSpacing());
    // Half the screen's width in the widest letters, for the text beside the icon.
    const int width = room.width() / 2 / qMax(1, metrics.horizontalAdvance(QLatin1Char('W')));
    const MessageDetail bounded
        = boundedMessageDetail(detail, qBound(3, lines, kMessageDetailLines),
                               qBound(qsizetype(20), qsizetype(width), kMessageLineWidth));
    box.setInformativeText(bounded.summary);
    if (!bounded.full.isEmpty())
        box.setDetailedText(bounded.full);
    // A converter's message is text, never markup to render.
    if (auto *label = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel")))
        label->setTextFormat(Qt::PlainText);
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
}
