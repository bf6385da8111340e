#pragma once
// Where a listed file leads from its grid: the desktop's program for it, its
// folder in the file manager, the viewer, the details window, the folder
// browser. Files that have gone since they were listed lead nowhere.
#include <QString>
#include <cstdint>
#include <functional>
#include <string>

class QAction;
class QMenu;
class QWidget;

namespace quillon {

class FileStore;

// Opens the file with the desktop; "Couldn't open " + path when the desktop
// refuses; nothing when the file is gone.
void OpenListedFile(const std::string& path);
// The file shown selected in its folder by the desktop's file manager (the
// folder opened by the desktop when no file manager answers); "Couldn't open "
// + folder when neither can; nothing when the file or folder is gone.
void ShowListedFileInFolder(const std::string& path);
// Adds "Open containing folder" (object name mnuOpenFolder) to a list's menu;
// choosing it calls `show`.
QAction* AddOpenFolderItem(QMenu* menu, std::function<void()> show);
// The viewer / the details window on the file, owned by `window`.
void ViewListedFile(QWidget* window, const std::string& path);
void ShowListedFileDetails(QWidget* window, const std::string& path);
// The browser opened on a store row's folder with its file chosen.
void BrowseToListedFile(QWidget* window, const FileStore& store, uint32_t storeRow,
                        const QString& mask);

} // namespace quillon
