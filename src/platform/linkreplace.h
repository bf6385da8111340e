#pragma once
// Replacing a copy by a link to the file it copies: the copy's path then
// opens the kept file's contents (a hard link: the very same file; a reflink:
// a file of its own that shares the kept file's blocks until either changes),
// and the copy's space is freed.
//
// Nothing is lost on the way. Both files must still be exactly what the list
// saw (regular files with the identity seen, reached without links), and
// their bytes are compared, not only their hashes. The link is made under a
// temporary name in the copy's folder, then swapped with the copy in one step
// (renameat2 RENAME_EXCHANGE); the file swapped out must still be the copy
// that was compared, else the swap is undone. Only then is the old copy's
// name removed. A crash at any moment leaves the copy's path holding the old
// copy or the new link, and at worst one stray ".quillon-link-…" name that
// holds the same bytes.
#include "platform/resolver.h"
#include <cstdint>
#include <optional>
#include <string>

namespace quillon {

enum class LinkKind { Hard, Reflink };

enum class LinkOutcome {
    Replaced,       // the copy's path now opens the kept file's contents
    AlreadyLinked,  // they were one file already: nothing to free
    Changed,        // one of the two is gone or is not the file that was seen
    DifferentBytes, // equal hashes, different bytes: left alone
    Failed,         // the system refused (the reason says why); the copy is as it was
};

struct LinkResult {
    LinkOutcome outcome = LinkOutcome::Failed;
    std::string why;       // Failed: the system's reason
    int64_t freed = 0;     // Replaced: what the copy took on the disk, when it had no other name
};

// Replaces `copyName` in `copyDir` by a link of `kind` to `keptName` in
// `keptDir`. Both folders must have been reached without links (FolderResolver).
LinkResult ReplaceByLinkAt(int keptDir, const char* keptName, const FileIdentity& kept,
                           int copyDir, const char* copyName, const FileIdentity& copy,
                           LinkKind kind);

// Why links of `kind` cannot be made in the folder `dirfd` (its file system
// has no hard links, or shares no blocks between files); nothing when they can
// be tried. Looks at the file system's type only: a file system of a kind
// that can share blocks may still refuse (XFS made without reflinks), which
// the replacement then reports per file.
std::optional<std::string> LinkProblem(int dirfd, LinkKind kind);

// The prefix of the temporary names a replacement makes.
inline constexpr const char* kLinkTempPrefix = ".quillon-link-";

} // namespace quillon
