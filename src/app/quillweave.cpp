#include "app/quillweave.h"

#include "app/about.h"
#include "app/appicon.h"
#include "app/endsignals.h"
#include "app/filedrops.h"
#include "app/menubar1.h"
#include "app/newproject.h"
#include "app/preferences.h"
#include "app/recentmenu.h"
#include "document/document.h"
#include "document/livepreview.h"
#include "document/menuenabler.h"
#include "document/recoverystore.h"
#include "document/window1.h"
#include "info/helplinks.h"
#include "platform/desktop.h"
#include "platform/systemdialogs.h"
#include "platform/systemprinting.h"
#include "settings/livepreviewsetting.h"
#include "settings/settingsfile.h"
#include "settings/settingsstore.h"

#include <QAction>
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

namespace {
SingleWindow<class Window1> window1Instance;
}

Quillweave *App()
{
    return static_cast<Quillweave *>(QCoreApplication::instance());
}

class Window1 *Window1(ShowIfNew show)
{
    return App()->documentWindow(show);
}

class Window1 *existingWindow1()
{
    return window1Instance.existing();
}

Quillweave::Quillweave(int &argc, char **argv)
    : QApplication(argc, argv),
      m_dialogs(std::make_unique<SystemDialogs>()),
      m_desktop(std::make_unique<SystemDesktop>()),
      m_printing(std::make_unique<SystemPrinting>()),
      m_baseFolder(QDir::cleanPath(applicationDirPath() + QStringLiteral("/.."))),
      m_recovery(std::make_unique<RecoveryStore>(RecoveryStore::defaultFolder()))
{
    setApplicationName(QStringLiteral("Quillweave"));
    setApplicationVersion(QStringLiteral(QW_VERSION));
    setDesktopFileName(QStringLiteral("quillweave"));
    setWindowIcon(applicationIcon(m_baseFolder));
    installEventFilter(new FileDrops(this));
    m_menuBar = std::make_unique<class MenuBar1>();
    bindMenuHandlers();

    connect(this, &QGuiApplication::focusWindowChanged, this, &Quillweave::updateMenuEnabling);
    connect(m_menuBar.get(), &MenuBar1::aboutToShowMenu, this, &Quillweave::updateMenuEnabling);
    connect(this, &QGuiApplication::commitDataRequest, this, &Quillweave::commitData);
    connect(this, &QCoreApplication::aboutToQuit, this, &Quillweave::Event_Close);
}

Quillweave::~Quillweave()
{
    // The windows use the menus and the seams: they go first.
    delete existingWindow1();
    delete existingNewProject();
    delete existingAbout();
    delete existingPreferences();
    m_menuBar.reset();
}

void Quillweave::setRecoveryFolder(const QString &folder)
{
    m_recovery = std::make_unique<RecoveryStore>(folder);
}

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
    setWindowIcon(applicationIcon(m_baseFolder));
}

FileItem Quillweave::resourcesFolder() const
{
    return m_baseFolder.child(QStringLiteral("share")).child(QStringLiteral("quillweave"));
}

void Quillweave::attachMenus(QMainWindow *window) const
{
    window->setMenuBar(m_menuBar->createBarFor(window));
    // With the menu bar hidden in full screen, the shortcuts still reach the actions here.
    for (QMenu *menu : m_menuBar->menus())
        window->addActions(menu->actions());
}

class Window1 *Quillweave::documentWindow(ShowIfNew show)
{
    return window1Instance.get(show, [this] { return makeDocumentWindow(); });
}

class Window1 *Quillweave::existingDocumentWindow() const
{
    return window1Instance.existing();
}

class Window1 *Quillweave::makeDocumentWindow()
{
    auto *window = new class Window1(*this);
    // The font the user chose in Preferences, also for a window made again after its close box.
    window->TextArea1->setFont(m_editorFont);

    DocumentSession *session = window->session();
    connect(session, &DocumentSession::documentShown, window, [window] {
        if (auto *welcome = existingNewProject())
            welcome->setVisible(false);
        window->bringToFront();
    });
    connect(session, &DocumentSession::closed, window, [window] {
        window->setVisible(false);
        NewProject()->setVisible(true);
    });
    connect(window, &Window1::closedByUser, this, [this] {
        if (!m_quitting)
            NewProject()->setVisible(true);
    });

    QAction *liveItem = m_menuBar->item(QStringLiteral("PreviewWhileTypingItem"));
    connect(liveItem, &QAction::toggled, window, &Window1::setPreviewWhileTyping);
    window->setPreviewWhileTyping(liveItem->isChecked());
    return window;
}

void Quillweave::setEditorFont(const QFont &font)
{
    m_editorFont = font;
    if (auto *window = existingWindow1())
        window->TextArea1->setFont(font);
}

void Quillweave::bindMenuHandlers()
{
    using Handler = bool (Quillweave::*)();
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
        {"FullScreenItem", &Quillweave::FullScreenItem_Action},
        {"PreviewWhileTypingItem", &Quillweave::PreviewWhileTypingItem_Action},
        {"MarkDownItem", &Quillweave::MarkDownItem_Action},
        {"QuillweavePageItem", &Quillweave::QuillweavePageItem_Action},
        {"MultiMarkItem", &Quillweave::MultiMarkItem_Action},
        {"PrintItem", &Quillweave::PrintItem_Action},
        {"ODFItem", &Quillweave::ODFItem_Action},
        {"OpenItem", &Quillweave::OpenItem_Action},
        {"NewItem", &Quillweave::NewItem_Action},
    };
    for (const auto &[name, handler] : handlers) {
        connect(m_menuBar->item(QString::fromLatin1(name)), &QAction::triggered, this,
                [this, handler = handler] { (this->*handler)(); });
    }

    connect(m_menuBar->item(QStringLiteral("FileQuit")), &QAction::triggered, this,
            &Quillweave::quitProgram);

    QMenu *recent = m_menuBar->item(QStringLiteral("OpenRecentMenu"))->menu();
    connect(recent, &QMenu::aboutToShow, this, [recent] { fillRecentMenu(recent); });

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
    if (auto *plain = qobject_cast<QPlainTextEdit *>(focus))
        applyToTextControl(plain, name);
    else if (auto *rich = qobject_cast<QTextEdit *>(focus))
        applyToTextControl(rich, name);
    else if (auto *line = qobject_cast<QLineEdit *>(focus))
        applyToTextControl(line, name);
}

void Quillweave::updateMenuEnabling()
{
    // AutoEnable: every item starts enabled, then the window in front has its say.
    m_menuBar->setDocumentCommandsEnabled(true);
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
    loadSettingsFile();
    m_menuBar->item(QStringLiteral("PreviewWhileTypingItem"))->setChecked(previewWhileTyping());
    offerRecovery();
    // Private folders of live previews whose programs were killed.
    LivePreview::removeStaleFolders();
    updateMenuEnabling();
}

void Quillweave::openStartFiles(const QStringList &paths)
{
    if (paths.isEmpty())
        return;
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
    if (!choice)
        return;
    GlobalFontSize = choice->fontSize;
    GlobalFontType = choice->fontType;
    // Selecting the items from code runs no change handler, so the editor is set here.
    class Preferences *preferences = Preferences(ShowIfNew::No);
    preferences->Event_Open();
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
        if (answer == 1) {
            RecoveryStore::discard(orphan);
            continue;
        }
        if (answer != 0)
            return false; // asked again at the next start
        Window1(ShowIfNew::No)->session()->restore(FileItem(orphan.documentPath), *text);
        RecoveryStore::discard(orphan);
        return true;
    }
    return false;
}

void Quillweave::Event_Close()
{
    if (m_closed)
        return;
    m_closed = true;
    saveSettingsFile();
}

void Quillweave::quitProgram()
{
    m_quitting = true;
    // The document window first, also when it is hidden: its close handling asks about
    // unsaved changes, and a cancel or a failed save stops the quit.
    if (auto *window = existingWindow1(); window && !window->close()) {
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
    if (m_endingForSignal)
        return;
    m_endingForSignal = true;
    // Nobody may be there to answer a question: the text is kept, not asked about.
    commitDocument(false);
    quit();
}

void Quillweave::commitData(QSessionManager &manager)
{
    if (!commitDocument(manager.allowsInteraction()))
        manager.cancel();
}

bool Quillweave::commitDocument(bool mayAsk)
{
    auto *window = existingWindow1();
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
    Window1(ShowIfNew::No)->session()->newDocument(DocumentSession::NewForm::Menu);
    return true;
}

bool Quillweave::OpenItem_Action()
{
    Window1(ShowIfNew::No)->session()->openDocument();
    return true;
}

bool Quillweave::SaveItem_Action()
{
    Window1()->session()->save();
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

bool Quillweave::PrintItem_Action()
{
    // Print is offered only while the document window is in front; should it be reached
    // otherwise, the window is not brought up just to print.
    Window1(ShowIfNew::No)->session()->print();
    return true;
}
