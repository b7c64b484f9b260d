#pragma once

#include "files/fileitem.h"

#include <QApplication>
#include <QFont>
#include <QStringList>
#include <QtGlobal>

#include <memory>

class Dialogs;
class Desktop;
class Printing;
class MenuBar1;
class QSessionManager;
class RecoveryStore;

// The application object: holds the application-wide settings, carries every menu command,
// and opens the program in its first state (the welcome window in front, the other windows
// created and hidden, the editor font restored from the settings file).
class Quillweave : public QApplication
{
    Q_OBJECT

public:
    Quillweave(int &argc, char **argv);
    ~Quillweave() override;

    // Application-wide settings; written to the settings file at quit.
    qint32 GlobalFontType = 0; // index into the Preferences window's font list
    qint32 GlobalFontSize = 0; // index into its size list
    bool AutoSavePref = false; // starts the save-and-preview tick of document windows made now
    qint32 AutoSaveTime = 0; // stored only

    // Start-up, after the object exists: creates the windows and shows the welcome window.
    void Event_Open();
    // Start-up, after Event_Open: the documents named on the command line. The first opens in
    // the document window through the Open path; one that cannot be opened gets Open's
    // message and leaves the welcome window. The window holds one document, so the others are
    // named on standard error and not opened.
    void openStartFiles(const QStringList &paths);
    // Shutdown, once, when the application quits: writes the settings file.
    void Event_Close();

    // Menu commands. Each returns true: the command was handled.
    bool AboutItem_Action();
    bool SaveHTML_Action();
    bool PrefItem_Action();
    bool CloseItem_Action();
    bool SaveRTF_Action();
    bool SaveLATEX_Action();
    bool SaveItem_Action();
    bool FullScreenItem_Action();
    // Keeps the new state of Window > Preview While Typing; the document window follows the
    // item itself.
    bool PreviewWhileTypingItem_Action();
    bool MarkDownItem_Action();
    bool QuillweavePageItem_Action();
    bool MultiMarkItem_Action();
    bool PrintItem_Action();
    bool ODFItem_Action();
    bool OpenItem_Action();
    bool NewItem_Action();

    class MenuBar1 *menuBar1() const { return m_menuBar.get(); }

    // The seams to the platform; tests replace them with scripted fakes.
    Dialogs &dialogs() const { return *m_dialogs; }
    void setDialogs(std::unique_ptr<Dialogs> dialogs);
    Desktop &desktop() const { return *m_desktop; }
    void setDesktop(std::unique_ptr<Desktop> desktop);
    Printing &printing() const { return *m_printing; }
    void setPrinting(std::unique_ptr<Printing> printing);

    // The folder above the program's bin/: the converter is below it in libexec/quillweave/,
    // the resources in share/quillweave/.
    FileItem baseFolder() const { return m_baseFolder; }
    // Also sets the windows' icon, which is found below the base folder.
    void setBaseFolder(const FileItem &folder);
    FileItem resourcesFolder() const;

    // The editor font a document window starts with: Courier 14 until the user chooses one in
    // Preferences (or the settings file restores one), then that choice.
    QFont editorFont() const { return m_editorFont; }
    void setEditorFont(const QFont &font) { m_editorFont = font; }

    // Where copies of unsaved text are kept while the program runs (see RecoveryStore).
    RecoveryStore *recoveryStore() const { return m_recovery.get(); }
    // Tests keep their copies in a folder of their own.
    void setRecoveryFolder(const QString &folder);
    // Start-up: offers the unsaved text that a program which ended without saving left behind.
    // True when a copy was restored into the document window.
    bool offerRecovery();

    // The desktop's session is ending. With `mayAsk`, unsaved changes are asked about as on
    // Quit; without, they stay in the recovery copy, written now, and are offered at the next
    // start. False when the user cancelled or the save failed: the session end is cancelled.
    bool commitDocument(bool mayAsk);

    // The File menu's Quit and the desktop's quit request: every visible window closes
    // through its own close handling, then the program ends. Nothing closes and the program
    // goes on when the user cancels the save-changes question or the document cannot be saved.
    void quitProgram();
    bool isQuitting() const { return m_quitting; }

    // Brings the seven document commands up to date for the window in front.
    void updateMenuEnabling();

private:
    void bindMenuHandlers();
    void applyEditCommand(const QString &name);
    void commitData(QSessionManager &manager);

    std::unique_ptr<class MenuBar1> m_menuBar;
    std::unique_ptr<Dialogs> m_dialogs;
    std::unique_ptr<Desktop> m_desktop;
    std::unique_ptr<Printing> m_printing;
    FileItem m_baseFolder;
    QFont m_editorFont {QStringLiteral("Courier"), 14};
    std::unique_ptr<RecoveryStore> m_recovery;
    bool m_quitting = false;
    bool m_closed = false;
};

// The application object.
Quillweave *App();
