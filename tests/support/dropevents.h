#pragma once

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

#include <memory>

struct DropOutcome
{
    bool enterAccepted = false;
    bool dropAccepted = false;
    Qt::DropAction action = Qt::IgnoreAction;
};

// A drag from another program entering `widget` at `pos`, moving and dropping, as the window
// system delivers it.
inline DropOutcome dragAndDrop(QWidget *widget, const QMimeData &data, QPoint pos,
                               Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction)
{
    DropOutcome outcome;
    QDragEnterEvent enter(pos, actions, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &enter);
    outcome.enterAccepted = enter.isAccepted();
    QDragMoveEvent move(pos, actions, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
    QDropEvent drop(pos, actions, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &drop);
    outcome.dropAccepted = drop.isAccepted();
    outcome.action = drop.dropAction();
    return outcome;
}

inline DropOutcome dragAndDrop(QWidget *widget, const QMimeData &data,
                               Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction)
{
    return dragAndDrop(widget, data, QPoint(widget->width() / 2, widget->height() / 2), actions);
}

// Files dragged from a file manager: their URLs, and their paths as text too, which an editor
// would otherwise insert.
inline std::unique_ptr<QMimeData> fileDrag(const QStringList &paths)
{
    auto data = std::make_unique<QMimeData>();
    QList<QUrl> urls;
    QStringList lines;
    for (const QString &path : paths) {
        urls << QUrl::fromLocalFile(path);
        lines << urls.last().toString();
    }
    data->setUrls(urls);
    data->setText(lines.join(QLatin1Char('\n')));
    return data;
}
