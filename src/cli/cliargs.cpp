/*
 * Turns the words after the program name into a CliRequest or a UsageError, and builds each
 * subcommand's usage text. ParseCommandLine looks the first word up in the subcommand table, then
 * reads the rest in order: a word that does not look like an option becomes a folder, and each
 * option goes to the first branch whose name and subcommand fit, with ParseActionOption last. The
 * first error found ends the parse. After the loop come the checks across options (operands, --min
 * against --max, the date order, the action rules). UsageText joins the search part with the
 * action options' part.
 */
#include "cli/cliargs.h"
#include "cli/cliactions.h"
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
// Looked up by exact, case-sensitive match in SubcommandNamed; a word not in the table is an
// unknown subcommand.
constexpr std::array kSubcommands{
    Named{"duplicates", Subcommand::Duplicates}, Named{"hogs", Subcommand::Hogs},
    Named{"dates", Subcommand::Dates}, Named{"folders", Subcommand::Folders},
    Named{"temp", Subcommand::Temp}, Named{"caches", Subcommand::Caches},
    Named{"stats", Subcommand::Stats}, Named{"restore", Subcommand::Restore},
    Named{"unzip-list", Subcommand::UnzipList}};

// "2026-05-25": the start of that day, local time.
std::optional<DateTime> ParseDay(std::string_view text) {
    int y = 0, m = 0, d = 0;
    // Only the exact shape YYYY-MM-DD passes; "2026-5-25" is 9 characters and is refused here.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    // from_chars must use all n characters, so "2026-0x-25" fails. A sign that from_chars accepts,
    // as in "-1", yields a negative value that the range checks below refuse.
    const auto number = [&](size_t at, size_t n, int& into) {
        return std::from_chars(text.data() + at, text.data() + at + n, into).ptr == text.data() + at + n;
    };
    if (!number(0, 4, y) || !number(5, 2, m) || !number(8, 2, d)) return std::nullopt;
    if (y < 1601 || m < 1 || m > 12 || d < 1 || d > 31) return std::nullopt;
    const DateTime day = EncodeDateTime(y, m, d);
    // 31 February and the like do not survive the round trip.
    int yy = 0, mm = 0, dd = 0;
    // All three parts must come back unchanged from the encoded day; if any differs, the day named
    // no real date.
    DecodeDate(day, yy, mm, dd);
    if (yy != y || mm != m || dd != d) return std::nullopt;
    return day;
}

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

// Linear scan for an exact name; nothing for an unknown word, and the caller then lists the valid
// names.
std::optional<MatchMode> MatchNamed(std::string_view word) {
    for (const MatchName& m : kMatchNames)
        if (m.name == word) return m.mode;
    return std::nullopt;
}

std::string Quoted(std::string_view word) { return "'" + std::string(word) + "'"; }

// The subcommands that walk folders (and so take --hidden and --threads).
bool Walks(Subcommand command) {
    return command != Subcommand::Caches && command != Subcommand::Restore &&
           command != Subcommand::UnzipList;
}

// The options of caches and restore: nothing when `name` is none of them for
// this subcommand, else what taking it went wrong with (nothing: taken).
template <typename Value, typename Flag>
std::optional<std::optional<UsageError>> TakeArchiveOption(CliRequest& request,
                                                           const std::string& name,
                                                           const Value& value, const Flag& flag) {
    // `value` is the parse loop's lambda, so calling it takes the next word when no "=value" was
    // attached.
    const auto path = [&](std::optional<std::string>& into) -> std::optional<UsageError> {
        const std::optional<std::string> v = value();
        if (!v || v->empty()) return UsageError{"option " + Quoted(name) + " needs a value"};
        into = *v;
        return std::nullopt;
    };
    if (request.command == Subcommand::Caches && name == "--days") {
        // "--days 7" gives 7. "--days 7d" stops the parse before the 'd', and "--days -1" gives a
        // negative count; both are refused. A missing value is refused as well.
        const std::optional<std::string> v = value();
        int64_t days = -1;
        if (!v || std::from_chars(v->data(), v->data() + v->size(), days).ptr != v->data() + v->size() ||
            days < 0)
            return UsageError{"option '--days' needs a number of days (0 or more)"};
        request.days = days;
        return std::optional<UsageError>{};
    }
    // Every option after --days belongs to restore only; for any other subcommand the empty outer
    // result lets the later branches try the name.
    if (request.command != Subcommand::Restore) return std::nullopt;
    if (name == "--to") return path(request.restoreTo);
    if (name == "--password-file") return path(request.passwordFile);
    if (name == "--replace") return flag(request.replace);
    return std::nullopt;
}

// The words that are no option: folders, one archive, or none.
std::optional<UsageError> OperandProblem(CliRequest& request) {
    // Stats may change the request: with no folder it gets the working folder ".".
    switch (request.command) {
    case Subcommand::Caches:
        if (!request.folders.empty())
            return UsageError{"caches takes no folder (it lists the cache folders the "
                              "cache window keeps)"};
        return std::nullopt;
    case Subcommand::Stats:
        if (request.folders.empty()) request.folders.emplace_back(".");
        return std::nullopt;
    case Subcommand::Restore:
    case Subcommand::UnzipList:
        if (request.folders.empty()) return UsageError{"no archive given"};
        if (request.folders.size() > 1)
            return UsageError{"one archive at a time (" + Quoted(request.folders[1]) + " is one more)"};
        return std::nullopt;
    default:
        if (request.folders.empty()) return UsageError{"no folder given"};
        return std::nullopt;
    }
}

} // namespace

std::optional<Subcommand> SubcommandNamed(std::string_view word) {
    for (const Named& n : kSubcommands)
        if (n.name == word) return n.command;
    return std::nullopt;
}

// Parses a size such as "1.5G": the number 1.5 and the suffix "g" (power 3) give 1.5 × 1024³ =
// 1610612736 bytes. Suffixes ignore case, so "10MiB" works. Returns nothing for a bad number, an
// unknown suffix such as " m" with a space, or a size too large for int64.
std::optional<int64_t> ParseSize(std::string_view text) {
    // The number: digits with at most one decimal point.
    size_t end = 0;
    bool point = false;
    // The scan stops at a second point, so in "1.2.3" the number is "1.2" and ".3" becomes the
    // suffix, which no unit matches.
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
        // A bare number is bytes (power 0): "4096" gives 4096, and "250K" gives 250 × 1024 =
        // 256000.
        const double bytes = value * std::pow(1024.0, unit.power);
        // The check is made in double before the cast, so a value at or above the int64 maximum
        // cannot overflow the conversion.
        if (!(bytes < static_cast<double>(std::numeric_limits<int64_t>::max()))) return std::nullopt;
        // Rounded to the nearest byte: "0.5K" gives 512, and "1.0001" gives 1.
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
    // `i` also moves forward inside `value`, when an option takes the following word as its value.
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& word = args[i];
        // A lone "-" and every word after "--" are operands, like any word that does not begin
        // with '-'.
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
        // Only long options split at '='. "-q=x" stays whole, so no branch in this function takes
        // it.
        if (const size_t equals = word.find('='); word.starts_with("--") && equals != std::string::npos) {
            name = word.substr(0, equals);
            attached = word.substr(equals + 1);
        }
        // An attached value wins; otherwise the next word is taken whatever it is, so "--pattern
        // -x" gives the pattern "-x". At the end of the words there is no value, and each branch
        // reports that.
        const auto value = [&]() -> std::optional<std::string> {
            if (attached) return attached;
            if (i + 1 < args.size()) return args[++i];
            return std::nullopt;
        };
        // A flag given "=value" is an error: "--quiet=yes" is refused.
        const auto flag = [&](bool& into) -> std::optional<UsageError> {
            if (attached) return UsageError{"option " + Quoted(name) + " takes no value"};
            into = true;
            return std::nullopt;
        };
        std::optional<UsageError> error;
        // The branches are tried in order. An option that does not fit this subcommand, such as
        // --min for dates, drops through to ParseActionOption and otherwise ends as an unknown
        // option.
        if (name == "-h" || name == "--help") {
            error = flag(request.help);
        } else if (name == "-q" || name == "--quiet") {
            error = flag(request.quiet);
        } else if (name == "--hidden" && Walks(request.command)) {
            error = flag(request.hidden);
        } else if (name == "--bytes") {
            error = flag(request.rawBytes);
        } else if ((name == "--json" || name == "--csv") && request.command != Subcommand::Restore) {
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
        } else if ((name == "--min" || name == "--max") &&
                   (request.command == Subcommand::Duplicates || request.command == Subcommand::Hogs)) {
            const std::optional<std::string> v = value();
            const std::optional<int64_t> size = v ? ParseSize(*v) : std::nullopt;
            if (!size)
                error = UsageError{v ? "invalid size " + Quoted(*v) +
                                           " (a number, optionally followed by K, M, G or T)"
                                     : "option " + Quoted(name) + " needs a value"};
            else (name == "--min" ? request.minSize : request.maxSize) = *size;
        } else if (name == "--pattern" && Walks(request.command) &&
                   request.command != Subcommand::Folders && request.command != Subcommand::Stats) {
            const std::optional<std::string> v = value();
            if (!v || v->empty()) error = UsageError{"option '--pattern' needs a value"};
            else if (request.command == Subcommand::Temp) request.tempPatterns.push_back(*v);
            else request.pattern = *v;
        } else if ((name == "--accessed" || name == "--created" || name == "--modified") &&
                   request.command == Subcommand::Dates) {
            bool set = false;
            error = flag(set);
            request.what = name == "--accessed" ? DateWhat::Accessed
                           : name == "--created" ? DateWhat::Created
                                                 : DateWhat::Modified;
        } else if ((name == "--before" || name == "--after") && request.command == Subcommand::Dates) {
            const std::optional<std::string> v = value();
            const std::optional<DateTime> day = v ? ParseDay(*v) : std::nullopt;
            if (!day)
                error = UsageError{v ? "invalid date " + Quoted(*v) + " (YYYY-MM-DD)"
                                     : "option " + Quoted(name) + " needs a value"};
            else (name == "--before" ? request.before : request.after) = *day;
        } else if (name == "--all" && request.command == Subcommand::Folders) {
            bool set = false;
            error = flag(set);
            request.folderMode = FolderHogMode::All;
        } else if (const std::optional<std::optional<UsageError>> taken =
                       TakeArchiveOption(request, name, value, flag)) {
            error = *taken;
        } else if (name == "--threads" && Walks(request.command)) {
            const std::optional<std::string> v = value();
            unsigned threads = 0;
            // The whole word must be a number from 1 to 64; "8x" and "0" are refused.
            const bool ok = v && std::from_chars(v->data(), v->data() + v->size(), threads).ptr ==
                                     v->data() + v->size() && threads >= 1 && threads <= 64;
            if (!ok) error = UsageError{"option '--threads' needs a number from 1 to 64"};
            else request.threads = threads;
        } else if (!ParseActionOption(request, name, attached, value, error)) {
            error = UsageError{"unknown option " + Quoted(word)};
        }
        if (error) return *error;
    }
    // Help returns before the operand checks, so "quillon restore --help" needs no archive.
    if (request.help) return request;
    if (const std::optional<UsageError> wrong = OperandProblem(request)) return *wrong;
    // For example "--min 10M --max 1M" is refused. Equal sizes pass.
    if (request.minSize && request.maxSize && *request.minSize > *request.maxSize)
        return UsageError{"the smallest size (--min) is larger than the largest (--max)"};
    if (request.command == Subcommand::Dates && !request.before && !request.after)
        return UsageError{"dates needs --before DATE, --after DATE or both"};
    // The comparison is by day, so an --after equal to --before passes and selects that one day.
    if (request.before && request.after && DayNumber(*request.after) > DayNumber(*request.before))
        return UsageError{"the --after date lies after the --before date"};
    // The action rules come last, once the subcommand, operands and filters are known to be sound.
    if (std::optional<UsageError> problem = ActionUsageProblem(request)) return *problem;
    return request;
}

namespace {
// The output options without those of a walk.
std::string ExceptWalk(const std::string& options) {
    std::string kept;
    size_t at = 0;
    while (at < options.size()) {
        const size_t end = options.find('\n', at) + 1;
        const std::string line = options.substr(at, end - at);
        if (!line.starts_with("  --hidden") && !line.starts_with("  --threads")) kept += line;
        at = end;
    }
    return kept;
}

// The search part of each subcommand's help. Restore's text is written out in full because it
// takes neither --json, --csv, --hidden nor --threads, matching what the parser accepts.
std::string SearchUsageText(Subcommand command) {
    const std::string output =
        "  --hidden         also enter folders whose name begins with a dot\n"
        "  --json           JSON Lines, one line per file or folder\n"
        "  --csv            CSV with a header line\n"
        "  --bytes          sizes as plain numbers of bytes\n"
        "  -q, --quiet      no progress line and no summary\n"
        "  --threads N      walker threads (default: the cores, at most 8)\n"
        "  -h, --help       show this help\n";
    const std::string sizes =
        "  --pattern GLOB   only files whose name matches (default *.*)\n"
        "  --min SIZE       only files of at least SIZE (4096, 250K, 10M, 1.5G)\n"
        "  --max SIZE       only files of at most SIZE\n";
    const std::string never =
        "A search never leaves the file system of the folder it starts in.\n\nOptions:\n";
    switch (command) {
    case Subcommand::Duplicates:
        return "Usage: quillon duplicates [options] FOLDER...\n\n"
               "Lists the files that are copies of each other, group after group.\n" +
               never +
               "  --match MODE     what makes two files copies: name (default), name-size,\n"
               "                   name-size-time, size, size-time, size-type, type-time,\n"
               "                   contents\n"
               "  --contents       the same as --match contents: equal bytes\n"
               "  (empty files are left out unless --min 0 is given)\n" +
               sizes + output;
    case Subcommand::Hogs:
        return "Usage: quillon hogs [options] FOLDER...\n\nLists files largest first.\n" + never +
               sizes + output;
    case Subcommand::Dates:
        return "Usage: quillon dates [options] --before DATE|--after DATE FOLDER...\n\n"
               "Lists the files whose time falls on or before, on or after, or between\n"
               "days (YYYY-MM-DD; both --after and --before: between them).\n" +
               never +
               "  --modified       the time of the last change (default)\n"
               "  --accessed       the time of the last access\n"
               "  --created        the time of creation (files without one pass --before only)\n"
               "  --before DATE    on or before the day\n"
               "  --after DATE     on or after the day\n"
               "  --pattern GLOB   only files whose name matches (default *.*)\n" +
               output;
    case Subcommand::Folders:
        return "Usage: quillon folders [options] FOLDER...\n\n"
               "Lists folders largest first: each folder right under a folder given, with\n"
               "everything below it, or with --all every folder with what lies directly in it.\n" +
               never + "  --all            every folder\n" + output;
    case Subcommand::Temp:
        return "Usage: quillon temp [options] FOLDER...\n\n"
               "Lists temporary files (the quick clean's patterns, or those given), largest\n"
               "first; nothing inside a trash.\n" +
               never + "  --pattern GLOB   a pattern such as *.tmp; may be given again\n" + output;
    case Subcommand::Caches:
        return "Usage: quillon caches [options]\n\n"
               "Lists the browser cache folders the cache window keeps (never saved: the\n"
               "caches of the browsers installed here), each with its files and their bytes.\n"
               "Only the files right in each folder count, as the window clears them.\n\nOptions:\n"
               "  --days N         only files not accessed for at least N days (default 0: all)\n" +
               ExceptWalk(output);
    case Subcommand::Stats:
        return "Usage: quillon stats [options] [FOLDER...]\n\n"
               "Counts the files below the folders (default: the working folder) as the\n"
               "statistics window does: totals, file types, size classes, ages, attributes,\n"
               "for one folder the space lost to partly filled clusters, and the files\n"
               "Quillon has deleted, sent to the trash and zipped so far.\n" +
               never + output;
    case Subcommand::Restore:
        return "Usage: quillon restore [options] ARCHIVE\n\n"
               "Restores every file of a Quillon backup archive to its original place (the\n"
               "root of the drive the archive's name names) or below another folder. A file\n"
               "already there is kept unless --replace is given; nothing is ever written\n"
               "outside the folder restored into, through a link or over a folder.\n\nOptions:\n"
               "  --to FOLDER      restore below FOLDER (made when missing)\n"
               "  --replace        replace files that are already there\n"
               "  --password-file FILE\n"
               "                   the password of encrypted items: the file's first line\n"
               "                   (without it, a terminal asks, without echo)\n"
               "  --bytes          sizes as plain numbers of bytes\n"
               "  -q, --quiet      no progress line and no summary\n"
               "  -h, --help       show this help\n";
    case Subcommand::UnzipList:
        return "Usage: quillon unzip-list [options] ARCHIVE\n\n"
               "Lists the items of a Quillon backup archive: stored path, size, date and the\n"
               "place a restore without --to puts it.\n\nOptions:\n" +
               ExceptWalk(output);
    }
    // Reached only by a Subcommand value that none of the cases above names; the help is then
    // empty.
    return {};
}

} // namespace

// The action options' text follows the search part, so both share one usage message.
std::string UsageText(Subcommand command) {
    return SearchUsageText(command) + ActionUsageText(command);
}

} // namespace quillon
