#include "app/recentmenu.h"

#include "app/quillweave.h"
#include "settings/recentdocuments.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>

namespace {

// "&3 notes.md (/home/ann/docs)": the digit is the access key; an "&" of the file name is
// doubled so that it shows rather than marking a key.
QString itemText(qsizetype index, const QString &path)
{
    const QFileInfo info(path);
    QString name = info.fileName();
    QString folder = QDir::toNativeSeparators(info.path());
    name.replace(QLatin1Char('&'), QLatin1String("&&"));
    folder.replace(QLatin1Char('&'), QLatin1String("&&"));
    const QString number = index < 9 ? QStringLiteral("&%1").arg(index + 1) : QStringLiteral("1&0");
    return QStringLiteral("%1 %2 (%3)").arg(number, name, folder);
}

} // namespace

void fillRecentMenu(QMenu *menu)
{
    // The old items may be the ones whose triggering led here; they go once control is back.
    for (QAction *action : menu->actions()) {
        menu->removeAction(action);
        action->deleteLater();
    }
    const QStringList paths = recentDocuments();
    for (qsizetype i = 0; i < paths.size(); ++i) {
        const QString path = paths[i];
        auto *item = new QAction(itemText(i, path), menu);
        item->setObjectName(QStringLiteral("RecentDocument"));
        item->setData(path);
        QObject::connect(item, &QAction::triggered, menu, [path] { openRecentDocument(path); });
        menu->addAction(item);
    }
    if (paths.isEmpty()) {
        auto *none = new QAction(QObject::tr("No Recent Documents"), menu);
        none->setObjectName(QStringLiteral("NoRecentItem"));
        none->setEnabled(false);
        menu->addAction(none);
    }
    auto *separator = new QAction(menu);
    separator->setSeparator(true);
    menu->addAction(separator);
    auto *clear = new QAction(QObject::tr("&Clear Menu"), menu);
    clear->setObjectName(QStringLiteral("ClearRecentItem"));
    clear->setEnabled(!paths.isEmpty());
    QObject::connect(clear, &QAction::triggered, menu, [menu] {
        clearRecentDocuments();
        fillRecentMenu(menu);
    });
    menu->addAction(clear);
}

void openRecentDocument(const QString &path)
{
    if (App()->openDocumentPath(path) == DocumentSession::OpenResult::Failed)
        forgetRecentDocument(path);
}
