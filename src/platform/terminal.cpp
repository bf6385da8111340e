#include "platform/terminal.h"
#include "platform/paths.h"
#include "platform/uniquefd.h"
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <iterator>
#include <unistd.h>

namespace quillon {

bool IsTerminal(std::FILE* stream) { return stream && ::isatty(::fileno(stream)) == 1; }

namespace {
volatile std::sig_atomic_t gInterrupted = 0;
void NoteInterrupt(int) { gInterrupted = 1; }
constexpr int kCaught[] = {SIGINT, SIGTERM};
} // namespace

struct InterruptCatcher::Saved {
    struct sigaction before[std::size(kCaught)];
};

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
    gInterrupted = 0;
}

bool InterruptCatcher::interrupted() const { return gInterrupted != 0; }

std::optional<std::string> FolderOpenProblem(const std::string& path) {
    const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd) return ErrorText(errno);
    return std::nullopt;
}

std::string AbsoluteFolder(const std::string& path) {
    if (path.starts_with('/')) return LexicalNormalise(path);
    return LexicalNormalise(JoinPath(CurrentWorkingFolder(), path));
}

} // namespace quillon
