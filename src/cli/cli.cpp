/*
 * Runs one command-line request from start to finish. Parsing comes first: usage errors exit with
 * 2, and help is answered at once. Subcommands that need no search are handed to their own
 * runners. For the searches, the folders are checked and turned into roots, and PrepareAction may
 * refuse before any searching starts. The search then runs on a worker thread while this thread
 * draws the progress line. Walk problems are reported, and the found files are either listed or
 * handed to the action. Any root that could not be searched still makes the exit status 1 at the
 * end.
 */
#include "cli/cli.h"
#include "cli/cliactions.h"
#include "cleanup/tempfiles.h"
#include "cleanup/tempsearch.h"
#include "cli/cliargs.h"
#include "cli/clioutput.h"
#include "cli/clitools.h"
#include "finders/datesearch.h"
#include "finders/filesearch.h"
#include "finders/folderhogsearch.h"
#include "platform/eventpump.h"
#include "platform/paths.h"
#include "platform/terminal.h"
#include "shell/settings.h"
#include <chrono>
#include <utility>
#include <variant>

namespace quillon {

namespace {

// Writes the bytes exactly as given and does not flush. RunWithProgress flushes its progress line
// itself.
void Print(std::FILE* stream, const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stream);
}

// Example of the size test: duplicates with only --max 100 become Between 1 and 100. Hogs with
// only --max 100 become AtMost, with 100 stored in low. When both bounds are given, the test is
// Between min and max. With neither, it is AtLeast the fallback.
FileSearchCriteria FileCriteriaOf(const CliRequest& request, std::vector<std::string> roots) {
    FileSearchCriteria c;
    c.finder = request.command == Subcommand::Duplicates ? FinderMode::Duplicates
                                                         : FinderMode::FileHogs;
    c.match = request.match;
    // Empty files are copies of every other empty file: no copies worth a
    // look, unless the user asks for them with --min 0.
    const int64_t fallbackMin = request.command == Subcommand::Duplicates ? 1 : 0;
    if (request.maxSize && request.minSize) {
        c.sizeTest = SizeFilter::Between;
        c.low = *request.minSize;
        c.high = *request.maxSize;
    } else if (request.maxSize && fallbackMin == 0) {
        c.sizeTest = SizeFilter::AtMost;
        c.low = *request.maxSize;
    } else if (request.maxSize) {
        c.sizeTest = SizeFilter::Between;
        c.low = fallbackMin;
        c.high = *request.maxSize;
    } else {
        c.sizeTest = SizeFilter::AtLeast;
        c.low = request.minSize.value_or(fallbackMin);
    }
    c.walk.mask = request.pattern;
    c.walk.hiddenFolders = request.hidden;
    c.walkThreads = request.threads;
    // The one --threads value sets both the folder walk and the content comparison.
    c.content.threads = request.threads;
    c.roots = std::move(roots);
    return c;
}

// The range is chosen like this: --after with --before gives Between. --after alone gives
// OnOrAfter. Otherwise the range is OnOrBefore the --before date, or kNoDate when neither was
// given. Any unused bound is filled with kNoDate.
DateSearchCriteria DateCriteriaOf(const CliRequest& request, std::vector<std::string> roots) {
    DateSearchCriteria c;
    c.what = request.what;
    if (request.after && request.before)
        c.range = DateRange(DateWhen::Between, *request.after, *request.before);
    else if (request.after)
        c.range = DateRange(DateWhen::OnOrAfter, *request.after, kNoDate);
    else
        c.range = DateRange(DateWhen::OnOrBefore, request.before.value_or(kNoDate), kNoDate);
    c.walk.mask = request.pattern;
    c.walk.hiddenFolders = request.hidden;
    c.walkThreads = request.threads;
    c.roots = std::move(roots);
    return c;
}

TempFileCriteria TempCriteriaOf(const CliRequest& request, std::vector<std::string> roots) {
    TempFileCriteria c;
    // When no pattern is given, the stored patterns from the main settings are used. Patterns
    // given on the command line replace the stored ones completely rather than adding to them.
    if (request.tempPatterns.empty()) {
        c.patterns = ReadTempPatterns(SettingsStore::Main());
    } else {
        for (const std::string& pattern : request.tempPatterns)
            c.patterns << QString::fromStdString(pattern);
    }
    c.hiddenFolders = request.hidden;
    c.walkThreads = request.threads;
    c.roots = std::move(roots);
    return c;
}

// Runs `run` on a thread of its own while this one keeps the progress line
// (about ten times a second) up to date.
template <typename Result>
Result RunWithProgress(const std::function<Result()>& run, const std::function<std::string()>& line,
                       const CliStreams& io, bool showProgress) {
    // Result must be default-constructible. It is overwritten by whatever run returns.
    Result result{};
    bool shown = false;
    bool first = true;
    RunWithTurns([&] { result = run(); },
                 [&] {
                     // The first turn comes before any work: nothing to show yet.
                     if (std::exchange(first, false) || !showProgress) return;
                     // "\r\033[K" moves to the start of the line and erases it, so each update
                     // overwrites the previous one instead of adding a new line.
                     Print(io.err, "\r\033[K" + line());
                     std::fflush(io.err);
                     shown = true;
                 },
                 {}, std::chrono::milliseconds(100));
    // The last progress line is erased only if one was drawn, so the listing that follows starts
    // on a clean line.
    if (shown) Print(io.err, "\r\033[K");
    return result;
}

// What every search may end with besides its list; true when it counts as a failure.
bool ReportWalk(const RootsWalked& walked, const std::vector<std::string>& roots, bool full,
                const CliStreams& io) {
    bool failed = false;
    // Each entry of `unopened` is an index into `roots`. Every root that could not be opened is
    // named, not just the first.
    for (size_t i : walked.unopened) {
        Print(io.err, "quillon: " + roots[i] + ": could not be opened\n");
        failed = true;
    }
    // The folder search reports a full list through `full`; the other searches report it through
    // the walk's end.
    if (full || walked.end == WalkEnd::ListFull) {
        Print(io.err, "quillon: too many files: the list is incomplete\n");
        failed = true;
    }
    return failed;
}

// A list of files: written, and its summary after a table.
bool WriteFiles(const Listing& listing, const CliRequest& request, const CliStreams& io) {
    if (!WriteListing(listing, request, io.out)) {
        Print(io.err, "quillon: could not write the list\n");
        return false;
    }
    // The summary line follows only a table and only when not quiet, so machine-readable formats
    // hold nothing but records.
    if (!request.quiet && request.format == OutputFormat::Table)
        Print(io.out, SummaryLine(listing, request));
    return true;
}

// A list of files written, or acted on when an action is asked for; false
// when that failed.
bool FinishFiles(const Listing& listing, const CliRequest& request, const CliStreams& io) {
    // With no action the list is only written. Any action result other than exit status 0 counts
    // as a failure.
    if (request.action.action == CliAction::None) return WriteFiles(listing, request, io);
    return RunListingAction(listing, request, io) == 0;
}

} // namespace

// Each folder is made absolute before it is checked. A failure sets *failed but does not stop the
// loop, so the other folders are still searched.
std::vector<std::string> SearchableRoots(const CliRequest& request, const CliStreams& io,
                                         bool* failed) {
    // Every folder is looked at first: one that cannot be searched is named
    // with the system's reason, and the others are searched all the same.
    std::vector<std::string> roots;
    for (const std::string& folder : request.folders) {
        const std::string root = AbsoluteFolder(folder);
        if (const std::optional<std::string> problem = FolderOpenProblem(root)) {
            Print(io.err, "quillon: " + folder + ": " + *problem + "\n");
            *failed = true;
            continue;
        }
        roots.push_back(root);
    }
    // The folders right under /a and those right under /a/b are rows of
    // their own; every other listing would hold the files below /a/b twice.
    if (request.command == Subcommand::Folders && request.folderMode == FolderHogMode::Main)
        return roots;
    return OutermostFolders(roots, request.hidden);
}

int RunCommandLine(const std::vector<std::string>& args, const CliStreams& io) {
    const auto parsed = ParseCommandLine(args);
    if (const auto* usage = std::get_if<UsageError>(&parsed)) {
        // The hint names the subcommand's own help when the first word was a known subcommand.
        const bool named = !args.empty() && SubcommandNamed(args[0]);
        Print(io.err, "quillon: " + usage->message + "\n" +
                          (named ? "Try 'quillon " + args[0] + " --help'.\n"
                                 : "Try 'quillon --help'.\n"));
        return 2;
    }
    const CliRequest& request = std::get<CliRequest>(parsed);
    // Help is answered before any folder is checked or any work is done.
    if (request.help) {
        Print(io.out, UsageText(request.command));
        return 0;
    }
    try {
        // These subcommands need no searchable roots, so they are answered before any folder is
        // checked. An exception from any of them becomes a message and exit status 1.
        switch (request.command) {
        case Subcommand::Caches: return RunCaches(request, io);
        case Subcommand::Stats: return RunStats(request, io);
        case Subcommand::Restore: return RunRestore(request, io);
        case Subcommand::UnzipList: return RunUnzipList(request, io);
        default: break;
        }
    } catch (const std::exception& e) {
        Print(io.err, std::string("quillon: ") + e.what() + "\n");
        return 1;
    }

    bool failed = false;
    const std::vector<std::string> roots = SearchableRoots(request, io, &failed);
    // Every folder failed and has already been reported: there is nothing to search.
    if (roots.empty()) return 1;
    // This runs before the search, so a request that would be refused (no terminal to ask, no
    // protected-folder list) costs no search time.
    if (const std::optional<int> refused = PrepareAction(request, io)) return *refused;
    // The progress line is shown only when the streams allow it and --quiet was not given.
    const bool progress = io.progress && !request.quiet;

    try {
        switch (request.command) {
        case Subcommand::Duplicates:
        case Subcommand::Hogs: {
            // The listing reads its paths from this store, so the store must outlive FinishFiles
            // within this block.
            FileStore store;
            FileSearch search(FileCriteriaOf(request, roots), store);
            FileSearchResult result = RunWithProgress<FileSearchResult>(
                [&] { return search.run(); }, [&] { return ProgressLine(search); }, io, progress);
            // ReportWalk is evaluated first, so its messages always print. The `|| failed` keeps
            // any failure already recorded for the roots.
            failed = ReportWalk(result.walked, roots, false, io) || failed;
            if (result.outOfMemory) {
                Print(io.err, "quillon: not enough memory to compare the contents of every file: "
                              "only the groups decided so far are listed\n");
                failed = true;
            }
            // Unreadable files are reported, but they do not set the exit status.
            if (result.unreadable > 0)
                Print(io.err, "quillon: " + std::to_string(result.unreadable) +
                                  (result.unreadable == 1
                                       ? " file could not be read and was left out\n"
                                       : " files could not be read and were left out\n"));
            // A failed write or action returns at once with status 1.
            if (!FinishFiles(FileListingOf(store, request, result), request, io)) return 1;
            break;
        }
        case Subcommand::Dates:
        case Subcommand::Temp: {
            FileStore store;
            FoundFiles found;
            if (request.command == Subcommand::Dates) {
                DateSearch search(DateCriteriaOf(request, roots), store);
                found = RunWithProgress<FoundFiles>([&] { return search.run(); },
                                                    [&] { return ProgressLine(search.control()); },
                                                    io, progress);
            } else {
                TempFileSearch search(TempCriteriaOf(request, roots), store);
                found = RunWithProgress<FoundFiles>([&] { return search.run(); },
                                                    [&] { return ProgressLine(search.control()); },
                                                    io, progress);
            }
            failed = ReportWalk(found.walked, roots, false, io) || failed;
            // Files by date are listed as found; temporary files largest first.
            const bool bySize = request.command == Subcommand::Temp;
            if (!FinishFiles(PlainListingOf(store, std::move(found.rows), bySize), request, io))
                return 1;
            break;
        }
        case Subcommand::Folders: {
            FolderHogCriteria c;
            c.mode = request.folderMode;
            c.hiddenFolders = request.hidden;
            c.walkThreads = request.threads;
            // This copies the roots because `roots` is still needed afterwards for ReportWalk.
            c.roots = roots;
            FolderHogSearch search(std::move(c));
            const FolderHogResult result = RunWithProgress<FolderHogResult>(
                [&] { return search.run(); }, [&] { return ProgressLine(search.control()); }, io,
                progress);
            // Here `result.full` is passed, because this search reports a full list separately
            // from the walk's end.
            failed = ReportWalk(result.walked, roots, result.full, io) || failed;
            if (!WriteFolders(result.rows, request, io.out)) {
                Print(io.err, "quillon: could not write the list\n");
                return 1;
            }
            break;
        }
        // The non-search subcommands already returned in the first switch.
        default: // answered above
            break;
        }
    } catch (const std::exception& e) {
        // An exception from a search, or from listing and acting on its results, becomes a message
        // and exit status 1.
        Print(io.err, std::string("quillon: ") + e.what() + "\n");
        return 1;
    }
    // A run can succeed in listing and still exit with 1, for example when a root was unreadable
    // or the file list filled up.
    return failed ? 1 : 0;
}

} // namespace quillon
