/*
 * Reads an open folder's identity (device, inode and, where statx gives it, mount id) and its own
 * entry size, and compares such identities. FolderIdOf tries statx first and falls back to fstat,
 * which leaves no mount id; the comparison helpers then treat a missing mount id as matching.
 */
#include "platform/folderid.h"
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace quillon {

bool FolderIdOf(int fd, FolderId* id, FolderEntrySize* size) {
    struct statx sx {};
    const unsigned mask = STATX_INO | STATX_MNT_ID | (size ? STATX_SIZE | STATX_BLOCKS : 0u);
    // An empty path with AT_EMPTY_PATH makes statx describe the descriptor itself.
    if (statx(fd, "", AT_EMPTY_PATH, mask, &sx) != 0) {
        struct stat st {};
        if (fstat(fd, &st) != 0) return false;
        *id = FolderId{st.st_dev, st.st_ino, 0, false};
        if (size) *size = FolderEntrySize{st.st_size, static_cast<int64_t>(st.st_blocks) * 512};
        return true;
    }
    if (size) {
        // A field the kernel did not fill is absent from stx_mask and is reported as 0.
        size->bytes = (sx.stx_mask & STATX_SIZE) ? static_cast<int64_t>(sx.stx_size) : 0;
        size->allocated = (sx.stx_mask & STATX_BLOCKS) ? static_cast<int64_t>(sx.stx_blocks) * 512 : 0;
    }
    // statx splits the device into major and minor; makedev rebuilds a dev_t comparable with
    // fstat's st_dev.
    id->dev = makedev(sx.stx_dev_major, sx.stx_dev_minor);
    id->ino = sx.stx_ino;
    id->hasMount = (sx.stx_mask & STATX_MNT_ID) != 0;
    id->mount = sx.stx_mnt_id;
    return true;
}

bool SameFolder(int fd, dev_t dev, ino_t ino) {
    struct stat st {};
    return fstat(fd, &st) == 0 && st.st_dev == dev && st.st_ino == ino;
}

bool IsSameFolder(const FolderId& a, const FolderId& b) { return a.dev == b.dev && a.ino == b.ino; }

bool OnSameMount(const FolderId& top, const FolderId& child) {
    // If either side lacks a mount id (an fstat fallback), the device alone decides.
    return child.dev == top.dev && (!top.hasMount || !child.hasMount || child.mount == top.mount);
}

} // namespace quillon
