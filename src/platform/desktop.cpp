/*
 * Hands web addresses to QDesktopServices without checking the result.
 */
#include "platform/desktop.h"

#include <QDesktopServices>

void SystemDesktop::openUrl(const QUrl &url)
{
    QDesktopServices::openUrl(url);
}
