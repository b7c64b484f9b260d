/*
 * Builds the document window and joins its editor, preview, session, spelling, notices and bars by
 * signals. Children of the content area are placed by hand in Event_Resized, which runs on each
 * resize of the content area and each time a bar shows or hides. Timer1 drives the session's save
 * ticks and Timer2 returns the keyboard to the editor. A close goes through the session's
 * maybeSave first and releases the session only when that succeeds.
 */
#include "document/window1.h"

#include "document/document.h"
#include "document/documenthost.h"
#include "document/documentsession.h"
#include "document/livepreview.h"
#include "document/noticebars.h"
#include "document/panenotice.h"
#include "document/previewpane.h"
#include "document/resizelayout.h"
#include "document/titlemarker.h"
#include "editor/editorspelling.h"
#include "editor/editorstatusbar.h"
#include "editor/editorzoom.h"
#include "editor/findbar.h"
#include "editor/gotolinebar.h"
#include "editor/highlighttheme.h"
#include "editor/markdownhighlighter.h"
#include "editor/outlinepanel.h"
#include "editor/spellrefresh.h"
#include "editor/typingaids.h"
#include "platform/desktop.h"
#include "platform/dialogs.h"
#include "spelling/hunspellchecker.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QStyle>
#include <QTimer>

namespace {

// The content area the window opens with; resizeContent adds the menu bar, status bar and outline
// around it. At the 64-pixel minimum the panes are 2 by 24 pixels.
constexpr int kInitialWidth = 1200;
constexpr int kInitialHeight = 800;
constexpr int kMinimumSize = 64;

} // namespace

Window1::Window1(DocumentHost &host) : m_host(host)
{
    // An accepted close deletes the window; closedByUser is emitted just before.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("Window1"));
    setWindowTitle(QStringLiteral("Default"));
    host.attachMenus(this);
    // A document file dropped anywhere on the window opens (the application's file drops).
    setAcceptDrops(true);

    // No layout manages this widget's children; its filled background uses the Window colour that
    // applyDesktopColours sets.
    m_content = new QWidget(this);
    m_content->setObjectName(QStringLiteral("content"));
    m_content->setMinimumSize(kMinimumSize, kMinimumSize);
    m_content->setAutoFillBackground(true);
    setCentralWidget(m_content);

    HTMLViewer1 = new PreviewPane(m_content);
    HTMLViewer1->setObjectName(QStringLiteral("HTMLViewer1"));
    connect(HTMLViewer1, &PreviewPane::openUrlRequested, this,
            [this](const QUrl &url) { m_host.desktop().openUrl(url); });

    TextArea1 = new QPlainTextEdit(m_content);
    TextArea1->setObjectName(QStringLiteral("TextArea1"));
    TextArea1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    TextArea1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    TextArea1->setTabChangesFocus(false); // Tab types a tab
    TextArea1->setFont(QFont(QStringLiteral("Courier"), 14));
    // The highlighter is still null here, so only the palettes are set; it is not given a theme
    // anywhere in the constructor.
    applyDesktopColours();
    auto *typingAids = new TypingAids(TextArea1);
    m_zoom = new EditorZoom(TextArea1);

    m_status = new EditorStatusBar(TextArea1, this);
    setStatusBar(m_status);
    m_outline = new OutlinePanel(TextArea1, this);
    addDockWidget(Qt::LeftDockWidgetArea, m_outline);
    m_outline->setVisible(false);
    connect(m_outline, &OutlinePanel::closedByUser, this, &Window1::outlineClosedByUser);

    // Attached while the editor is empty: it never highlights a whole document at once.
    m_highlighter = new MarkdownHighlighter(TextArea1);
    // The lambda holds its own copy of the highlighter pointer, not the window.
    typingAids->setCodeTest([highlighter = m_highlighter](const QTextBlock &block) {
        return highlighter->isInsideFence(block);
    });

    // The session is made after the editor and preview it is handed; the document pointer taken
    // from it is used by the connections below.
    m_session = new DocumentSession(host, TextArea1, HTMLViewer1, this);
    Document *document = m_session->document();

    m_spelling = new EditorSpelling(TextArea1, host.spellingWords(), dictionaryFolders(), this);
    // The highlighter hands the checker only the prose of each block (no code, links, math or
    // markup) and draws its marks over its own colours; a change of dictionary or words
    // highlights again through it.
    m_highlighter->setSpellChecker(m_spelling->checker());
    // The refresh object re-highlights through the highlighter when words or dictionary change.
    m_spelling->refresh()->setHighlighter(m_highlighter);
    connect(m_session, &DocumentSession::documentShown, m_spelling,
            &EditorSpelling::documentEntered);
    connect(m_session, &DocumentSession::diskInStep, m_spelling, &EditorSpelling::documentSaved);
    connect(m_spelling, &EditorSpelling::problem, this,
            [this](const QString &text, const QString &detail) {
                m_host.dialogs().showMessage(text, detail);
            });
    connect(m_session, &DocumentSession::windowHideRequested, this, [this] { setVisible(false); });
    connect(m_session, &DocumentSession::windowShowRequested, this, &Window1::bringToFront);
    // The disk bar took height from the top of the editor, so hiding it needs the layout run
    // again.
    connect(m_session, &DocumentSession::diskInStep, this, [this] {
        m_diskBar->setVisible(false);
        Event_Resized();
    });

    // Said in the pane, not in a box that would stop the typing; the full text on request.
    m_liveNotice = new PaneNotice(HTMLViewer1);
    // A failed live render shows in the pane's notice; the next page shown clears it.
    LivePreview *live = m_session->live();
    connect(live, &LivePreview::failed, m_liveNotice, &PaneNotice::showNotice);
    connect(live, &LivePreview::pageShown, m_liveNotice, &PaneNotice::clear);
    connect(m_liveNotice, &PaneNotice::detailsRequested, this,
            [this] { m_host.dialogs().showMessage(m_liveNotice->text(), m_liveNotice->detail()); });

    m_diskBar = new DiskChangeBar(m_content);
    connect(m_diskBar, &DiskChangeBar::reloadRequested, m_session, &DocumentSession::reload);
    connect(m_diskBar, &DiskChangeBar::keepMineRequested, m_session, &DocumentSession::keepMine);

    m_longLinesBar = new LongLinesBar(m_content);
    // The wait cursor stays up for as long as showWholeLines runs.
    connect(m_longLinesBar, &LongLinesBar::editAnywayRequested, this, [document] {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        document->showWholeLines();
        QGuiApplication::restoreOverrideCursor();
    });
    connect(document, &Document::linesBrokenChanged, this, &Window1::showLongLines);

    m_findBar = new FindBar(TextArea1, m_content);
    m_goToLineBar = new GoToLineBar(TextArea1, m_content);
    // Either bar changing its height re-runs the layout that takes that height from the editor.
    connect(m_findBar, &FindBar::layoutChanged, this, &Window1::Event_Resized);
    connect(m_goToLineBar, &GoToLineBar::layoutChanged, this, &Window1::Event_Resized);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // Timer1 runs only if Event_Open is told to start it; Timer2 is started unconditionally at the
    // end of the constructor.
    Timer1->setInterval(8000);
    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer2->setInterval(2000);

    // Hidden until toggleFullScreen enters full screen.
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

    // Every change of the editor text sets the session's text-updated flag.
    connect(TextArea1, &QPlainTextEdit::textChanged, this, &Window1::TextArea1_TextChange);
    connect(document, &Document::modificationChanged, this, &Window1::updateTitle);
    connect(document, &Document::fileChanged, this, [this] {
        m_diskBar->setVisible(false);
        Event_Resized();
        updateTitle();
    });
    connect(document, &Document::changedOnDiskDetected, this, &Window1::showDiskChange);
    connect(Timer1, &QTimer::timeout, this, &Window1::Timer1_Action);
    connect(Timer2, &QTimer::timeout, this, &Window1::Timer2_Action);
    // Resizes of the content area reach eventFilter, which lays the controls out again.
    m_content->installEventFilter(this);

    // The layout is run once directly rather than left to a resize event of the content area.
    resizeContent(kInitialWidth, kInitialHeight);
    Event_Resized();
    Timer2->start();
    Event_Open(host.startsSaveTick());
}

Window1::~Window1() = default;

// These read the session's document on each call; they keep no copy.
Document *Window1::document() const
{
    return m_session->document();
}

bool Window1::TextUpdated() const
{
    return m_session->textUpdated();
}

QString Window1::DocName() const
{
    return document()->name();
}

FileItem Window1::openFile() const
{
    return document()->file();
}

QString Window1::editorText() const
{
    return document()->text();
}

QSize Window1::contentSize() const
{
    return m_content->size();
}

// Adds what the window holds besides the content area, counted only if visible within the window,
// so it works before the window is shown. With a 30-pixel menu bar, a 24-pixel status bar and the
// outline hidden, 1200 x 800 gives a 1200 x 854 window.
void Window1::resizeContent(int width, int height)
{
    const int barHeight = menuBar()->isVisibleTo(this) ? menuBar()->sizeHint().height() : 0;
    const int statusHeight = m_status->isVisibleTo(this) ? m_status->sizeHint().height() : 0;
    const int outlineWidth = m_outline->isVisibleTo(this)
        ? m_outline->width() + style()->pixelMetric(QStyle::PM_DockWidgetSeparatorExtent)
        : 0;
    resize(width + outlineWidth, height + barHeight + statusHeight);
}

bool Window1::eventFilter(QObject *watched, QEvent *event)
{
    // Only resizes of the content area are acted on; every event still goes on to the base filter.
    if (watched == m_content && event->type() == QEvent::Resize)
        Event_Resized();
    return QMainWindow::eventFilter(watched, event);
}

void Window1::Event_Open(bool startSaveTick)
{
    if (startSaveTick)
        Timer1->start();
}

void Window1::Event_EnableMenuItems(DocumentCommands &commands)
{
    // All document commands are enabled whatever the document's state.
    commands.setDocumentCommandsEnabled(true);
}

void Window1::Event_Resized()
{
    // Notice bars stack down from the editor's top, the disk bar first; then one find or go-to bar
    // takes height from its bottom. With a 760-high editor, a 40-pixel disk bar and a 30-pixel
    // find bar, the editor is left 690 high, from y 60 to 749.
    const Window1Layout layout = layoutForSize(m_content->width(), m_content->height());
    QRect editor = layout.editor;
    for (NoticeBar *bar : std::initializer_list<NoticeBar *> {m_diskBar, m_longLinesBar}) {
        if (!bar->isVisibleTo(m_content))
            continue;
        // Clipped to what is left of the editor, so a small window gives the editor zero height
        // rather than a negative one.
        const int height = qMin(bar->barHeight(), editor.height());
        bar->setGeometry(editor.x(), editor.y(), editor.width(), height);
        editor.setTop(editor.top() + height);
    }
    // The find or go-to bar takes its height from the editor's bottom.
    if (m_findBar->isVisibleTo(m_content) || m_goToLineBar->isVisibleTo(m_content)) {
        // The find bar wins if both are visible.
        QWidget *bar
            = m_findBar->isVisibleTo(m_content) ? static_cast<QWidget *>(m_findBar) : m_goToLineBar;
        const int wanted = bar == m_findBar ? m_findBar->barHeight() : m_goToLineBar->barHeight();
        const int height = qMin(wanted, editor.height());
        // QRect's bottom is inclusive, hence the +1.
        bar->setGeometry(editor.x(), editor.bottom() + 1 - height, editor.width(), height);
        editor.setBottom(editor.bottom() - height);
    }
    TextArea1->setGeometry(editor);
    // The preview and hint keep the layout's rectangles; the bars take space only from the editor.
    HTMLViewer1->setGeometry(layout.preview);
    StaticText1->setGeometry(layout.hint);
}

void Window1::updateTitle()
{
    setWindowTitle(documentTitle(document()->name(), document()->isModified()));
}

void Window1::showDiskChange()
{
    // The bar is told whether the file is gone, not only changed.
    m_diskBar->showChange(document()->name(), !document()->file().exists());
    Event_Resized();
}

void Window1::toggleFullScreen()
{
    // The target state comes from the current one, so each call flips it.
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
    // The menu and status bar hide in full screen and return on leaving it; the content area's
    // resize re-runs the layout.
    menuBar()->setVisible(!enter);
    // Full screen is for the text alone: the counts go with the menu bar.
    m_status->setVisible(!enter);
    StaticText1->setVisible(enter);
}

void Window1::keyPressEvent(QKeyEvent *event)
{
    // Escape reaches the window only when nothing in it took it (a bar or a popup of its own).
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && isFullScreen()) {
        toggleFullScreen();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void Window1::setOutlineVisible(bool on)
{
    m_outline->setVisible(on);
}

void Window1::setEditorFont(const QFont &font)
{
    m_zoom->setBaseFont(font);
}

void Window1::setPreviewWhileTyping(bool on)
{
    m_session->setPreviewWhileTyping(on);
    // A failure notice from typing would otherwise stay in the pane after live preview stops.
    if (!on)
        m_liveNotice->clear();
}

void Window1::bringToFront()
{
    setVisible(true);
    raise();
    activateWindow();
}

void Window1::showFindBar(bool replacing)
{
    // Only one bar under the editor at a time: the go-to bar hides before the find bar opens.
    if (m_goToLineBar->isVisibleTo(m_content))
        m_goToLineBar->setVisible(false);
    if (replacing)
        m_findBar->openReplace();
    else
        m_findBar->openFind();
}

void Window1::showGoToLineBar()
{
    // The same rule the other way round.
    if (m_findBar->isVisibleTo(m_content))
        m_findBar->closeBar();
    m_goToLineBar->openBar();
}

void Window1::findNext()
{
    m_findBar->findNext();
}

void Window1::findPrevious()
{
    m_findBar->findPrevious();
}

void Window1::showLongLines(bool broken)
{
    if (broken)
        m_longLinesBar->showLongestLine(document()->longestLine());
    else
        m_longLinesBar->setVisible(false);
    // Shown or hidden, the long-lines bar changes the editor's height.
    Event_Resized();
}

void Window1::applyDesktopColours()
{
    // m_dark records which kind of palette was applied, for changeEvent to compare against. A
    // light desktop gets fixed white and black, not its own colours.
    const QPalette desktop = QGuiApplication::palette();
    const bool dark = isDarkPalette(desktop);
    m_dark = dark;
    QPalette content = m_content->palette();
    content.setColor(QPalette::Window, dark ? desktop.color(QPalette::Window) : QColor(Qt::white));
    m_content->setPalette(content);

    const QColor text = dark ? desktop.color(QPalette::Text) : QColor(Qt::black);
    const QColor base = dark ? desktop.color(QPalette::Base) : QColor(Qt::white);
    QPalette editorColours = TextArea1->palette();
    editorColours.setColor(QPalette::Text, text);
    editorColours.setColor(QPalette::Base, base);
    // The selection is not shown while the editor does not have the focus.
    editorColours.setColor(QPalette::Inactive, QPalette::Highlight, base);
    editorColours.setColor(QPalette::Inactive, QPalette::HighlightedText, text);
    TextArea1->setPalette(editorColours);
    // Null during the constructor's call.
    if (m_highlighter)
        m_highlighter->setTheme(HighlightTheme::fromPalette(editorColours));
}

void Window1::changeEvent(QEvent *event)
{
    // The desktop's colours changed (a switch to or from a dark theme): the page follows when
    // its style follows the desktop. The window hears of it as a change of its own palette,
    // which follows the application's. Only a turn between light and dark is acted on: it
    // highlights the whole text again.
    if ((event->type() == QEvent::PaletteChange
         || event->type() == QEvent::ApplicationPaletteChange)
        && isDarkPalette(QGuiApplication::palette()) != m_dark) {
        applyDesktopColours();
        if (m_session)
            m_session->restyle();
    }
    QMainWindow::changeEvent(event);
}

void Window1::closeEvent(QCloseEvent *event)
{
    // A document that could not be saved keeps its window: nothing is lost.
    if (!m_session->maybeSave()) {
        event->ignore();
        return;
    }
    Event_Close();
    event->accept();
}

void Window1::Event_Close()
{
    // The session lets the document go before listeners hear of the close.
    m_session->release();
    Q_EMIT closedByUser();
}

void Window1::TextArea1_TextChange()
{
    m_session->setTextUpdated(true);
}

void Window1::Timer1_Action()
{
    // Each tick asks the session for a Tick save, whatever TextUpdated says.
    m_session->save(DocumentSession::SaveKind::Tick);
}

void Window1::Timer2_Action()
{
    // Typing in a bar under the editor keeps its place.
    QWidget *focus = QApplication::focusWidget();
    // Focus inside either bar is left alone; anywhere else, the preview included, the editor takes
    // it back every 2 seconds.
    if (focus && (m_findBar->isAncestorOf(focus) || m_goToLineBar->isAncestorOf(focus)))
        return;
    TextArea1->setFocus();
}
