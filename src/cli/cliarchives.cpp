// quillon unzip-list and quillon restore: a backup archive's items, and
// putting them back through the same extraction the restore window uses.
#include "cli/clioutput.h"
#include "cli/clirecords.h"
#include "cli/clitools.h"
#include "platform/drives.h"
#include "platform/paths.h"
#include "platform/terminal.h"
#include "platform/zipreader.h"
#include "removal/archive.h"
#include "shell/application.h"
#include <map>
#include <utility>

namespace quillon {

namespace {

// Every message on the error stream starts with "quillon: " and ends its own line.
void Say(const CliStreams& io, const std::string& text) { WriteText(io.err, "quillon: " + text + "\n"); }


// The archive read, or nothing after saying why not (the path and the
// system's or the archive's reason).
std::unique_ptr<ZipReader> OpenArchive(const std::string& path, const CliStreams& io) {
    // Checked before the zip reader runs, so a missing or unreadable file is reported with the
    // system's reason. A null result tells the caller to exit with 1.
    if (const std::optional<std::string> problem = FileOpenProblem(path)) {
        Say(io, path + ": " + *problem);
        return nullptr;
    }
    std::string error;
    // On failure the reader's own reason, put in `error`, follows the path.
    std::unique_ptr<ZipReader> zip = ZipReader::Open(path, &error);
    if (!zip) Say(io, path + ": " + error);
    return zip;
}

// Where the stored names go when no folder is given: the root of the drive
// the archive's name names, from the drive table the windows build at start.
std::optional<std::string> OriginalBase(const std::string& archive) {
    // The table is loaded only when empty, so later calls in the same run reuse it.
    if (DriveTable::All().empty()) LoadDriveTable();
    // No root means the archive has no original place; callers then need --to or leave the column
    // empty.
    const std::optional<std::string> root = OriginalRootOf(archive);
    if (!root) return std::nullopt;
    return LexicalNormalise(*root);
}

// Joins with exactly one slash: "/mnt/d" and "a/b.txt" give "/mnt/d/a/b.txt", and "/" gives
// "/a/b.txt".
std::string Below(const std::string& base, const std::string& stored) {
    return base + (base.ends_with('/') ? "" : "/") + stored;
}

} // namespace

int RunUnzipList(const CliRequest& request, const CliStreams& io) {
    // OperandProblem has made sure exactly one archive was given.
    const std::string& archive = request.folders.front();
    const std::unique_ptr<ZipReader> zip = OpenArchive(archive, io);
    if (!zip) return 1;
    const std::optional<std::string> base = OriginalBase(archive);
    RecordWriter writer(request.format, {{"size", "SIZE", true},
                                         {"modified", "MODIFIED"},
                                         {"path", "PATH"},
                                         {"original", ""},
                                         {"folder", ""},
                                         {"encrypted", ""}});
    // Folder items count toward neither the files nor the bytes in the summary.
    uint64_t files = 0, bytes = 0;
    for (const ZipItem& item : zip->items()) {
        if (!item.directory) {
            ++files;
            bytes += item.size;
        }
        // A name for which StoredNameParts gives nothing counts as unsafe.
        const bool safe = StoredNameParts(item.name).has_value();
        // A name that could leave the folder restored into has no place.
        const QJsonValue original = base && safe ? PathValue(Below(*base, item.name)) : QJsonValue();
        // A folder shows no size in the table, and its size is null in the records.
        std::string shownSize = item.directory ? std::string() : SizeText(static_cast<int64_t>(item.size), request.rawBytes);
        writer.add({{item.directory ? QJsonValue() : QJsonValue(static_cast<qint64>(item.size)),
                     MomentValue(item.modified), PathValue(item.name), original, item.directory,
                     item.encrypted},
                    {shownSize, ShortDateTimeText(item.modified),
                     DisplayPath(item.name).toStdString() + (item.encrypted ? " (encrypted)" : ""),
                     {}, {}, {}}});
    }
    if (!writer.write(io.out)) {
        Say(io, "could not write the list");
        return 1;
    }
    // The summary is written only for the table and without --quiet, so JSON Lines and CSV output
    // hold nothing but records.
    if (request.format == OutputFormat::Table && !request.quiet) {
        std::string summary = CountText(static_cast<int64_t>(files), "file", "files") + ", " +
                              SizeText(static_cast<int64_t>(bytes), request.rawBytes) + " in all\n";
        summary += base ? "Restored without --to below " + DisplayPath(*base).toStdString() + "\n"
                        : std::string("The archive's name names no drive: a restore needs --to\n");
        const std::string comment = zip->comment();
        if (!comment.empty()) summary += "Comment: " + QString::fromUtf8(comment).toStdString() + "\n";
        WriteText(io.out, summary);
    }
    return 0;
}

int RunRestore(const CliRequest& request, const CliStreams& io) {
    const std::string& archive = request.folders.front();
    // The password file is read before anything is restored.
    std::optional<std::string> givenPassword;
    // A bad password file stops the run before the archive is opened or anything is written.
    if (request.passwordFile) {
        std::string why;
        givenPassword = ReadFirstLine(*request.passwordFile, &why);
        if (!givenPassword) {
            Say(io, *request.passwordFile + ": " + why);
            return 1;
        }
    }
    const std::unique_ptr<ZipReader> zip = OpenArchive(archive, io);
    if (!zip) return 1;

    std::string base;
    if (request.restoreTo) {
        // --to is made absolute and is not required to exist; the check below makes it when
        // missing.
        base = AbsoluteFolder(*request.restoreTo);
    } else {
        const std::optional<std::string> original = OriginalBase(archive);
        if (!original) {
            Say(io, archive + ": the archive's name names no drive of this machine; "
                              "give the folder to restore into with --to FOLDER");
            return 1;
        }
        // The original place is never made up: a drive root that is not there
        // is no original location.
        if (const std::optional<std::string> problem = FolderOpenProblem(*original)) {
            Say(io, *original + ": " + *problem + " (the archive's original place; give another "
                                                  "with --to FOLDER)");
            return 1;
        }
        base = *original;
    }
    // A folder to restore into that cannot be made is said once, not for every item.
    if (!FolderExists(base) && !MakeFolders(base)) {
        Say(io, base + ": " + FolderOpenProblem(base).value_or("could not be made"));
        return 1;
    }

    // The progress line, on the error stream when it is a terminal.
    const bool progress = io.progress && !request.quiet;
    bool shown = false;
    // Erases the progress line only when one was drawn, so prompts, error messages and the summary
    // start on a clean line.
    const auto clearLine = [&] {
        if (!shown) return;
        WriteText(io.err, "\r\033[K");
        std::fflush(io.err);
        shown = false;
    };
    // Bytes of the items that did not arrive, to give the true total.
    std::map<std::string, uint64_t> sizeOf;
    // Keyed by Below(base, name), so a path passed to the overwrite callback can find its item's
    // size. A path not in the map adds nothing to the missed bytes.
    for (const ZipItem& item : zip->items())
        if (!item.directory) sizeOf.emplace(Below(base, item.name), item.size);
    uint64_t missedBytes = 0;
    bool hinted = false; // the password hint is given once

    ExtractCallbacks callbacks;
    callbacks.progress = [&](int percent) {
        // 100 % is never drawn, so the final clearLine leaves no finished bar behind.
        if (!progress || percent >= 100) return;
        WriteText(io.err, "\r\033[KRestoring: " + std::to_string(percent) + " %");
        std::fflush(io.err);
        shown = true;
    };
    callbacks.password = [&](const ZipItem& item) -> std::optional<std::string> {
        // A password file always wins; with no terminal to ask, the item gets no password and
        // fails through the failure callback.
        if (givenPassword) return givenPassword;
        if (!io.prompt) return std::nullopt;
        clearLine();
        return ReadSecretFromTerminal("Password for " + DisplayPath(item.name).toStdString() + ": ");
    };
    callbacks.overwrite = [&](const std::string& path) {
        // --replace answers YesToAll. Otherwise the file already there is kept, and its item's
        // bytes are left out of the restored total.
        if (request.replace) return OverwriteAnswer::YesToAll;
        if (const auto found = sizeOf.find(path); found != sizeOf.end()) missedBytes += found->second;
        return OverwriteAnswer::No;
    };
    callbacks.failure = [&](const ZipItem& item, const std::string& message) {
        clearLine();
        if (!item.directory) missedBytes += item.size;
        Say(io, "cannot restore " + DisplayPath(item.name).toStdString() + ": " + message);
        // The hint is given only for a wrong-password failure on an encrypted item when no
        // password file was given, and std::exchange limits it to the first such failure.
        if (item.encrypted && message == kZipInvalidPassword && !givenPassword && !std::exchange(hinted, true))
            Say(io, "an encrypted item needs its password: typed on a terminal, or with "
                    "--password-file FILE");
    };
    ExtractCounts counts;
    (void)zip->extractAll(base, callbacks, &counts);
    clearLine();

    if (!request.quiet) {
        uint64_t bytes = 0;
        for (const ZipItem& item : zip->items())
            if (!item.directory) bytes += item.size;
        // std::min keeps the subtraction from wrapping: should the missed bytes exceed the
        // archive's total, the restored total becomes 0.
        bytes -= std::min(bytes, missedBytes);
        std::string summary = "Restored " + NumberText(static_cast<int64_t>(counts.extracted)) +
                              " of " + CountText(static_cast<int64_t>(counts.files), "file", "files") + " (" +
                              SizeText(static_cast<int64_t>(bytes), request.rawBytes) + ") below " +
                              DisplayPath(base).toStdString() + ".";
        if (counts.failed) summary += " " + CountText(static_cast<int64_t>(counts.failed), "file", "files") + " could not be restored.";
        if (counts.kept)
            summary += " " + CountText(static_cast<int64_t>(counts.kept), "file", "files") +
                       (counts.kept == 1 ? " already there was" : " already there were") +
                       " kept (--replace replaces them).";
        if (counts.foldersFailed)
            summary += " " + CountText(static_cast<int64_t>(counts.foldersFailed), "folder", "folders") + " could not be made.";
        WriteText(io.out, summary + "\n");
    }
    // Kept files alone still give 0; failed files, folders that could not be made or a cancelled
    // run give 1.
    return counts.failed > 0 || counts.foldersFailed > 0 || counts.cancelled ? 1 : 0;
}

} // namespace quillon
