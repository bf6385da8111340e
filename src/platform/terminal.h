#pragma once
// What the command line needs of the system: whether a stream is a terminal,
// why a folder cannot be searched or a file read, and a secret typed on the
// terminal.
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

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

// Nothing when `path` is a file (not a folder) this process can open for
// reading; else the system's reason.
std::optional<std::string> FileOpenProblem(const std::string& path);

// The first line of a file, without its line end; nothing and the system's
// reason in `why` when it cannot be read.
std::optional<std::string> ReadFirstLine(const std::string& path, std::string* why);

// A line typed on the controlling terminal with its echo off, after `prompt`
// (written to the terminal); nothing when there is no terminal or its input
// ended.
std::optional<std::string> ReadSecretFromTerminal(const std::string& prompt);

// `path` made absolute against the working folder, "." and ".." taken out
// lexically (bytes kept as they are).
std::string AbsoluteFolder(const std::string& path);

// Whether a walk from the folder `outer` meets the folder `inner` (both
// absolute and normalised): the same folder, or one below it reached through
// folders only, on its file system, and none of them hidden unless `hidden`.
bool WalkReaches(const std::string& outer, const std::string& inner, bool hidden);

// The folders a search starts from, each walked once: a folder given twice,
// or one that a walk from another folder given meets anyway, is left out (its
// files would be listed twice, and a file taken for a copy of itself).
std::vector<std::string> OutermostFolders(const std::vector<std::string>& folders, bool hidden);

} // namespace quillon
