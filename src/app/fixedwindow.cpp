#include "app/fixedwindow.h"

#include "app/menubar1.h"

#include <QMainWindow>
#include <QMenuBar>
#include <QShortcut>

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

void closeOnEscape(QWidget *window)
{
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), window);
    escape->setObjectName(QStringLiteral("closeOnEscape"));
    QObject::connect(escape, &QShortcut::activated, window, &QWidget::close);
}
