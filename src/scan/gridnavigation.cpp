/*
 * Each function takes a listed file's path or store row and hands it to the desktop, the file
 * manager or a FinderHooks window, after checking the file is still on disk.
 */
#include "scan/gridnavigation.h"
#include "platform/desktop.h"
#include "platform/filemanager.h"
#include "platform/paths.h"
#include "scan/filestore.h"
#include "scan/hooks.h"
#include "scan/markledger.h"
#include "shell/dialogs.h"
#include "shell/handlers.h"
#include <QAction>
#include <QMenu>

namespace quillon {

namespace {

// A path counts as still there only when FileSizeNow gives a size, so a path that has become a
// folder counts as gone.
bool stillThere(const std::string& path) { return FileSizeNow(path).has_value(); }

} // namespace

void OpenListedFile(const std::string& path) {
    if (!stillThere(path)) return;
    if (!OpenPathWithDesktop(path)) ShowErrorMessage("Couldn't open " + DisplayPath(path));
}

void ShowListedFileInFolder(const std::string& path) {
    // PathExists, unlike stillThere, lets a folder through as well.
    if (!PathExists(path)) return;
    // The outcome arrives in the callback; only NotShown gives an error, and it names the parent
    // folder, not the file.
    FileManagerCall::showItem(path, [path](FolderShown shown) {
        if (shown == FolderShown::NotShown)
            ShowErrorMessage("Couldn't open " + DisplayPath(ParentFolder(path)));
    });
}

QAction* AddOpenFolderItem(QMenu* menu, std::function<void()> show) {
    QAction* item = menu->addAction("Open containing fo&lder");
    item->setObjectName("mnuOpenFolder");
    item->setToolTip("Show the file in its folder in the file manager");
    // GuardedCall wraps every call of the moved-in handler.
    QObject::connect(item, &QAction::triggered, item,
                     [show = std::move(show)] { GuardedCall([&] { show(); }); });
    return item;
}

void ViewListedFile(QWidget* window, const std::string& path) {
    if (stillThere(path) && FinderHooks::view) FinderHooks::view(window, path);
}

void ShowListedFileDetails(QWidget* window, const std::string& path) {
    if (stillThere(path) && FinderHooks::details) FinderHooks::details(window, path);
}

void BrowseToListedFile(QWidget* window, const FileStore& store, uint32_t storeRow,
                        const QString& mask) {
    // Browsing checks only that the hook is set, not whether the file is still there.
    if (!FinderHooks::browse) return;
    FinderHooks::browse(window, store.folder(storeRow), std::string(store.name(storeRow)), mask);
}

} // namespace quillon
