/*
 * Binds the Page Style items of the shared menu bar to a PageStyleChoice. Each style item, when
 * triggered, passes its style to choose(). choose() stores the choice with setPageStyleChoice,
 * re-checks the menu, and emits changed() only when the choice is new. chooseStylesheet() asks for
 * a .css file, checks that it can be read, then chooses it as the user's file. showChoice() is the
 * one place where the menu's checks, and the user item's visibility and text, are brought in line
 * with m_choice and m_userFile.
 */
#include "app/pagestylemenu.h"

#include "app/menubar1.h"
#include "files/filetype.h"
#include "platform/dialogs.h"

#include <QAction>
#include <QActionGroup>
#include <QFileInfo>

namespace {

// Pairs an item name, looked up in the menu bar, with the style that item selects.
struct StyleItem
{
    const char *name;
    PageStyle style;
};

constexpr StyleItem kStyleItems[] = {
    {"FollowDesktopStyleItem", PageStyle::FollowDesktop},
    {"StandardStyleItem", PageStyle::Standard},
    {"SansSerifStyleItem", PageStyle::SansSerif},
    {"CompactStyleItem", PageStyle::Compact},
    {"DarkStyleItem", PageStyle::Dark},
    {"UserStyleItem", PageStyle::UserFile},
};

} // namespace

PageStyleMenu::PageStyleMenu(class MenuBar1 &menuBar, std::function<Dialogs &()> dialogs,
                             QObject *parent)
    : QObject(parent),
      m_menuBar(menuBar),
      m_dialogs(std::move(dialogs)),
      m_group(new QActionGroup(this))
{
    // Exclusive, so checking one item unchecks the others; showChoice() only ever has to check the
    // chosen one.
    m_group->setExclusive(true);
    for (const StyleItem &item : kStyleItems) {
        QAction *action = m_menuBar.item(QString::fromLatin1(item.name));
        m_group->addAction(action);
        const PageStyle style = item.style;
        // The style is captured by value for each item. The user item reads m_userFile when
        // triggered, not when connected, so it picks up a stylesheet chosen later.
        connect(action, &QAction::triggered, this, [this, style] {
            PageStyleChoice choice {style, {}};
            if (style == PageStyle::UserFile)
                choice.userFile = m_userFile;
            choose(choice);
        });
    }
    connect(m_menuBar.item(QStringLiteral("ChooseStylesheetItem")), &QAction::triggered, this,
            &PageStyleMenu::chooseStylesheet);
    showChoice();
}

void PageStyleMenu::load()
{
    m_choice = pageStyleChoice();
    showChoice();
}

void PageStyleMenu::choose(const PageStyleChoice &choice)
{
    // Compared before m_choice is overwritten. The setting is still written and the menu still
    // re-checked when nothing changed; only the signal is skipped.
    const bool differs = !(choice == m_choice);
    m_choice = choice;
    setPageStyleChoice(m_choice);
    showChoice();
    if (differs)
        Q_EMIT changed();
}

void PageStyleMenu::chooseStylesheet()
{
    Dialogs &dialogs = m_dialogs();
    const QString path = dialogs.askOpenFile(
        {FileType {QStringLiteral("Stylesheet (*.css)"), QString(), {QStringLiteral("css")}}});
    if (path.isEmpty()) {
        showChoice(); // the item stays checked as it was
        return;
    }
    // The file is read only to prove it can be read; its bytes are dropped and only its path is
    // kept.
    const FileItem::ReadResult read = FileItem(path).readAll();
    if (!read.bytes) {
        dialogs.showMessage(tr("The stylesheet cannot be used."),
                            QStringLiteral("%1: %2").arg(FileItem(path).nativePath(), read.error));
        showChoice();
        return;
    }
    // The absolute path keeps the choice independent of the working folder.
    choose({PageStyle::UserFile, QFileInfo(path).absoluteFilePath()});
}

void PageStyleMenu::showChoice()
{
    // m_userFile follows the choice only while the choice is the user's file. After a switch to a
    // built-in style, the last stylesheet therefore stays offered.
    if (m_choice.style == PageStyle::UserFile)
        m_userFile = m_choice.userFile;
    QAction *user = m_menuBar.item(QStringLiteral("UserStyleItem"));
    user->setVisible(!m_userFile.isEmpty());
    if (!m_userFile.isEmpty())
        user->setText(
            QFileInfo(m_userFile).fileName().replace(QLatin1Char('&'), QStringLiteral("&&")));
    // Only the chosen item is set; the exclusive group clears the previous check.
    for (const StyleItem &item : kStyleItems) {
        if (item.style == m_choice.style)
            m_menuBar.item(QString::fromLatin1(item.name))->setChecked(true);
    }
}
