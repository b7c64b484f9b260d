#include "app/commandline.h"
#include "app/quillweave.h"

#include <QDir>
#include <QtGlobal>

#include <cstdio>
#include <unistd.h>

namespace {

QStringList argumentsOf(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

void print(const QString &text, FILE *stream)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

} // namespace

int main(int argc, char *argv[])
{
    // --help and --version are answered before anything needs a display. The rest of the line
    // is read again once the application has taken out the toolkit's own options
    // ("-platform offscreen"), which this first reading does not know.
    const CommandLine early = parseCommandLine(argumentsOf(argc, argv), QDir::currentPath());
    if (early.action == CommandLine::Action::ShowHelp
        || early.action == CommandLine::Action::ShowVersion) {
        print(early.output, stdout);
        return 0;
    }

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
    const CommandLine line = parseCommandLine(app.arguments(), QDir::currentPath());
    if (line.action == CommandLine::Action::Fail) {
        print(line.output, stderr);
        return 2;
    }
    app.endOnSignals();
    app.Event_Open();
    app.openStartFiles(line.files);
    return app.exec();
}
