/*
 * Runs one export command. It checks that the window has a file, asks for a target, and refuses
 * the document's own file. It then hands the source, target and failure message to the window's
 * conversions to run. exportDocument finds the window and the format, and puts the focus back on
 * the editor once exportTo returns, whichever way it left.
 */
#include "export/exportcommands.h"

#include "app/quillweave.h"
#include "converter/outputnames.h"
#include "document/documentconversions.h"
#include "document/window1.h"
#include "export/exportformats.h"
#include "platform/dialogs.h"

#include <QFileInfo>
#include <QObject>
#include <QPlainTextEdit>

namespace {

bool sameFile(const FileItem &a, const FileItem &b)
{
    // Equal items are the same file. Otherwise both paths are compared after canonicalFilePath
    // resolves links.
    if (a == b)
        return true;
    const QString canonicalA = QFileInfo(a.path()).canonicalFilePath();
    // canonicalFilePath is empty for a file that does not exist yet, so a new target never counts
    // as the open document.
    return !canonicalA.isEmpty() && canonicalA == QFileInfo(b.path()).canonicalFilePath();
}

void exportTo(class Window1 *window, const ExportFormat &format)
{
    Dialogs &dialogs = App()->dialogs();
    // The converter reads the file on disk, so a document that was never saved has nothing to
    // export.
    if (window->openFile().isNull()) {
        dialogs.showMessage(QObject::tr("There is nothing to export yet."),
                            QObject::tr("The document has no file. Save it first, then export."));
        return;
    }
    const QString path
        = dialogs.askSaveFile(exportSuggestedName(window->DocName(), format.suffix), {format.type});
    // An empty path means the dialog was cancelled.
    if (path.isEmpty())
        return;
    const FileItem target(path);
    // The document would be replaced by its own export.
    if (sameFile(target, window->openFile())) {
        dialogs.showMessage(QObject::tr("The document cannot be exported over itself."),
                            QObject::tr("Choose another file name for the export."));
        return;
    }
    // The export runs beside the event loop; a failure is reported when the converter ends.
    window->Conversions->startExport(
        App()->baseFolder(), format.target, window->openFile(), target,
        QObject::tr("The document could not be exported to \u201c%1\u201d.")
            .arg(target.nativePath()));
}

} // namespace

void exportDocument(TargetFormat target)
{
    auto *window = Window1();
    exportTo(window, exportFormat(target));
    window->TextArea1->setFocus();
}
