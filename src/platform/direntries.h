#pragma once
// The one reader of folder entries: getdents64 on an open folder, a buffer at
// a time, into a buffer the reader owns and keeps for the next folder. Every
// folder listing, the removal walk's folder stack and the finders' parallel
// walk read their folders through it.
#include <cstddef>
#include <dirent.h>
#include <memory>
#include <sys/types.h>

namespace quillon {

struct DirEntry {
    const char* name;   // NUL-terminated, in the reader's buffer until the next read
    unsigned char type; // the DT_ value; DT_UNKNOWN when the file system does not say
    ino_t ino;
};

class DirEntryReader {
public:
    // The buffer should be big enough that a typical folder takes one read.
    explicit DirEntryReader(size_t bufferBytes = 64 * 1024);
    DirEntryReader(const DirEntryReader&) = delete;
    DirEntryReader& operator=(const DirEntryReader&) = delete;

    // Reads the next part of the folder open at `fd` (from where its position
    // stands) into the buffer. False at the folder's end, and on an error:
    // what was read before it is kept.
    bool readMore(int fd);

    // The next entry of the part last read, "." and ".." left out; false when
    // the part has no more.
    bool next(DirEntry& entry) {
        while (at_ < got_) {
            const auto* raw = reinterpret_cast<const struct dirent64*>(buffer_.get() + at_);
            at_ += raw->d_reclen;
            const char* name = raw->d_name;
            if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
                continue;
            entry.name = name;
            entry.type = raw->d_type;
            entry.ino = raw->d_ino;
            return true;
        }
        return false;
    }

private:
    std::unique_ptr<unsigned char[]> buffer_;
    size_t bufferBytes_;
    size_t at_ = 0;
    size_t got_ = 0;
};

// The kind of an entry its file system left unknown (DT_UNKNOWN), from a stat
// relative to the open folder that does not follow a link; DT_UNKNOWN when it
// has gone.
unsigned char EntryKindAt(int folderFd, const char* name);

} // namespace quillon
