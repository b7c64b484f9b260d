#include "app/fixedwindow.h"

#include "app/menubar1.h"

#include <QKeyEvent>
#include <QMainWindow>
#include <QMenuBar>

QWidget *setUpFixedWindow(QMainWindow *window, const QString &name, const QString &title,
                          QSize size)
{
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setObjectName(name);
    window->setWindowTitle(title);
    window->setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                           | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint
                           | Qt::CustomizeWindowHint);
    window->setMenuBar(MenuBar1()->createBarFor(window));

    auto *content = new QWidget(window);
    content->setObjectName(QStringLiteral("content"));
    content->setFixedSize(size);
    window->setCentralWidget(content);
    window->setFixedSize(size.width(), size.height() + window->menuBar()->sizeHint().height());
    return content;
}

namespace {

// Sees the keys that reach the window itself: those its controls left alone. An open list or
// menu takes its own Escape first, so Escape closes the list, and only the next one the window.
class EscapeCloses : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == parent() && event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
                static_cast<QWidget *>(parent())->close();
                return true;
            }
        }
        return false;
    }
};

} // namespace

void closeOnEscape(QWidget *window)
{
    window->installEventFilter(new EscapeCloses(window));
}
