#pragma once
// The command line's words: which subcommand, its folders and options, parsed
// into typed values. Parsing never touches the disk; a word it cannot take is
// a usage error with a message that names it.
#include "cli/actionoptions.h"
#include "finders/daterange.h"
#include "finders/duplines.h"
#include "finders/folderhogs.h"
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace quillon {

enum class Subcommand { Duplicates, Hogs, Dates, Folders, Temp, Caches, Stats, Restore, UnzipList };

enum class OutputFormat { Table, JsonLines, Csv };

struct CliRequest {
    Subcommand command = Subcommand::Duplicates;
    std::vector<std::string> folders; // as given (bytes); restore, unzip-list: the archive
    MatchMode match = MatchMode::Name;
    std::optional<int64_t> minSize; // bytes
    std::optional<int64_t> maxSize;
    std::string pattern = "*.*";
    // dates: which time, and the days it lies on or after and on or before
    // (both: between), as local date-times at the start of the day.
    DateWhat what = DateWhat::Modified;
    std::optional<DateTime> after;
    std::optional<DateTime> before;
    // folders: Main (the folders right under each folder given) or All.
    FolderHogMode folderMode = FolderHogMode::Main;
    // temp: the patterns given (--pattern, any number); none: the quick
    // clean's list as the windows keep it.
    std::vector<std::string> tempPatterns;
    bool hidden = false;  // enter folders whose name begins with a dot
    // caches: only files not accessed for at least this many days (0: all).
    int64_t days = 0;
    // restore: the folder the stored paths go below (none: their original
    // places), the file whose first line is the password, and whether files
    // already there are replaced (else kept).
    std::optional<std::string> restoreTo;
    std::optional<std::string> passwordFile;
    bool replace = false;
    OutputFormat format = OutputFormat::Table;
    bool rawBytes = false; // --bytes: sizes as plain numbers
    bool quiet = false;    // -q: no progress, no summary
    unsigned threads = 0;  // 0: the walk's default
    bool help = false;     // --help: the subcommand's usage, nothing else
    ActionOptions action;  // --delete, --trash, --zip and theirs (cli/cliactions.h)
};

struct UsageError {
    std::string message; // without the program's name
};

// The names of the subcommands, for main: a first word that is one of them
// runs the command line instead of the windows.
std::optional<Subcommand> SubcommandNamed(std::string_view word);

// `args` are the words after the program's name, the subcommand first.
std::variant<CliRequest, UsageError> ParseCommandLine(const std::vector<std::string>& args);

// "250K", "10M", "1.5G", "4096", "2KiB", "3MB": bytes, the units in powers of
// 1,024; nothing for a text that is no size.
std::optional<int64_t> ParseSize(std::string_view text);

// The usage text of a subcommand (`quillon --help` gives the program's).
std::string UsageText(Subcommand command);

} // namespace quillon
