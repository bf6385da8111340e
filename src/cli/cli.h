#pragma once
// The command line: `quillon SUBCOMMAND [options] FOLDER...` runs one search
// without any window and writes what it found. It drives the same searches
// the windows do.
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace quillon {

struct CliStreams {
    std::FILE* out = stdout;
    std::FILE* err = stderr;
    // A progress line on `err` while the search runs (when it is a terminal).
    bool progress = false;
    // Removing: the answer to the question is read from `in`, asked only
    // when `ask` (standard input and output are terminals).
    std::FILE* in = stdin;
    bool ask = false;
    // Called between the search and its action (tests change files there).
    std::function<void()> searched;
    // A question (a password) may be asked on the terminal: the program's
    // standard input is one.
    bool prompt = false;
};

// Exit status: 0 done, 1 a failure (a folder that could not be searched),
// 2 a usage error. `args` are the words after the program's name.
int RunCommandLine(const std::vector<std::string>& args, const CliStreams& io);

} // namespace quillon
