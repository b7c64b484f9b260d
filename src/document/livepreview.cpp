#include "document/livepreview.h"

#include "document/document.h"
#include "document/htmlparts.h"
#include "document/previewpane.h"
#include "document/privatefolders.h"
#include "document/scrollplaces.h"

#include <QEvent>
#include <QFile>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBlock>

#include <algorithm>

namespace {

const QString kTextName = QStringLiteral("text.md");
const QString kPageName = QStringLiteral("page.html");
const QString kShownName = QStringLiteral("view.html");

// The program's own file `file` replaced by `bytes`, private to the user; a transient copy,
// not flushed to the disk. The reason, naming the file, on failure.
QString writePrivate(const FileItem &file, const QByteArray &bytes)
{
    const QString error = file.writePrivate(bytes, FileItem::Flush::No);
    return error.isEmpty() ? QString() : QStringLiteral("%1: %2").arg(file.nativePath(), error);
}

} // namespace

LivePreview::LivePreview(Document *document, QPlainTextEdit *editor, PreviewPane *pane,
                         std::function<FileItem()> baseFolder, QObject *parent)
    : QObject(parent),
      m_document(document),
      m_editor(editor),
      m_pane(pane),
      m_baseFolder(std::move(baseFolder)),
      m_run(new ConverterRun(this))
{
    // One page at a time, in the order they came; one copy at a time.
    m_reader.setMaxThreadCount(1);
    m_writer.setMaxThreadCount(1);
    m_pause.setSingleShot(true);
    connect(&m_pause, &QTimer::timeout, this, &LivePreview::pauseEnded);
    connect(m_run, &ConverterRun::finished, this, &LivePreview::conversionFinished);
    connect(m_editor, &QPlainTextEdit::textChanged, this, &LivePreview::textChanged);
    // A document saved for the first time (or under another name) gets its folder's images.
    connect(m_document, &Document::fileChanged, this, &LivePreview::textChanged);
    connect(m_editor->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        if (m_enabled && !m_settingEditorScroll)
            syncPreviewToEditor();
    });
    connect(m_pane, &PreviewPane::liveScrolled, this, &LivePreview::syncEditorToPreview);
    m_editor->window()->installEventFilter(this);
}

bool LivePreview::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_editor->window() && event->type() == QEvent::Show && m_enabled
        && m_changedWhileHidden && !isConverting() && !m_pause.isActive()) {
        m_changedWhileHidden = false;
        convertNow();
    }
    return QObject::eventFilter(watched, event);
}

LivePreview::~LivePreview()
{
    stop();
    // A page being read posts to this object: it ends first.
    m_reader.clear();
    m_reader.waitForDone();
    m_writer.waitForDone();
}

void LivePreview::setEnabled(bool on)
{
    if (on == m_enabled)
        return;
    m_enabled = on;
    if (!on) {
        stop();
        return;
    }
    m_headingsKnown = false;
    // The page shows the text as it is now, not only after the next change.
    if (!isConverting())
        convertNow();
}

void LivePreview::stop()
{
    m_pause.stop();
    // The copy being written goes with the folder, not after it.
    m_writer.waitForDone();
    m_writing = false;
    m_run->stop();
    m_changedDuringRun = false;
    m_changedWhileHidden = false;
    m_convertSoon = false;
    {
        // A page being read now belongs to what went; one being written goes with the folder.
        const std::lock_guard<std::mutex> lock(m_shellLock);
        ++m_generation;
    }
    m_folder.reset();
}

FileItem LivePreview::textFile() const
{
    return m_folder ? FileItem(m_folder->filePath(kTextName)) : FileItem();
}

FileItem LivePreview::pageFile() const
{
    return m_folder ? FileItem(m_folder->filePath(kPageName)) : FileItem();
}

FileItem LivePreview::shellFile() const
{
    return m_folder ? FileItem(m_folder->filePath(kShownName)) : FileItem();
}

int LivePreview::pause() const
{
    return int(std::max<qint64>(kShortestPause, 2 * m_lastConversionMs));
}

void LivePreview::textChanged()
{
    m_headingsKnown = false;
    if (!m_enabled || m_convertSoon)
        return;
    if (isConverting()) {
        m_changedDuringRun = true;
        m_pause.start(pause());
    } else if (!m_pause.isActive()
               && (!m_sinceStart.isValid() || m_sinceStart.elapsed() >= pause())) {
        // The first change after a quiet spell: no reason to wait. Taken once the edit is
        // done, not at its first signal: one edit may say the text changed more than once
        // (the highlighter's own edit inside it does), and each would convert again.
        m_convertSoon = true;
        QMetaObject::invokeMethod(
            this,
            [this, generation = quint64(m_generation)] {
                if (generation != m_generation)
                    return; // stopped meanwhile
                m_convertSoon = false;
                if (!m_enabled)
                    return;
                if (isConverting())
                    m_changedDuringRun = true; // one started meanwhile, maybe on older text
                else
                    convertNow();
            },
            Qt::QueuedConnection);
    } else {
        m_pause.start(pause());
    }
}

void LivePreview::pauseEnded()
{
    if (isConverting())
        m_changedDuringRun = true; // converted when the running one ends
    else
        convertNow();
}

bool LivePreview::makeFolder(QString *error)
{
    if (!m_folder)
        m_folder = makePrivateFolder(error);
    return m_folder != nullptr;
}

void LivePreview::convertNow()
{
    m_changedDuringRun = false;
    if (!m_editor->window()->isVisible()) {
        m_changedWhileHidden = true;
        return;
    }
    QString error;
    if (!makeFolder(&error)) {
        fail(tr("The page cannot follow the typing."), error);
        return;
    }
    const FileItem documentFolder
        = m_document->file().isNull() ? FileItem() : m_document->file().parent();
    // The text is taken here; encoding and writing it, which grow with it, run beside the
    // event loop, and the conversion starts once the copy is written.
    m_writing = true;
    m_sinceStart.start();
    m_writer.start([this, bytes = m_document->bytesToWriteLater(), file = textFile(),
                    generation = quint64(m_generation), documentFolder] {
        const QString error = writePrivate(file, bytes());
        QMetaObject::invokeMethod(
            this,
            [this, error, generation, documentFolder] {
                if (generation != m_generation)
                    return; // stopped meanwhile
                m_writing = false;
                if (!error.isEmpty()) {
                    fail(tr("The page cannot follow the typing."), error);
                    // What changed meanwhile is tried again, once the typing has paused.
                    if (m_changedDuringRun && !m_pause.isActive())
                        convertNow();
                    return;
                }
                m_runFolder = documentFolder;
                m_run->start(m_baseFolder(), TargetFormat::Html, textFile(), pageFile(), true,
                             documentFolder, m_stylesheet ? m_stylesheet() : FileItem());
            },
            Qt::QueuedConnection);
    });
    Q_EMIT conversionStarted();
}

void LivePreview::restyle()
{
    if (m_enabled)
        convertNow();
}

void LivePreview::conversionFinished(const ConverterResult &result)
{
    const qint64 took = m_sinceStart.elapsed();
    if (!result.ok) {
        fail(tr("The page of the text being typed could not be made."), result.errorText);
    } else {
        auto page = std::make_shared<QFile>(pageFile().path());
        if (!page->open(QIODevice::ReadOnly)) {
            fail(tr("The page of the text being typed could not be read."),
                 QStringLiteral("%1: %2").arg(pageFile().nativePath(), page->errorString()));
        } else {
            m_lastConversionMs = took;
            // Opened here, before the next conversion may put another page in its place (it
            // renames a new file over it, which leaves this one readable); read, decoded and cut
            // into parts beside the event loop, which a large page would hold up.
            readPage(std::move(page));
        }
    }
    // What changed meanwhile, once the typing has paused.
    if (m_changedDuringRun && !m_pause.isActive())
        convertNow();
}

void LivePreview::readPage(std::shared_ptr<QFile> page)
{
    const quint64 generation = m_generation;
    const FileItem folder = m_runFolder;
    // The first page, or one for another folder, is written whole: here, beside the event loop,
    // as a large one takes a while to put together. In the rare case that the pane is given an
    // earlier page meanwhile, it updates that one in place and the file written goes unused.
    const FileItem shell = m_pane->showsLive(shellFile(), folder) ? FileItem() : shellFile();
    m_reader.start([this, page, generation, folder, shell, last = m_lastCut] {
        // Mapped, not read: the page is compared with the last one where the two lie, and only
        // the bytes that differ are decoded (see cutPage()). The converter puts each page in
        // place by renaming a new file over the old one, so a mapped page never changes.
        const qint64 size = page->size();
        uchar *mapped = size > 0 ? page->map(0, size) : nullptr;
        const QByteArray bytes = mapped
            ? QByteArray::fromRawData(reinterpret_cast<const char *>(mapped), size)
            : page->readAll();
        PageCut cut = cutPage(bytes, last->page);
        const QString head = baseTag(folder) + cut.head;
        const QStringList parts = cut.parts;
        // The last page's bytes go before the mapping they lie in.
        last->page = std::move(cut);
        last->file = mapped ? page : nullptr;
        if (!mapped)
            page->close();
        QString marker;
        if (!shell.isNull()) {
            const LivePageText whole = livePageText(head, parts);
            // Not into a folder that stop() is removing. On failure the pane tries again and
            // says why.
            const std::lock_guard<std::mutex> lock(m_shellLock);
            if (generation == m_generation && writePrivate(shell, whole.bytes).isEmpty())
                marker = whole.marker;
        }
        QMetaObject::invokeMethod(
            this,
            [this, generation, folder, head, parts, marker] {
                if (generation != m_generation || !m_enabled)
                    return;
                const QString error = m_pane->showLive(shellFile(), folder, head, parts, marker);
                if (!error.isEmpty()) {
                    fail(tr("The page cannot follow the typing."), error);
                    return;
                }
                m_failureShown = false;
                Q_EMIT pageShown();
            },
            Qt::QueuedConnection);
    });
}

void LivePreview::fail(const QString &text, const QString &detail)
{
    if (m_failureShown)
        return;
    m_failureShown = true;
    Q_EMIT failed(text, detail);
}

const QList<int> &LivePreview::headingLines()
{
    if (!m_headingsKnown) {
        m_headings = markdownHeadingLines(m_editor->document()->toPlainText());
        m_headingsKnown = true;
    }
    return m_headings;
}

void LivePreview::syncPreviewToEditor()
{
    if (!m_pane->isLive())
        return;
    const QTextBlock block = m_editor->cursorForPosition(QPoint(0, 0)).block();
    const int value = m_editor->verticalScrollBar()->value();
    const int lines = std::max(1, block.lineCount());
    const double within = std::clamp(double(value - block.firstLineNumber()) / lines, 0.0, 1.0);
    const ScrollPlace place = placeOfLine(headingLines(), block.blockNumber() + within,
                                          m_editor->document()->blockCount());
    m_pane->scrollToPlace(place.section, place.fraction);
}

void LivePreview::syncEditorToPreview(int section, double fraction)
{
    if (!m_enabled)
        return;
    QTextDocument *text = m_editor->document();
    const double line = lineOfPlace(headingLines(), {section, fraction}, text->blockCount());
    const QTextBlock block = text->findBlockByNumber(std::min(int(line), text->blockCount() - 1));
    const int value = block.firstLineNumber() + int((line - int(line)) * block.lineCount());
    m_settingEditorScroll = true;
    m_editor->verticalScrollBar()->setValue(value);
    m_settingEditorScroll = false;
}
