#include "document/window1.h"

#include "app/menubar1.h"
#include "app/quillweave.h"
#include "converter/outputnames.h"
#include "document/document.h"
#include "document/documentconversions.h"
#include "document/livepreview.h"
#include "document/panenotice.h"
#include "document/previewpane.h"
#include "document/resizelayout.h"
#include "document/titlemarker.h"
#include "files/filecommands.h"
#include "files/filetype.h"
#include "files/newproject.h"
#include "platform/desktop.h"
#include "platform/dialogs.h"

#include <QAction>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>
#include <QTimer>

namespace {

SingleWindow<class Window1> window1Instance;

constexpr int kInitialWidth = 1200;
constexpr int kInitialHeight = 800;
constexpr int kMinimumSize = 64;
constexpr int kNoticeBarHeight = 36;

const QString kInitialText = QStringLiteral("Type your Markdown text here.");

// A pale bar above the editor with a message and, after it, the buttons the caller adds to
// its layout. Hidden until there is something to say.
QWidget *makeNoticeBar(QWidget *parent, const QString &objectName, QLabel **message)
{
    auto *bar = new QWidget(parent);
    bar->setObjectName(objectName);
    bar->setAutoFillBackground(true);
    QPalette colours = bar->palette();
    colours.setColor(QPalette::Window, QColor(0xFF, 0xF4, 0xCE));
    colours.setColor(QPalette::WindowText, Qt::black);
    bar->setPalette(colours);
    *message = new QLabel(bar);
    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(8, 2, 4, 2);
    layout->addWidget(*message, 1);
    bar->setVisible(false);
    return bar;
}

} // namespace

class Window1 *Window1(ShowIfNew show)
{
    return window1Instance.get(show);
}

class Window1 *existingWindow1()
{
    return window1Instance.existing();
}

Window1::Window1()
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("Window1"));
    setWindowTitle(QStringLiteral("Default"));
    setMenuBar(MenuBar1()->createBarFor(this));
    // A document file dropped anywhere on the window opens (the application's FileDrops).
    setAcceptDrops(true);
    // With the menu bar hidden in full screen, the shortcuts still reach the actions here.
    for (QMenu *menu : MenuBar1()->menus())
        addActions(menu->actions());

    m_content = new QWidget(this);
    m_content->setObjectName(QStringLiteral("content"));
    m_content->setMinimumSize(kMinimumSize, kMinimumSize);
    m_content->setAutoFillBackground(true);
    QPalette white = m_content->palette();
    white.setColor(QPalette::Window, Qt::white);
    m_content->setPalette(white);
    setCentralWidget(m_content);

    HTMLViewer1 = new PreviewPane(m_content);
    HTMLViewer1->setObjectName(QStringLiteral("HTMLViewer1"));
    connect(HTMLViewer1, &PreviewPane::openUrlRequested, this,
            [](const QUrl &url) { App()->desktop().openUrl(url); });
    connect(HTMLViewer1, &PreviewPane::openDocumentRequested, this, &openDocumentPath);
    Conversions = new DocumentConversions(HTMLViewer1, this);
    connect(Conversions, &DocumentConversions::failed, this,
            [](const QString &text, const QString &detail) {
                App()->dialogs().showMessage(text, detail);
            });
    // Quitting closes no hidden window: the conversions stop here, leaving nothing behind.
    connect(qApp, &QCoreApplication::aboutToQuit, Conversions, &DocumentConversions::stopAll);

    TextArea1 = new QPlainTextEdit(m_content);
    TextArea1->setObjectName(QStringLiteral("TextArea1"));
    TextArea1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    TextArea1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    TextArea1->setTabChangesFocus(false); // Tab types a tab
    // The font the user chose in Preferences, for a window made again after its close box.
    TextArea1->setFont(App()->editorFont());
    QPalette editorColours = TextArea1->palette();
    editorColours.setColor(QPalette::Text, Qt::black);
    editorColours.setColor(QPalette::Base, Qt::white);
    // The selection is not shown while the editor does not have the focus.
    editorColours.setColor(QPalette::Inactive, QPalette::Highlight, Qt::white);
    editorColours.setColor(QPalette::Inactive, QPalette::HighlightedText, Qt::black);
    TextArea1->setPalette(editorColours);
    TextArea1->installEventFilter(this);
    m_document = new Document(TextArea1, App()->recoveryStore(), this);
    m_document->reset(kInitialText);
    QAction *liveItem = MenuBar1()->item(QStringLiteral("PreviewWhileTypingItem"));
    Live = new LivePreview(
        m_document, TextArea1, HTMLViewer1, [] { return App()->baseFolder(); }, this);
    // Said in the pane, not in a box that would stop the typing; the full text on request.
    auto *liveNotice = new PaneNotice(HTMLViewer1);
    connect(Live, &LivePreview::failed, liveNotice, &PaneNotice::showNotice);
    connect(Live, &LivePreview::pageShown, liveNotice, &PaneNotice::clear);
    connect(liveNotice, &PaneNotice::detailsRequested, this, [liveNotice] {
        App()->dialogs().showMessage(liveNotice->text(), liveNotice->detail());
    });
    connect(liveItem, &QAction::toggled, liveNotice, [liveNotice](bool on) {
        if (!on)
            liveNotice->clear();
    });
    connect(qApp, &QCoreApplication::aboutToQuit, Live, &LivePreview::stop);
    connect(liveItem, &QAction::toggled, this, &Window1::setPreviewWhileTyping);

    m_diskBar = makeNoticeBar(m_content, QStringLiteral("diskChangeBar"), &m_diskMessage);
    m_reloadButton = new QPushButton(tr("Reload"), m_diskBar);
    m_reloadButton->setObjectName(QStringLiteral("reloadButton"));
    auto *keepButton = new QPushButton(tr("Keep Mine"), m_diskBar);
    keepButton->setObjectName(QStringLiteral("keepMineButton"));
    m_diskBar->layout()->addWidget(m_reloadButton);
    m_diskBar->layout()->addWidget(keepButton);
    connect(m_reloadButton, &QPushButton::clicked, this, [this] {
        const QString error = m_document->reload();
        if (!error.isEmpty()) {
            App()->dialogs().showMessage(tr("The document could not be reloaded."), error);
            return;
        }
        m_textUpdated = false;
        m_diskBar->setVisible(false);
        Event_Resized();
    });
    connect(keepButton, &QPushButton::clicked, this, [this] {
        m_document->keepMine();
        m_diskBar->setVisible(false);
        Event_Resized();
    });

    m_longLinesBar = makeNoticeBar(m_content, QStringLiteral("longLinesBar"), &m_longLinesMessage);
    m_longLinesMessage->setWordWrap(true);
    auto *editAnyway = new QPushButton(tr("Edit Anyway"), m_longLinesBar);
    editAnyway->setObjectName(QStringLiteral("editAnywayButton"));
    m_longLinesBar->layout()->addWidget(editAnyway);
    connect(editAnyway, &QPushButton::clicked, this, [this] {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        m_document->showWholeLines();
        QGuiApplication::restoreOverrideCursor();
    });
    connect(m_document, &Document::linesBrokenChanged, this, &Window1::showLongLines);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(8000);
    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer2->setInterval(2000);

    StaticText1 = new QLabel(tr("Ctrl + F to exit full screen"), m_content);
    StaticText1->setObjectName(QStringLiteral("StaticText1"));
    StaticText1->setAlignment(Qt::AlignCenter);
    // The design's 12-point system font at the pixel size its 200-pixel box was drawn for.
    QFont hintFont = StaticText1->font();
    hintFont.setPixelSize(12);
    StaticText1->setFont(hintFont);
    StaticText1->setStyleSheet(QStringLiteral("color: #737373"));
    StaticText1->setVisible(false);

    setTabOrder(HTMLViewer1, TextArea1);

    connect(TextArea1, &QPlainTextEdit::textChanged, this, &Window1::TextArea1_TextChange);
    connect(m_document, &Document::modificationChanged, this, &Window1::updateTitle);
    connect(m_document, &Document::fileChanged, this, [this] {
        m_diskBar->setVisible(false);
        Event_Resized();
        updateTitle();
    });
    connect(m_document, &Document::changedOnDiskDetected, this, &Window1::showDiskChange);
    connect(Timer1, &QTimer::timeout, this, &Window1::Timer1_Action);
    connect(Timer2, &QTimer::timeout, this, &Window1::Timer2_Action);
    m_content->installEventFilter(this);

    resizeContent(kInitialWidth, kInitialHeight);
    Event_Resized();
    Timer2->start();
    Event_Open();
    setPreviewWhileTyping(liveItem->isChecked());
}

Window1::~Window1() = default;

QSize Window1::contentSize() const
{
    return m_content->size();
}

void Window1::resizeContent(int width, int height)
{
    const int barHeight = menuBar()->isVisibleTo(this) ? menuBar()->sizeHint().height() : 0;
    resize(width, height + barHeight);
}

bool Window1::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_content && event->type() == QEvent::Resize)
        Event_Resized();
    else if (watched == TextArea1 && event->type() == QEvent::FontChange)
        App()->setEditorFont(TextArea1->font());
    return QMainWindow::eventFilter(watched, event);
}

void Window1::Event_Open()
{
    if (App()->AutoSavePref)
        Timer1->start();
}

void Window1::Event_EnableMenuItems()
{
    MenuBar1()->setDocumentCommandsEnabled(true);
}

void Window1::Event_Resized()
{
    const Window1Layout layout = layoutForSize(m_content->width(), m_content->height());
    QRect editor = layout.editor;
    for (QWidget *bar : {m_diskBar, m_longLinesBar}) {
        if (!bar->isVisibleTo(m_content))
            continue;
        const int height
            = qMin(kNoticeBarHeight * (bar == m_longLinesBar ? 2 : 1), editor.height());
        bar->setGeometry(editor.x(), editor.y(), editor.width(), height);
        editor.setTop(editor.top() + height);
    }
    TextArea1->setGeometry(editor);
    HTMLViewer1->setGeometry(layout.preview);
    StaticText1->setGeometry(layout.hint);
}

QString Window1::DocName() const
{
    return m_document->name();
}

FileItem Window1::openFile() const
{
    return m_document->file();
}

void Window1::updateTitle()
{
    setWindowTitle(documentTitle(m_document->name(), m_document->isModified()));
}

void Window1::showDiskChange()
{
    const bool gone = !m_document->file().exists();
    m_diskMessage->setText(
        gone ? tr("\u201c%1\u201d was deleted or moved by another program. Save writes it again.")
                   .arg(m_document->name())
             : tr("\u201c%1\u201d was changed by another program.").arg(m_document->name()));
    m_reloadButton->setVisible(!gone);
    m_diskBar->setVisible(true);
    Event_Resized();
}

void Window1::toggleFullScreen()
{
    const bool enter = !isFullScreen();
    if (isVisible()) {
        if (enter)
            showFullScreen();
        else
            showNormal();
    } else {
        // A hidden window changes state without being shown.
        setWindowState(enter ? windowState() | Qt::WindowFullScreen
                             : windowState() & ~Qt::WindowFullScreen);
    }
    menuBar()->setVisible(!enter);
    StaticText1->setVisible(enter);
}

void Window1::setPreviewWhileTyping(bool on)
{
    Conversions->setPagesShownLive(on);
    Live->setEnabled(on);
}

void Window1::showLongLines(bool broken)
{
    if (broken) {
        m_longLinesMessage->setText(
            tr("This document has a line of %L1 characters. So that the editor stays quick, "
               "long lines are shown broken into pieces and the document is read-only; the "
               "file itself is unchanged.")
                .arg(m_document->longestLine()));
    }
    m_longLinesBar->setVisible(broken);
    Event_Resized();
}

QString Window1::editorText() const
{
    return m_document->text();
}

bool Window1::saveDocumentFile()
{
    Dialogs &dialogs = App()->dialogs();
    if (m_document->file().isNull()) {
        const QString path = dialogs.askSaveFile(QStringLiteral("Example.md"), documentFileTypes());
        if (path.isEmpty())
            return false;
        m_document->bindFile(FileItem(path));
    } else if (m_document->changedOnDisk()) {
        const bool gone = !m_document->file().exists();
        if (!gone
            && dialogs.askChoice(
                   tr("\u201c%1\u201d was changed by another program since you opened or saved "
                      "it.")
                       .arg(m_document->name()),
                   tr("Saving replaces that program's version with yours."),
                   {tr("Save Anyway"), tr("Cancel")})
                != 0)
            return false;
    }
    const QString error = m_document->save();
    if (!error.isEmpty()) {
        dialogs.showMessage(tr("Your changes were not saved."), error);
        return false;
    }
    m_diskBar->setVisible(false);
    Event_Resized();
    return true;
}

bool Window1::maybeSave()
{
    if (!m_document->isModified())
        return true;
    switch (App()->dialogs().askSaveChanges()) {
    case Dialogs::SaveChoice::Save:
        return saveDocumentFile();
    case Dialogs::SaveChoice::DontSave:
        return true;
    case Dialogs::SaveChoice::Cancelled:
        return false;
    }
    return false;
}

void Window1::forgetDocument()
{
    m_document->reset(kInitialText);
    m_textUpdated = false;
    // After the reset, whose text change would start a conversion of the initial text.
    Live->stop();
    HTMLViewer1->clearPage();
}

void Window1::closeEvent(QCloseEvent *event)
{
    // A document that could not be saved keeps its window: nothing is lost.
    if (!maybeSave()) {
        event->ignore();
        return;
    }
    Event_Close();
    event->accept();
}

void Window1::Event_Close()
{
    Conversions->stopAll();
    // The changes were saved or declined: the recovery copy goes with the window.
    m_document->reset(kInitialText);
    Live->stop();
    if (!App()->isQuitting())
        NewProject()->setVisible(true);
}

void Window1::TextArea1_TextChange()
{
    m_textUpdated = true;
}

void Window1::Timer1_Action()
{
    if (!m_textUpdated)
        return;
    const FileItem file = m_document->file();
    const FileItem folder = file.parent();
    if (file.isNull() || folder.isNull()) {
        App()->dialogs().showMessage(tr("Something bad happened"));
        return;
    }
    const QString error = m_document->save();
    if (!error.isEmpty()) {
        App()->dialogs().showMessage(tr("Something bad happened"), error);
        return;
    }
    const PreviewName preview = tickPreviewName(DocName());
    Conversions->startPreview(App()->baseFolder(), file, folder.child(preview.fileName),
                              preview.fragment, tr("The preview could not be made."));
    m_textUpdated = false;
}

void Window1::Timer2_Action()
{
    TextArea1->setFocus();
}
