#pragma once
// Where a listed file leads from its grid: the desktop's program for it, the
// viewer, the details window, the folder browser. Files that have gone since
// they were listed lead nowhere.
#include <QString>
#include <cstdint>
#include <string>

class QWidget;

namespace quillon {

class FileStore;

// Opens the file with the desktop; "Couldn't open " + path when the desktop
// refuses; nothing when the file is gone.
void OpenListedFile(const std::string& path);
// The viewer / the details window on the file, owned by `window`.
void ViewListedFile(QWidget* window, const std::string& path);
void ShowListedFileDetails(QWidget* window, const std::string& path);
// The browser opened on a store row's folder with its file chosen.
void BrowseToListedFile(QWidget* window, const FileStore& store, uint32_t storeRow,
                        const QString& mask);

} // namespace quillon
