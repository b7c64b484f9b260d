#include "app/newproject.h"

#include "app/fixedwindow.h"
#include "app/quillweave.h"
#include "document/documentsession.h"
#include "document/window1.h"
#include "editor/highlighttheme.h"

#include <QAction>
#include <QGuiApplication>
#include <QImage>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>

namespace {

SingleWindow<class NewProject> newProjectInstance;

constexpr int kWidth = 340;
constexpr int kHeight = 380;

QPushButton *makeButton(const QString &caption, const QRect &geometry, QWidget *parent)
{
    auto *button = new QPushButton(caption, parent);
    button->setGeometry(geometry);
    // The design's 12-point system font, at the pixel size it was laid out with.
    QFont font = button->font();
    font.setPixelSize(12);
    button->setFont(font);
    return button;
}

} // namespace

class NewProject *NewProject(ShowIfNew show)
{
    return newProjectInstance.get(show);
}

class NewProject *existingNewProject()
{
    return newProjectInstance.existing();
}

QPixmap quillweavebackground()
{
    static QPixmap picture;
    if (picture.isNull()) {
        picture.load(
            App()->resourcesFolder().child(QStringLiteral("quillweavebackground.png")).path());
    }
    return picture;
}

namespace {

// `picture` for a dark desktop: every colour's lightness turned over, its hue and saturation
// kept, so the light backdrop with dark lettering becomes a dark one with light lettering in
// the same blues.
QPixmap turnedDark(const QPixmap &picture)
{
    QImage image = picture.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = QColor::fromRgba(line[x]).toHsl();
            line[x] = QColor::fromHsl(c.hslHue(), c.hslSaturation(), 255 - c.lightness(), c.alpha())
                          .rgba();
        }
    }
    return QPixmap::fromImage(image);
}

QPixmap darkQuillweavebackground()
{
    static QPixmap picture;
    if (picture.isNull() && !quillweavebackground().isNull())
        picture = turnedDark(quillweavebackground());
    return picture;
}

} // namespace

NewProject::NewProject()
{
    m_content = setUpFixedWindow(this, QStringLiteral("NewProject"),
                                 QStringLiteral("Welcome to QuillweavePPC."), {kWidth, kHeight});
    m_content->installEventFilter(this);
    // A document file dropped anywhere on the window opens (the application's FileDrops).
    setAcceptDrops(true);

    BevelButton2
        = makeButton(QStringLiteral("Start a New Document"), QRect(59, 288, 222, 30), m_content);
    BevelButton2->setObjectName(QStringLiteral("BevelButton2"));
    BevelButton2->setFocusPolicy(Qt::StrongFocus);
    BevelButton1 = makeButton(QStringLiteral("Load an Existing Document"), QRect(59, 330, 222, 30),
                              m_content);
    BevelButton1->setObjectName(QStringLiteral("BevelButton1"));
    // Both buttons take the focus, so the keyboard reaches them as the mouse does: Tab and
    // the arrow keys move between them, Space or Return presses the one with the focus.
    BevelButton1->setFocusPolicy(Qt::StrongFocus);
    BevelButton2->setAutoDefault(true);
    BevelButton1->setAutoDefault(true);
    setTabOrder(BevelButton2, BevelButton1);

    connect(BevelButton2, &QPushButton::clicked, this, &NewProject::BevelButton2_Action);
    connect(BevelButton1, &QPushButton::clicked, this, &NewProject::BevelButton1_Action);

    BevelButton2->setFocus();
}

bool NewProject::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_content && event->type() == QEvent::Paint) {
        QPainter painter(m_content);
        // On a dark desktop the window is dark too (see isDarkPalette()).
        const bool dark = isDarkPalette(QGuiApplication::palette());
        painter.fillRect(m_content->rect(), dark ? QColor(Qt::black) : QColor(Qt::white));
        const QPixmap backdrop = dark ? darkQuillweavebackground() : quillweavebackground();
        if (!backdrop.isNull())
            painter.drawPixmap(0, 0, backdrop);
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void NewProject::BevelButton2_Action()
{
    Window1(ShowIfNew::No)->session()->newDocument(DocumentSession::NewForm::Welcome);
}

void NewProject::BevelButton1_Action()
{
    Window1(ShowIfNew::No)->session()->openDocument();
}

void NewProject::Event_EnableMenuItems(DocumentCommands &commands)
{
    commands.setDocumentCommandsEnabled(false);
}
