#pragma once

#include <QJsonArray>
#include <QJsonDocument>
#include <QString>

// `text` as a JavaScript string literal, quotes included, for scripts the pane runs in its own
// world: every quote, backslash, line break and control character escaped, so that no text of
// a document can end the literal and become code. `a "b"` gives `"a \"b\""`.
inline QString jsString(const QString &text)
{
    const QByteArray array = QJsonDocument(QJsonArray {text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}
