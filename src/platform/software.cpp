/*
 * Collects the folders that installed software names, first from every dpkg *.list file, read line
 * by line, then from the Exec=, TryExec= and Path= values of the desktop entries under the
 * application folders. Each candidate text passes through AcceptReference and then
 * ReferenceWalk::offer, whose set of tried folder texts makes every folder reach stat and the
 * callback at most once across both sources. A false answer from the callback stops the current
 * file, the current source and the whole walk. Files are read in fixed-size chunks and overlong
 * lines are dropped, so a binary file cannot grow memory.
 */
#include "platform/software.h"
#include "platform/paths.h"
#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>

namespace quillon {

namespace {

// No real path is longer; a longer "line" is binary junk and is skipped
// without being kept in memory.
constexpr size_t kMaxLine = 8192;

// A lone "/" is kept: "///" gives "/", and "/a//" gives "/a".
std::string WithoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// Calls line() for each line of a file (without "\n" or "\r\n"); false when
// line() asked to stop. A file that cannot be read simply has no lines.
template <typename LineFn> bool ForEachLine(const std::string& file, LineFn&& line) {
    // O_NONBLOCK keeps the open of a FIFO from hanging, and the fstat check then skips anything
    // that is not a regular file.
    const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return true;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return true;
    }
    std::string current;
    bool tooLong = false;
    bool go = true;
    char buffer[65536];
    // Ends one line: drops a trailing '\r', hands the text to line() unless the line overflowed,
    // and resets the state for the next line.
    auto finish = [&]() {
        if (!tooLong) {
            std::string_view text(current);
            if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
            go = line(text);
        }
        current.clear();
        tooLong = false;
    };
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0) break;
        const std::string_view chunk(buffer, static_cast<size_t>(n));
        size_t pos = 0;
        // A line may span reads: text with no newline stays in `current`, and the next chunk
        // continues it.
        while (go && pos < chunk.size()) {
            const size_t newline = chunk.find('\n', pos);
            const size_t end = newline == std::string_view::npos ? chunk.size() : newline;
            if (!tooLong) {
                // When a line would pass kMaxLine, its buffered part is dropped and the rest is
                // ignored up to the next newline; finish() then skips it. For example, 8000 bytes
                // in one chunk plus 300 in the next gives 8300 > 8192, so the line is skipped.
                if (current.size() + (end - pos) > kMaxLine) {
                    tooLong = true;
                    current.clear();
                } else {
                    current.append(chunk.substr(pos, end - pos));
                }
            }
            if (newline == std::string_view::npos) break;
            finish();
            pos = newline + 1;
        }
        if (!go) break;
    }
    // A last line with no final newline is still reported. A too-long last line only resets the
    // state.
    if (go && (!current.empty() || tooLong)) finish();
    close(fd);
    return go;
}

// Entry names of a folder in byte order; empty when it cannot be read.
std::vector<std::string> SortedNames(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    if (!dir) return names;
    while (const dirent* entry = readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") names.emplace_back(name);
    }
    closedir(dir);
    // Sorting makes the order of lists and desktop files, and so the order of reports, independent
    // of readdir order.
    std::sort(names.begin(), names.end());
    return names;
}

bool EndsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// Desktop entry string values escape blank, tab, newline, return and backslash.
std::string UnescapeValue(std::string_view value) {
    std::string out;
    for (size_t i = 0; i < value.size(); ++i) {
        // A lone backslash at the end is kept as is; any other escaped character, backslash
        // included, stands for itself.
        if (value[i] == '\\' && i + 1 < value.size()) {
            const char c = value[++i];
            switch (c) {
            case 's':
                out += ' ';
                break;
            case 't':
                out += '\t';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            default:
                out += c;
                break;
            }
            continue;
        }
        out += value[i];
    }
    return out;
}

// The program of an Exec= line: its first word, which may be double-quoted
// (inside quotes a backslash escapes the next character).
std::string CommandWord(std::string_view command) {
    command = Trim(command);
    std::string word;
    // An unclosed quote makes the rest of the text the word.
    if (!command.empty() && command.front() == '"') {
        for (size_t i = 1; i < command.size(); ++i) {
            const char c = command[i];
            if (c == '"') break;
            if (c == '\\' && i + 1 < command.size()) {
                word += command[++i];
                continue;
            }
            word += c;
        }
        return word;
    }
    // With no blank, find gives npos and the whole trimmed text is the word.
    const size_t end = command.find_first_of(" \t");
    return std::string(command.substr(0, end));
}

// Desktop files below a folder, depth first in name order. Linked folders are
// not entered, so a link loop cannot trap the walk.
void CollectDesktopFiles(const std::string& folder, int depth, std::vector<std::string>& files) {
    // Caps recursion at 17 levels below the application folder.
    if (depth > 16) return;
    for (const std::string& name : SortedNames(folder)) {
        const std::string path = folder + "/" + name;
        struct stat st {};
        // lstat reports a link to a folder as a link, so it is not entered; a link whose name ends
        // in ".desktop" is still collected.
        if (lstat(path.c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode)) {
            CollectDesktopFiles(path, depth + 1, files);
        } else if (EndsWith(name, ".desktop")) {
            files.push_back(path);
        }
    }
}

class ReferenceWalk {
  public:
    // Keeps a reference to the callback, so the walk must not outlive it; WalkSoftwareReferences
    // keeps both for the length of one call.
    explicit ReferenceWalk(const std::function<bool(const std::string&)>& found) : found_(found) {}

    // False when the caller asked to stop.
    bool offer(std::string_view text) {
        // A rejected text answers true: keep going.
        const auto folder = AcceptReference(text);
        if (!folder) return true;
        // Each folder text is looked up once, found or not.
        if (!tried_.insert(*folder).second) return true;
        // The folder was added to tried_ before this check, so a missing folder is not checked
        // again either.
        struct stat st {};
        // stat follows links, so a folder reached through a link still counts.
        if (stat(folder->c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return true;
        return found_(*folder);
    }

    bool walkPackageLists() {
        const std::string info = DpkgInfoFolder();
        for (const std::string& name : SortedNames(info)) {
            if (!EndsWith(name, ".list")) continue;
            if (!ForEachLine(info + "/" + name, [&](std::string_view line) { return offer(line); }))
                return false;
        }
        return true;
    }

    bool walkDesktopEntries() {
        for (const std::string& folder : ApplicationFolders()) {
            std::vector<std::string> files;
            CollectDesktopFiles(folder, 0, files);
            for (const std::string& file : files) {
                const bool go = ForEachLine(file, [&](std::string_view line) {
                    line = Trim(line);
                    // Blank lines, comments and group headers are skipped; keys are read in every
                    // group, not only the first.
                    if (line.empty() || line.front() == '#' || line.front() == '[') return true;
                    const size_t eq = line.find('=');
                    if (eq == std::string_view::npos) return true;
                    const std::string_view key = Trim(line.substr(0, eq));
                    const std::string value = UnescapeValue(Trim(line.substr(eq + 1)));
                    // Only the program word is offered; AcceptReference then keeps its folder, so
                    // "/usr/bin/bash -c x" gives "/usr/bin/", while a bare "bash" is rejected as
                    // not absolute.
                    if (key == "Exec" || key == "TryExec") return offer(CommandWord(value));
                    if (key == "Path") return offer(value);
                    return true;
                });
                if (!go) return false;
            }
        }
        return true;
    }

  private:
    const std::function<bool(const std::string&)>& found_;
    std::unordered_set<std::string> tried_;
};

} // namespace

std::optional<std::string> AcceptReference(std::string_view text) {
    // "/a/" (3 characters) is rejected; "/usr/bin/ls" gives "/usr/bin/".
    if (text.size() <= 3 || text.front() != '/') return std::nullopt;
    if (text.find_first_of(":;") != std::string_view::npos) return std::nullopt;
    // Removable media come and go; what they hold is not installed software.
    if (PathIsWithin(text, "/media") || PathIsWithin(text, "/mnt") ||
        PathIsWithin(text, "/run/media"))
        return std::nullopt;
    // The cut keeps the trailing '/': "/opt/app/" stays the same, and "/etc" gives "/".
    return std::string(text.substr(0, text.rfind('/') + 1));
}

std::string DpkgInfoFolder() {
    const char* value = std::getenv("QUILLON_DPKG_INFO_DIR");
    // An empty variable counts as unset.
    if (value && *value) return WithoutTrailingSlashes(value);
    return "/var/lib/dpkg/info";
}

std::vector<std::string> ApplicationFolders() {
    std::vector<std::string> folders;
    auto add = [&](const std::string& base) {
        if (base.empty() || base.front() != '/') return; // relative entries are not valid
        std::string folder = WithoutTrailingSlashes(base);
        // The root base gives "/applications", not "//applications".
        folder += folder == "/" ? "applications" : "/applications";
        // A duplicate is dropped, so the first position of a folder decides its order.
        if (std::find(folders.begin(), folders.end(), folder) == folders.end())
            folders.push_back(folder);
    };
    add(DataHome());
    const char* dirs = std::getenv("XDG_DATA_DIRS");
    const std::string list = dirs && *dirs ? dirs : "/usr/local/share:/usr/share";
    size_t pos = 0;
    // `<=` also visits an empty last entry after a trailing ':'; add() skips empty entries. For
    // example, "/a::/b" gives "/a/applications" and "/b/applications".
    while (pos <= list.size()) {
        const size_t end = std::min(list.find(':', pos), list.size());
        add(list.substr(pos, end - pos));
        pos = end + 1;
    }
    return folders;
}

void WalkSoftwareReferences(const std::function<bool(const std::string& folder)>& found) {
    ReferenceWalk walk(found);
    // Desktop entries are read only when the package lists did not stop the walk.
    if (!walk.walkPackageLists()) return;
    walk.walkDesktopEntries();
}

} // namespace quillon
