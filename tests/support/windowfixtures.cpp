/*
 * Builds document windows in the two states tests start from: one freshly opened from disk, and
 * one with unsaved typed changes.
 */
#include "windowfixtures.h"

#include "app/quillweave.h"
#include "docfixtures.h"
#include "document/document.h"
#include "document/window1.h"

#include <QTest>

class Window1 *windowHoldingSavedText(const QString &path, const QByteArray &text)
{
    if (!writeBytes(path, text)) {
        // The failure is reported at this helper's own file and line, and the caller receives
        // null.
        QTest::qFail(qPrintable(QStringLiteral("could not write ") + path), __FILE__, __LINE__);
        return nullptr;
    }
    if (App()->openDocumentPath(path) != DocumentSession::OpenResult::Opened) {
        QTest::qFail(qPrintable(QStringLiteral("could not open ") + path), __FILE__, __LINE__);
        return nullptr;
    }
    // ShowIfNew::No fetches the window that the open step has already filled.
    class Window1 *window = Window1(ShowIfNew::No);
    window->activateWindow();
    return window;
}

class Window1 *windowWithEdits(const QString &path, const QString &text)
{
    class Window1 *window = Window1();
    // Binding comes first, so the text typed afterwards marks that file's document as modified.
    window->document()->bindFile(FileItem(path));
    typeOver(window->TextArea1, text);
    return window;
}
