#pragma once

#include "app/singlewindow.h"
#include "document/menuenabler.h"

#include <QFont>
#include <QMainWindow>

class QComboBox;
class QLabel;

// The Preferences window: the editor's font size and font name. A pick becomes the program's
// editor font (Quillweave::setEditorFont), which the document window takes at once, bringing
// one up when there is none, and is kept in GlobalFontSize / GlobalFontType, which reach the
// settings file at quit. There is nothing to confirm.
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
    void Event_EnableMenuItems(DocumentCommands &commands) override;

    // The point size and font name that the selected items show.
    int selectedTextSize() const;
    QString selectedTextFont() const;

    // `font` with a text size in points / a font name. A name that is not installed is given
    // all the same; the font system draws the nearest font it has.
    static QFont withTextSize(QFont font, int points);
    static QFont withTextFont(QFont font, const QString &name);
};

class Preferences *Preferences(ShowIfNew show = ShowIfNew::Yes);
class Preferences *existingPreferences();
