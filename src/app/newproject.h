#pragma once

#include "app/singlewindow.h"
#include "document/menuenabler.h"

#include <QMainWindow>
#include <QPixmap>

class QPushButton;

// The welcome window: the first window the user meets and the one that comes back whenever
// the document is closed. It offers the two ways to get a document.
class NewProject : public QMainWindow, public MenuEnabler
{
    Q_OBJECT

public:
    NewProject();

    QPushButton *BevelButton2; // "Start a New Document"
    QPushButton *BevelButton1; // "Load an Existing Document"

    void BevelButton2_Action();
    void BevelButton1_Action();
    void Event_EnableMenuItems(DocumentCommands &commands) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_content;
};

// The welcome window's backdrop, loaded from the resources folder on first use and kept; a
// null pixmap while it cannot be loaded (each later use tries again).
QPixmap quillweavebackground();

class NewProject *NewProject(ShowIfNew show = ShowIfNew::Yes);
class NewProject *existingNewProject();
