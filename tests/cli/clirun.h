#pragma once
// Running the command line in a test: its exit status and what it wrote.
#include "cli/cli.h"
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace quillon::test {

struct Ran {
    int status = -1;
    std::string out, err;
};

inline std::string ReadAll(std::FILE* file) {
    std::fflush(file);
    std::rewind(file);
    std::string text;
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        text.append(buffer, n);
    std::fclose(file);
    return text;
}

// `io` gives what is not a stream of the run (the question, the hook).
inline Ran Cli(const std::vector<std::string>& args, CliStreams io = {}) {
    io.out = std::tmpfile();
    io.err = std::tmpfile();
    Ran ran;
    ran.status = RunCommandLine(args, io);
    ran.out = ReadAll(io.out);
    ran.err = ReadAll(io.err);
    return ran;
}

inline std::string Joined(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& word : words)
        text += word + " ";
    return text;
}

inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

} // namespace quillon::test
