/*
 * Builds the About window, a single shared instance handed out through aboutInstance, with a menu
 * bar from MenuBar1 and a fixed-size empty central widget.
 */
#include "info/about.h"

#include "app/menubar1.h"

#include <QAction>
#include <QMenuBar>

namespace {
SingleWindow<class About> aboutInstance;
}

class About *About(ShowIfNew show)
{
    return aboutInstance.get(show);
}

class About *existingAbout()
{
    return aboutInstance.existing();
}

About::About()
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("About"));
    setWindowTitle(QStringLiteral("About QuillweavePPC"));
    setMenuBar(MenuBar1()->createBarFor(this));
    setCentralWidget(new QWidget(this));
    centralWidget()->setFixedSize(600, 400);
}

void About::Event_EnableMenuItems()
{
    // The window holds no document, so each time menu items are enabled, these document commands
    // are switched off.
    for (QAction *item : {CloseItem(), SaveHTML(), SaveRTF(), SaveLATEX(), SaveItem(), ODFItem(),
                          PrintItem()})
        item->setEnabled(false);
}
