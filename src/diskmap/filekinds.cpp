/*
 * Sorts files into kinds. Any entry that is not a regular file is Special. A regular file's
 * extension is folded to ASCII lower case and mapped through its MIME type to a kind, and each
 * extension's result is cached in the table, Other included, so the lookup is done once per
 * extension. An executable regular file that has no other kind becomes Program.
 */
#include "diskmap/filekinds.h"
#include "platform/filetypes.h"
#include "platform/textcase.h"
#include <QString>
#include <sys/stat.h>

namespace quillon {

namespace {

// Matches a substring at any position, so "zip" also matches "application/gzip".
bool AnyOf(QStringView text, std::initializer_list<const char*> parts) {
    for (const char* part : parts)
        if (text.contains(QLatin1String(part))) return true;
    return false;
}

} // namespace

// The first match wins, so the order of the checks decides the kind. For example,
// "application/x-java-archive" hits "java-archive" as Program before "archive" could make it an
// Archive, and "text/x-python" is Text by its prefix.
FileKind KindOfMimeType(QStringView type) {
    if (type.isEmpty()) return FileKind::Other;
    if (type.startsWith(u"image/")) return FileKind::Image;
    if (type.startsWith(u"audio/")) return FileKind::Audio;
    if (type.startsWith(u"video/")) return FileKind::Video;
    if (type.startsWith(u"text/")) return FileKind::Text;
    // Documents before archives: an e-book or an office file may be a zip inside.
    if (AnyOf(type, {"/pdf", "postscript", "msword", "vnd.ms-", "officedocument", "opendocument",
                     "epub", "ebook", "mobipocket", "fictionbook", "/rtf", "x-dvi", "vnd.djvu"}))
        return FileKind::Document;
    if (AnyOf(type, {"executable", "sharedlib", "x-object", "msdownload", "x-msi", "x-elf",
                     "x-mach-binary", "java-archive", "x-java", "x-desktop", "x-appimage"}))
        return FileKind::Program;
    if (AnyOf(type, {"zip", "tar", "compress", "archive", "rar", "7z", "bzip", "x-xz", "lzma",
                     "lzip", "lz4", "zstd", "cpio", "package", "x-iso9660", "x-cd-image",
                     "disk-image", "x-lzop", "x-arj"}))
        return FileKind::Archive;
    if (AnyOf(type, {"json", "xml", "javascript", "ecmascript", "x-shellscript", "x-perl",
                     "x-python", "x-ruby", "x-php", "/sql", "x-yaml", "toml", "x-awk",
                     "x-tcl", "x-m4", "x-subrip"}))
        return FileKind::Text;
    return FileKind::Other;
}

FileKind FileKindTable::kindOf(std::string_view name, mode_t mode) {
    if (!S_ISREG(mode)) return FileKind::Special;
    FileKind kind = FileKind::Other;
    const std::string_view extension = FileExtension(name);
    if (!extension.empty()) {
        // key_ is a buffer kept across calls, which avoids making a new string for each file.
        key_.resize(extension.size());
        for (size_t i = 0; i < extension.size(); ++i) key_[i] = FoldAscii(extension[i]);
        const auto found = byExtension_.find(key_);
        if (found != byExtension_.end()) {
            kind = found->second;
        } else {
            kind = KindOfMimeType(MimeTypeOfExtension(
                QString::fromUtf8(key_.data(), static_cast<qsizetype>(key_.size()))));
            byExtension_.emplace(key_, kind);
        }
    }
    // The execute bits only decide the kind for a file still Other, such as one with no extension;
    // a script whose extension maps to Text keeps that kind.
    if (kind == FileKind::Other && (mode & (S_IXUSR | S_IXGRP | S_IXOTH))) return FileKind::Program;
    return kind;
}

} // namespace quillon
