/*
 * Carries out a removal run and words its results. Each file is acted on only after it is looked
 * up again and its identity is checked against what the list or tree walk saw. Each file ends as
 * one FileResult through report(), which keeps the totals and passes it to the caller. Delete,
 * trash and link act file by file. Zip queues files into one archive per drive letter and commits
 * them in batches that grow as the run goes on. After each commit, a file is deleted only if it is
 * still exactly what was read into the archive, and tree folders queued behind a batch are removed
 * with it. finish() commits whatever is still queued and then drops the writers. The free
 * functions turn a run's results into the texts the user sees.
 */
#include "removal/engine.h"
#include "platform/fileops.h"
#include "platform/paths.h"
#include "platform/trash.h"
#include "platform/zip.h"
#include "removal/archive.h"
#include "shell/routines.h"
#include <algorithm>
#include <cerrno>
#include <optional>

namespace quillon {

// One entry of an archive batch: either a file to store (and maybe delete afterwards) or, with
// `folder` set, a tree folder to remove once the files queued before it have been handled.
struct RemovalEngine::Queued {
    bool folder = false; // a tree folder, removed after the files queued before it
    std::string path;
    std::string storedName;
    FileIdentity expected; // what is archived, and what may be deleted afterwards
    mode_t mode = 0;
};

// The state of one drive's archive. `batch` holds the entries queued since the last commit, and
// `batchFiles`/`batchBytes` count only its files. `committedFiles`/`committedBytes` grow with
// every successful commit, and queue() uses them to raise the batch limits.
struct RemovalEngine::Archive {
    char letter = 'C';
    std::string path;
    std::unique_ptr<ZipWriter> writer;
    std::vector<Queued> batch;
    size_t batchFiles = 0;
    int64_t batchBytes = 0;
    size_t committedFiles = 0;
    int64_t committedBytes = 0;
};

namespace {

// Turns an error from reaching a file's folder into a skip reason: only ENOENT means the file
// vanished, while ELOOP and ENOTDIR count as a change.
SkipReason ReasonForMissing(int error) {
    // A folder on the way that is a link or no folder any more is a change
    // as much as a replaced file is.
    if (error == ENOENT) return SkipReason::Vanished;
    return SkipReason::Changed;
}

// The errors that mean a path no longer leads where it did; locate() reports these as skips rather
// than failures.
bool IsMissingError(int error) {
    return error == ENOENT || error == ELOOP || error == ENOTDIR;
}

// Result builders: each fills only the fields its outcome uses. `stored` is set later, by
// deleteCommitted.
FileResult Skipped(const std::string& path, SkipReason reason) {
    FileResult r;
    r.path = path;
    r.outcome = FileOutcome::Skipped;
    r.reason = reason;
    return r;
}

FileResult Failed(const std::string& path, FailedStep step, std::string why) {
    FileResult r;
    r.path = path;
    r.outcome = FileOutcome::Failed;
    r.step = step;
    r.why = std::move(why);
    return r;
}

FileResult Done(const std::string& path, FileOutcome outcome, int64_t bytes) {
    FileResult r;
    r.path = path;
    r.outcome = outcome;
    r.bytes = bytes;
    return r;
}

} // namespace

// One line per result. A stored result says that the archive holds the file but the file stays.
// The reason is appended in parentheses only when `why` is not empty. Any other outcome falls back
// to the bare path.
QString FileResultText(const FileResult& r) {
    const QString path = DisplayPath(r.path);
    const QString why = r.why.empty() ? QString() : " (" + QString::fromUtf8(r.why) + ")";
    switch (r.outcome) {
    case FileOutcome::Failed:
        switch (r.step) {
        case FailedStep::Link: return "Couldn't replace file by a link - " + path + why;
        case FailedStep::Trash: return "Couldn't move file to the trash - " + path + why;
        case FailedStep::Zip: return "Couldn't zip up file - " + path + why;
        case FailedStep::Delete:
        case FailedStep::None: return "Couldn't delete file - " + path + why;
        }
        break;
    case FileOutcome::Skipped:
        if (r.stored) {
            switch (r.reason) {
            case SkipReason::Vanished:
                return "Stored, not deleted - " + path + ": it was no longer there to delete";
            case SkipReason::ChangedWhileStored:
                return "Stored, not deleted - " + path + ": it changed while it was being stored";
            default:
                return "Stored, not deleted - " + path + ": it has changed since it was stored";
            }
        }
        switch (r.reason) {
        case SkipReason::Vanished: return "Left alone - " + path + ": it is no longer there";
        case SkipReason::NotRegularFile: return "Left alone - " + path + ": it is not a regular file";
        case SkipReason::ArchiveOfThisRun:
            return "Left alone - " + path + ": it is a backup archive this run writes";
        case SkipReason::KeptChanged:
            return "Left alone - " + path + ": the copy to keep has changed or gone since it was found";
        case SkipReason::DifferentBytes:
            return "Left alone - " + path + ": its bytes differ from the copy to keep";
        case SkipReason::AlreadyLinked:
            return "Left alone - " + path + ": it is a link to the copy to keep already";
        case SkipReason::ChangedWhileStored:
        case SkipReason::Changed:
        case SkipReason::None: return "Left alone - " + path + ": it has changed since it was found";
        }
        break;
    default: break;
    }
    return path;
}

// "1 file" for exactly one, otherwise the count with thousands grouped by FormatThousands.
QString CountText(int64_t files) {
    return files == 1 ? QStringLiteral("1 file") : QStringLiteral("%1 files").arg(FormatThousands(files));
}

namespace {

// "\n\n<count> <title>:" and a line per file (the first few of a long list);
// empty when there are none.
QString FileListText(const QString& title, const std::vector<FileResult>& files) {
    if (files.empty()) return {};
    // With 20 results, 15 lines are listed and then "... and 5 more".
    constexpr size_t kShown = 15;
    QString text =
        QStringLiteral("\n\n%1 %2:").arg(CountText(static_cast<int64_t>(files.size())), title);
    for (size_t i = 0; i < files.size() && i < kShown; ++i)
        text += "\n" + FileResultText(files[i]);
    if (files.size() > kShown)
        text += QStringLiteral("\n... and %1 more")
                    .arg(FormatThousands(static_cast<int64_t>(files.size() - kShown)));
    return text;
}

} // namespace

QString LeftAloneText(const std::vector<FileResult>& leftAlone) {
    return FileListText(QStringLiteral("left alone"), leftAlone);
}

// Precedence matters: a result with the run's done outcome counts as done first. Any other stored
// result goes to storedOnly, even a failed delete, so it is not counted in `failed`. Unstored
// failures are only counted, and unstored skips are listed.
RunTally TallyResults(const std::vector<FileResult>& results, FileOutcome done) {
    RunTally tally;
    for (const FileResult& r : results) {
        if (r.outcome == done) {
            ++tally.done;
            tally.doneBytes += r.bytes;
        } else if (r.stored) {
            tally.storedOnly.push_back(r);
        } else if (r.outcome == FileOutcome::Failed) {
            ++tally.failed;
        } else if (r.outcome == FileOutcome::Skipped) {
            tally.leftAlone.push_back(r);
        }
    }
    return tally;
}

QString RunSummaryText(RemovalAction action, const std::vector<FileResult>& results,
                       size_t handedOver, const std::string& archiveFolder, bool deleteAfter) {
    // Zip is the remaining action, so it maps to Zipped.
    const FileOutcome done = action == RemovalAction::Delete  ? FileOutcome::Deleted
                             : action == RemovalAction::Trash ? FileOutcome::Trashed
                             : action == RemovalAction::Link  ? FileOutcome::Linked
                                                              : FileOutcome::Zipped;
    const RunTally tally = TallyResults(results, done);
    const int64_t files = tally.done;
    // A file without a result was never reached: the run stopped before it.
    const int64_t failed =
        tally.failed +
        (handedOver > results.size() ? static_cast<int64_t>(handedOver - results.size()) : 0);
    const std::vector<FileResult>& storedOnly = tally.storedOnly;
    const std::vector<FileResult>& leftAlone = tally.leftAlone;
    const QString count = CountText(files), size = FormatThousands(tally.doneBytes);
    // An empty string when nothing failed, so the sentence is simply left out.
    const auto couldNot = [failed](const char* verb) {
        return failed == 0 ? QString()
                           : QStringLiteral("  %1 could not be %2.").arg(CountText(failed), verb);
    };
    switch (action) {
    case RemovalAction::Delete:
        return QStringLiteral("Deleted %1 (%2 bytes).").arg(count, size) + couldNot("deleted") +
               LeftAloneText(leftAlone);
    case RemovalAction::Trash:
        return QStringLiteral("Moved %1 (%2 bytes) to the trash.").arg(count, size) +
               couldNot("moved") + LeftAloneText(leftAlone);
    case RemovalAction::Link:
        return QStringLiteral("Replaced %1 by links, freeing %2 bytes.").arg(count, size) +
               couldNot("replaced") + LeftAloneText(leftAlone);
    case RemovalAction::Zip:
        break;
    }
    const QString folder = "archive zip files in the folder \"" + DisplayPath(archiveFolder) + "\"";
    // When every file handed over was stored, only the short sentence is given, without counts or
    // lists.
    if (files > 0 && static_cast<size_t>(files) == handedOver)
        return (deleteAfter ? "Files deleted and stored in " : "Files stored in ") + folder;
    // Otherwise the counts are given, then the files that were stored but stayed (titled by
    // whether deleting was asked for), then those left alone.
    return (deleteAfter ? QStringLiteral("Deleted %1 (%2 bytes), stored in %3.")
                        : QStringLiteral("Stored %1 (%2 bytes) in %3."))
               .arg(count, size, folder) +
           couldNot("stored") +
           FileListText(deleteAfter ? QStringLiteral("stored but not deleted")
                                    : QStringLiteral("stored, but changed while being read"),
                        storedOnly) +
           LeftAloneText(leftAlone);
}

// Asks once per folder whether links of `kind` can be made there, where the folder is that of each
// copy to replace. Only consecutive pairs in the same folder are skipped, so a folder met again
// after another one is checked again. Returns the first problem, prefixed by the folder as
// displayed.
std::optional<std::string> LinkProblemFor(const std::vector<LinkPair>& pairs, LinkKind kind) {
    FolderResolver resolver;
    std::string lastFolder;
    for (const LinkPair& pair : pairs) {
        const std::string folder = ParentFolder(pair.copy.path);
        if (folder == lastFolder) continue;
        lastFolder = folder;
        std::string name;
        int error = 0;
        const int dirfd = resolver.openParent(pair.copy.path, &name, &error);
        if (dirfd < 0) continue; // that copy is reported when its turn comes
        if (const auto problem = LinkProblem(dirfd, kind))
            return DisplayPath(folder).toStdString() + ": " + *problem;
    }
    return std::nullopt;
}

QString LinkMeaningText(LinkKind kind) {
    return kind == LinkKind::Hard
               ? QStringLiteral("A hard link makes each path the very file kept: a change through "
                                "one path shows through all of them, and they share one owner, "
                                "mode and times.")
               : QStringLiteral("A reflink gives each path a file of its own (its owner, mode and "
                                "times) sharing the kept copy's blocks until either is changed.");
}

RemovalEngine::RemovalEngine(RemovalAction action, RemovalCallbacks callbacks, ZipPlan plan)
    : action_(action), callbacks_(std::move(callbacks)), plan_(std::move(plan)) {}

RemovalEngine::~RemovalEngine() = default;

// Sticky: once the callback reports an abort, every later call answers true without asking again.
// commit() can also set abortSeen_ directly.
bool RemovalEngine::abortRequested() {
    if (!abortSeen_ && callbacks_.aborted && callbacks_.aborted()) abortSeen_ = true;
    return abortSeen_;
}

// Every result of the run passes through here, so the totals and `results_` stay in step.
// `skipped_` counts failures as well as skips, and a stored one also counts as stored-not-deleted.
// The callback sees the result before it is kept.
void RemovalEngine::report(FileResult result) {
    switch (result.outcome) {
    case FileOutcome::Deleted:
        ++totals_.deleted;
        totals_.deletedBytes += result.bytes;
        break;
    case FileOutcome::Trashed:
        ++totals_.trashed;
        totals_.trashedBytes += result.bytes;
        break;
    case FileOutcome::Zipped:
        ++totals_.zipped;
        totals_.zippedBytes += result.bytes;
        break;
    case FileOutcome::Linked:
        ++totals_.linked;
        totals_.linkedBytes += result.bytes;
        break;
    case FileOutcome::Skipped:
    case FileOutcome::Failed:
        ++skipped_;
        if (result.stored) ++totals_.storedNotDeleted;
        break;
    }
    if (callbacks_.result) callbacks_.result(result);
    results_.push_back(std::move(result));
}

// ------------------------------------------------------------------ lists

int RemovalEngine::locate(const SeenFile& file, std::string* name, FileIdentity* now, mode_t* modeOut) {
    // locate() reaches a listed file afresh and returns its open parent folder with the leaf name
    // and current identity. On -1 a result has already been reported, so callers just return.
    auto skip = [&](SkipReason reason) {
        report(Skipped(file.path, reason));
        return -1;
    };
    auto fail = [&](int error) {
        // The failure is charged to the step of the current action, defaulting to Delete.
        const FailedStep step = action_ == RemovalAction::Trash  ? FailedStep::Trash
                                : action_ == RemovalAction::Zip  ? FailedStep::Zip
                                : action_ == RemovalAction::Link ? FailedStep::Link
                                                                 : FailedStep::Delete;
        report(Failed(file.path, step, ErrorText(error)));
        return -1;
    };
    int error = 0;
    const int dirfd = resolver_.openParent(file.path, name, &error);
    // A path that no longer leads to the file is a skip; any other error in reaching its folder is
    // a failure.
    if (dirfd < 0) return IsMissingError(error) ? skip(ReasonForMissing(error)) : fail(error);
    mode_t mode = 0;
    if (const int err = IdentityAt(dirfd, name->c_str(), now, &mode))
        return err == ENOENT ? skip(SkipReason::Vanished) : fail(err);
    // A file the list saw with an identity but that is no longer regular has changed. One listed
    // without an identity was never a regular file.
    if (!IsRegularMode(mode)) return skip(file.seen ? SkipReason::Changed : SkipReason::NotRegularFile);
    // A file listed without a seen identity is taken as it is now; otherwise any difference skips
    // it.
    if (file.seen && *file.seen != *now) return skip(SkipReason::Changed);
    if (modeOut) *modeOut = mode;
    return dirfd;
}

void RemovalEngine::run(const std::vector<SeenFile>& files) {
    results_.reserve(results_.size() + files.size()); // a result per file
    // Delete and trash act file by file in list order, checking for an abort before each one.
    if (action_ != RemovalAction::Zip) {
        for (const SeenFile& file : files) {
            if (abortRequested()) break;
            if (callbacks_.progress) callbacks_.progress(position_, file.path);
            ++position_;
            removeListed(file);
        }
        finish();
        return;
    }

    // One archive per drive: the drives in the order their first file is met,
    // each drive's files in list order.
    struct Placed {
        const SeenFile* file;
        std::string storedName;
    };
    // Files are grouped per drive with a linear search. Letter '\0' collects the files that have
    // no archive place; each of them fails below.
    std::vector<std::pair<char, std::vector<Placed>>> drives;
    for (const SeenFile& file : files) {
        std::optional<ArchivePlace> place = ArchivePlaceFor(file.path);
        const char letter = place ? place->letter : '\0';
        auto it = std::find_if(drives.begin(), drives.end(),
                               [&](const auto& d) { return d.first == letter; });
        // Appending keeps the drives in the order their first file is met.
        if (it == drives.end()) it = drives.insert(drives.end(), {letter, {}});
        it->second.push_back({&file, place ? std::move(place->storedName) : std::string()});
    }
    // Every archive this run may write is known before the first file is
    // looked at, so none of them can be archived into another.
    for (const auto& [letter, list] : drives)
        if (letter) archiveFor(letter);
    // Each drive's files are queued, and the drive's last partial batch is committed before the
    // next drive starts.
    for (const auto& [letter, list] : drives) {
        for (const Placed& placed : list) {
            const SeenFile& file = *placed.file;
            // A stop or abort ends only this drive's loop; later drives meet the same check on
            // their first file.
            if (stopped() || abortRequested()) break;
            if (callbacks_.progress) callbacks_.progress(position_, file.path);
            ++position_;
            if (!letter) {
                report(Failed(file.path, FailedStep::Zip, "not on a known drive"));
                continue;
            }
            queueListed(file, letter, placed.storedName);
        }
        // No commit is made for the '\0' group, which never queues anything.
        if (letter && !stopped()) {
            if (Archive* archive = archiveFor(letter)) commit(*archive);
        }
    }
    finish();
}

// The same per-file loop as run(), over pairs of copy and kept file; the position and progress
// follow the copy.
void RemovalEngine::runLinks(const std::vector<LinkPair>& pairs, LinkKind kind) {
    results_.reserve(results_.size() + pairs.size());
    for (const LinkPair& pair : pairs) {
        if (abortRequested()) break;
        if (callbacks_.progress) callbacks_.progress(position_, pair.copy.path);
        ++position_;
        linkListed(pair, kind);
    }
    finish();
}

void RemovalEngine::linkListed(const LinkPair& pair, LinkKind kind) {
    // Only files whose identity the list saw are linked: their bytes were
    // compared by hash then and are compared again now.
    if (!pair.copy.seen) {
        report(Skipped(pair.copy.path, SkipReason::Changed));
        return;
    }
    std::string copyName;
    FileIdentity now;
    const int copyDir = locate(pair.copy, &copyName, &now, nullptr);
    if (copyDir < 0) return;
    std::string keptName;
    int error = 0;
    // A kept file without a seen identity cannot be checked, so the pair is skipped as if the kept
    // file had changed.
    const int keptDir = pair.kept.seen ? keptResolver_.openParent(pair.kept.path, &keptName, &error) : -1;
    if (keptDir < 0) {
        report(Skipped(pair.copy.path, SkipReason::KeptChanged));
        return;
    }
    // Both seen identities are passed on, so that ReplaceByLinkAt can refuse when either file is
    // not what was compared.
    const LinkResult linked = ReplaceByLinkAt(keptDir, keptName.c_str(), *pair.kept.seen, copyDir,
                                              copyName.c_str(), *pair.copy.seen, kind);
    switch (linked.outcome) {
    case LinkOutcome::Replaced:
        report(Done(pair.copy.path, FileOutcome::Linked, linked.freed));
        return;
    case LinkOutcome::AlreadyLinked:
        report(Skipped(pair.copy.path, SkipReason::AlreadyLinked));
        return;
    case LinkOutcome::DifferentBytes:
        report(Skipped(pair.copy.path, SkipReason::DifferentBytes));
        return;
    // Blame goes to the copy if it vanished, is unreadable, is no longer regular or differs from
    // what was seen; only when the copy is unchanged is the kept file named.
    case LinkOutcome::Changed: {
        // Which of the two is not as it was: the copy is looked at again.
        FileIdentity copyNow;
        mode_t mode = 0;
        const int err = IdentityAt(copyDir, copyName.c_str(), &copyNow, &mode);
        if (err == ENOENT) report(Skipped(pair.copy.path, SkipReason::Vanished));
        else if (err != 0 || !IsRegularMode(mode) || copyNow != *pair.copy.seen)
            report(Skipped(pair.copy.path, SkipReason::Changed));
        else report(Skipped(pair.copy.path, SkipReason::KeptChanged));
        return;
    }
    case LinkOutcome::Failed:
        report(Failed(pair.copy.path, FailedStep::Link, linked.why));
        return;
    }
}

// A single listed file has no partner to link to, so the Link action fails here outright.
void RemovalEngine::removeListed(const SeenFile& file) {
    if (action_ == RemovalAction::Link) { // a link needs the copy to keep: runLinks
        report(Failed(file.path, FailedStep::Link, "no copy to keep was given"));
        return;
    }
    std::string name;
    FileIdentity now;
    const int dirfd = locate(file, &name, &now, nullptr);
    if (dirfd < 0) return;
    if (action_ == RemovalAction::Trash) {
        std::string why;
        if (MoveToTrashAt(dirfd, name, file.path, &why))
            report(Done(file.path, FileOutcome::Trashed, now.size));
        else
            report(Failed(file.path, FailedStep::Trash, why));
        return;
    }
    // DeleteFileAt returns 0 on success or an error number. The bytes reported are the size
    // locate() just read.
    if (const int err = DeleteFileAt(dirfd, ParentFolder(file.path), name.c_str()))
        report(Failed(file.path, FailedStep::Delete, ErrorText(err)));
    else
        report(Done(file.path, FileOutcome::Deleted, now.size));
}

// Queues a listed file for its drive's archive once it has been located and checked.
void RemovalEngine::queueListed(const SeenFile& file, char letter, const std::string& storedName) {
    std::string name;
    FileIdentity now;
    mode_t mode = 0;
    if (locate(file, &name, &now, &mode) < 0) return;
    // One of this run's archives could itself appear in the list; it is recognised by device and
    // inode and is never archived into another.
    if (isRunArchive(now)) {
        report(Skipped(file.path, SkipReason::ArchiveOfThisRun));
        return;
    }
    Archive* archive = archiveFor(letter);
    // With no writable archive the file gets no result here; RunSummaryText counts it as failed
    // because it was handed over without a result.
    if (!archive) return;
    queue(*archive, Queued{false, file.path, storedName, now, mode});
}

// ------------------------------------------------------------------ trees

void RemovalEngine::treeEntry(int dirfd, const std::string& folder, const std::string& name,
                              const FileFacts& facts) {
    // Called for each entry of a tree walk, with `dirfd` open on the entry's folder.
    if (stopped() || abortRequested()) return;
    const std::string path = JoinPath(folder, name);
    if (callbacks_.progress) callbacks_.progress(position_, path);
    ++position_;

    FileIdentity now;
    mode_t mode = 0;
    if (const int err = IdentityAt(dirfd, name.c_str(), &now, &mode)) {
        if (err == ENOENT) report(Skipped(path, SkipReason::Vanished));
        else report(Failed(path, FailedStep::Delete, ErrorText(err)));
        return;
    }
    // The identity must still match the facts the walk saw, and a folder met here is skipped as
    // changed, not acted on.
    if (now != SeenIdentity(facts) || IsFolderMode(mode)) {
        report(Skipped(path, SkipReason::Changed));
        return;
    }
    switch (action_) {
    case RemovalAction::Delete:
        if (const int err = DeleteFileAt(dirfd, folder, name.c_str()))
            report(Failed(path, FailedStep::Delete, ErrorText(err)));
        else
            report(Done(path, FileOutcome::Deleted, now.size));
        return;
    case RemovalAction::Trash: {
        std::string why;
        if (MoveToTrashAt(dirfd, name, path, &why))
            report(Done(path, FileOutcome::Trashed, now.size));
        else
            report(Failed(path, FailedStep::Trash, why));
        return;
    }
    case RemovalAction::Link:
        // Links are made between the copies of a group (runLinks), never in a tree.
        report(Failed(path, FailedStep::Link, "no copy to keep was given"));
        return;
    // Zip continues below the switch.
    case RemovalAction::Zip: break;
    }
    // Only regular files have content to archive: a link, a device or a FIFO
    // is neither followed nor read.
    const std::optional<ArchivePlace> place = ArchivePlaceFor(path);
    // A missing drive place is named first when both problems hold.
    if (!IsRegularMode(mode) || !place) {
        report(Failed(path, FailedStep::Zip, !place ? "not on a known drive" : "not a regular file"));
        return;
    }
    if (isRunArchive(now)) {
        report(Skipped(path, SkipReason::ArchiveOfThisRun));
        return;
    }
    // As for listed files, no result is reported when no archive can be written.
    if (Archive* archive = archiveFor(place->letter))
        queue(*archive, Queued{false, path, place->storedName, now, mode});
}

// Called after a tree folder's entries have been handled.
void RemovalEngine::treeFolderDone(int dirfd, const std::string& folder, const std::string& name) {
    if (stopped()) return;
    if (action_ == RemovalAction::Zip) {
        // Storing without deleting leaves every folder in place.
        if (!plan_.deleteAfter) return;
        // The folder can only go once its files are gone, after their batch.
        for (auto& [letter, archive] : archives_) {
            if (archive->batchFiles > 0) {
                archive->batch.push_back(Queued{true, JoinPath(folder, name), {}, {}, 0});
                return;
            }
        }
    }
    RemoveFolderAt(dirfd, folder, name.c_str());
}

TreeTop RemovalEngine::openTreeTop(const std::string& folder, const std::optional<FolderId>& chosen) {
    // Cleared first, so that a top that fails to open leaves nothing for removeTreeTop to remove.
    treeTop_.reset();
    TreeTop top;
    int error = 0;
    top.fd = resolver_.openFolder(folder, &error);
    FolderId id;
    // A folder that opens but whose id cannot be read counts as an open failure with that errno.
    if (top.fd && !FolderIdOf(top.fd.get(), &id)) error = errno;
    if (!top.fd || error != 0) {
        top.fd.reset();
        // ENOENT means Gone, ELOOP or ENOTDIR (a link or file now in its place) means Replaced,
        // and anything else means Unreadable.
        top.state = error == ENOENT                      ? TreeTopState::Gone
                    : error == ELOOP || error == ENOTDIR ? TreeTopState::Replaced
                                                         : TreeTopState::Unreadable;
        top.why = ErrorText(error);
        return top;
    }
    // The folder id recorded when the tree was chosen must match; otherwise another folder now has
    // that path, and `why` stays empty.
    if (chosen && !IsSameFolder(*chosen, id)) {
        top.fd.reset();
        top.state = TreeTopState::Replaced;
        return top;
    }
    treeTop_ = id;
    top.state = TreeTopState::Opened;
    return top;
}

// Removes the top folder only after openTreeTop succeeded and only while the path still names a
// folder with the same device and inode.
bool RemovalEngine::removeTreeTop(const std::string& folder) {
    if (!treeTop_) return false;
    std::string name;
    int error = 0;
    const int dirfd = resolver_.openParent(folder, &name, &error);
    if (dirfd < 0) return false;
    FileIdentity now;
    mode_t mode = 0;
    if (IdentityAt(dirfd, name.c_str(), &now, &mode) != 0 || !IsFolderMode(mode) ||
        now.device != static_cast<uint64_t>(treeTop_->dev) ||
        now.inode != static_cast<uint64_t>(treeTop_->ino))
        return false;
    return RemoveFolderAt(dirfd, ParentFolder(folder), name.c_str()) == 0;
}

// Removes a folder by path with no identity check; it is used for folders queued behind an archive
// batch.
bool RemovalEngine::removeFolder(const std::string& path) {
    std::string name;
    int error = 0;
    const int dirfd = resolver_.openParent(path, &name, &error);
    return dirfd >= 0 && RemoveFolderAt(dirfd, ParentFolder(path), name.c_str()) == 0;
}

// ------------------------------------------------------------------ archives

RemovalEngine::Archive* RemovalEngine::archiveFor(char letter) {
    // One archive per drive letter, made on first request and then reused.
    if (auto it = archives_.find(letter); it != archives_.end()) return it->second.get();
    // After one archive has failed, no other drive gets a new archive either.
    if (!archiveError_.empty()) return nullptr;
    auto archive = std::make_unique<Archive>();
    archive->letter = letter;
    // The name comes from the plan's folder, category and moment together with the drive letter.
    archive->path = MakeArchiveName(plan_.folder, plan_.category, letter, plan_.moment);
    std::string error;
    // Our own backup folder is made when missing, private (what it holds may
    // have been); a folder the user chose that is gone (an unplugged disk) is
    // said, not quietly made elsewhere.
    if (plan_.folder.empty())
        error = "no folder chosen";
    else if (plan_.folder == DefaultBackupFolder() && !MakeFolders(plan_.folder, 0700))
        error = ErrorText(PathExists(plan_.folder) ? ENOTDIR : errno);
    else if (!FolderExists(plan_.folder))
        error = ErrorText(PathExists(plan_.folder) ? ENOTDIR : ENOENT);
    // The writer is opened only when the folder check found nothing wrong.
    if (error.empty()) archive->writer = ZipWriter::Open(archive->path, &error);
    if (!archive->writer) {
        // This message is kept for the run, and the function returns nullptr from now on for every
        // new letter.
        archiveError_ = "The archive zip file \"" + archive->path + "\" cannot be written: " + error;
        return nullptr;
    }
    // The same comment from the plan goes to every archive.
    archive->writer->setComment(plan_.comment);
    return archives_.emplace(letter, std::move(archive)).first->second.get();
}

// Compares by device and inode with each open writer's archive; after finish() resets the writers,
// nothing matches.
bool RemovalEngine::isRunArchive(const FileIdentity& identity) const {
    for (const auto& [letter, archive] : archives_) {
        FileIdentity own;
        if (archive->writer && archive->writer->archiveIdentity(&own) && own.device == identity.device &&
            own.inode == identity.inode)
            return true;
    }
    return false;
}

// Called by the writer through ZipSource::open at commit time, not at queue time. The file is
// reached again and opened only if it is still the identity that was queued.
int RemovalEngine::openForArchive(const Queued& item, std::string* why) {
    std::string name;
    int error = 0;
    const int dirfd = resolver_.openParent(item.path, &name, &error);
    if (dirfd < 0) {
        *why = ErrorText(error);
        return -1;
    }
    return OpenSameFileAt(dirfd, name.c_str(), item.expected, why);
}

bool RemovalEngine::addToWriter(Archive& archive, const Queued& item) {
    ZipSource source;
    source.storedName = item.storedName;
    // Nanoseconds truncated to whole seconds: 5,900,000,000 ns becomes 5.
    source.mtime = item.expected.mtimeNs / 1000000000;
    source.mode = item.mode;
    // The lambda keeps `this` and a copy of the item, so the engine must outlive every commit of
    // its writers.
    source.open = [this, item](std::string* why) { return openForArchive(item, why); };
    std::string error;
    if (archive.writer->add(std::move(source), &error)) return true;
    report(Failed(item.path, FailedStep::Zip, error));
    return false;
}

void RemovalEngine::queue(Archive& archive, Queued item) {
    // The limits grow with what has been committed. With a plan of 100 files, the batches hold
    // 100, 100, 200, 400, … files.
    const size_t fileLimit = std::max(plan_.batchFiles, archive.committedFiles);
    const int64_t byteLimit = std::max(plan_.batchBytes, archive.committedBytes);
    // A file that would overflow the byte limit commits the current batch first and starts the
    // next one. A lone file larger than the limit still forms its own batch.
    if (archive.batchFiles > 0 && archive.batchBytes + item.expected.size > byteLimit)
        commit(archive);
    if (stopped()) return;

    if (!addToWriter(archive, item)) return;
    archive.batchFiles += 1;
    archive.batchBytes += item.expected.size;
    archive.batch.push_back(std::move(item));
    // The file limit is checked after adding, so a batch commits as soon as it reaches the limit.
    if (archive.batchFiles >= fileLimit) commit(archive);
}

void RemovalEngine::commit(Archive& archive) {
    // Taken out of the archive first, so that any queue() after this starts a fresh batch.
    std::vector<Queued> batch = std::move(archive.batch);
    archive.batch.clear();
    archive.batchFiles = 0;
    archive.batchBytes = 0;

    // Each round either stores the batch, stops the run, or drops the one file the writer names
    // and tries again with the rest. The loop ends when no files are left.
    for (;;) {
        size_t files = 0;
        int64_t bytes = 0;
        for (const Queued& q : batch)
            if (!q.folder) {
                ++files;
                bytes += q.expected.size;
            }
        if (files == 0) break;
        if (abortRequested()) return; // nothing of the batch is touched
        std::string error;
        if (archive.writer->commit(callbacks_.zipProgress ? callbacks_.zipProgress
                                                          : std::function<bool(int)>(),
                                   &error)) {
            // The committed counts feed the growing limits in queue().
            archive.committedFiles += files;
            archive.committedBytes += bytes;
            deleteCommitted(archive, batch);
            return;
        }
        // The writer's "Cancelled" counts as an abort, so every later check stops too.
        if (abortRequested() || error == "Cancelled") {
            abortSeen_ = true;
            return;
        }
        // A negative index means the archive itself failed rather than one file, and the run's
        // archive error is set.
        const int failed = archive.writer->failedItem();
        if (failed < 0) {
            archiveError_ = "The archive zip file \"" + archive.path + "\" cannot be written: " + error;
            return;
        }
        // One file was not what was queued any more when it was to be read,
        // or another writer of the archive stored that name meanwhile: it is
        // left alone and the rest of the batch is written again.
        std::vector<Queued> rest;
        int fileIndex = 0;
        for (Queued& q : batch) {
            // failedItem() counts only files, in the order they were added; folder entries are
            // skipped when matching it.
            if (!q.folder && fileIndex++ == failed) {
                // "changed" means the file was there but different. Any other error on a file
                // whose path is gone is a vanish.
                const bool gone = error != "changed" && !PathExists(q.path);
                if (gone)
                    report(Skipped(q.path, SkipReason::Vanished));
                else if (error == kZipDuplicateName)
                    report(Failed(q.path, FailedStep::Zip, error));
                else
                    report(Skipped(q.path, SkipReason::Changed));
                continue;
            }
            rest.push_back(std::move(q));
        }
        batch.clear();
        for (Queued& q : rest) {
            // A file that cannot be added again has already been reported by addToWriter and is
            // dropped from the batch.
            if (!q.folder && !addToWriter(archive, q)) continue;
            batch.push_back(std::move(q));
        }
    }
    // Only folders were left: their files are gone or were never queued.
    for (const Queued& q : batch)
        if (q.folder) removeFolder(q.path);
}

// Decides the fate of each file of a batch that is now in the archive. The writer's records follow
// the batch's files in order, and a missing record is taken as a default one.
void RemovalEngine::deleteCommitted(Archive& archive, std::vector<Queued>& batch) {
    const std::vector<ZipReadRecord>& records = archive.writer->committed();
    // Every file of the batch is in the archive now, whatever happens to it.
    const auto stored = [this](FileResult result) {
        result.stored = true;
        report(std::move(result));
    };
    size_t fileIndex = 0;
    for (const Queued& q : batch) {
        if (q.folder) {
            removeFolder(q.path);
            continue;
        }
        const ZipReadRecord record =
            fileIndex < records.size() ? records[fileIndex] : ZipReadRecord{};
        ++fileIndex;
        // The identities at open and at close must agree; otherwise the content read is uncertain.
        if (!record.read || record.opened != record.closed) {
            // It changed while it was being read: the archive holds a copy of
            // uncertain content, so the file itself stays.
            stored(Skipped(q.path, SkipReason::ChangedWhileStored));
            continue;
        }
        if (!plan_.deleteAfter) {
            // Without deleting, the bytes reported are those of the file as it was closed after
            // reading.
            stored(Done(q.path, FileOutcome::Zipped, record.closed.size));
            continue;
        }
        std::string name;
        FileIdentity now;
        int error = 0;
        mode_t mode = 0;
        const int dirfd = resolver_.openParent(q.path, &name, &error);
        if (dirfd >= 0) error = IdentityAt(dirfd, name.c_str(), &now, &mode);
        if (dirfd < 0 || error != 0) {
            stored(Skipped(q.path, error == ENOENT ? SkipReason::Vanished : SkipReason::Changed));
            continue;
        }
        // The file is compared with its identity when it was read into the archive, not with the
        // identity the list saw.
        if (!IsRegularMode(mode) || now != record.closed) {
            stored(Skipped(q.path, SkipReason::Changed));
            continue;
        }
        if (const int err = DeleteFileAt(dirfd, ParentFolder(q.path), name.c_str()))
            stored(Failed(q.path, FailedStep::Delete, ErrorText(err)));
        else
            stored(Done(q.path, FileOutcome::Zipped, now.size));
    }
}

// Leftover batches are committed unless the run has stopped. Resetting each writer drops whatever
// was not committed, and the resolvers forget their folders.
void RemovalEngine::finish() {
    for (auto& [letter, archive] : archives_)
        if (!stopped() && archive->writer && !archive->batch.empty()) commit(*archive);
    for (auto& [letter, archive] : archives_)
        archive->writer.reset(); // drops anything not committed
    resolver_.clear();
    keptResolver_.clear();
}

} // namespace quillon
