#pragma once

#include "app/menuenabler.h"
#include "app/singlewindow.h"
#include "files/documentcodec.h"
#include "files/fileitem.h"

#include <QMainWindow>

class DocumentConversions;
class PreviewPane;
class QLabel;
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

    // Document state.
    bool TextUpdated = true; // the text changed since the last save-and-preview tick
    QString DocName = QStringLiteral("Default"); // the document file's name
    bool GeneratePreview = false; // declared only
    FileItem openFile; // the document file; null until New or Open binds one
    bool WebGotsFocus = false; // declared only

    // Controls.
    PreviewPane *HTMLViewer1;
    QPlainTextEdit *TextArea1;
    QTimer *Timer1; // the save-and-preview tick, every 8 s while it runs
    QTimer *Timer2; // the focus tick, every 2 s
    QLabel *StaticText1; // the full-screen hint
    // The document's conversions: the preview's and the exports. They run beside the event loop
    // and stop when the document leaves the window.
    DocumentConversions *Conversions;

    // The editor's text exactly: unlike QPlainTextEdit::toPlainText(), no-break spaces and
    // line separators are kept. Lines end in "\n".
    QString editorText() const;

    // Binds the window to a document just read from disk: `text` is what the file held.
    void setLoadedDocument(const DecodedDocument &document, const QByteArray &bytes);
    // Forgets how the last document was encoded: the next write is plain UTF-8.
    void resetDocumentFormat();
    // The bytes to write for the editor's text: the file's own bytes when the text is as it
    // was read, so that a document saved without an edit stays byte for byte the same.
    QByteArray bytesToWrite();

    // Writes the editor's text over the document file. Returns an empty string on success,
    // otherwise a message naming the file and the reason, ready to show.
    QString writeDocument();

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
    QWidget *m_content;
    DocumentFormat m_format; // how the document's file was encoded, to write it back the same way
    QString m_loadedText;
    QByteArray m_loadedBytes;
};

// The single document window: the live one, or a fresh one in its initial state, shown at once
// unless `show` says otherwise.
class Window1 *Window1(ShowIfNew show = ShowIfNew::Yes);
// The live document window, or null; never creates one.
class Window1 *existingWindow1();
