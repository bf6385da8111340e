/*
 * Keeps the internet cache folder list in the settings store, finds browser cache folders on the
 * machine, and collects the files old enough to clear. CollectCacheFiles walks the listed folders
 * in order and gives each one a tally. A folder that is gone, already read under its resolved
 * path, or unreadable is marked and skipped. From the rest it keeps every file whose last access
 * is at least the given number of days old, with totals per folder and overall.
 */
#include "cleanup/cachefolders.h"
#include "platform/browsers.h"
#include "platform/listing.h"
#include "platform/paths.h"
#include "shell/routines.h"
#include "shell/settings.h"
#include <algorithm>

namespace quillon {

const char* const kCacheFilesSection = "CacheFiles";

std::optional<std::vector<std::string>> ReadCacheFolders(const SettingsStore& store) {
    // A missing Number reads as the -1 default, so a list never saved gives nullopt, while a saved
    // empty list gives an empty vector.
    if (store.readInteger(kCacheFilesSection, "Number", -1) < 0) return std::nullopt;
    // Only whole paths: a relative one would be taken from wherever the
    // program happens to run.
    std::vector<std::string> folders = store.readList(kCacheFilesSection, {});
    // An empty value fails starts_with as well, so it is dropped with the relative ones.
    std::erase_if(folders, [](const std::string& folder) { return !folder.starts_with('/'); });
    return folders;
}

void WriteCacheFolders(SettingsStore& store, const std::vector<std::string>& folders) {
    store.writeList(kCacheFilesSection, folders);
}

std::vector<std::string> DiscoverCacheFolders(BrowserInstalls installs) {
    std::vector<std::string> folders;
    for (const BrowserCacheFolder& found : FindBrowserCacheFolders(installs))
        folders.push_back(found.folder);
    return folders;
}

std::optional<int64_t> AccessAgeDays(DateTime accessed, DateTime now) {
    if (accessed == kNoDate) return std::nullopt;
    // Whole days between the two calendar days: accessed on day 10 with now on day 40 gives 30.
    return std::max<int64_t>(0, DayNumber(now) - DayNumber(accessed));
}

CacheClear CollectCacheFiles(const std::vector<std::string>& folders, int64_t days, DateTime now) {
    CacheClear clear;
    std::vector<std::string> seen; // resolved folders already read
    std::vector<ListedFile> files;
    for (const std::string& listed : folders) {
        // The tally is added before any check, so every listed folder appears in the result in
        // list order, even one that is skipped.
        CacheFolderTally& tally = clear.folders.emplace_back(CacheFolderTally{listed});
        if (!FolderExists(listed)) { // gone: nothing to clear there
            tally.state = CacheFolderState::Missing;
            continue;
        }
        // The resolved path serves both the duplicate check and the paths of the collected files.
        const std::string folder = CanonicalPath(listed);
        if (std::find(seen.begin(), seen.end(), folder) != seen.end()) {
            tally.state = CacheFolderState::Repeated;
            continue;
        }
        seen.push_back(folder);
        if (!ListRegularFiles(folder, files)) {
            tally.state = CacheFolderState::Unreadable;
            clear.unreadable.push_back(listed);
            continue;
        }
        for (const ListedFile& file : files) {
            const std::optional<int64_t> age = AccessAgeDays(file.facts.accessed, now);
            // A file without a recorded access time is never collected; with days at 0, every file
            // with one is.
            if (!age || *age < days) continue;
            clear.files.push_back({JoinPath(folder, file.name), SeenIdentity(file.facts)});
            clear.bytes += file.facts.size;
            ++tally.files;
            tally.bytes += file.facts.size;
        }
        // Kept in the listed form, not the resolved one, so a running browser can be matched
        // against the path as the user sees it.
        if (tally.files > 0) clear.foldersWithFiles.push_back(listed);
    }
    return clear;
}

} // namespace quillon
