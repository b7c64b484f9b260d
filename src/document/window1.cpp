#include "document/window1.h"

#include "app/menubar1.h"
#include "app/quillweave.h"
#include "converter/outputnames.h"
#include "converter/runconverter.h"
#include "document/previewpane.h"
#include "document/resizelayout.h"
#include "document/titlemarker.h"
#include "files/newproject.h"
#include "platform/dialogs.h"

#include <QCloseEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QTimer>

namespace {

SingleWindow<class Window1> window1Instance;

constexpr int kInitialWidth = 1200;
constexpr int kInitialHeight = 800;
constexpr int kMinimumSize = 64;

const QString kInitialText = QStringLiteral("Type your Markdown text here.");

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

    TextArea1 = new QPlainTextEdit(m_content);
    TextArea1->setObjectName(QStringLiteral("TextArea1"));
    TextArea1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    TextArea1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    TextArea1->setTabChangesFocus(false); // Tab types a tab
    TextArea1->setFont(QFont(QStringLiteral("Courier"), 14));
    QPalette editorColours = TextArea1->palette();
    editorColours.setColor(QPalette::Text, Qt::black);
    editorColours.setColor(QPalette::Base, Qt::white);
    // The selection is not shown while the editor does not have the focus.
    editorColours.setColor(QPalette::Inactive, QPalette::Highlight, Qt::white);
    editorColours.setColor(QPalette::Inactive, QPalette::HighlightedText, Qt::black);
    TextArea1->setPalette(editorColours);
    TextArea1->setPlainText(kInitialText);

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
    connect(Timer1, &QTimer::timeout, this, &Window1::Timer1_Action);
    connect(Timer2, &QTimer::timeout, this, &Window1::Timer2_Action);
    m_content->installEventFilter(this);

    resizeContent(kInitialWidth, kInitialHeight);
    Event_Resized();
    Timer2->start();
    Event_Open();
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
    TextArea1->setGeometry(layout.editor);
    HTMLViewer1->setGeometry(layout.preview);
    StaticText1->setGeometry(layout.hint);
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

QString Window1::editorText() const
{
    QString text = TextArea1->document()->toRawText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return text;
}

void Window1::setLoadedDocument(const DecodedDocument &document, const QByteArray &bytes)
{
    m_format = document.format;
    m_loadedText = document.text;
    m_loadedBytes = bytes;
}

void Window1::resetDocumentFormat()
{
    m_format = {};
    m_loadedText.clear();
    m_loadedBytes.clear();
}

QByteArray Window1::bytesToWrite()
{
    const QString text = editorText();
    if (!m_loadedBytes.isNull() && text == m_loadedText)
        return m_loadedBytes;
    const EncodedDocument encoded = encodeDocument(text, m_format);
    m_format = encoded.format;
    return encoded.bytes;
}

QString Window1::writeDocument()
{
    if (openFile.isNull())
        return tr("The document has no file to be saved in.");
    const QByteArray bytes = bytesToWrite();
    const QString error = openFile.writeAll(bytes);
    if (!error.isEmpty())
        return tr("The document could not be saved to \u201c%1\u201d: %2")
            .arg(openFile.nativePath(), error);
    // What is on disk now is what a later unedited save writes back.
    m_loadedText = editorText();
    m_loadedBytes = bytes;
    return {};
}

void Window1::closeEvent(QCloseEvent *event)
{
    Event_Close();
    event->accept();
}

void Window1::Event_Close()
{
    if (hasUnsavedMarker(windowTitle())) {
        if (App()->dialogs().askSaveChanges() == Dialogs::SaveChoice::Save) {
            const QString error = writeDocument();
            if (!error.isEmpty())
                App()->dialogs().showMessage(tr("Your changes were not saved."), error);
        }
    }
    if (!App()->isQuitting())
        NewProject()->setVisible(true);
}

void Window1::TextArea1_TextChange()
{
    TextUpdated = true;
    setWindowTitle(withUnsavedMarker(windowTitle()));
}

void Window1::Timer1_Action()
{
    if (!TextUpdated)
        return;
    const FileItem folder = openFile.parent();
    if (openFile.isNull() || folder.isNull()) {
        App()->dialogs().showMessage(tr("Something bad happened"));
        return;
    }
    const QString error = writeDocument();
    if (!error.isEmpty()) {
        App()->dialogs().showMessage(tr("Something bad happened"), error);
        return;
    }
    const PreviewName preview = tickPreviewName(DocName);
    const FileItem page = folder.child(preview.fileName);
    const ConverterResult converted
        = RunConverter(App()->baseFolder(), TargetFormat::Html, openFile, page);
    if (converted.ok)
        HTMLViewer1->LoadPage(page, preview.fragment);
    else
        App()->dialogs().showMessage(tr("The preview could not be made."), converted.errorText);
    setWindowTitle(withoutUnsavedMarker(windowTitle()));
    TextUpdated = false;
}

void Window1::Timer2_Action()
{
    TextArea1->setFocus();
}
