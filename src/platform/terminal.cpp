#include "platform/terminal.h"
#include "platform/paths.h"
#include "platform/uniquefd.h"
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace quillon {

bool IsTerminal(std::FILE* stream) { return stream && ::isatty(::fileno(stream)) == 1; }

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
