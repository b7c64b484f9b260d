#pragma once

#include "converter/converterrun.h"

#include <QObject>
#include <QString>

class BusySign;
class PreviewPane;

// The conversions of the open document, run beside the event loop. The preview has one at a
// time: a new one stops the running one (its staging file goes) and the newest text wins. While
// it runs longer than a moment the pane shows a busy sign whose Stop (or Escape in the pane)
// ends it. Exports run each into its own file and are not stopped by a new preview. stopAll()
// ends everything when the document goes (Close, Quit, another document).
class DocumentConversions : public QObject
{
    Q_OBJECT

public:
    // `pane` gets the pages and carries the busy sign.
    // The runs are children: destroying this object stops them all.
    DocumentConversions(PreviewPane *pane, QObject *parent);

    // Converts `input` into `page` and shows it in the pane, scrolled to `fragment`. When the
    // conversion fails, failed() carries `failureText` and the converter's reason. The page
    // carries `stylesheet` in place of the converter's own style, when there is one.
    void startPreview(const FileItem &baseFolder, const FileItem &input, const FileItem &page,
                      const QString &fragment, const QString &failureText,
                      const FileItem &stylesheet = {});
    void stopPreview();
    // While the pane shows the text as it is typed (LivePreview), a preview page is written
    // as always but not loaded: reloading would lose the reader's place for the same text.
    void setPagesShownLive(bool live) { m_pagesShownLive = live; }
    bool isPreviewRunning() const { return m_preview->isRunning(); }

    // Converts `input` into `target`; failed() carries `failureText` and the reason. An export
    // that left images out (the converter takes only files inside the document's folder)
    // says which, through failed() as well, for the user must know what the file lacks. The
    // export takes the input's permission bits: a private document gives a private export.
    // Exported HTML carries its math as MathML (PageMath::Mathml), the page beside the
    // document and the preview keep TeX for the pane's KaTeX.
    void startExport(const FileItem &baseFolder, TargetFormat format, const FileItem &input,
                     const FileItem &target, const QString &failureText);
    int runningExports() const;

    void stopAll();

Q_SIGNALS:
    void failed(const QString &text, const QString &detail);
    // A preview page was written, and handed to the pane unless the pages are shown live.
    void previewShown(const FileItem &page);

private:
    void previewFinished(const ConverterResult &result);

    PreviewPane *m_pane;
    BusySign *m_busy;
    ConverterRun *m_preview;
    FileItem m_page;
    QString m_fragment;
    QString m_failureText;
    bool m_pagesShownLive = false;
};
