#pragma once

#include "app/menuenabler.h"
#include "app/singlewindow.h"

#include <QMainWindow>

class QComboBox;
class QLabel;
class QPlainTextEdit;

// The Preferences window: the editor's font size and font name. A pick applies to the editor
// of the document window at once and is kept in GlobalFontSize / GlobalFontType, which reach
// the settings file at quit. There is nothing to confirm.
class Preferences : public QMainWindow, public MenuEnabler
{
    Q_OBJECT

public:
    Preferences();

    // Controls.
    QComboBox *PopupMenu1; // font sizes
    QLabel *StaticText2; // "Font Size:"
    QComboBox *PopupMenu2; // font names
    QLabel *StaticText3; // "Font Name:"
    QLabel *StaticText1; // "Text Options"

    // Selects the items that GlobalFontSize and GlobalFontType hold (the first item for an
    // index outside its list). Applies nothing: selecting from code runs no change handler.
    void Event_Open();
    // The user picked a size / a font: the editor takes it, the setting records its index.
    void PopupMenu1_Change();
    void PopupMenu2_Change();
    void Event_EnableMenuItems() override;

    // The point size and font name that the selected items show.
    int selectedTextSize() const;
    QString selectedTextFont() const;

    // The editor's text size in points and its font name. A name that is not installed is
    // given all the same; the font system draws the nearest font it has.
    static void setEditorTextSize(QPlainTextEdit *editor, int points);
    static void setEditorTextFont(QPlainTextEdit *editor, const QString &name);
};

class Preferences *Preferences(ShowIfNew show = ShowIfNew::Yes);
class Preferences *existingPreferences();
