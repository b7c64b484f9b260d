#include "document/document.h"

#include "document/longlines.h"
#include "document/recoverystore.h"
#include "document/textmirror.h"

#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>

namespace {
// The copy is written this long after the last edit: typing never waits for it.
constexpr int kRecoveryDelayMs = 2000;
const QString kNoFileName = QStringLiteral("Default");

// The bytes that saving `current` writes: the file's own bytes when the text is as it was
// read or last saved, so that a document saved without an edit stays byte for byte the same.
EncodedDocument encodedText(const QString &current, const QString &savedText,
                            const QByteArray &savedBytes, DocumentFormat format)
{
    if (!savedBytes.isNull() && current == savedText)
        return {savedBytes, format, {}, {}};
    return encodeDocument(current, format);
}

} // namespace

Document::Document(QPlainTextEdit *editor, RecoveryStore *recovery, QObject *parent)
    : QObject(parent),
      m_editor(editor),
      m_mirror(new TextMirror(editor->document(), this)),
      m_recovery(recovery)
{
    m_recoveryDelay.setSingleShot(true);
    m_recoveryDelay.setInterval(kRecoveryDelayMs);
    connect(&m_recoveryDelay, &QTimer::timeout, this, &Document::writeRecoveryCopy);
    QTextDocument *text = m_editor->document();
    connect(text, &QTextDocument::modificationChanged, this, [this](bool modified) {
        if (!modified)
            dropRecoveryCopy();
        Q_EMIT modificationChanged(modified);
    });
    connect(text, &QTextDocument::contentsChange, this, [this] {
        if (isModified())
            scheduleRecoveryCopy();
    });
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &Document::checkDisk);
    // A program that saves by renaming a new file over the old one replaces the watched file:
    // the folder sees that.
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &Document::checkDisk);
}

QString Document::name() const
{
    return m_file.isNull() ? kNoFileName : m_file.name();
}

bool Document::isModified() const
{
    return m_editor->document()->isModified();
}

QString Document::text() const
{
    if (linesBroken())
        return m_wholeText;
    QString text = m_editor->document()->toRawText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return text;
}

void Document::setEditorText(const QString &text)
{
    // One step for the whole text, and no undo history reaching into the previous document.
    m_editor->document()->setPlainText(text);
    setWholeText(QString(), 0);
}

void Document::replaceEditorText(const QString &text)
{
    // As an edit, not setPlainText(): the undo history stays, and the caret stays about where
    // it was.
    const int position = m_editor->textCursor().position();
    QTextCursor cursor(m_editor->document());
    cursor.select(QTextCursor::Document);
    cursor.insertText(text);
    cursor.setPosition(std::min(position, m_editor->document()->characterCount() - 1));
    m_editor->setTextCursor(cursor);
}

void Document::setWholeText(const QString &wholeText, qsizetype longestLine)
{
    const bool wasBroken = linesBroken();
    m_wholeText = wholeText;
    m_longestLine = longestLine;
    m_editor->setReadOnly(linesBroken());
    if (wasBroken != linesBroken())
        Q_EMIT linesBrokenChanged(linesBroken());
}

void Document::showWholeLines()
{
    if (!linesBroken())
        return;
    const bool modified = isModified();
    setEditorText(m_wholeText);
    m_editor->document()->setModified(modified);
}

void Document::adopt(const FileItem &file, DocumentFormat format, const QString &savedText,
                     const QByteArray &savedBytes)
{
    m_file = file;
    m_format = format;
    m_savedText = savedText;
    m_savedBytes = savedBytes;
    m_identity = file.identity();
    m_reportedChange = false;
    watch();
    Q_EMIT fileChanged();
}

void Document::load(const FileItem &file, const DecodedDocument &document, const QByteArray &bytes)
{
    if (const std::optional<BrokenLines> broken = breakLongLines(document.text)) {
        m_editor->document()->setPlainText(broken->text);
        setWholeText(document.text, broken->longest);
    } else {
        setEditorText(document.text);
    }
    adopt(file, document.format, document.text, bytes);
    m_editor->document()->setModified(false);
    dropRecoveryCopy();
}

void Document::startNew(const FileItem &file)
{
    setEditorText(QString());
    adopt(file, {}, QString(), QByteArray(""));
    m_editor->document()->setModified(false);
    dropRecoveryCopy();
}

void Document::restore(const FileItem &file, const DecodedDocument &document)
{
    setEditorText(document.text);
    // Nothing is known of the file's bytes: the text is written in the copy's encoding.
    adopt(file, document.format, QString(), QByteArray());
    m_editor->document()->setModified(true);
    scheduleRecoveryCopy();
}

void Document::reset(const QString &initialText)
{
    setEditorText(initialText);
    adopt(FileItem(), {}, QString(), QByteArray());
    m_editor->document()->setModified(false);
    dropRecoveryCopy();
}

void Document::bindFile(const FileItem &file)
{
    adopt(file, m_format, QString(), QByteArray());
    // The identity of whatever is there now: the save that follows may replace it.
}

EncodedDocument Document::encoded(const QString &current) const
{
    return encodedText(current, m_savedText, m_savedBytes, m_format);
}

QByteArray Document::bytesToWrite() const
{
    return encoded(text()).bytes;
}

std::function<QByteArray()> Document::bytesToWriteLater() const
{
    // As text() makes it, in pieces.
    const bool broken = linesBroken();
    return [pieces = broken ? QStringList {m_wholeText} : m_mirror->pieces(), broken,
            savedText = m_savedText, savedBytes = m_savedBytes, format = m_format] {
        QString current = pieces.join(QString());
        if (!broken)
            current.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
        return encodedText(current, savedText, savedBytes, format).bytes;
    };
}

QString Document::save()
{
    if (m_file.isNull())
        return tr("The document has no file to be saved in.");
    const QString current = text();
    const EncodedDocument out = encoded(current);
    const bool inStep = !changedOnDisk();
    if (const QString error = writeTo(m_file, out); !error.isEmpty()) {
        // A write in place that failed was undone as far as the disk allowed; whatever it left
        // is this program's doing, not another program's change, and must not be offered for
        // reloading over the unsaved text. A change from before the save still counts.
        if (inStep) {
            m_identity = m_file.identity();
            m_reportedChange = false;
        }
        return error;
    }
    m_format = out.format;
    m_savedText = current;
    m_savedBytes = out.bytes;
    const bool reread = !out.text.isNull();
    if (reread) {
        // The file holds this text now; saving what the editor showed before would encode
        // again what was UTF-8 already.
        if (linesBroken())
            m_wholeText = out.text;
        else
            replaceEditorText(out.text);
        m_savedText = out.text;
    }
    // Our own write is not another program's change.
    m_identity = m_file.identity();
    m_reportedChange = false;
    watch();
    m_editor->document()->setModified(false);
    if (!out.newCharacter.isEmpty())
        Q_EMIT encodingChanged(out.newCharacter, reread);
    return {};
}

QString Document::writeTo(const FileItem &target, const EncodedDocument &out) const
{
    const QString error = target.writeAll(out.bytes, m_recovery ? m_recovery->folder() : QString());
    if (!error.isEmpty())
        return tr("The document could not be saved to \u201c%1\u201d: %2")
            .arg(target.nativePath(), error);
    return {};
}

QString Document::saveAs(const FileItem &target)
{
    if (target.isNull())
        return tr("No file name was given.");
    const QString current = text();
    const EncodedDocument out = encoded(current);
    if (const QString error = writeTo(target, out); !error.isEmpty())
        return error;
    adopt(target, out.format, current, out.bytes);
    m_editor->document()->setModified(false);
    return {};
}

bool Document::changedOnDisk() const
{
    return !m_file.isNull() && m_file.identity() != m_identity;
}

QString Document::reload()
{
    const FileItem::ReadResult read = m_file.readAll();
    if (!read.bytes)
        return tr("\u201c%1\u201d could not be read: %2").arg(m_file.nativePath(), read.error);
    const std::optional<DecodedDocument> document = decodeDocument(*read.bytes);
    if (!document)
        return tr("\u201c%1\u201d holds binary data.").arg(m_file.nativePath());
    load(m_file, *document, *read.bytes);
    return {};
}

void Document::keepMine()
{
    // Unsaved text must be editable text.
    showWholeLines();
    m_identity = m_file.identity();
    m_reportedChange = false;
    m_savedBytes = QByteArray(); // the disk no longer holds what was loaded
    m_savedText.clear();
    m_editor->document()->setModified(true);
    watch();
}

void Document::watch()
{
    if (!m_watcher.files().isEmpty())
        m_watcher.removePaths(m_watcher.files());
    if (!m_watcher.directories().isEmpty())
        m_watcher.removePaths(m_watcher.directories());
    if (m_file.isNull())
        return;
    if (m_file.exists())
        m_watcher.addPath(m_file.path());
    if (m_file.parent().exists())
        m_watcher.addPath(m_file.parent().path());
}

void Document::checkDisk()
{
    // A replaced file is a new inode: follow it.
    if (m_file.exists() && !m_watcher.files().contains(m_file.path()))
        m_watcher.addPath(m_file.path());
    if (!changedOnDisk()) {
        m_reportedChange = false;
        return;
    }
    if (m_reportedChange)
        return;
    m_reportedChange = true;
    Q_EMIT changedOnDiskDetected();
}

void Document::scheduleRecoveryCopy()
{
    if (m_recovery)
        m_recoveryDelay.start();
}

void Document::writeRecoveryCopy()
{
    if (!m_recovery || !isModified())
        return;
    // Only the copy of the text is made here (its buffer is shared, not copied); comparing
    // and encoding it wait on the writer's thread.
    m_recovery->write(
        m_file.path(),
        [current = text(), savedText = m_savedText, savedBytes = m_savedBytes, format = m_format] {
            return encodedText(current, savedText, savedBytes, format).bytes;
        });
}

void Document::dropRecoveryCopy()
{
    m_recoveryDelay.stop();
    if (m_recovery)
        m_recovery->remove();
}
