#include "platform/linkreplace.h"
#include "platform/paths.h"
#include "platform/uniquefd.h"
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>
#include <vector>

namespace quillon {

namespace {

// File system types (statfs f_type) by what they can do.
constexpr long kBtrfs = 0x9123683E, kXfs = 0x58465342, kOcfs2 = 0x7461636f,
               kBcachefs = static_cast<long>(0xca451a4e);
constexpr long kMsdos = 0x4d44, kExfat = 0x2011BAB0;

LinkResult Failed(int error) {
    return {LinkOutcome::Failed, ErrorText(error), 0};
}

// Whether two open files of the same size hold the same bytes.
std::optional<int> SameBytes(int a, int b, int64_t size, bool* same) {
    constexpr size_t kChunk = size_t{1} << 20;
    std::vector<char> left(kChunk), right(kChunk);
    for (int64_t at = 0; at < size;) {
        const size_t want = static_cast<size_t>(std::min<int64_t>(size - at, kChunk));
        for (auto [fd, buffer] : {std::pair{a, left.data()}, std::pair{b, right.data()}}) {
            size_t got = 0;
            while (got < want) {
                const ssize_t n = pread(fd, buffer + got, want - got, at + static_cast<off_t>(got));
                if (n < 0 && errno == EINTR) continue;
                if (n < 0) return errno;
                if (n == 0) { // shorter than seen: it changed
                    *same = false;
                    return std::nullopt;
                }
                got += static_cast<size_t>(n);
            }
        }
        if (std::memcmp(left.data(), right.data(), want) != 0) {
            *same = false;
            return std::nullopt;
        }
        at += static_cast<int64_t>(want);
    }
    *same = true;
    return std::nullopt;
}

std::string TempName() {
    static std::atomic<uint64_t> counter{0};
    return std::string(kLinkTempPrefix) + std::to_string(::getpid()) + "-" +
           std::to_string(counter.fetch_add(1));
}

// The hard link under `temp`: to the very file open as `keptFd` (through
// /proc, so a name swapped since cannot be linked instead), else by its name
// and then checked to be that file.
int MakeHardLink(int keptFd, int keptDir, const char* keptName, const FileIdentity& kept,
                 int copyDir, const std::string& temp) {
    const std::string self = "/proc/self/fd/" + std::to_string(keptFd);
    if (linkat(AT_FDCWD, self.c_str(), copyDir, temp.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
    if (errno != ENOENT && errno != ENOTDIR) return errno;
    if (linkat(keptDir, keptName, copyDir, temp.c_str(), 0) != 0) return errno;
    FileIdentity linked;
    mode_t mode = 0;
    if (IdentityAt(copyDir, temp.c_str(), &linked, &mode) != 0 || linked != kept) {
        unlinkat(copyDir, temp.c_str(), 0);
        return ESTALE;
    }
    return 0;
}

// A file of its own under `temp` sharing the kept file's blocks, with the
// copy's owner, mode and times, so the path looks as before.
int MakeReflink(int keptFd, int copyFd, int copyDir, const std::string& temp) {
    struct stat was {};
    if (fstat(copyFd, &was) != 0) return errno;
    UniqueFd out(openat(copyDir, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                        was.st_mode & 07777));
    if (!out) return errno;
    int error = 0;
    if (ioctl(out.get(), FICLONE, keptFd) != 0) error = errno;
    if (!error && (was.st_uid != geteuid() || was.st_gid != getegid()) &&
        fchown(out.get(), was.st_uid, was.st_gid) != 0)
        error = errno;
    // fchown may drop set-user-ID bits: the mode once more after it.
    if (!error && fchmod(out.get(), was.st_mode & 07777) != 0) error = errno;
    const timespec times[2] = {was.st_atim, was.st_mtim};
    if (!error && futimens(out.get(), times) != 0) error = errno;
    if (error) unlinkat(copyDir, temp.c_str(), 0);
    return error;
}

} // namespace

LinkResult ReplaceByLinkAt(int keptDir, const char* keptName, const FileIdentity& kept,
                           int copyDir, const char* copyName, const FileIdentity& copy,
                           LinkKind kind) {
    std::string why;
    const UniqueFd keptFd(OpenSameFileAt(keptDir, keptName, kept, &why));
    // Not there as seen (or not to be opened): left alone, with the system's
    // reason when there is one.
    const auto notAsSeen = [&] {
        return LinkResult{LinkOutcome::Changed, why == "changed" ? std::string() : why, 0};
    };
    if (!keptFd) return notAsSeen();
    const UniqueFd copyFd(OpenSameFileAt(copyDir, copyName, copy, &why));
    if (!copyFd) return notAsSeen();
    if (kept.device == copy.device && kept.inode == copy.inode)
        return {LinkOutcome::AlreadyLinked, {}, 0};
    if (kept.device != copy.device) return Failed(EXDEV);
    if (kept.size != copy.size) return {LinkOutcome::DifferentBytes, {}, 0};

    bool same = false;
    if (const auto error = SameBytes(keptFd.get(), copyFd.get(), copy.size, &same)) return Failed(*error);
    if (!same) return {LinkOutcome::DifferentBytes, {}, 0};

    struct stat copyStat {};
    if (fstat(copyFd.get(), &copyStat) != 0) return Failed(errno);

    const std::string temp = TempName();
    const int made = kind == LinkKind::Hard
                         ? MakeHardLink(keptFd.get(), keptDir, keptName, kept, copyDir, temp)
                         : MakeReflink(keptFd.get(), copyFd.get(), copyDir, temp);
    if (made == ESTALE) return {LinkOutcome::Changed, {}, 0};
    if (made != 0) return Failed(made);

    // The swap: the link takes the copy's name, the copy the temporary one.
    bool exchanged = renameat2(copyDir, temp.c_str(), copyDir, copyName, RENAME_EXCHANGE) == 0;
    if (!exchanged) {
        const int error = errno;
        if (error != EINVAL && error != ENOSYS) {
            unlinkat(copyDir, temp.c_str(), 0);
            return Failed(error);
        }
        // No exchange on this file system: look once more, then rename over it.
        FileIdentity now;
        mode_t mode = 0;
        if (IdentityAt(copyDir, copyName, &now, &mode) != 0 || !S_ISREG(mode) || now != copy) {
            unlinkat(copyDir, temp.c_str(), 0);
            return {LinkOutcome::Changed, {}, 0};
        }
        if (renameat(copyDir, temp.c_str(), copyDir, copyName) != 0) {
            const int renameError = errno;
            unlinkat(copyDir, temp.c_str(), 0);
            return Failed(renameError);
        }
    } else {
        // What was swapped out must be the copy that was compared; anything
        // put there since goes back to its name.
        FileIdentity out;
        mode_t mode = 0;
        if (IdentityAt(copyDir, temp.c_str(), &out, &mode) != 0 || !S_ISREG(mode) || out != copy) {
            if (renameat2(copyDir, temp.c_str(), copyDir, copyName, RENAME_EXCHANGE) == 0)
                unlinkat(copyDir, temp.c_str(), 0);
            return {LinkOutcome::Changed, {}, 0};
        }
        if (unlinkat(copyDir, temp.c_str(), 0) != 0) return Failed(errno);
    }
    // A copy with other names frees nothing: its blocks stay for them.
    const int64_t freed = copyStat.st_nlink <= 1 ? int64_t{copyStat.st_blocks} * 512 : 0;
    return {LinkOutcome::Replaced, {}, freed};
}

std::optional<std::string> LinkProblem(int dirfd, LinkKind kind) {
    struct statfs fs {};
    if (fstatfs(dirfd, &fs) != 0) return ErrorText(errno);
    const long type = static_cast<long>(fs.f_type);
    switch (kind) {
    case LinkKind::Hard:
        if (type == kMsdos || type == kExfat) return "this file system has no hard links";
        return std::nullopt;
    case LinkKind::Reflink:
        if (type == kBtrfs || type == kXfs || type == kOcfs2 || type == kBcachefs) return std::nullopt;
        return "this file system cannot share blocks between files (reflinks need btrfs or XFS)";
    }
    return std::nullopt;
}

} // namespace quillon
