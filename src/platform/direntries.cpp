/*
 * Fills the reader's buffer from getdents64 one part at a time, and finds an entry's kind by a
 * stat relative to its folder.
 */
#include "platform/direntries.h"
#include <fcntl.h>
#include <sys/stat.h>

namespace quillon {

DirEntryReader::DirEntryReader(size_t bufferBytes)
    : buffer_(std::make_unique_for_overwrite<unsigned char[]>(bufferBytes)),
      bufferBytes_(bufferBytes) {}

bool DirEntryReader::readMore(int fd) {
    at_ = 0;
    got_ = 0;
    const ssize_t got = ::getdents64(fd, buffer_.get(), bufferBytes_);
    // Folder end (zero) and error (-1) both leave got_ at zero, so next() yields nothing.
    if (got <= 0) return false;
    got_ = static_cast<size_t>(got);
    return true;
}

unsigned char EntryKindAt(int folderFd, const char* name) {
    struct stat st {};
    if (::fstatat(folderFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return DT_UNKNOWN;
    return static_cast<unsigned char>(IFTODT(st.st_mode));
}

} // namespace quillon
