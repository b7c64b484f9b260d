#pragma once

// Small helpers for tests that work with document files on disk.

#include "document/previewpane.h"
#include "filefixtures.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>

// Replaces the editor's whole text as the user would (select all, type): an edit that marks
// the document changed and can be undone. QPlainTextEdit::setPlainText() is not an edit.
inline void typeOver(QPlainTextEdit *editor, const QString &text)
{
    QTextCursor cursor = editor->textCursor();
    cursor.select(QTextCursor::Document);
    cursor.insertText(text);
    editor->setTextCursor(cursor);
}

// A converter that always fails, installed below `base` where the program looks for it.
inline bool installFailingConverter(const QString &base, const QByteArray &message)
{
    const QString folder = base + QStringLiteral("/libexec/quillweave");
    if (!QDir().mkpath(folder))
        return false;
    const QString script = folder + QStringLiteral("/multimarkdown");
    return writeBytes(script, "#!/bin/sh\necho '" + message + "' >&2\nexit 3\n")
        && QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// The text the preview pane shows once its page has loaded (empty on timeout).
inline QString previewText(PreviewPane *pane)
{
    QString text;
    bool done = false;
    pane->view()->page()->toPlainText([&](const QString &result) {
        text = result;
        done = true;
    });
    QDeadlineTimer deadline(20000);
    while (!done && !deadline.hasExpired())
        QTest::qWait(10);
    return text;
}

// Evaluates `script` in the pane's own world (the page's world runs no script at all); the
// string "<no answer>" when none came within 20 s.
inline QVariant evaluate(PreviewPane *pane, const QString &script)
{
    QVariant result;
    bool done = false;
    pane->view()->page()->runJavaScript(script, QWebEngineScript::ApplicationWorld,
                                        [&](const QVariant &value) {
                                            result = value;
                                            done = true;
                                        });
    if (!QTest::qWaitFor([&] { return done; }, 20000))
        return QStringLiteral("<no answer>");
    return result;
}

// Clicks the middle of the element with the id `id` as a user would, with the mouse.
inline bool clickElement(PreviewPane *pane, const QString &id)
{
    const QVariantList box
        = evaluate(pane,
                   QStringLiteral("(function () { var b = document.getElementById(%1)"
                                  ".getBoundingClientRect();"
                                  " return [b.left + b.width / 2, b.top + b.height / 2]; })()")
                       .arg(QLatin1Char('\'') + id + QLatin1Char('\'')))
              .toList();
    if (box.size() != 2)
        return false;
    QWidget *surface = pane->view()->focusProxy();
    if (!surface)
        return false;
    const QPoint at(box[0].toInt(), box[1].toInt());
    QTest::mouseMove(surface, at);
    QTest::mouseClick(surface, Qt::LeftButton, {}, at);
    return true;
}
