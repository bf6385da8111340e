#pragma once
// What the command line needs of the system: whether a stream is a terminal,
// why a folder cannot be searched or a file read, and a secret typed on the
// terminal.
#include <cstdio>
#include <optional>
#include <string>

namespace quillon {

bool IsTerminal(std::FILE* stream);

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

} // namespace quillon
