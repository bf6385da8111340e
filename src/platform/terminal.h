#pragma once
// What the command line needs of the system: whether a stream is a terminal,
// and why a folder cannot be searched.
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

namespace quillon {

bool IsTerminal(std::FILE* stream);

// While it lives, an interrupt (Ctrl-C: SIGINT) or SIGTERM does not end the
// process: it is only noted, for a removal run to stop between files and
// still count what it did. The former handlers come back when it goes, and
// an interrupt noted then is forgotten. One at a time.
class InterruptCatcher {
public:
    InterruptCatcher();
    ~InterruptCatcher();
    InterruptCatcher(const InterruptCatcher&) = delete;
    InterruptCatcher& operator=(const InterruptCatcher&) = delete;
    bool interrupted() const;

private:
    struct Saved;
    std::unique_ptr<Saved> saved_;
};

// Nothing when `path` is a folder this process can open and read; else the
// system's reason ("No such file or directory", "Not a directory", …).
std::optional<std::string> FolderOpenProblem(const std::string& path);

// `path` made absolute against the working folder, "." and ".." taken out
// lexically (bytes kept as they are).
std::string AbsoluteFolder(const std::string& path);

} // namespace quillon
