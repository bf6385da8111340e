#include "scan/gridnavigation.h"
#include "platform/desktop.h"
#include "platform/paths.h"
#include "scan/filestore.h"
#include "scan/hooks.h"
#include "scan/markledger.h"
#include "shell/dialogs.h"

namespace quillon {

namespace {

bool stillThere(const std::string& path) { return FileSizeNow(path).has_value(); }

} // namespace

void OpenListedFile(const std::string& path) {
    if (!stillThere(path)) return;
    if (!OpenPathWithDesktop(path)) ShowErrorMessage("Couldn't open " + DisplayPath(path));
}

void ViewListedFile(QWidget* window, const std::string& path) {
    if (stillThere(path) && FinderHooks::view) FinderHooks::view(window, path);
}

void ShowListedFileDetails(QWidget* window, const std::string& path) {
    if (stillThere(path) && FinderHooks::details) FinderHooks::details(window, path);
}

void BrowseToListedFile(QWidget* window, const FileStore& store, uint32_t storeRow,
                        const QString& mask) {
    if (!FinderHooks::browse) return;
    FinderHooks::browse(window, store.folder(storeRow), std::string(store.name(storeRow)), mask);
}

} // namespace quillon
