// quillon caches: the cache window's folders with the files a clear would take.
#include "cleanup/cachefolders.h"
#include "cli/clioutput.h"
#include "cli/clirecords.h"
#include "cli/clitools.h"
#include "platform/browsers.h"
#include "platform/paths.h"
#include "platform/terminal.h"
#include "shell/settings.h"

namespace quillon {

namespace {

const char* StateName(CacheFolderState state) {
    switch (state) {
    case CacheFolderState::Read: return "read";
    case CacheFolderState::Missing: return "missing";
    case CacheFolderState::Unreadable: return "unreadable";
    case CacheFolderState::Repeated: return "repeated";
    }
    return "";
}

// The browser a folder belongs to: as listed, else as resolved.
std::string BrowserOf(const std::string& folder) {
    std::string named = BrowserOfCacheFolder(folder);
    if (named.empty() && FolderExists(folder)) named = BrowserOfCacheFolder(CanonicalPath(folder));
    return named;
}

} // namespace

int RunCaches(const CliRequest& request, const CliStreams& io) {
    // The window's list: the one it saved, or (never saved) the caches of the
    // browsers installed natively.
    const std::optional<std::vector<std::string>> stored = ReadCacheFolders(SettingsStore::Main());
    const std::vector<std::string> listed =
        stored ? *stored : DiscoverCacheFolders(BrowserInstalls::Native);
    const CacheClear clear = CollectCacheFiles(listed, request.days, Now());

    bool failed = false;
    // The path last, as in every other list; the state only for programs.
    RecordWriter writer(request.format, {{"files", "FILES", true},
                                         {"size", "SIZE", true},
                                         {"browser", "BROWSER"},
                                         {"folder", "FOLDER"},
                                         {"state", ""}});
    const bool people = request.format == OutputFormat::Table;
    for (const CacheFolderTally& tally : clear.folders) {
        if (tally.state == CacheFolderState::Unreadable) {
            const std::optional<std::string> why = FolderOpenProblem(tally.folder);
            WriteText(io.err, "quillon: " + tally.folder + ": " +
                                  why.value_or("could not be read") + "\n");
            failed = true;
        }
        // On the table a folder that is not there or repeats another counts nothing.
        if (people && (tally.state == CacheFolderState::Missing ||
                       tally.state == CacheFolderState::Repeated))
            continue;
        const std::string browser = BrowserOf(tally.folder);
        const std::string files =
            tally.state == CacheFolderState::Unreadable
                ? std::string("?")
                : NumberText(static_cast<int64_t>(tally.files));
        writer.add({{static_cast<qint64>(tally.files), static_cast<qint64>(tally.bytes),
                     QString::fromStdString(browser), PathValue(tally.folder),
                     StateName(tally.state)},
                    {files, SizeText(tally.bytes, request.rawBytes), browser,
                     DisplayPath(tally.folder).toStdString(), {}}});
    }
    if (!writer.write(io.out)) {
        WriteText(io.err, "quillon: could not write the list\n");
        return 1;
    }
    if (people && !request.quiet) {
        const int64_t files = static_cast<int64_t>(clear.files.size());
        std::string summary =
            writer.empty() ? std::string("No cache folders found.\n")
                          : CountText(files, "file", "files") + ", " +
                                SizeText(clear.bytes, request.rawBytes) + " in all";
        if (!writer.empty()) {
            if (request.days > 0)
                summary += " (not accessed for " + std::to_string(request.days) +
                           (request.days == 1 ? " day)" : " days)");
            summary += "\n";
        }
        WriteText(io.out, summary);
    }
    return failed ? 1 : 0;
}

} // namespace quillon
