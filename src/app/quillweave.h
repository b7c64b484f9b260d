#pragma once

#include "app/singlewindow.h"
#include "document/documenthost.h"
#include "document/documentsession.h"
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
class QMenu;
class QSessionManager;
class RecoveryStore;
class SpellingWords;
class Window1;

// The application object: holds the application-wide settings, carries every menu command,
// and opens the program in its first state (the welcome window in front, the other windows
// created and hidden, the editor font restored from the settings file). It is the host of the
// document window: the seams, the base folder, the recovery store and the menus come from here.
class Quillweave : public QApplication, public DocumentHost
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

    // Opens the document at `path` in the document window: the command line, a dropped file
    // and the recent list come here (see DocumentSession::openPath).
    DocumentSession::OpenResult openDocumentPath(const QString &path);

    // Start-up: when the settings file exists and can be read, its first two lines become
    // GlobalFontSize and GlobalFontType, the Preferences window's pop-up menus select those
    // items and the editor takes their size and font. A file that is missing or cannot be read
    // leaves everything as it is.
    void loadSettingsFile();
    // Quit: writes the four settings to the settings file (see writeSettingsFile()).
    bool saveSettingsFile() const;

    // Menu commands. Each returns true: the command was handled.
    bool AboutItem_Action();
    bool SaveHTML_Action();
    bool PrefItem_Action();
    bool CloseItem_Action();
    bool SaveRTF_Action();
    bool SaveLATEX_Action();
    bool SaveItem_Action();
    bool SaveAsItem_Action();
    bool FullScreenItem_Action();
    // Keeps the new state of Window > Preview While Typing; the document window follows the
    // item itself.
    bool PreviewWhileTypingItem_Action();
    // Keeps the new state of Window > Outline; the document window follows the item itself.
    bool OutlineItem_Action();
    // The document window's editor zoom, in steps over the editor font.
    bool ZoomInItem_Action();
    bool ZoomOutItem_Action();
    bool ZoomResetItem_Action();
    // Edit > Spelling > Check Spelling While Typing: the document window follows the item;
    // the choice is kept for the next start.
    bool CheckSpellingItem_Action();
    // Edit > Spelling > Skip Words in All Capitals, kept likewise.
    bool SkipCapitalsItem_Action();
    // Edit > Spelling > Language > a dictionary: the document in the window is checked with
    // it, and documents that name no language from now on.
    void chooseSpellingLanguage(const QString &code);
    bool MarkDownItem_Action();
    bool QuillweavePageItem_Action();
    bool MultiMarkItem_Action();
    bool PrintItem_Action();
    bool ODFItem_Action();
    bool PDFItem_Action();
    bool OpenItem_Action();
    bool NewItem_Action();
    // Edit > Find..., Find and Replace..., Find Next, Find Previous, Go to Line...: the bars
    // under the document window's editor.
    bool FindItem_Action();
    bool FindReplaceItem_Action();
    bool FindNextItem_Action();
    bool FindPreviousItem_Action();
    bool GoToLineItem_Action();

    class MenuBar1 *menuBar1() const { return m_menuBar.get(); }

    // The seams to the platform; tests replace them with scripted fakes.
    Dialogs &dialogs() const override { return *m_dialogs; }
    void setDialogs(std::unique_ptr<Dialogs> dialogs);
    Desktop &desktop() const override { return *m_desktop; }
    void setDesktop(std::unique_ptr<Desktop> desktop);
    Printing &printing() const override { return *m_printing; }
    void setPrinting(std::unique_ptr<Printing> printing);

    // The folder above the program's bin/: the converter is below it in libexec/quillweave/,
    // the resources in share/quillweave/.
    FileItem baseFolder() const override { return m_baseFolder; }
    // Also sets the windows' icon, which is found below the base folder.
    void setBaseFolder(const FileItem &folder);
    FileItem resourcesFolder() const;

    // The editor font of the document window, now and when a new one is made: Courier 14 until
    // the user chooses one in Preferences (or the settings file restores one), then that choice.
    QFont editorFont() const { return m_editorFont; }
    // Takes `font` for the editor; a document window there is gets it at once.
    void setEditorFont(const QFont &font);
    // The editor's zoom over that font, in steps (see EditorZoom): it lasts until the program
    // quits, also for a document window made again, and is never saved.
    int editorZoomSteps() const { return m_editorZoomSteps; }
    void setEditorZoomSteps(int steps);

    // Where copies of unsaved text are kept while the program runs (see RecoveryStore).
    RecoveryStore *recoveryStore() const override { return m_recovery.get(); }
    void attachMenus(QMainWindow *window) const override;
    bool startsSaveTick() const override { return AutoSavePref; }
    SpellingWords &spellingWords() const override { return *m_spellingWords; }
    // Window > Page Style's choice on this desktop (see pageStylesheet() in
    // settings/pagestylesetting.h).
    FileItem pageStylesheet() const override;
    class PageStyleMenu *pageStyles() const { return m_pageStyles; }
    // Tests keep their copies in a folder of their own.
    void setRecoveryFolder(const QString &folder);
    // Start-up: offers the unsaved text that a program which ended without saving left behind.
    // True when a copy was restored into the document window.
    bool offerRecovery();

    // The desktop's session is ending (see DocumentSession::commit). False when the user
    // cancelled or the save failed: the session end is cancelled.
    bool commitDocument(bool mayAsk);

    // The document window: the live one, or a fresh one in its initial state, shown at once
    // unless `show` says otherwise.
    class Window1 *documentWindow(ShowIfNew show);
    class Window1 *existingDocumentWindow() const;

    // The File menu's Quit and the desktop's quit request: every visible window closes
    // through its own close handling, then the program ends. Nothing closes and the program
    // goes on when the user cancels the save-changes question or the document cannot be saved.
    void quitProgram();
    bool isQuitting() const { return m_quitting; }

    // Brings the document commands up to date for the window in front.
    void updateMenuEnabling();

    // From now on SIGTERM, SIGINT and SIGHUP end the program in order: unsaved text goes to
    // the recovery copy (offered at the next start, as after a session end that may not ask),
    // then the program quits, its live preview folder and running conversions going with it.
    // The program calls this at start; tests that run the application object do not.
    void endOnSignals();

private:
    class Window1 *makeDocumentWindow();
    void bindMenuHandlers();
    void applyEditCommand(const QString &name);
    void fillLanguageMenu(QMenu *menu);
    void commitData(QSessionManager &manager);
    void endForSignal();

    std::unique_ptr<class MenuBar1> m_menuBar;
    std::unique_ptr<Dialogs> m_dialogs;
    std::unique_ptr<Desktop> m_desktop;
    std::unique_ptr<Printing> m_printing;
    FileItem m_baseFolder;
    QFont m_editorFont {QStringLiteral("Courier"), 14};
    int m_editorZoomSteps = 0;
    std::unique_ptr<RecoveryStore> m_recovery;
    std::unique_ptr<SpellingWords> m_spellingWords;
    class PageStyleMenu *m_pageStyles = nullptr;
    bool m_quitting = false;
    bool m_closed = false;
    bool m_endingForSignal = false;
};

// The application object.
Quillweave *App();

// The single document window (see Quillweave::documentWindow).
class Window1 *Window1(ShowIfNew show = ShowIfNew::Yes);
// The live document window, or null; never creates one.
class Window1 *existingWindow1();
