#include "document/documentconversions.h"

#include "document/busysign.h"
#include "document/previewpane.h"
#include "formats/outputformats.h"

DocumentConversions::DocumentConversions(PreviewPane *pane, QObject *parent)
    : QObject(parent), m_pane(pane), m_busy(new BusySign(pane)), m_preview(new ConverterRun(this))
{
    connect(m_preview, &ConverterRun::finished, this, &DocumentConversions::previewFinished);
    connect(m_busy, &BusySign::stopRequested, this, &DocumentConversions::stopPreview);
}

void DocumentConversions::startPreview(const FileItem &baseFolder, const FileItem &input,
                                       const FileItem &page, const QString &fragment,
                                       const QString &failureText, const FileItem &stylesheet)
{
    m_page = page;
    m_fragment = fragment;
    m_failureText = failureText;
    // The page says what the document says: it is as private as the document.
    m_preview->start(baseFolder, TargetFormat::Html, input, page, true, {}, stylesheet);
    m_busy->conversionStarted();
}

void DocumentConversions::stopPreview()
{
    m_preview->stop();
    m_busy->conversionEnded();
}

void DocumentConversions::previewFinished(const ConverterResult &result)
{
    m_busy->conversionEnded();
    if (!result.ok) {
        Q_EMIT failed(m_failureText, result.errorText);
        return;
    }
    if (!m_pagesShownLive)
        m_pane->LoadPage(m_page, m_fragment);
    Q_EMIT previewShown(m_page);
}

void DocumentConversions::startExport(const FileItem &baseFolder, TargetFormat format,
                                      const FileItem &input, const FileItem &target,
                                      const QString &failureText)
{
    auto *run = new ConverterRun(this);
    run->setObjectName(QStringLiteral("export"));
    connect(run, &ConverterRun::finished, this,
            [this, run, failureText, target](const ConverterResult &result) {
                run->deleteLater();
                if (!result.ok) {
                    Q_EMIT failed(failureText, result.errorText);
                    return;
                }
                // The converter names each image it left out on a line of its own after a
                // fixed prefix; the rest of the line is the name, whatever it holds. Its other
                // lines (and pandoc's) are for a terminal, not for this message.
                const QString prefix = QString::fromUtf8(
                    kLeftOutImagePrefix.data(), static_cast<qsizetype>(kLeftOutImagePrefix.size()));
                QStringList leftOut;
                for (const QString &line : result.errorText.split(QLatin1Char('\n'))) {
                    if (line.startsWith(prefix))
                        leftOut << line.mid(prefix.size());
                }
                if (!leftOut.isEmpty()) {
                    Q_EMIT failed(tr("\u201c%1\u201d was exported without some of its images.")
                                      .arg(target.nativePath()),
                                  leftOut.join(QLatin1Char('\n')));
                }
            });
    // An exported page is read without the program, in a browser that runs no script of ours:
    // its math comes typeset.
    run->setPageMath(PageMath::Mathml);
    // An export is as private as the document it comes from, as its page is.
    run->start(baseFolder, format, input, target, /* sameModeAsInput */ true);
}

int DocumentConversions::runningExports() const
{
    int running = 0;
    for (const ConverterRun *run :
         findChildren<ConverterRun *>(QStringLiteral("export"), Qt::FindDirectChildrenOnly))
        running += run->isRunning() ? 1 : 0;
    return running;
}

void DocumentConversions::stopAll()
{
    stopPreview();
    for (ConverterRun *run :
         findChildren<ConverterRun *>(QStringLiteral("export"), Qt::FindDirectChildrenOnly)) {
        run->stop();
        run->deleteLater();
    }
}
