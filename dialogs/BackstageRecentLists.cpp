/*
 * Reads the stored recent files and folders and shows them as list items on the backstage pages.
 * Both fill functions go through StoredList and replace the old contents, so they can be called
 * again at any time. A missing application or store gives an empty list.
 */
#include "dialogs/BackstageRecentLists.h"

#include <algorithm>

#include <QIcon>
#include <QListWidget>

#include "app/IQD_App.h"
#include "app/IQD_RegistryManager.h"
#include "app/IQD_UIMgr.h"
#include "app/PreferenceKeys.h"
#include "app/ui/IQD_RibbonBackstageView.h"

// Five folders in a window 900 high give 150; thirty give 650, as 900 is more than the window
// allows. With one folder and no window, the result is -250.
int RecentFolderListHeight(int count, int mainWindowHeight) {
    if (count <= 0) return 160;
    return std::min(30 * count, mainWindowHeight - 250);
}

namespace {

QStringList StoredList(IQD_App* app, const char* key) {
    IQD_RegistryManager* store = app ? app->GetRegistryManager() : nullptr;
    return store ? store->StringList(QLatin1String(key), kGroupRecentUse) : QStringList();
}

}  // namespace

void FillRecentFileList(IQD_App* app, QListWidget* list) {
    list->clear();
    list->setFrameShape(QFrame::NoFrame);
    const QIcon icon(QStringLiteral(":/res/ofd.png"));
    for (const QString& path : StoredList(app, "RecentFileList")) {
        auto* item = new QListWidgetItem(icon, path);
        item->setSizeHint(QSize(333, 40));
        list->addItem(item);
    }
}

void FillRecentFolderList(IQD_App* app, QListWidget* list) {
    list->clear();
    list->setFrameShape(QFrame::NoFrame);
    const QIcon icon(QStringLiteral(":/res/open/open.png"));
    const QStringList folders = StoredList(app, "RecentDir");
    for (const QString& folder : folders) {
        auto* item = new QListWidgetItem(icon, folder);
        item->setSizeHint(QSize(333, 30));
        list->addItem(item);
    }
    QWidget* window = app ? app->GetMainWindow() : nullptr;
    const int height = RecentFolderListHeight(static_cast<int>(folders.size()), window ? window->height() : 0);
    // A fixed height of zero or less would make no sense, so the list keeps its size then.
    if (height > 0) list->setFixedHeight(height);
}

void CloseBackstage(IQD_App* app) {
    IQD_UIMgr* ui = app ? app->GetUIMgr() : nullptr;
    if (IQD_RibbonBackstageView* backstage = ui ? ui->GetBackstageView() : nullptr) backstage->Close();
}
