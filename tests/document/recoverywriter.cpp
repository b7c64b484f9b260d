// A program that keeps a recovery copy and is then killed with SIGKILL, as a crash or a power
// cut would end the editor: the copy's lock is left behind by a process that no longer runs.
//   recoverywriter FOLDER DOCUMENT_PATH TEXT
#include "document/recoverystore.h"

#include <QCoreApplication>

#include <csignal>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 4)
        return 2;
    RecoveryStore store(QString::fromLocal8Bit(argv[1]));
    store.write(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]));
    store.flush();
    std::raise(SIGKILL);
    return 1;
}
