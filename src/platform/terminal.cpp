/*
 * Console helpers: a scoped catcher that turns SIGINT and SIGTERM into a flag instead of ending
 * the process, readers for the first line of a file or a secret typed at the controlling terminal
 * with echo off, and path checks. WalkReaches decides from lstat results whether a walk rooted at
 * one folder would arrive at another (no links, same device, hidden names only when asked).
 * OutermostFolders uses it to drop every folder that another listed folder's walk already covers.
 */
#include "platform/terminal.h"
#include "platform/paths.h"
#include "platform/uniquefd.h"
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <iterator>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace quillon {

// A null stream gives false.
bool IsTerminal(std::FILE* stream) { return stream && ::isatty(::fileno(stream)) == 1; }

namespace {
// One flag shared by the process, written only by the handler and reset by the catcher.
volatile std::sig_atomic_t gInterrupted = 0;
void NoteInterrupt(int) { gInterrupted = 1; }
constexpr int kCaught[] = {SIGINT, SIGTERM};
} // namespace

struct InterruptCatcher::Saved {
    struct sigaction before[std::size(kCaught)];
};

// Clears the flag, then installs the handler; the old dispositions are saved in kCaught order, so
// the destructor can put each back.
InterruptCatcher::InterruptCatcher() : saved_(std::make_unique<Saved>()) {
    gInterrupted = 0;
    struct sigaction noting {};
    noting.sa_handler = NoteInterrupt;
    sigemptyset(&noting.sa_mask);
    // No SA_RESTART: a read waiting for an answer ends at once.
    noting.sa_flags = 0;
    for (size_t i = 0; i < std::size(kCaught); ++i)
        ::sigaction(kCaught[i], &noting, &saved_->before[i]);
}

InterruptCatcher::~InterruptCatcher() {
    for (size_t i = 0; i < std::size(kCaught); ++i)
        ::sigaction(kCaught[i], &saved_->before[i], nullptr);
    // Cleared so that a later catcher starts with no interrupt noted.
    gInterrupted = 0;
}

bool InterruptCatcher::interrupted() const { return gInterrupted != 0; }

std::optional<std::string> FolderOpenProblem(const std::string& path) {
    // The descriptor closes on return; only the reason for a failure is wanted.
    const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd) return ErrorText(errno);
    return std::nullopt;
}

namespace {

// A file opened for reading; nothing, with the system's reason, when it
// cannot be, or is a folder.
UniqueFd OpenFileToRead(const std::string& path, std::string* why) {
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat st {};
    // errno is read right after the failing open or fstat, before anything else can change it.
    if (!fd || ::fstat(fd.get(), &st) != 0) {
        *why = ErrorText(errno);
        return {};
    }
    // Opening a folder read-only succeeds, so folders are rejected here with EISDIR's text.
    if (S_ISDIR(st.st_mode)) {
        *why = ErrorText(EISDIR);
        return {};
    }
    return fd;
}

// Bytes up to the first line end (or the end of the input).
std::optional<std::string> ReadLine(int fd, int* error) {
    std::string line;
    char c = 0;
    for (;;) {
        // One byte at a time, so nothing past the newline is taken from the terminal or file.
        const ssize_t got = ::read(fd, &c, 1);
        // A read interrupted by a signal is retried.
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            *error = errno;
            return std::nullopt;
        }
        // At end of input an empty line gives nullopt with error still 0, which callers tell apart
        // from a failure; a partial last line is returned.
        if (got == 0) return line.empty() ? std::nullopt : std::optional<std::string>(line);
        if (c == '\n') break;
        line += c;
    }
    // A line ending "\r\n" loses its '\r'.
    if (line.ends_with('\r')) line.pop_back();
    return line;
}

} // namespace

std::optional<std::string> FileOpenProblem(const std::string& path) {
    std::string why;
    if (!OpenFileToRead(path, &why)) return why;
    return std::nullopt;
}

std::optional<std::string> ReadFirstLine(const std::string& path, std::string* why) {
    const UniqueFd fd = OpenFileToRead(path, why);
    if (!fd) return std::nullopt;
    int error = 0;
    std::optional<std::string> line = ReadLine(fd.get(), &error);
    if (!line && error != 0) *why = ErrorText(error);
    // An empty file gives an empty password.
    return line ? line : error == 0 ? std::optional<std::string>(std::string()) : std::nullopt;
}

std::optional<std::string> ReadSecretFromTerminal(const std::string& prompt) {
    // Opening /dev/tty works even when stdin is redirected; with no controlling terminal the
    // answer is nullopt.
    const UniqueFd tty(::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC));
    if (!tty) return std::nullopt;
    termios before {};
    if (::tcgetattr(tty.get(), &before) != 0) return std::nullopt;
    termios quiet = before;
    // ECHONL still echoes the Enter, so the cursor moves to a new line although the secret is not
    // shown.
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    quiet.c_lflag |= ECHONL;
    // TCSAFLUSH also throws away input typed before the prompt.
    if (::tcsetattr(tty.get(), TCSAFLUSH, &quiet) != 0) return std::nullopt;
    (void)!::write(tty.get(), prompt.data(), prompt.size());
    int error = 0;
    std::optional<std::string> line = ReadLine(tty.get(), &error);
    ::tcsetattr(tty.get(), TCSAFLUSH, &before);
    return line;
}

std::string AbsoluteFolder(const std::string& path) {
    if (path.starts_with('/')) return LexicalNormalise(path);
    return LexicalNormalise(JoinPath(CurrentWorkingFolder(), path));
}

bool WalkReaches(const std::string& outer, const std::string& inner, bool hidden) {
    if (inner == outer) return true;
    // The check uses a prefix with a slash, so "/a" does not reach "/ab".
    const std::string prefix = outer.ends_with('/') ? outer : outer + "/";
    if (!inner.starts_with(prefix)) return false;
    struct stat top {};
    // The outer folder must be a real folder, not a link to one; its device is the one every step
    // must share.
    if (::lstat(outer.c_str(), &top) != 0 || !S_ISDIR(top.st_mode)) return false;
    // Each folder on the way down, as the walk would meet it.
    std::string path = outer;
    size_t at = prefix.size();
    while (at < inner.size()) {
        size_t end = inner.find('/', at);
        if (end == std::string::npos) end = inner.size();
        const std::string_view name(inner.data() + at, end - at);
        if (!hidden && name.starts_with('.')) return false;
        path = JoinPath(path, std::string(name));
        struct stat st {};
        // Each step is lstat'ed as the walk would meet it: a link, a non-folder or another device
        // stops it. Outer "/home" and inner "/home/u/.cache" with hidden false fail at ".cache".
        if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_dev != top.st_dev)
            return false;
        // For a trailing slash, as in "/a/b/", `at` moves past the end and the loop stops.
        at = end + 1;
    }
    return true;
}

std::vector<std::string> OutermostFolders(const std::vector<std::string>& folders, bool hidden) {
    std::vector<std::string> kept;
    for (size_t i = 0; i < folders.size(); ++i) {
        bool met = false;
        for (size_t j = 0; j < folders.size() && !met; ++j) {
            if (j == i) continue;
            // Of two equal folders the first stays.
            met = folders[j] == folders[i] ? j < i : WalkReaches(folders[j], folders[i], hidden);
        }
        if (!met) kept.push_back(folders[i]);
    }
    return kept;
}

} // namespace quillon
