#pragma once
// What the command line needs of the system: whether a stream is a terminal,
// and why a folder cannot be searched.
#include <cstdio>
#include <optional>
#include <string>

namespace quillon {

bool IsTerminal(std::FILE* stream);

// Nothing when `path` is a folder this process can open and read; else the
// system's reason ("No such file or directory", "Not a directory", …).
std::optional<std::string> FolderOpenProblem(const std::string& path);

// `path` made absolute against the working folder, "." and ".." taken out
// lexically (bytes kept as they are).
std::string AbsoluteFolder(const std::string& path);

} // namespace quillon
