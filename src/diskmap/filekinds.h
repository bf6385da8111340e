#pragma once
// The kind of a file the map colours it by: from the MIME type the database's
// name patterns give its extension, the exec bit for programs without one, and
// Special for every entry that is no regular file.
#include "diskmap/mapsource.h"
#include <QStringView>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <unordered_map>

namespace quillon {

// "image/png" -> Image, "application/pdf" -> Document ...; Other for a type
// of none of the kinds.
FileKind KindOfMimeType(QStringView type);

// A file's kind from its name and mode, each extension looked up once. Not
// shared between threads.
class FileKindTable {
public:
    FileKind kindOf(std::string_view name, mode_t mode);

private:
    std::unordered_map<std::string, FileKind> byExtension_;
    std::string key_; // reused, so a look-up that hits allocates nothing
};

} // namespace quillon
