#pragma once

#include "document/menuenabler.h"
#include "files/fileitem.h"

#include <QMainWindow>

class DiskChangeBar;
class Document;
class FindBar;
class GoToLineBar;
class MarkdownHighlighter;
class DocumentHost;
class DocumentSession;
class EditorStatusBar;
class EditorZoom;
class OutlinePanel;
class EditorSpelling;
class LongLinesBar;
class PaneNotice;
class PreviewPane;
class QLabel;
class QPlainTextEdit;
class QTimer;

// The document window: the markup editor on the left, the rendered preview on the right, the
// notices above the editor and the full-screen hint. It is the view of its DocumentSession,
// which owns the document and carries out the commands on it.
class Window1 : public QMainWindow, public MenuEnabler
{
    Q_OBJECT

public:
    explicit Window1(DocumentHost &host);
    ~Window1() override;

    DocumentSession *session() const { return m_session; }
    // Spell checking in the editor: its checker, dictionary and context menu.
    EditorSpelling *spelling() const { return m_spelling; }

    // The document's state under the names the window has always shown it by.
    Document *document() const;
    // The text changed since the last save-and-preview tick.
    bool TextUpdated() const;
    // The document file's name ("Default" before New or Open binds one).
    QString DocName() const;
    // The document file; null until New or Open binds one.
    FileItem openFile() const;
    // The editor's text exactly (see Document::text).
    QString editorText() const;

    // Controls.
    PreviewPane *HTMLViewer1;
    QPlainTextEdit *TextArea1;
    QTimer *Timer1; // the save-and-preview tick, every 8 s while it runs
    QTimer *Timer2; // the focus tick, every 2 s
    QLabel *StaticText1; // the full-screen hint

    void toggleFullScreen();
    // With it on, the page follows the typing and Save's page is written but not loaded: the
    // pane shows the same text already.
    void setPreviewWhileTyping(bool on);
    // Shown, raised and given the keyboard.
    void bringToFront();

    // The editor's units: the outline beside it (hidden until Window > Outline), the counts and
    // caret position under it, its zoom.
    OutlinePanel *outline() const { return m_outline; }
    EditorStatusBar *editorStatus() const { return m_status; }
    EditorZoom *zoom() const { return m_zoom; }
    void setOutlineVisible(bool on);
    // The font the editor shows when it is not zoomed (the application's editor font).
    void setEditorFont(const QFont &font);
    // The editor's highlighting (a spell checker is set on it), and the bars under the editor:
    // one of them at a time.
    MarkdownHighlighter *highlighter() const { return m_highlighter; }
    FindBar *findBar() const { return m_findBar; }
    GoToLineBar *goToLineBar() const { return m_goToLineBar; }
    void showFindBar(bool replacing);
    void showGoToLineBar();
    void findNext();
    void findPrevious();

    // Handlers.
    void Event_Open(bool startSaveTick);
    void Event_EnableMenuItems(DocumentCommands &commands) override;
    void Event_Resized();
    void Event_Close();
    void TextArea1_TextChange();
    void Timer1_Action();
    void Timer2_Action();

    // The size of the content area below the menu bar, which the layout works in.
    QSize contentSize() const;
    void resizeContent(int width, int height);

Q_SIGNALS:
    // The close box let the document go; the window is about to be destroyed.
    void closedByUser();
    // The outline's own close button hid it.
    void outlineClosedByUser();

protected:
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The editor in black on white on a light desktop, as designed; on a dark desktop (see
    // isDarkPalette()) in the desktop's own colours, which the highlighter's theme follows.
    void applyDesktopColours();
    void updateTitle();
    void showDiskChange();
    void showLongLines(bool broken);

    DocumentHost &m_host;
    QWidget *m_content;
    DocumentSession *m_session = nullptr;
    DiskChangeBar *m_diskBar;
    LongLinesBar *m_longLinesBar;
    PaneNotice *m_liveNotice;
    OutlinePanel *m_outline;
    EditorStatusBar *m_status;
    EditorZoom *m_zoom;
    MarkdownHighlighter *m_highlighter = nullptr;
    bool m_dark = false; // the desktop's colours are dark (applyDesktopColours)
    FindBar *m_findBar;
    GoToLineBar *m_goToLineBar;
    EditorSpelling *m_spelling;
};
