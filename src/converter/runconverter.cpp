/*
 * Runs one ConverterRun to its end inside a local event loop and returns the result it reported.
 */
#include "converter/runconverter.h"

#include <QEventLoop>

ConverterResult RunConverter(const FileItem &baseFolder, TargetFormat format, const FileItem &input,
                             const FileItem &output)
{
    ConverterRun run;
    ConverterResult result;
    QEventLoop loop;
    // The result is copied before quitting, so it is set once exec() returns.
    QObject::connect(&run, &ConverterRun::finished, &loop, [&](const ConverterResult &ended) {
        result = ended;
        loop.quit();
    });
    run.start(baseFolder, format, input, output);
    // finished() always comes from the event loop, never inside start().
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    return result;
}
