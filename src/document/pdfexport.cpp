#include "document/pdfexport.h"

#include "converter/converterrun.h"
#include "document/busysign.h"
#include "document/previewpage.h"
#include "document/previewpane.h"
#include "export/pdfpaper.h"

#include <QFileInfo>
#include <QPageSize>
#include <QSaveFile>
#include <QTemporaryFile>
#include <QWebEngineScript>

namespace {

// How often the page is asked whether it is ready to print, and how many answers it gets
// before it is printed as it is: the math's stylesheet, a font or an image that never comes
// must not hold the export for ever.
constexpr int kPollMs = 50;
constexpr int kMaxPolls = 200;

// Run in the pane's own world once the page has loaded. The pane's scripts typeset a long
// page near the view and lay it out only there (content-visibility); a printed page has no
// view, so every near-view pass (math, code colours) runs on every block now and the page is
// laid out whole, its blocks back in the body. window.quillweavePrintReady turns true
// once the math's stylesheet has loaded, the fonts it asks for are in and every image has
// come (or failed).
const char kPrepareScript[] = R"JS(
(function () {
    'use strict';
    window.quillweavePrintReady = false;
    var layout = window.quillweaveLayout;
    if (layout) {
        document.adoptedStyleSheets = document.adoptedStyleSheets.filter(function (s) {
            return s !== layout.chunkSheet && s !== layout.hidden;
        });
        // The chunks' blocks go back into the body, in their order. Without its sheet a chunk
        // is an inline element holding blocks, and the engine paginates such a page in time
        // that grows faster than its length (a 300 KB page took twice as long as unwrapped).
        var body = document.body;
        var range = document.createRange();
        for (var node = body ? body.firstChild : null; node;) {
            var next = node.nextSibling;
            if (window.quillweaveIsChunk && window.quillweaveIsChunk(node)) {
                range.selectNodeContents(node);
                body.replaceChild(range.extractContents(), node);
            }
            node = next;
        }
        range.detach();
    }
    if (window.quillweaveNearView)
        window.quillweaveNearView.runAll();
    if (window.quillweaveLinkMathStyle)
        window.quillweaveLinkMathStyle();
    function loaded(element) {
        return new Promise(function (done) {
            element.addEventListener('load', done);
            element.addEventListener('error', done);
        });
    }
    var link = document.getElementById('quillweave-katex-css');
    var style = link && !link.sheet ? loaded(link) : Promise.resolve();
    style.then(function () {
        void (document.body && document.body.offsetHeight); // asks for the fonts it uses
        return document.fonts.ready;
    }).then(function () {
        return Promise.all(Array.prototype.map.call(document.images, function (image) {
            return image.complete ? null : loaded(image);
        }));
    }).then(function () {
        window.quillweavePrintReady = true;
    });
})();
)JS";

} // namespace

QString writeWholeFile(const FileItem &target, const QByteArray &bytes, const FileItem &modeFrom)
{
    QSaveFile file(target.path());
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    // The temporary file takes the mode before anything is in it: a private document's PDF
    // is never readable by others, not even for a moment.
    const QFileInfo source(modeFrom.path());
    if (!modeFrom.isNull() && source.exists())
        file.setPermissions(source.permissions()
                            & (QFile::ReadUser | QFile::WriteUser | QFile::ReadOwner
                               | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup
                               | QFile::ReadOther | QFile::WriteOther));
    // Qt 6.4's commit() reports success when its own last flush fails (a full disk): the
    // buffer is flushed here, where a failure is seen.
    if (file.write(bytes) != bytes.size() || !file.flush()
        || file.error() != QFileDevice::NoError) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return reason;
    }
    if (!file.commit())
        return file.errorString();
    return {};
}

QPageLayout PdfExport::layoutFor(const QLocale &locale)
{
    const QPageSize size(paperForTerritory(locale.territory()) == Paper::Letter ? QPageSize::Letter
                                                                                : QPageSize::A4);
    return QPageLayout(size, QPageLayout::Portrait, QMarginsF(18, 18, 18, 18),
                       QPageLayout::Millimeter);
}

PdfExport::PdfExport(QWidget *pane, QObject *parent)
    : QObject(parent),
      m_pane(pane),
      m_sign(new BusySign(pane, tr("Making the PDF\u2026"))),
      m_converter(new ConverterRun(this))
{
    m_sign->setObjectName(QStringLiteral("PdfSign"));
    m_readyPoll.setSingleShot(true);
    m_readyPoll.setInterval(kPollMs);
    connect(&m_readyPoll, &QTimer::timeout, this, &PdfExport::checkReady);
    connect(m_converter, &ConverterRun::finished, this, &PdfExport::pageMade);
    connect(m_sign, &BusySign::stopRequested, this, &PdfExport::stop);
}

PdfExport::~PdfExport()
{
    stop();
    // The profile outlives its pages, also those whose deletion was only posted.
    qDeleteAll(findChildren<PreviewPage *>(Qt::FindDirectChildrenOnly));
    delete m_profile;
}

void PdfExport::start(const FileItem &baseFolder, const FileItem &document, const FileItem &target,
                      const QPageLayout &layout)
{
    stop();
    ++m_ticket;
    m_running = true;
    m_document = document;
    m_target = target;
    m_layout = layout;
    m_sign->setText(tr("Making the PDF\u2026"));
    m_sign->conversionStarted();

    // Beside the document, so that the page finds its images and stylesheets where the pane
    // finds them; hidden, and gone when the export ends.
    const FileItem folder = document.parent();
    m_pageFile = std::make_unique<QTemporaryFile>(folder.path() + QStringLiteral("/.")
                                                  + document.name().left(64)
                                                  + QStringLiteral(".qw-pdf-XXXXXX.html"));
    if (!m_pageFile->open() || m_pageFile->fileName().isEmpty()) {
        fail(tr("Cannot write in the folder %1: %2")
                 .arg(folder.nativePath(), m_pageFile->errorString()));
        return;
    }
    m_pageFile->close();
    // The page's text is the document's: it is as private as the document while it exists.
    m_converter->start(baseFolder, TargetFormat::Html, document, FileItem(m_pageFile->fileName()),
                       /* sameModeAsInput */ true);
}

void PdfExport::pageMade(const ConverterResult &result)
{
    if (!result.ok) {
        fail(result.errorText);
        return;
    }
    m_sign->setText(tr("Typesetting the page for the PDF\u2026"));
    if (!m_profile)
        m_profile = new PreviewProfile();
    const QString path = m_pageFile->fileName();
    m_profile->allowPage(path);
    m_page = new PreviewPage(m_profile, this);
    const QUrl url = QUrl::fromLocalFile(path);
    m_page->setPageUrl(url);
    const quint64 ticket = m_ticket;
    connect(m_page, &QWebEnginePage::loadFinished, this, [this, ticket](bool ok) {
        if (ticket == m_ticket && m_running)
            pageLoaded(ok);
    });
    m_page->load(url);
}

void PdfExport::pageLoaded(bool ok)
{
    if (!ok) {
        fail(tr("The page of the document could not be loaded."));
        return;
    }
    m_polls = 0;
    m_page->runJavaScript(QString::fromUtf8(kPrepareScript), QWebEngineScript::ApplicationWorld);
    checkReady();
}

void PdfExport::checkReady()
{
    const quint64 ticket = m_ticket;
    // The next question goes only once this one is answered: the answer waits behind the
    // typesetting, however long that takes.
    m_page->runJavaScript(
        QStringLiteral("window.quillweavePrintReady === true"
                       " && (!window.quillweaveCodeIdle || window.quillweaveCodeIdle())"),
        QWebEngineScript::ApplicationWorld, [this, ticket](const QVariant &v) {
            if (ticket != m_ticket || !m_running)
                return;
            if (v.toBool() || ++m_polls >= kMaxPolls)
                print();
            else
                m_readyPoll.start();
        });
}

void PdfExport::print()
{
    m_sign->setText(tr("Laying out the PDF\u2019s pages\u2026"));
    const quint64 ticket = m_ticket;
    m_page->printToPdf(
        [this, ticket](const QByteArray &pdf) {
            if (ticket == m_ticket && m_running)
                printed(pdf);
        },
        m_layout);
}

void PdfExport::printed(const QByteArray &pdf)
{
    if (pdf.isEmpty()) {
        fail(tr("The web engine could not print the page."));
        return;
    }
    const QString error = writeWholeFile(m_target, pdf, m_document);
    if (!error.isEmpty()) {
        fail(error);
        return;
    }
    const FileItem target = m_target;
    cleanUp();
    Q_EMIT finished(target);
}

void PdfExport::fail(const QString &detail)
{
    const FileItem target = m_target;
    cleanUp();
    Q_EMIT failed(
        tr("The document could not be exported to \u201c%1\u201d.").arg(target.nativePath()),
        detail);
}

void PdfExport::stop()
{
    if (!m_running)
        return;
    cleanUp();
}

void PdfExport::cleanUp()
{
    m_running = false;
    ++m_ticket;
    m_readyPoll.stop();
    m_converter->stop();
    m_sign->conversionEnded();
    // Deleted later: this may run inside one of the page's own callbacks.
    if (m_page)
        m_page->deleteLater();
    m_page = nullptr;
    m_pageFile.reset();
}
