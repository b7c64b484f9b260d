#pragma once

#include "files/fileitem.h"

#include <QObject>
#include <QPageLayout>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <memory>

class BusySign;
class ConverterRun;
class PreviewPage;
class PreviewProfile;
class QTemporaryFile;
struct ConverterResult;

// File ▸ Export as PDF: the document's page as the pane shows it (its style, its math typeset,
// its images), paginated by the engine with the page's own print rules, into a PDF file.
//
// The steps run beside the event loop, one after the other: the converter makes the page of
// the document as last saved into a hidden file beside it (so that its images are found as
// the pane finds them); a hidden page, on a profile of its own made as the pane's is (the
// same request rules, the document's scripts off, only the pane's own scripts in their own
// world), loads it; every formula is typeset and the near-the-view layout is turned off, for a
// printed page has no view; once the math's stylesheet, the fonts and the images are in, the
// engine prints the page to PDF; the file is written in one step (QSaveFile) with the
// document's permission bits. While this runs a sign in the pane tells the step and offers
// Stop (or Escape in the pane); the editor stays usable.
class PdfExport : public QObject
{
    Q_OBJECT

public:
    // `pane` carries the sign; the web engine is started only by the first export.
    PdfExport(QWidget *pane, QObject *parent);
    ~PdfExport() override;

    // Starts exporting `document` (the converter below `baseFolder` makes its page) into
    // `target` on paper of `layout`. An export still running is stopped first. finished() or
    // failed() follows, unless stop() comes first.
    void start(const FileItem &baseFolder, const FileItem &document, const FileItem &target,
               const QPageLayout &layout);
    // Ends the export at once: the target is untouched, the hidden page goes, nothing is
    // emitted. Does nothing when nothing runs.
    void stop();
    bool isRunning() const { return m_running; }

    // The layout Export as PDF uses: the locale's paper (A4 or Letter), portrait, with margins
    // of 18 mm (0.7 in), the page's own margins inside them.
    static QPageLayout layoutFor(const QLocale &locale);

Q_SIGNALS:
    void finished(const FileItem &target);
    // `text` names the target; `detail` is the reason.
    void failed(const QString &text, const QString &detail);

private:
    void pageMade(const ConverterResult &result);
    void pageLoaded(bool ok);
    void checkReady();
    void print();
    void printed(const QByteArray &pdf);
    void fail(const QString &detail);
    // The hidden page and the page file go; the sign hides.
    void cleanUp();

    QWidget *m_pane;
    BusySign *m_sign;
    ConverterRun *m_converter;
    PreviewProfile *m_profile = nullptr; // made with the first page, kept for the next
    QPointer<PreviewPage> m_page;
    std::unique_ptr<QTemporaryFile> m_pageFile;
    QTimer m_readyPoll;
    int m_polls = 0;
    bool m_running = false;
    quint64 m_ticket = 0; // which start() a late callback belongs to
    FileItem m_document;
    FileItem m_target;
    QPageLayout m_layout;
};

// Writes `bytes` to `target` in one step (the old file stays whole until the new one is
// complete) with the permission bits of `modeFrom` when it exists. Empty on success, else the
// system's reason.
QString writeWholeFile(const FileItem &target, const QByteArray &bytes, const FileItem &modeFrom);
