/*
 * Reads and writes folders.txt, and answers whether a path is protected by looking it up in three
 * sorted lists of normalised folder texts. GetSearchPath gathers the raw texts and hands their
 * normalisation to a worker through a future. settled waits for that result before any lookup or
 * accessor uses the lists, and abandonPending stops an older worker before a new build starts.
 * IsProtectedFolder checks the system list, then the search path list, then the full list, and
 * caches its last answer.
 */
#include "shell/protected.h"
#include "platform/paths.h"
#include "platform/textcase.h"
#include "shell/dialogs.h"
#include <algorithm>

namespace quillon {

QString ProtectionReasonText(std::optional<ProtectionReason> reason) {
    if (!reason) return {};
    switch (*reason) {
    case ProtectionReason::InSystemFolder: return QStringLiteral("in the system folders");
    case ProtectionReason::InSearchPath: return QStringLiteral("in the search path");
    case ProtectionReason::Referenced:
        return QStringLiteral("referenced by the installed software");
    }
    // Reached only for a value outside the enumerators.
    return {};
}

std::string NormaliseFolderText(const std::string& folder) {
    std::string text = CanonicalPath(folder);
    // For example, "/usr/bin" becomes "/usr/bin/"; the trailing '/' makes prefix checks stop at
    // folder boundaries.
    if (text.empty() || text.back() != '/') text += '/';
    return text;
}

namespace {

bool blankLine(std::string_view line) {
    // An empty line also counts as blank.
    return std::all_of(line.begin(), line.end(),
                       [](char c) { return c == ' ' || c == '\r' || c == '\n' || c == '\b'; });
}

void sortUnique(std::vector<std::string>& list) {
    std::sort(list.begin(), list.end());
    // Sorts in byte order, which the binary searches below rely on.
    list.erase(std::unique(list.begin(), list.end()), list.end());
}

bool containsExact(const std::vector<std::string>& sorted, const std::string& text) {
    return std::binary_search(sorted.begin(), sorted.end(), text);
}

// Folder mode: an entry equal to the folder or lying below it.
bool hasEntryAtOrBelow(const std::vector<std::string>& sorted, const std::string& folder) {
    const auto it = std::lower_bound(sorted.begin(), sorted.end(), folder);
    // Entries that start with folder sort together from lower_bound on, so the first one decides:
    // "/usr/" finds "/usr/lib/", while "/usrx/" does not match because of the trailing '/'.
    return it != sorted.end() && it->compare(0, folder.size(), folder) == 0;
}

} // namespace

void SortFolderTexts(std::vector<std::string>& folders) {
    std::sort(folders.begin(), folders.end(), FoldedThenBytesLess);
}

std::vector<std::string> ReadFolderListFile(const std::string& file, bool& found) {
    std::vector<std::string> out;
    std::string text;
    found = PathExists(file);
    // A missing or unreadable file gives an empty list.
    if (!found || !ReadWholeFile(file, text)) return out;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string_view line(text.data() + pos, end - pos);
        while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (!blankLine(line)) out.emplace_back(line);
        // Steps past the LF; on the last line without an LF, this leaves the loop.
        pos = end + 1;
    }
    return out;
}

bool WriteFolderListFile(const std::string& file, std::vector<std::string> folders) {
    // An empty list removes the file instead of writing an empty one.
    if (folders.empty()) return RemoveFileIfPresent(file);
    // The list is taken by value, so sorting leaves the caller's vector unchanged.
    SortFolderTexts(folders);
    std::string text;
    for (const std::string& f : folders) {
        text += f;
        text += "\r\n";
    }
    return WriteFileAtomically(file, text);
}

ProtectedFolderList& ProtectedFolderList::Instance() {
    // Function-local static, built on first use.
    static ProtectedFolderList list;
    return list;
}

std::string ProtectedFolderList::ListFile() { return ConfigFolder() + "/folders.txt"; }

ProtectedFolderList::~ProtectedFolderList() { abandonPending(); }

void ProtectedFolderList::abandonPending() {
    if (!pending_.valid()) return;
    // The worker checks the flag before each entry and returns early once it is set.
    stopPending_->store(true);
    pending_.wait();
    // Resetting makes pending_ invalid, so settled goes on returning lists_.
    pending_ = {};
}

const ProtectedFolderList::Lists& ProtectedFolderList::settled() const {
    // get() can run only once; it leaves pending_ invalid, so later calls return lists_ directly.
    if (pending_.valid()) lists_ = pending_.get();
    return lists_;
}

void ProtectedFolderList::GetSearchPath() {
    // Stops any earlier worker first, so its result cannot replace the new lists.
    abandonPending();
    Lists raw;
    listFileMissing_ = false;

    bool found = false;
    raw.all = ReadFolderListFile(ListFile(), found);
    listFileMissing_ = !found;

    // Every search path folder and system folder also joins all, so any folder in windows or
    // searchPath is in all too.
    for (std::string folder : SearchPathFolders()) {
        if (folder.back() != '/') folder += '/';
        raw.all.push_back(folder);
        raw.searchPath.push_back(folder);
    }
    for (std::string folder : {SystemFolder(), WindowsFolder()}) {
        if (folder.back() != '/') folder += '/';
        raw.all.push_back(folder);
        raw.windows.push_back(folder);
    }
    // Emptied now; settled fills it from the worker's result.
    lists_ = {};
    // A fresh flag for each build, shared with the worker so it outlives this member being
    // replaced.
    stopPending_ = std::make_shared<std::atomic<bool>>(false);
    pending_ =
        std::async(std::launch::async, [raw = std::move(raw), stop = stopPending_]() mutable {
            normalise(raw, *stop);
            return std::move(raw);
        });
}

void ProtectedFolderList::normalise(Lists& lists, const std::atomic<bool>& stop) {
    // Each list is normalised and then sorted and deduplicated, since normalising can turn
    // different texts into the same one.
    for (auto* list : {&lists.windows, &lists.searchPath, &lists.all}) {
        for (std::string& entry : *list) {
            if (stop.load(std::memory_order_relaxed)) return;
            entry = NormaliseFolderText(entry);
        }
        sortUnique(*list);
    }
}

void ProtectedFolderList::normalizeExceptionList() {
    settled();
    // A flag that is never set, so this pass runs to the end.
    const std::atomic<bool> never{false};
    normalise(lists_, never);
}

bool ProtectedFolderList::checkExceptionList() const {
    // listFileMissing_ reflects the last GetSearchPath and starts true, so before any build this
    // shows the error.
    if (!listFileMissing_) return true;
    ShowErrorMessage(QStringLiteral(
        "The list of deletion exceptions has not been created yet.  Click on the Build "
        "Non-Delete List button to initialize."));
    return false;
}

std::optional<ProtectionReason> ProtectedFolderList::IsProtectedFolder(const std::string& path,
                                                                       bool isFile) {
    // Waits for the worker, if one is running.
    const Lists& lists = settled();
    // Files of one folder come in runs: the answer for the folder as given is
    // remembered too, so a run costs one normalisation (a realpath), not one a file.
    std::string given = isFile ? ParentFolder(path) : path;
    // The first check compares the text as given, which needs no realpath.
    if (haveLast_ && lastIsFile_ == isFile && given == lastGiven_) {
        return lastReason_;
    }
    const std::string folder = NormaliseFolderText(given);
    // A different text for the same folder, such as one without the trailing '/', still reuses the
    // answer.
    if (haveLast_ && lastIsFile_ == isFile && folder == lastFolder_) {
        lastGiven_ = std::move(given);
        return lastReason_;
    }
    auto hit = [&](const std::vector<std::string>& list) {
        // A file needs its folder listed exactly; a folder matches a listed folder or any entry
        // below it.
        return isFile ? containsExact(list, folder) : hasEntryAtOrBelow(list, folder);
    };
    // The lists are tried in the order windows, searchPath, all, so a system folder reports
    // InSystemFolder even though all holds it too.
    const std::optional<ProtectionReason> reason =
        hit(lists.windows)      ? std::optional(ProtectionReason::InSystemFolder)
        : hit(lists.searchPath) ? std::optional(ProtectionReason::InSearchPath)
        : hit(lists.all)        ? std::optional(ProtectionReason::Referenced)
                                : std::nullopt;
    haveLast_ = true;
    lastIsFile_ = isFile;
    lastFolder_ = folder;
    lastGiven_ = std::move(given);
    lastReason_ = reason;
    return reason;
}

void ProtectedFolderList::forgetLastQuery() {
    haveLast_ = false;
    lastFolder_.clear();
    lastGiven_.clear();
    lastReason_.reset();
}

} // namespace quillon
