#include "cli/cli.h"
#include "cli/cliargs.h"
#include "cli/clioutput.h"
#include "finders/filesearch.h"
#include "platform/terminal.h"
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <variant>

namespace quillon {

namespace {

void Print(std::FILE* stream, const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stream);
}

FileSearchCriteria CriteriaOf(const CliRequest& request, std::vector<std::string> roots) {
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
    c.content.threads = request.threads;
    c.roots = std::move(roots);
    return c;
}

// Runs the search on a thread of its own while this one keeps the progress
// line (about ten times a second) up to date.
FileSearchResult RunWithProgress(FileSearch& search, const CliStreams& io, bool showProgress) {
    FileSearchResult result;
    std::exception_ptr failure;
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    std::thread worker([&] {
        try {
            result = search.run();
        } catch (...) {
            failure = std::current_exception();
        }
        const std::lock_guard lock(mutex);
        done = true;
        ended.notify_all();
    });
    bool shown = false;
    {
        std::unique_lock lock(mutex);
        while (!ended.wait_for(lock, std::chrono::milliseconds(100), [&] { return done; })) {
            if (!showProgress) continue;
            Print(io.err, "\r\033[K" + ProgressLine(search));
            std::fflush(io.err);
            shown = true;
        }
    }
    worker.join();
    if (shown) Print(io.err, "\r\033[K");
    if (failure) std::rethrow_exception(failure);
    return result;
}

} // namespace

int RunCommandLine(const std::vector<std::string>& args, const CliStreams& io) {
    const auto parsed = ParseCommandLine(args);
    if (const auto* usage = std::get_if<UsageError>(&parsed)) {
        const bool named = !args.empty() && SubcommandNamed(args[0]);
        Print(io.err, "quillon: " + usage->message + "\n" +
                          (named ? "Try 'quillon " + args[0] + " --help'.\n"
                                 : "Try 'quillon --help'.\n"));
        return 2;
    }
    const CliRequest& request = std::get<CliRequest>(parsed);
    if (request.help) {
        Print(io.out, UsageText(request.command));
        return 0;
    }

    // Every folder is looked at first: one that cannot be searched is named
    // with the system's reason, and the others are searched all the same.
    bool failed = false;
    std::vector<std::string> roots;
    for (const std::string& folder : request.folders) {
        const std::string root = AbsoluteFolder(folder);
        if (const std::optional<std::string> problem = FolderOpenProblem(root)) {
            Print(io.err, "quillon: " + folder + ": " + *problem + "\n");
            failed = true;
            continue;
        }
        roots.push_back(root);
    }
    if (roots.empty()) return 1;

    FileStore store;
    FileSearch search(CriteriaOf(request, roots), store);
    FileSearchResult result;
    try {
        result = RunWithProgress(search, io, io.progress && !request.quiet);
    } catch (const std::exception& e) {
        Print(io.err, std::string("quillon: ") + e.what() + "\n");
        return 1;
    }
    for (size_t i : result.walked.unopened) {
        Print(io.err, "quillon: " + roots[i] + ": could not be opened\n");
        failed = true;
    }
    if (result.walked.end == WalkEnd::ListFull) {
        Print(io.err, "quillon: too many files: the list is incomplete\n");
        failed = true;
    }
    if (result.outOfMemory) {
        Print(io.err, "quillon: not enough memory to compare the contents of every file: only "
                      "the groups decided so far are listed\n");
        failed = true;
    }
    if (result.unreadable > 0)
        Print(io.err, "quillon: " + std::to_string(result.unreadable) +
                          (result.unreadable == 1 ? " file could not be read and was left out\n"
                                                  : " files could not be read and were left out\n"));

    const Listing listing = ListingOf(store, request, result);
    if (!WriteListing(listing, request, io.out)) {
        Print(io.err, "quillon: could not write the list\n");
        return 1;
    }
    if (!request.quiet && request.format == OutputFormat::Table)
        Print(io.out, SummaryLine(listing, request));
    return failed ? 1 : 0;
}

} // namespace quillon
