#include "app/preferences.h"

#include "app/fixedwindow.h"
#include "app/quillweave.h"
#include "document/window1.h"
#include "settings/settingsfile.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenuBar>

namespace {

SingleWindow<class Preferences> preferencesInstance;

constexpr int kWidth = 475;
constexpr int kHeight = 118;

QComboBox *makePopupMenu(const char *name, const QStringList &items, const QRect &geometry,
                         QWidget *parent)
{
    auto *popup = new QComboBox(parent);
    popup->setObjectName(QLatin1String(name));
    popup->addItems(items);
    popup->setGeometry(geometry);
    return popup;
}

QLabel *makeLabel(const char *name, const QString &text, const QRect &geometry, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setGeometry(geometry);
    return label;
}

void selectItem(QComboBox *popup, qint32 index)
{
    popup->setCurrentIndex(index >= 0 && index < popup->count() ? index : 0);
}

} // namespace

class Preferences *Preferences(ShowIfNew show)
{
    return preferencesInstance.get(show);
}

class Preferences *existingPreferences()
{
    return preferencesInstance.existing();
}

Preferences::Preferences()
{
    QWidget *content = setUpFixedWindow(this, QStringLiteral("Preferences"),
                                        QStringLiteral("Preferences"), {kWidth, kHeight});
    closeOnEscape(this);

    // Created in tab order: the size list first, then the font list.
    PopupMenu1 = makePopupMenu("PopupMenu1", fontSizeItems(), QRect(213, 45, 242, 20), content);
    // `activated` comes only from the user's pick, never from selecting an item in code.
    connect(PopupMenu1, &QComboBox::activated, this, &Preferences::PopupMenu1_Change);
    StaticText2
        = makeLabel("StaticText2", QStringLiteral("Font Size:"), QRect(20, 46, 306, 20), content);
    PopupMenu2 = makePopupMenu("PopupMenu2", fontNameItems(), QRect(213, 77, 242, 20), content);
    connect(PopupMenu2, &QComboBox::activated, this, &Preferences::PopupMenu2_Change);
    StaticText3
        = makeLabel("StaticText3", QStringLiteral("Font Name:"), QRect(20, 78, 306, 20), content);
    StaticText1
        = makeLabel("StaticText1", QStringLiteral("Text Options"), QRect(20, 14, 100, 20), content);
    QFont bold = StaticText1->font();
    bold.setBold(true);
    StaticText1->setFont(bold);

    // The labels reach under the pop-up menus; the menus stay on top and take the clicks.
    PopupMenu1->raise();
    PopupMenu2->raise();

    Event_Open();
}

void Preferences::Event_Open()
{
    selectItem(PopupMenu1, App()->GlobalFontSize);
    selectItem(PopupMenu2, App()->GlobalFontType);
}

int Preferences::selectedTextSize() const
{
    return leadingNumber(PopupMenu1->currentText());
}

QString Preferences::selectedTextFont() const
{
    return PopupMenu2->currentText();
}

QFont Preferences::withTextSize(QFont font, int points)
{
    font.setPointSize(points);
    return font;
}

QFont Preferences::withTextFont(QFont font, const QString &name)
{
    font.setFamilies({name});
    // The four names are monospaced fonts; where one is missing, the stand-in should be too.
    font.setStyleHint(QFont::TypeWriter);
    return font;
}

void Preferences::PopupMenu1_Change()
{
    // Window1() brings up a document window when there is none; a hidden one stays hidden.
    Window1();
    App()->setEditorFont(withTextSize(App()->editorFont(), selectedTextSize()));
    App()->GlobalFontSize = PopupMenu1->currentIndex();
}

void Preferences::PopupMenu2_Change()
{
    Window1();
    App()->setEditorFont(withTextFont(App()->editorFont(), selectedTextFont()));
    App()->GlobalFontType = PopupMenu2->currentIndex();
}

void Preferences::Event_EnableMenuItems(DocumentCommands &commands)
{
    commands.setDocumentCommandsEnabled(false);
}
