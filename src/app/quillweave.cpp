/*
 * Runs the application object. It owns the shared menu bar, the replaceable dialog, desktop and
 * printing services, the recovery store and the spelling words, and it makes the document window
 * on demand through a single-instance holder. Menu items reach their handlers by name:
 * bindMenuHandlers() connects each item's triggered signal to a member function.
 * updateMenuEnabling() turns the document commands on, then lets the active window turn them off.
 * Event_Open() runs start-up in order: hidden windows, the welcome window, the settings file, the
 * menu toggles, recovery of unsaved text. Quitting goes through quitProgram(), which the document
 * window can refuse. A signal commits the document without asking, and a session shutdown commits
 * it asking only when the session manager allows it.
 */
#include "app/quillweave.h"

#include "app/about.h"
#include "app/appicon.h"
#include "app/endsignals.h"
#include "app/filedrops.h"
#include "app/menubar1.h"
#include "app/newproject.h"
#include "app/pagestylemenu.h"
#include "app/preferences.h"
#include "app/recentmenu.h"
#include "document/document.h"
#include "document/menuenabler.h"
#include "document/pictureinsert.h"
#include "document/privatefolders.h"
#include "document/recoverystore.h"
#include "document/window1.h"
#include "editor/editorspelling.h"
#include "editor/editorzoom.h"
#include "editor/highlighttheme.h"
#include "info/helplinks.h"
#include "platform/desktop.h"
#include "platform/systemdialogs.h"
#include "platform/systemprinting.h"
#include "settings/livepreviewsetting.h"
#include "settings/outlinesetting.h"
#include "settings/pagestylesetting.h"
#include "settings/settingsfile.h"
#include "settings/settingsstore.h"
#include "settings/spellingsetting.h"
#include "spelling/hunspellchecker.h"
#include "spelling/spellingwords.h"

#include <QAction>
#include <QActionGroup>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QSessionManager>
#include <QTextEdit>
#include <QTimer>
#include <QWindow>

#include <cstdio>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {
// The one document window. documentWindow() creates it through makeDocumentWindow(), so every new
// window gets the same wiring.
SingleWindow<class Window1> window1Instance;

// Large blocks (a large document's text, its copy for the live preview and its page, each
// tens of megabytes) come from the heap and stay with the program once freed, rather than
// being mapped fresh each time and given back: every page of a fresh mapping is a fault,
// cleared by the system on first touch, which cost more than the copying itself (about 0.15 s
// of each 10 MB document's live page). The memory kept is the largest that was in use at once.
void keepLargeBlocks()
{
#ifdef __GLIBC__
    // 128 << 20 bytes is 128 MiB: any request smaller than that comes from the heap instead of a
    // mapping of its own. With the trim threshold at 256 MiB, freed memory at the top of the heap
    // goes back to the system only once more than that is free.
    mallopt(M_MMAP_THRESHOLD, 128 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
#endif
}

} // namespace

Quillweave *App()
{
    // static_cast assumes the running application object is a Quillweave. Before it is
    // constructed, instance() is null and so is App().
    return static_cast<Quillweave *>(QCoreApplication::instance());
}

class Window1 *Window1(ShowIfNew show)
{
    // Routed through the application so that a window created here gets makeDocumentWindow()'s
    // wiring; existingWindow1() below never creates one.
    return App()->documentWindow(show);
}

class Window1 *existingWindow1()
{
    return window1Instance.existing();
}

// The base folder is the parent of the executable's folder. For example, an executable in
// /opt/qw/bin gives /opt/qw, whose share/quillweave is resourcesFolder().
Quillweave::Quillweave(int &argc, char **argv)
    : QApplication(argc, argv),
      m_dialogs(std::make_unique<SystemDialogs>()),
      m_desktop(std::make_unique<SystemDesktop>()),
      m_printing(std::make_unique<SystemPrinting>()),
      m_baseFolder(QDir::cleanPath(applicationDirPath() + QStringLiteral("/.."))),
      m_recovery(std::make_unique<RecoveryStore>(RecoveryStore::defaultFolder())),
      m_spellingWords(std::make_unique<SpellingWords>(personalWordsFileItem()))
{
    // Called before any document is loaded, so every large block follows the new thresholds from
    // the start.
    keepLargeBlocks();
    setApplicationName(QStringLiteral("Quillweave"));
    setApplicationVersion(QStringLiteral(QW_VERSION));
    setDesktopFileName(QStringLiteral("quillweave"));
    setWindowIcon(applicationIcon(m_baseFolder));
    // Installed on the application itself, so the filter sees events sent to every window.
    installEventFilter(new FileDrops(this));
    // Must exist before bindMenuHandlers() and PageStyleMenu, which both look its items up by
    // name.
    m_menuBar = std::make_unique<class MenuBar1>();
    bindMenuHandlers();
    // The dialogs are passed as a function that calls dialogs() at each use, so a later
    // setDialogs() reaches the page-style menu too.
    m_pageStyles = new PageStyleMenu(
        *m_menuBar, [this]() -> Dialogs & { return dialogs(); }, this);
    // A new page style restyles the document window only when one exists; none is created for it.
    connect(m_pageStyles, &PageStyleMenu::changed, this, [] {
        if (auto *window = existingWindow1())
            window->session()->restyle();
    });

    // Enabling is recomputed whenever focus moves between windows, and again just before any menu
    // opens.
    connect(this, &QGuiApplication::focusWindowChanged, this, &Quillweave::updateMenuEnabling);
    connect(m_menuBar.get(), &MenuBar1::aboutToShowMenu, this, &Quillweave::updateMenuEnabling);
    connect(this, &QGuiApplication::commitDataRequest, this, &Quillweave::commitData);
    // Event_Close saves the settings file however the quit began.
    connect(this, &QCoreApplication::aboutToQuit, this, &Quillweave::Event_Close);
}

// Only windows that exist are deleted; deleting a null pointer does nothing, so a window never
// made is not created here.
Quillweave::~Quillweave()
{
    // The windows use the menus, the seams and the spelling words: they go first.
    delete existingWindow1();
    delete existingNewProject();
    delete existingAbout();
    delete existingPreferences();
    // Released explicitly after the windows rather than left to member destruction.
    m_menuBar.reset();
    m_spellingWords.reset();
}

FileItem Quillweave::pageStylesheet() const
{
    // Whether the palette is dark is read at each call, so the sheet returned follows the desktop
    // as it is now.
    return ::pageStylesheet(m_pageStyles->choice(), isDarkPalette(QGuiApplication::palette()),
                            resourcesFolder());
}

void Quillweave::setRecoveryFolder(const QString &folder)
{
    // Replaces the store, destroying the old one; offerRecovery() searches the new store's folder.
    m_recovery = std::make_unique<RecoveryStore>(folder);
}

// The old service is destroyed on replacement.
void Quillweave::setDialogs(std::unique_ptr<Dialogs> dialogs)
{
    m_dialogs = std::move(dialogs);
}

void Quillweave::setDesktop(std::unique_ptr<Desktop> desktop)
{
    m_desktop = std::move(desktop);
}

void Quillweave::setPrinting(std::unique_ptr<Printing> printing)
{
    m_printing = std::move(printing);
}

void Quillweave::setBaseFolder(const FileItem &folder)
{
    m_baseFolder = folder;
    // The icon is reloaded because applicationIcon() is given the base folder.
    setWindowIcon(applicationIcon(m_baseFolder));
}

FileItem Quillweave::resourcesFolder() const
{
    // Example: a base of /opt/qw gives /opt/qw/share/quillweave.
    return m_baseFolder.child(QStringLiteral("share")).child(QStringLiteral("quillweave"));
}

void Quillweave::attachMenus(QMainWindow *window) const
{
    // Each window gets a bar widget of its own, holding the one shared set of menus.
    window->setMenuBar(m_menuBar->createBarFor(window));
    // With the menu bar hidden in full screen, the shortcuts still reach the actions here.
    for (QMenu *menu : m_menuBar->menus())
        window->addActions(menu->actions());
}

class Window1 *Quillweave::documentWindow(ShowIfNew show)
{
    // makeDocumentWindow() is the factory the single-instance holder uses when it has to create
    // the window.
    return window1Instance.get(show, [this] { return makeDocumentWindow(); });
}

class Window1 *Quillweave::existingDocumentWindow() const
{
    return window1Instance.existing();
}

class Window1 *Quillweave::makeDocumentWindow()
{
    auto *window = new class Window1(*this);
    // The font the user chose in Preferences, also for a window made again after its close box,
    // and the zoom over it.
    window->setEditorFont(m_editorFont);
    // Each zoom change is copied back into m_editorZoomSteps, so a window made again after a close
    // starts at the same zoom.
    window->zoom()->setSteps(m_editorZoomSteps);
    connect(window->zoom(), &EditorZoom::stepsChanged, this,
            [this](int steps) { m_editorZoomSteps = steps; });

    DocumentSession *session = window->session();
    // A shown document hides the welcome window, only if it exists, and brings the document window
    // forward.
    connect(session, &DocumentSession::documentShown, window, [window] {
        if (auto *welcome = existingNewProject())
            welcome->setVisible(false);
        window->bringToFront();
    });
    // A closed document hides the document window and shows the welcome window, creating it when
    // needed.
    connect(session, &DocumentSession::closed, window, [window] {
        window->setVisible(false);
        NewProject()->setVisible(true);
    });
    // While quitting, closing the document window must not bring the welcome window back.
    connect(window, &Window1::closedByUser, this, [this] {
        if (!m_quitting)
            NewProject()->setVisible(true);
    });

    QAction *liveItem = m_menuBar->item(QStringLiteral("PreviewWhileTypingItem"));
    connect(liveItem, &QAction::toggled, window, &Window1::setPreviewWhileTyping);
    // The current check state is applied once here, since toggled reports only later changes.
    window->setPreviewWhileTyping(liveItem->isChecked());

    QAction *outlineItem = m_menuBar->item(QStringLiteral("OutlineItem"));
    connect(outlineItem, &QAction::toggled, window, &Window1::setOutlineVisible);
    window->setOutlineVisible(outlineItem->isChecked());
    // setChecked(false) emits toggled, which hides the pane through setOutlineVisible. It does not
    // emit triggered, so OutlineItem_Action() is called by hand to store the setting.
    connect(window, &Window1::outlineClosedByUser, this, [this, outlineItem] {
        outlineItem->setChecked(false);
        OutlineItem_Action();
    });
    // The stored spelling choices are applied to every newly made window.
    const SpellingChoice spelling = spellingChoice();
    window->spelling()->setCheckWhileTyping(spelling.checkWhileTyping);
    window->spelling()->checker()->setSkipAllCaps(spelling.skipAllCaps);
    window->spelling()->setLastChosen(spelling.language);
    window->spelling()->documentEntered();
    return window;
}

void Quillweave::setEditorFont(const QFont &font)
{
    // Stored even when there is no window, for makeDocumentWindow() to apply later.
    m_editorFont = font;
    if (auto *window = existingWindow1())
        window->setEditorFont(font);
}

void Quillweave::setEditorZoomSteps(int steps)
{
    m_editorZoomSteps = steps;
    if (auto *window = existingWindow1())
        window->zoom()->setSteps(steps);
}

void Quillweave::bindMenuHandlers()
{
    using Handler = bool (Quillweave::*)();
    // Every handler has the same signature, so one loop can bind them all; their bool results are
    // ignored.
    const struct
    {
        const char *name;
        Handler handler;
    } handlers[] = {
        {"AboutItem", &Quillweave::AboutItem_Action},
        {"SaveHTML", &Quillweave::SaveHTML_Action},
        {"PrefItem", &Quillweave::PrefItem_Action},
        {"CloseItem", &Quillweave::CloseItem_Action},
        {"SaveRTF", &Quillweave::SaveRTF_Action},
        {"SaveLATEX", &Quillweave::SaveLATEX_Action},
        {"SaveItem", &Quillweave::SaveItem_Action},
        {"SaveAsItem", &Quillweave::SaveAsItem_Action},
        {"FullScreenItem", &Quillweave::FullScreenItem_Action},
        {"PreviewWhileTypingItem", &Quillweave::PreviewWhileTypingItem_Action},
        {"OutlineItem", &Quillweave::OutlineItem_Action},
        {"ZoomInItem", &Quillweave::ZoomInItem_Action},
        {"ZoomOutItem", &Quillweave::ZoomOutItem_Action},
        {"ZoomResetItem", &Quillweave::ZoomResetItem_Action},
        {"CheckSpellingItem", &Quillweave::CheckSpellingItem_Action},
        {"SkipCapitalsItem", &Quillweave::SkipCapitalsItem_Action},
        {"MarkDownItem", &Quillweave::MarkDownItem_Action},
        {"QuillweavePageItem", &Quillweave::QuillweavePageItem_Action},
        {"MultiMarkItem", &Quillweave::MultiMarkItem_Action},
        {"PrintItem", &Quillweave::PrintItem_Action},
        {"ODFItem", &Quillweave::ODFItem_Action},
        {"PDFItem", &Quillweave::PDFItem_Action},
        {"OpenItem", &Quillweave::OpenItem_Action},
        {"NewItem", &Quillweave::NewItem_Action},
        {"FindItem", &Quillweave::FindItem_Action},
        {"FindReplaceItem", &Quillweave::FindReplaceItem_Action},
        {"FindNextItem", &Quillweave::FindNextItem_Action},
        {"FindPreviousItem", &Quillweave::FindPreviousItem_Action},
        {"GoToLineItem", &Quillweave::GoToLineItem_Action},
    };
    // `handler = handler` copies the member pointer, since C++17 lambdas cannot capture a
    // structured binding directly.
    for (const auto &[name, handler] : handlers) {
        connect(m_menuBar->item(QString::fromLatin1(name)), &QAction::triggered, this,
                [this, handler = handler] { (this->*handler)(); });
    }

    connect(m_menuBar->item(QStringLiteral("FileQuit")), &QAction::triggered, this,
            &Quillweave::quitProgram);

    // Open Recent and Language have no fixed items; each is rebuilt just before it shows.
    QMenu *recent = m_menuBar->item(QStringLiteral("OpenRecentMenu"))->menu();
    connect(recent, &QMenu::aboutToShow, this, [recent] { fillRecentMenu(recent); });

    QMenu *languages = m_menuBar->item(QStringLiteral("SpellingLanguageMenu"))->menu();
    connect(languages, &QMenu::aboutToShow, this,
            [this, languages] { fillLanguageMenu(languages); });

    // These items share one handler that acts on whichever text control has the focus.
    for (const char *name : {"EditUndo", "EditRedo", "EditCut", "EditCopy", "EditPaste",
                             "EditClear", "EditSelectAll"}) {
        const QString itemName = QString::fromLatin1(name);
        connect(m_menuBar->item(itemName), &QAction::triggered, this,
                [this, itemName] { applyEditCommand(itemName); });
    }
}

namespace {

// The standard editing commands, applied to the focused text control of any kind.
template<typename Edit>
void applyToTextControl(Edit *edit, const QString &name)
{
    // Names not listed here, and any command sent to a control without the focus, do nothing.
    if (name == QLatin1String("EditUndo"))
        edit->undo();
    else if (name == QLatin1String("EditRedo"))
        edit->redo();
    else if (name == QLatin1String("EditCut"))
        edit->cut();
    else if (name == QLatin1String("EditCopy"))
        edit->copy();
    else if (name == QLatin1String("EditPaste"))
        edit->paste();
    else if (name == QLatin1String("EditSelectAll"))
        edit->selectAll();
    else if (name == QLatin1String("EditClear") && !edit->isReadOnly()) {
        // QLineEdit has no textCursor(). Its del() deletes the selection, or the character after
        // the cursor when nothing is selected; the other editors remove only selected text.
        if constexpr (std::is_same_v<Edit, QLineEdit>)
            edit->del();
        else
            edit->textCursor().removeSelectedText();
    }
}

} // namespace

void Quillweave::applyEditCommand(const QString &name)
{
    // Only text controls take the commands; the preview pane adds no handling of its own.
    QWidget *focus = focusWidget();
    if (auto *plain = qobject_cast<QPlainTextEdit *>(focus)) {
        // Pictures on the clipboard go into the document as pictures, not as addresses.
        PictureInsert *pictures = PictureInsert::of(plain);
        // Paste tries the picture route first, and falls back to an ordinary paste when there is
        // no PictureInsert or its paste() returns false.
        if (name == QLatin1String("EditPaste") && pictures && pictures->paste())
            return;
        applyToTextControl(plain, name);
    } else if (auto *rich = qobject_cast<QTextEdit *>(focus))
        applyToTextControl(rich, name);
    else if (auto *line = qobject_cast<QLineEdit *>(focus))
        applyToTextControl(line, name);
}

void Quillweave::updateMenuEnabling()
{
    // AutoEnable: every item starts enabled, then the window in front has its say.
    m_menuBar->setDocumentCommandsEnabled(true);
    // dynamic_cast because MenuEnabler is a second base of the window. With no active window, or
    // one that is not a MenuEnabler, every document command stays enabled.
    if (auto *enabler = dynamic_cast<MenuEnabler *>(activeWindow()))
        enabler->Event_EnableMenuItems(*m_menuBar);
}

void Quillweave::Event_Open()
{
    // The document window, About and Preferences are created here and stay hidden; creating
    // them hidden spares the welcome window a flash of the others.
    Window1(ShowIfNew::No)->setVisible(false);
    About(ShowIfNew::No)->setVisible(false);
    Preferences(ShowIfNew::No)->setVisible(false);
    Window1()->StaticText1->setVisible(false);
    Window1()->Timer1->stop();
    NewProject()->setVisible(true);
    // Loaded after the windows exist, because loading selects items in Preferences and sets the
    // editor font on the document window.
    loadSettingsFile();
    // The document window already exists, so toggled carries these states to it. triggered does
    // not fire, so the handlers that store settings do not run.
    m_menuBar->item(QStringLiteral("PreviewWhileTypingItem"))->setChecked(previewWhileTyping());
    m_menuBar->item(QStringLiteral("OutlineItem"))->setChecked(outlineShown());
    m_pageStyles->load();
    const SpellingChoice spelling = spellingChoice();
    m_menuBar->item(QStringLiteral("CheckSpellingItem"))->setChecked(spelling.checkWhileTyping);
    m_menuBar->item(QStringLiteral("SkipCapitalsItem"))->setChecked(spelling.skipAllCaps);
    offerRecovery();
    // Private folders of live previews whose programs were killed.
    removeStalePrivateFolders();
    // Computed once for the state start-up leaves, without waiting for a focus change.
    updateMenuEnabling();
}

void Quillweave::openStartFiles(const QStringList &paths)
{
    if (paths.isEmpty())
        return;
    // Example: paths a, b, c open a and report "not opened: b, c" on stderr.
    if (paths.size() > 1) {
        const QString report
            = QStringLiteral("Quillweave opens one document at a time; not opened: %1\n")
                  .arg(QStringList(paths.begin() + 1, paths.end()).join(QLatin1String(", ")));
        std::fputs(report.toLocal8Bit().constData(), stderr);
        std::fflush(stderr);
    }
    openDocumentPath(paths.first());
}

DocumentSession::OpenResult Quillweave::openDocumentPath(const QString &path)
{
    return Window1(ShowIfNew::No)->session()->openPath(path);
}

void Quillweave::loadSettingsFile()
{
    const std::optional<StoredFontChoice> choice = readSettingsFile();
    // With no stored settings, the current font and indexes stay as they are.
    if (!choice)
        return;
    GlobalFontSize = choice->fontSize;
    GlobalFontType = choice->fontType;
    // Selecting the items from code runs no change handler, so the editor is set here.
    class Preferences *preferences = Preferences(ShowIfNew::No);
    preferences->Event_Open();
    // Ensures the document window exists, so setEditorFont() reaches it as well as m_editorFont.
    Window1(ShowIfNew::No);
    setEditorFont(Preferences::withTextFont(
        Preferences::withTextSize(m_editorFont, preferences->selectedTextSize()),
        preferences->selectedTextFont()));
}

bool Quillweave::saveSettingsFile() const
{
    return writeSettingsFile({GlobalFontSize, GlobalFontType, AutoSavePref, AutoSaveTime});
}

bool Quillweave::offerRecovery()
{
    const QList<RecoveryStore::Orphan> orphans = RecoveryStore::findOrphans(m_recovery->folder());
    // A copy that cannot be decoded is discarded without asking. Discard drops that copy and moves
    // on. Restore loads one copy and stops, so at most one copy is restored per start.
    for (const RecoveryStore::Orphan &orphan : orphans) {
        const std::optional<DecodedDocument> text = decodeDocument(orphan.bytes);
        if (!text) {
            RecoveryStore::discard(orphan);
            continue;
        }
        const QString name = orphan.documentPath.isEmpty()
            ? tr("a document that had no file yet")
            : QStringLiteral("\u201c%1\u201d").arg(QDir::toNativeSeparators(orphan.documentPath));
        const int answer = m_dialogs->askChoice(
            tr("Quillweave ended without saving your changes to %1.").arg(name),
            tr("A copy of the text from %1 was kept. Restore it into the document window, "
               "or discard it?")
                .arg(QLocale().toString(orphan.saved, QLocale::ShortFormat)),
            {tr("Restore"), tr("Discard")});
        // Answers are button indexes: 0 is Restore, 1 is Discard.
        if (answer == 1) {
            RecoveryStore::discard(orphan);
            continue;
        }
        if (answer != 0)
            return false; // asked again at the next start
        // The orphan is discarded only once its text is in the window.
        Window1(ShowIfNew::No)->session()->restore(FileItem(orphan.documentPath), *text);
        RecoveryStore::discard(orphan);
        return true;
    }
    return false;
}

void Quillweave::Event_Close()
{
    // The flag lets the settings file be written once, even if this is reached again.
    if (m_closed)
        return;
    m_closed = true;
    saveSettingsFile();
}

void Quillweave::quitProgram()
{
    // Set before closing, so the closedByUser handler does not bring back the welcome window.
    m_quitting = true;
    // The document window first, also when it is hidden: its close handling asks about
    // unsaved changes, and a cancel or a failed save stops the quit.
    if (auto *window = existingWindow1(); window && !window->close()) {
        // Cleared again, so that a later close by the user shows the welcome window as usual.
        m_quitting = false;
        return;
    }
    closeAllWindows();
    quit();
}

void Quillweave::endOnSignals()
{
    auto *ends = new EndSignals(this);
    connect(ends, &EndSignals::received, this, &Quillweave::endForSignal);
}

void Quillweave::endForSignal()
{
    // A second signal while ending is ignored.
    if (m_endingForSignal)
        return;
    m_endingForSignal = true;
    // Nobody may be there to answer a question: the text is kept, not asked about.
    commitDocument(false);
    quit();
}

void Quillweave::commitData(QSessionManager &manager)
{
    // A refused commit, such as a cancelled question, cancels the session's shutdown.
    if (!commitDocument(manager.allowsInteraction()))
        manager.cancel();
}

bool Quillweave::commitDocument(bool mayAsk)
{
    auto *window = existingWindow1();
    // With no document window there is nothing to keep, so the commit counts as done.
    return !window || window->session()->commit(mayAsk);
}

bool Quillweave::AboutItem_Action()
{
    About()->setVisible(true);
    About()->raise();
    About()->activateWindow();
    return true;
}

bool Quillweave::PrefItem_Action()
{
    Preferences()->setVisible(true);
    Preferences()->raise();
    Preferences()->activateWindow();
    return true;
}

bool Quillweave::FullScreenItem_Action()
{
    Window1()->toggleFullScreen();
    return true;
}

bool Quillweave::PreviewWhileTypingItem_Action()
{
    setPreviewWhileTyping(m_menuBar->item(QStringLiteral("PreviewWhileTypingItem"))->isChecked());
    return true;
}

bool Quillweave::OutlineItem_Action()
{
    setOutlineShown(m_menuBar->item(QStringLiteral("OutlineItem"))->isChecked());
    return true;
}

bool Quillweave::ZoomInItem_Action()
{
    // The zoom acts on the window even when it is hidden; the window is not shown.
    Window1(ShowIfNew::No)->zoom()->zoomIn();
    return true;
}

bool Quillweave::ZoomOutItem_Action()
{
    Window1(ShowIfNew::No)->zoom()->zoomOut();
    return true;
}

bool Quillweave::ZoomResetItem_Action()
{
    Window1(ShowIfNew::No)->zoom()->reset();
    return true;
}

bool Quillweave::CheckSpellingItem_Action()
{
    // For a checkable action, triggered comes after the check has flipped, so isChecked() gives
    // the new state.
    const bool on = m_menuBar->item(QStringLiteral("CheckSpellingItem"))->isChecked();
    SpellingChoice choice = spellingChoice();
    choice.checkWhileTyping = on;
    setSpellingChoice(choice);
    if (auto *window = existingWindow1())
        window->spelling()->setCheckWhileTyping(on);
    return true;
}

bool Quillweave::SkipCapitalsItem_Action()
{
    const bool skip = m_menuBar->item(QStringLiteral("SkipCapitalsItem"))->isChecked();
    SpellingChoice choice = spellingChoice();
    choice.skipAllCaps = skip;
    setSpellingChoice(choice);
    if (auto *window = existingWindow1())
        window->spelling()->checker()->setSkipAllCaps(skip);
    return true;
}

void Quillweave::chooseSpellingLanguage(const QString &code)
{
    // The window switches dictionary first, then the choice is stored for later windows.
    if (auto *window = existingWindow1())
        window->spelling()->chooseLanguage(code);
    SpellingChoice choice = spellingChoice();
    choice.language = code;
    setSpellingChoice(choice);
}

void Quillweave::fillLanguageMenu(QMenu *menu)
{
    // clear() removes the actions but not the QActionGroup, a child of the menu. Without deleting
    // it, a new group would gather at each opening.
    menu->clear();
    qDeleteAll(menu->findChildren<QActionGroup *>(Qt::FindDirectChildrenOnly));
    // The document window's dictionary is ticked; with no window, the one a new document gets.
    const class Window1 *window = existingWindow1();
    const HunspellChecker *checker = window ? window->spelling()->checker() : nullptr;
    const QList<DictionaryInfo> installed
        = window ? window->spelling()->installed() : findDictionaries(dictionaryFolders());
    // Without a window, the current dictionary is the one chooseDictionary() picks from the stored
    // language and the system locale.
    const DictionaryInfo current = checker
        ? checker->dictionary()
        : chooseDictionary(installed, {}, spellingChoice().language, QLocale::system().name());
    if (installed.isEmpty()) {
        QAction *none = menu->addAction(tr("No Dictionaries Installed"));
        none->setObjectName(QStringLiteral("NoDictionariesItem"));
        none->setToolTip(tr("Install a hunspell-* package (such as hunspell-en-us) to check "
                            "spelling."));
        none->setEnabled(false);
        return;
    }
    auto *group = new QActionGroup(menu);
    group->setExclusive(true);
    for (const DictionaryInfo &dictionary : installed) {
        QString text = dictionaryDisplayName(dictionary.code);
        // When the display name differs from the code, the code follows in parentheses.
        if (text != dictionary.code)
            text += QStringLiteral("  (%1)").arg(dictionary.code);
        const bool isCurrent = dictionary == current;
        // A load failure is shown only on the current item, and only when a window's checker
        // reports Failed.
        if (isCurrent && checker && checker->state() == HunspellChecker::State::Failed)
            text += tr(" \u2014 could not be loaded: %1").arg(checker->failure());
        QAction *item = menu->addAction(text);
        item->setObjectName(QStringLiteral("Language_") + dictionary.code);
        item->setCheckable(true);
        item->setChecked(isCurrent);
        item->setData(dictionary.code);
        group->addAction(item);
        connect(item, &QAction::triggered, this,
                [this, code = dictionary.code] { chooseSpellingLanguage(code); });
    }
}

bool Quillweave::MarkDownItem_Action()
{
    m_desktop->openUrl(markdownGuideUrl());
    return true;
}

bool Quillweave::MultiMarkItem_Action()
{
    m_desktop->openUrl(multiMarkdownUrl());
    return true;
}

bool Quillweave::QuillweavePageItem_Action()
{
    m_desktop->openUrl(quillweavePageUrl());
    return true;
}

bool Quillweave::NewItem_Action()
{
    // Uses the window without showing it; the session decides what to show.
    Window1(ShowIfNew::No)->session()->newDocument(DocumentSession::NewForm::Menu);
    return true;
}

bool Quillweave::OpenItem_Action()
{
    Window1(ShowIfNew::No)->session()->openDocument();
    return true;
}

bool Quillweave::FindItem_Action()
{
    // Find, Go to Line, Save, Close and the exports call Window1() with its default argument.
    Window1()->showFindBar(false);
    return true;
}

bool Quillweave::FindReplaceItem_Action()
{
    Window1()->showFindBar(true);
    return true;
}

bool Quillweave::FindNextItem_Action()
{
    Window1()->findNext();
    return true;
}

bool Quillweave::FindPreviousItem_Action()
{
    Window1()->findPrevious();
    return true;
}

bool Quillweave::GoToLineItem_Action()
{
    Window1()->showGoToLineBar();
    return true;
}

bool Quillweave::SaveItem_Action()
{
    Window1()->session()->save();
    return true;
}

bool Quillweave::SaveAsItem_Action()
{
    Window1()->session()->saveAs();
    return true;
}

bool Quillweave::CloseItem_Action()
{
    Window1()->session()->close();
    return true;
}

bool Quillweave::SaveHTML_Action()
{
    Window1()->session()->exportAs(TargetFormat::Html);
    return true;
}

bool Quillweave::SaveRTF_Action()
{
    Window1()->session()->exportAs(TargetFormat::Rtf);
    return true;
}

bool Quillweave::SaveLATEX_Action()
{
    Window1()->session()->exportAs(TargetFormat::Latex);
    return true;
}

bool Quillweave::ODFItem_Action()
{
    Window1()->session()->exportAs(TargetFormat::OpenDocument);
    return true;
}

bool Quillweave::PDFItem_Action()
{
    Window1()->session()->exportPdf();
    return true;
}

bool Quillweave::PrintItem_Action()
{
    // Print is offered only while the document window is in front; should it be reached
    // otherwise, the window is not brought up just to print.
    Window1(ShowIfNew::No)->session()->print();
    return true;
}
