#include "cli/cliargs.h"
#include <array>
#include <charconv>
#include <cmath>
#include <limits>

namespace quillon {

namespace {

struct Named {
    std::string_view name;
    Subcommand command;
};
constexpr std::array kSubcommands{Named{"duplicates", Subcommand::Duplicates},
                                  Named{"hogs", Subcommand::Hogs}};

struct MatchName {
    std::string_view name;
    MatchMode mode;
};
constexpr std::array kMatchNames{
    MatchName{"name", MatchMode::Name},
    MatchName{"name-size", MatchMode::NameSize},
    MatchName{"name-size-time", MatchMode::NameSizeTime},
    MatchName{"size", MatchMode::Size},
    MatchName{"size-time", MatchMode::SizeTime},
    MatchName{"size-type", MatchMode::SizeType},
    MatchName{"type-time", MatchMode::TypeTime},
    MatchName{"contents", MatchMode::Content},
};

std::optional<MatchMode> MatchNamed(std::string_view word) {
    for (const MatchName& m : kMatchNames)
        if (m.name == word) return m.mode;
    return std::nullopt;
}

std::string Quoted(std::string_view word) { return "'" + std::string(word) + "'"; }

} // namespace

std::optional<Subcommand> SubcommandNamed(std::string_view word) {
    for (const Named& n : kSubcommands)
        if (n.name == word) return n.command;
    return std::nullopt;
}

std::optional<int64_t> ParseSize(std::string_view text) {
    // The number: digits with at most one decimal point.
    size_t end = 0;
    bool point = false;
    while (end < text.size() && (std::isdigit(static_cast<unsigned char>(text[end])) ||
                                 (text[end] == '.' && !point))) {
        point = point || text[end] == '.';
        ++end;
    }
    const std::string_view number = text.substr(0, end);
    if (number.empty() || number == ".") return std::nullopt;
    double value = 0;
    const auto [ptr, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (ec != std::errc() || ptr != number.data() + number.size()) return std::nullopt;

    struct Unit {
        std::string_view suffix;
        int power;
    };
    static constexpr Unit kUnits[] = {
        {"", 0},    {"b", 0},    {"k", 1},   {"kb", 1},  {"kib", 1}, {"m", 2},   {"mb", 2},
        {"mib", 2}, {"g", 3},    {"gb", 3},  {"gib", 3}, {"t", 4},   {"tb", 4},  {"tib", 4}};
    std::string suffix;
    for (char c : text.substr(end)) suffix += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const Unit& unit : kUnits) {
        if (unit.suffix != suffix) continue;
        const double bytes = value * std::pow(1024.0, unit.power);
        if (!(bytes < static_cast<double>(std::numeric_limits<int64_t>::max()))) return std::nullopt;
        return static_cast<int64_t>(std::llround(bytes));
    }
    return std::nullopt;
}

std::variant<CliRequest, UsageError> ParseCommandLine(const std::vector<std::string>& args) {
    if (args.empty()) return UsageError{"no subcommand given"};
    const std::optional<Subcommand> command = SubcommandNamed(args[0]);
    if (!command) return UsageError{"unknown subcommand " + Quoted(args[0])};
    CliRequest request;
    request.command = *command;
    bool optionsEnd = false;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& word = args[i];
        if (optionsEnd || word.size() < 2 || word[0] != '-') {
            request.folders.push_back(word);
            continue;
        }
        if (word == "--") {
            optionsEnd = true;
            continue;
        }
        // "--name=value" or "--name value".
        std::string name = word;
        std::optional<std::string> attached;
        if (const size_t equals = word.find('='); word.starts_with("--") && equals != std::string::npos) {
            name = word.substr(0, equals);
            attached = word.substr(equals + 1);
        }
        const auto value = [&]() -> std::optional<std::string> {
            if (attached) return attached;
            if (i + 1 < args.size()) return args[++i];
            return std::nullopt;
        };
        const auto flag = [&](bool& into) -> std::optional<UsageError> {
            if (attached) return UsageError{"option " + Quoted(name) + " takes no value"};
            into = true;
            return std::nullopt;
        };
        std::optional<UsageError> error;
        if (name == "-h" || name == "--help") {
            error = flag(request.help);
        } else if (name == "-q" || name == "--quiet") {
            error = flag(request.quiet);
        } else if (name == "--hidden") {
            error = flag(request.hidden);
        } else if (name == "--bytes") {
            error = flag(request.rawBytes);
        } else if (name == "--json" || name == "--csv") {
            bool set = false;
            error = flag(set);
            request.format = name == "--json" ? OutputFormat::JsonLines : OutputFormat::Csv;
        } else if (name == "--contents" && request.command == Subcommand::Duplicates) {
            bool set = false;
            error = flag(set);
            request.match = MatchMode::Content;
        } else if (name == "--match" && request.command == Subcommand::Duplicates) {
            const std::optional<std::string> v = value();
            const std::optional<MatchMode> mode = v ? MatchNamed(*v) : std::nullopt;
            if (!mode)
                error = UsageError{v ? "unknown match " + Quoted(*v) +
                                           " (name, name-size, name-size-time, size, size-time, "
                                           "size-type, type-time or contents)"
                                     : "option '--match' needs a value"};
            else request.match = *mode;
        } else if (name == "--min" || name == "--max") {
            const std::optional<std::string> v = value();
            const std::optional<int64_t> size = v ? ParseSize(*v) : std::nullopt;
            if (!size)
                error = UsageError{v ? "invalid size " + Quoted(*v) +
                                           " (a number, optionally followed by K, M, G or T)"
                                     : "option " + Quoted(name) + " needs a value"};
            else (name == "--min" ? request.minSize : request.maxSize) = *size;
        } else if (name == "--pattern") {
            const std::optional<std::string> v = value();
            if (!v || v->empty()) error = UsageError{"option '--pattern' needs a value"};
            else request.pattern = *v;
        } else if (name == "--threads") {
            const std::optional<std::string> v = value();
            unsigned threads = 0;
            const bool ok = v && std::from_chars(v->data(), v->data() + v->size(), threads).ptr ==
                                     v->data() + v->size() && threads >= 1 && threads <= 64;
            if (!ok) error = UsageError{"option '--threads' needs a number from 1 to 64"};
            else request.threads = threads;
        } else {
            error = UsageError{"unknown option " + Quoted(word)};
        }
        if (error) return *error;
    }
    if (request.help) return request;
    if (request.folders.empty()) return UsageError{"no folder given"};
    if (request.minSize && request.maxSize && *request.minSize > *request.maxSize)
        return UsageError{"the smallest size (--min) is larger than the largest (--max)"};
    return request;
}

std::string UsageText(Subcommand command) {
    const std::string common =
        "  --pattern GLOB   only files whose name matches (default *.*)\n"
        "  --min SIZE       only files of at least SIZE (4096, 250K, 10M, 1.5G)\n"
        "  --max SIZE       only files of at most SIZE\n"
        "  --hidden         also enter folders whose name begins with a dot\n"
        "  --json           JSON Lines, one file per line\n"
        "  --csv            CSV with a header line\n"
        "  --bytes          sizes as plain numbers of bytes\n"
        "  -q, --quiet      no progress line and no summary\n"
        "  --threads N      walker threads (default: the cores, at most 8)\n"
        "  -h, --help       show this help\n";
    if (command == Subcommand::Duplicates)
        return "Usage: quillon duplicates [options] FOLDER...\n"
               "\n"
               "Lists the files that are copies of each other, group after group. A search\n"
               "never leaves the file system of the folder it starts in.\n"
               "\n"
               "Options:\n"
               "  --match MODE     what makes two files copies: name (default), name-size,\n"
               "                   name-size-time, size, size-time, size-type, type-time,\n"
               "                   contents\n"
               "  --contents       the same as --match contents: equal bytes\n"
               "  (empty files are left out unless --min 0 is given)\n" +
               common;
    return "Usage: quillon hogs [options] FOLDER...\n"
           "\n"
           "Lists files largest first. A search never leaves the file system of the\n"
           "folder it starts in.\n"
           "\n"
           "Options:\n" +
           common;
}

} // namespace quillon
