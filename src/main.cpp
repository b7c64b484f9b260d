#include "app/quillweave.h"

#include <QtGlobal>

#include <cstdio>
#include <unistd.h>

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        std::fputs("Quillweave needs a graphical display, and none is set (DISPLAY and "
                   "WAYLAND_DISPLAY are empty).\n",
                   stderr);
        return 1;
    }
    // The preview's web engine refuses to start its sandbox as root and would end the whole
    // program; without the sandbox it runs.
    if (geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);

    Quillweave app(argc, argv);
    app.Event_Open();
    return app.exec();
}
