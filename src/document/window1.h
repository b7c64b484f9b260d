#pragma once

#include "app/menuenabler.h"
#include "app/singlewindow.h"
#include "files/fileitem.h"

#include <QMainWindow>

class Document;
class DocumentConversions;
class PreviewPane;
class QLabel;
class QPushButton;
class QPlainTextEdit;
class QTimer;

// The document window: the markup editor on the left, the rendered preview on the right, and
// the document's state. There is one at a time, reached through Window1().
class Window1 : public QMainWindow, public MenuEnabler
{
    Q_OBJECT

public:
    Window1();
    ~Window1() override;

    // The open document; the names below are its public face.
    Document *document() const { return m_document; }
    // The text changed since the last save-and-preview tick.
    bool TextUpdated() const { return m_textUpdated; }
    // The document file's name ("Default" before New or Open binds one).
    QString DocName() const;
    // The document file; null until New or Open binds one.
    FileItem openFile() const;

    // Controls.
    PreviewPane *HTMLViewer1;
    QPlainTextEdit *TextArea1;
    QTimer *Timer1; // the save-and-preview tick, every 8 s while it runs
    QTimer *Timer2; // the focus tick, every 2 s
    QLabel *StaticText1; // the full-screen hint
    // The document's conversions: the preview's and the exports. They run beside the event loop
    // and stop when the document leaves the window.
    DocumentConversions *Conversions;

    // The editor's text exactly (see Document::text).
    QString editorText() const;

    // Before the document's text leaves the editor (New, Open, Close, the close box, Quit,
    // session end): when it has unsaved changes, asks whether to save them. True when the
    // command may go on: the changes were saved, or the user chose not to save them. False
    // when the user cancelled or the save failed (the failure was shown): nothing may close.
    bool maybeSave();
    // Saves the document, asking first when another program changed its file and asking for
    // a file when it has none. False when nothing was written; a failure was shown.
    bool saveDocumentFile();
    // The document is let go: no file, the initial text, unmodified, no recovery copy.
    void forgetDocument();
    // The tick flag, for the commands that load or drop a document.
    void setTextUpdated(bool updated) { m_textUpdated = updated; }

    void toggleFullScreen();

    // Handlers.
    void Event_Open();
    void Event_EnableMenuItems() override;
    void Event_Resized();
    void Event_Close();
    void TextArea1_TextChange();
    void Timer1_Action();
    void Timer2_Action();

    // The size of the content area below the menu bar, which the layout works in.
    QSize contentSize() const;
    void resizeContent(int width, int height);

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updateTitle();
    void showDiskChange();
    void showLongLines(bool broken);

    QWidget *m_content;
    Document *m_document;
    bool m_textUpdated = true;
    QWidget *m_diskBar; // "changed by another program" with Reload / Keep Mine
    QLabel *m_diskMessage;
    QPushButton *m_reloadButton;
    QWidget *m_longLinesBar; // "shown broken, read-only" with Edit Anyway
    QLabel *m_longLinesMessage;
};

// The single document window: the live one, or a fresh one in its initial state, shown at once
// unless `show` says otherwise.
class Window1 *Window1(ShowIfNew show = ShowIfNew::Yes);
// The live document window, or null; never creates one.
class Window1 *existingWindow1();
