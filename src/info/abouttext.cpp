/*
 * Builds the About window's texts: credit lines from the program's page, the build's architecture
 * and version macros and the release constants, plus the converter's licence read from a resources
 * folder.
 */
#include "info/abouttext.h"

#include "info/helplinks.h"

namespace {
const QString kLicenceFileName = QStringLiteral("converter-licence.txt");
}

QString aboutCreditText()
{
    return QStringLiteral("Made by the Quillweave developers\n"
                          "%1\n"
                          "Built for %2 processors\n"
                          "Version %3 %4, %5\n")
        .arg(quillweavePageUrl().toString(), QStringLiteral(QW_ARCH_NAME),
             QStringLiteral(QW_VERSION), QLatin1String(kReleaseStage),
             QLatin1String(kReleaseMonth));
}

QString converterLicenceText(const FileItem &resourcesFolder)
{
    const FileItem file = resourcesFolder.child(kLicenceFileName);
    const FileItem::ReadResult read = file.readAll();
    // Without bytes the read failed, and the notice becomes a line giving the file's native path
    // and the read's error.
    if (!read.bytes)
        return QStringLiteral("The converter's licence notice is missing (%1: %2).")
            .arg(file.nativePath(), read.error);
    // The file's bytes are taken as UTF-8.
    return QString::fromUtf8(*read.bytes);
}
