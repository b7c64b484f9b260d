#include "app/about.h"

#include "app/fixedwindow.h"
#include "app/quillweave.h"
#include "info/abouttext.h"

#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>

namespace {

SingleWindow<class About> aboutInstance;

constexpr int kWidth = 600;
constexpr int kHeight = 400;
constexpr int kCreditTop = 74;
constexpr int kLicenceTop = 135;

// The window's sizes come from a design drawn where a point was a pixel: its texts are set in
// pixels so that they fit the boxes laid out for them (at 96 dpi a 12-point line is 16 px and
// the credit lines would run into the licence notice).
QFont designFont(const QString &family, int pixels, bool bold = false)
{
    QFont font(family);
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// The design's font, made smaller where the installed face has a taller line than the design
// assumed, so that `lines` lines always fit in `height` pixels.
QFont fittingFont(const QString &family, int pixels, int lines, int height, bool bold = false)
{
    QFont font = designFont(family, pixels, bold);
    while (font.pixelSize() > 8 && QFontMetrics(font).lineSpacing() * lines > height)
        font.setPixelSize(font.pixelSize() - 1);
    return font;
}

QLabel *makeLabel(const char *name, const QString &text, const QRect &geometry,
                  Qt::Alignment alignment, const QFont &font, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(geometry);
    label->setAlignment(alignment);
    label->setFont(font);
    return label;
}

} // namespace

class About *About(ShowIfNew show)
{
    return aboutInstance.get(show);
}

class About *existingAbout()
{
    return aboutInstance.existing();
}

About::About()
{
    QWidget *content = setUpFixedWindow(this, QStringLiteral("About"),
                                        QStringLiteral("About QuillweavePPC"), {kWidth, kHeight});
    closeOnEscape(this);
    content->setAutoFillBackground(true);
    QPalette colours = content->palette();
    colours.setColor(QPalette::Window, Qt::white);
    colours.setColor(QPalette::WindowText, Qt::black);
    colours.setColor(QPalette::Base, Qt::white);
    colours.setColor(QPalette::Text, Qt::black);
    content->setPalette(colours);

    const QString helvetica = QStringLiteral("Helvetica");
    StaticText1 = makeLabel("StaticText1", aboutCreditText(), QRect(20, kCreditTop, 560, 126),
                            Qt::AlignHCenter | Qt::AlignTop,
                            fittingFont(helvetica, 12, 4, kLicenceTop - kCreditTop), content);
    StaticText2 = makeLabel("StaticText2", QStringLiteral("QuillweavePPC"), QRect(20, 15, 560, 31),
                            Qt::AlignCenter, fittingFont(helvetica, 24, 1, 31, true), content);

    // A read-only text box rather than a label: the notice is longer than its box, and the
    // user can scroll through it and copy from it.
    StaticText3 = new QPlainTextEdit(content);
    StaticText3->setObjectName(QStringLiteral("StaticText3"));
    StaticText3->setGeometry(20, kLicenceTop, 560, 246);
    StaticText3->setReadOnly(true);
    StaticText3->setFrameShape(QFrame::NoFrame);
    StaticText3->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    StaticText3->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    StaticText3->setFont(designFont(QStringLiteral("Courier"), 9));
    StaticText3->setPlainText(converterLicenceText(App()->resourcesFolder()));

    Separator1 = new QFrame(content);
    Separator1->setObjectName(QStringLiteral("Separator1"));
    Separator1->setFrameShape(QFrame::HLine);
    Separator1->setFrameShadow(QFrame::Sunken);
    Separator1->setGeometry(172, 58, 256, 4);
}

void About::Event_EnableMenuItems(DocumentCommands &commands)
{
    commands.setDocumentCommandsEnabled(false);
}
