#pragma once

#include <QSize>
#include <QString>

class QMainWindow;
class QWidget;

// Gives `window` the frame of the program's small fixed-size windows (welcome, About,
// Preferences): its name and title, close and minimise buttons but no maximise, the program's
// menus, destruction by the close box, and a content area of exactly `size` below the menu
// bar. Returns the content widget for the caller to fill.
QWidget *setUpFixedWindow(QMainWindow *window, const QString &name, const QString &title,
                          QSize size);

// Escape closes `window`, as it closes a dialog: for the About and Preferences windows, which
// have nothing to confirm. Not for the welcome window, whose closing ends the program.
void closeOnEscape(QWidget *window);
