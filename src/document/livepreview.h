#pragma once

#include "converter/converterrun.h"
#include "document/htmlparts.h"
#include "files/fileitem.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QThreadPool>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

class Document;
class PreviewPane;
class QFile;
class QPlainTextEdit;
class QTemporaryDir;

// Preview While Typing: the page follows the editor's text, not only Save.
//
// A moment after typing stops (the pause) the editor's text is written to a private copy and
// converted; the converter's page is decoded and cut into its top-level parts on a thread of
// its own, and the pane updates its page in place (PreviewPane::showLive). The first change
// after a quiet spell converts at once, so a single keystroke shows without waiting for the
// pause; changes that follow wait for the typing to pause. At most one conversion runs; a
// change during it is converted when it ends, the newest text only. The pause is
// max(kShortestPause, twice the last conversion's time), so a large document converts less
// often and typing never waits on the preview (the conversion runs in a child process). Nothing
// runs while nothing changes: there is no polling.
//
// The copy lives in a private folder (0700) in $XDG_RUNTIME_DIR, or in the cache folder when
// that is not set, never in the document's folder, and the document file is never written
// here: Save does that. The copy is mode 0600, and the converter's page of it as well. The
// converter reads what the text names (transclusion) from the document's folder, and the
// page's relative images and stylesheets load from there too. The folder goes when the
// switch goes off, when the document leaves the window, and at the latest with this object.
//
// While on, scroll sync keeps the editor and the page at the same section (see ScrollPlace).
// Nothing is converted while the window is hidden (the welcome window is in front): the web
// engine starts only when there is a page to see.
class LivePreview : public QObject
{
    Q_OBJECT

public:
    // `baseFolder` gives the folder the converter stands below at each conversion.
    LivePreview(Document *document, QPlainTextEdit *editor, PreviewPane *pane,
                std::function<FileItem()> baseFolder, QObject *parent);
    ~LivePreview() override;

    void setEnabled(bool on);
    bool isEnabled() const { return m_enabled; }
    // `stylesheet` gives the page's stylesheet at each conversion (see
    // DocumentHost::pageStylesheet()); none gives the converter's own style.
    void setStylesheet(std::function<FileItem()> stylesheet)
    {
        m_stylesheet = std::move(stylesheet);
    }
    // Converts the text again now, when on: the page's style changed.
    void restyle();

    // Stops a conversion and the pause and removes the private folder. Stays on: the next
    // change starts again.
    void stop();

    // The private copy of the text, its converted page and the page the pane writes and
    // loads; null while there is no private folder.
    FileItem textFile() const;
    FileItem pageFile() const;
    FileItem shellFile() const;
    // The pause in ms that the next change waits for.
    int pause() const;
    // From the change's text being taken until its conversion has finished.
    bool isConverting() const { return m_writing || m_run->isRunning(); }
    bool isWaiting() const { return m_pause.isActive(); }
    // How long the last successful conversion took, in ms (-1 before any).
    qint64 lastConversionMs() const { return m_lastConversionMs; }

    static constexpr int kShortestPause = 150;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

Q_SIGNALS:
    // A conversion started on the text as it is now: the text is taken, the converter follows
    // once its copy is written.
    void conversionStarted();
    // The pane was given the page of a conversion.
    void pageShown();
    // The text could not be converted; said once until a conversion succeeds again.
    void failed(const QString &text, const QString &detail);

private:
    void textChanged();
    void pauseEnded();
    void convertNow();
    void conversionFinished(const ConverterResult &result);
    // Hands the converter's page, open in `page`, to the pane once cut into parts.
    void readPage(std::shared_ptr<QFile> page);
    bool makeFolder(QString *error);
    void fail(const QString &text, const QString &detail);
    void syncPreviewToEditor();
    void syncEditorToPreview(int section, double fraction);
    const QList<int> &headingLines();

    Document *m_document;
    QPlainTextEdit *m_editor;
    PreviewPane *m_pane;
    std::function<FileItem()> m_baseFolder;
    std::function<FileItem()> m_stylesheet;
    ConverterRun *m_run;
    QTimer m_pause;
    QElapsedTimer m_sinceStart; // since the last conversion started
    qint64 m_lastConversionMs = -1;
    bool m_enabled = false;
    bool m_changedDuringRun = false;
    bool m_convertSoon = false; // a conversion of the text as it is now is on its way
    bool m_failureShown = false;
    std::unique_ptr<QTemporaryDir> m_folder;
    FileItem m_runFolder; // the document's folder of the running conversion
    QThreadPool m_reader; // cuts pages into parts
    // Encodes and writes the private copy of the text, which a conversion then starts on.
    QThreadPool m_writer;
    bool m_writing = false;
    // The page last cut into parts, for the next page's cut; used by the page reader only, one
    // page at a time. `file` keeps the page's mapping, which the cut's bytes may lie in.
    struct Cut
    {
        std::shared_ptr<QFile> file;
        PageCut page;
    };
    std::shared_ptr<Cut> m_lastCut = std::make_shared<Cut>();
    // Pages read before the last stop() are not shown; the reader's thread reads it under
    // m_shellLock, which it holds while it writes a whole page into the folder.
    std::atomic<quint64> m_generation = 0;
    std::mutex m_shellLock;
    // Headings of the editor's text for scroll sync; made again after a change.
    QList<int> m_headings;
    bool m_headingsKnown = false;
    bool m_settingEditorScroll = false;
    // A change came while the window was hidden: converted when it is shown.
    bool m_changedWhileHidden = false;
};
