/*
 * Reads the command line's removal options, checks them, and then carries out the removal of what
 * a search listed. ParseActionOption fills ActionOptions while arguments are read, and
 * ActionUsageProblem checks the combination afterwards. PrepareAction runs before the search: it
 * refuses when no confirmation is possible or the protected-folder list is missing, and it loads
 * the drive table. RunListingAction comes after the search. MakePlan gives each listed row a fate
 * (remove, keep or protected). The listing is written with those fates, and notes, a dry run or a
 * question follow. The files are then handed to RemovalEngine, the savings totals are recorded,
 * and a summary and per-file outcomes are written.
 */
#include "cli/cliactions.h"
#include "cli/clirecords.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "platform/resolver.h"
#include "platform/terminal.h"
#include "removal/engine.h"
#include "removal/totals.h"
#include "shell/application.h"
#include "shell/launcher.h"
#include "shell/protected.h"
#include "shell/settings.h"
#include <cctype>
#include <chrono>
#include <unordered_set>
#include <utility>

namespace quillon {

namespace {

// Unlike the search runner's Print, this one flushes after every write. That way the question is
// visible before fgets blocks, and a progress line appears at once.
void Print(std::FILE* stream, const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fflush(stream);
}

std::string Quoted(std::string_view word) {
    return "'" + std::string(word) + "'";
}

std::string Files(int64_t count) {
    return CountText(count).toStdString();
}

struct KeepName {
    std::string_view name;
    KeepRule rule;
};
// These are the fixed --keep names. The in=FOLDER form is matched separately in ParseActionOption.
constexpr KeepName kKeepNames[] = {
    {"newest", KeepRule::Newest},
    {"oldest", KeepRule::Oldest},
    {"shortest", KeepRule::ShortestPath},
};
constexpr std::string_view kKeepInPrefix = "in=";

// None maps to Delete only as a fallback. RunListingAction runs only when an action was given.
RemovalAction EngineAction(CliAction action) {
    switch (action) {
    case CliAction::Trash:
        return RemovalAction::Trash;
    case CliAction::Zip:
        return RemovalAction::Zip;
    case CliAction::Link:
        return RemovalAction::Link;
    case CliAction::Delete:
    case CliAction::None:
        break;
    }
    return RemovalAction::Delete;
}

// What a file the action took became.
FileOutcome DoneOutcome(CliAction action) {
    switch (EngineAction(action)) {
    case RemovalAction::Trash:
        return FileOutcome::Trashed;
    case RemovalAction::Zip:
        return FileOutcome::Zipped;
    case RemovalAction::Link:
        return FileOutcome::Linked;
    case RemovalAction::Delete:
        break;
    }
    return FileOutcome::Deleted;
}

// The word in archive names: the one the window of the same search uses.
QString ArchiveCategory(Subcommand command) {
    switch (command) {
    case Subcommand::Dates:
        return QStringLiteral("FileDates");
    case Subcommand::Temp:
        return QStringLiteral("TempClean");
    case Subcommand::Duplicates:
    case Subcommand::Hogs:
    case Subcommand::Folders:
    case Subcommand::Caches:
    case Subcommand::Stats:
    case Subcommand::Restore:
    case Subcommand::UnzipList:
        break;
    }
    return QStringLiteral("Duplicates");
}

// The subcommands whose listed files --delete, --trash and --zip take.
bool RemovesWhatItLists(Subcommand command) {
    switch (command) {
    case Subcommand::Duplicates:
    case Subcommand::Hogs:
    case Subcommand::Dates:
    case Subcommand::Temp:
        return true;
    case Subcommand::Folders:
    case Subcommand::Caches:
    case Subcommand::Stats:
    case Subcommand::Restore:
    case Subcommand::UnzipList:
        break;
    }
    return false;
}

// A folder from --zip=FOLDER is made absolute. Without one, the archive folder from the settings
// is used.
std::string ZipFolderOf(const ActionOptions& options) {
    return options.zipFolder ? AbsoluteFolder(*options.zipFolder) : ArchiveFolderSetting();
}

// The listed file at a position, with what it was when found.
SeenFile SeenOf(const Listing& listing, size_t i) {
    return SeenFile{listing.store.path(listing.rows[i]), listing.store.identity(listing.rows[i])};
}

// What becomes of each listed file. Each path is listed once: folders given
// that overlap are walked once (SearchableRoots).
enum class Fate { Remove, Keep, Protected };

// Every vector sized to the rows lines up with listing.rows by position. In linkTo, a value of n
// (the row count) means "no link target".
struct Plan {
    std::vector<Fate> fate; // beside the listing's rows
    // Link: beside the rows, the position of the copy a row's link goes to.
    std::vector<size_t> linkTo;
    int64_t otherDevice = 0; // link: copies left as they are on another file system
    int64_t removeFiles = 0, removeBytes = 0, keptFiles = 0, heldBack = 0;
    // Groups left whole, each by its first row's position: no copy fits the
    // rule, or the copy to keep has changed or gone since the search.
    std::vector<size_t> noCopyFits, keeperChanged;
};

// Plans the fate of each row in up to three passes: the --keep rule with a check that each keeper
// is unchanged, link targets and file systems for --link, and finally the protected-folder check
// with the counts. Each pass can only turn Remove into something else.
Plan MakePlan(const Listing& listing, const ActionOptions& options) {
    const size_t n = listing.rows.size();
    Plan plan;
    // Without --keep, every listed row is to be removed. This is the case for hogs, dates and
    // temp.
    plan.fate.assign(n, Fate::Remove);
    if (options.keep) {
        // With --keep, every row starts as Keep, and only the rows that MarksKeepingOne returns
        // become Remove.
        plan.fate.assign(n, Fate::Keep);
        const KeepOneMarks marks =
            MarksKeepingOne(listing.store, listing.rows, listing.groupOf, *options.keep,
                            AbsoluteFolder(options.keepFolder));
        for (int row : marks.rows)
            plan.fate[static_cast<size_t>(row)] = Fate::Remove;
        // A group goes only while the copy it keeps is still the file that
        // was compared: otherwise the others may be the last of their bytes.
        FolderResolver resolver;
        // This loop assumes the rows of one group are adjacent in groupOf. Example: for groupOf
        // {0,0,1,1,1}, the first pass covers rows 0 to 1 (end=2) and the second covers rows 2 to 4
        // (end=5).
        for (size_t i = 0; i < n;) {
            size_t end = i + 1;
            while (end < n && listing.groupOf[end] == listing.groupOf[i])
                ++end;
            bool removes = false, keeperSound = true;
            for (size_t j = i; j < end; ++j) {
                if (plan.fate[j] == Fate::Remove) {
                    removes = true;
                    continue;
                }
                const uint32_t r = listing.rows[j];
                // Only kept rows are looked at again. The `&&` short-circuits, so after the first
                // keeper that changed, no further file is looked at.
                keeperSound =
                    keeperSound && StillAsSeen(resolver, SeenFile{listing.store.path(r),
                                                                  listing.store.identity(r)});
            }
            // A group where no row was marked for removal is reported, for example an in=FOLDER
            // rule when no copy lies below that folder.
            if (!removes) plan.noCopyFits.push_back(i);
            // If any keeper changed or vanished, the whole group reverts to Keep, so no copy is
            // removed without its keeper.
            if (removes && !keeperSound) {
                plan.keeperChanged.push_back(i);
                for (size_t j = i; j < end; ++j)
                    plan.fate[j] = Fate::Keep;
            }
            i = end;
        }
    }
    if (options.action == CliAction::Link) {
        // Each copy to go is linked to the copy its group keeps; one on
        // another file system than that copy cannot be, and stays.
        plan.linkTo.assign(n, n);
        for (size_t i = 0; i < n;) {
            size_t end = i + 1;
            while (end < n && listing.groupOf[end] == listing.groupOf[i])
                ++end;
            size_t kept = end;
            // The first kept row of the group is the link target. The loop condition stops the
            // search as soon as one is found.
            for (size_t j = i; j < end && kept == end; ++j)
                if (plan.fate[j] == Fate::Keep) kept = j;
            for (size_t j = i; j < end; ++j) {
                if (plan.fate[j] != Fate::Remove) continue;
                const FileStore& store = listing.store;
                // A row with no keeper in its group, and a row on another device than its keeper,
                // both stay and both are counted in otherDevice. Hard links cannot cross devices.
                if (kept == end || store.identity(listing.rows[j]).device !=
                                       store.identity(listing.rows[kept]).device) {
                    plan.fate[j] = Fate::Keep;
                    ++plan.otherDevice;
                    continue;
                }
                plan.linkTo[j] = kept;
            }
            i = end;
        }
    }
    // Protected folders are checked last, so only rows still marked Remove are checked. The counts
    // are gathered in the same pass, after the fate is final.
    ProtectedFolderList& protectedFolders = ProtectedFolderList::Instance();
    for (size_t i = 0; i < n; ++i) {
        const uint32_t r = listing.rows[i];
        if (plan.fate[i] == Fate::Remove &&
            protectedFolders.IsProtectedFolder(listing.store.path(r), true))
            plan.fate[i] = Fate::Protected;
        switch (plan.fate[i]) {
        case Fate::Remove:
            ++plan.removeFiles;
            // The byte total uses the size recorded in the store at search time.
            plan.removeBytes += listing.store.row(r).size;
            break;
        case Fate::Keep:
            ++plan.keptFiles;
            break;
        case Fate::Protected:
            ++plan.heldBack;
            break;
        }
    }
    return plan;
}

std::string ActionWord(CliAction action) {
    switch (action) {
    case CliAction::Trash:
        return "trash";
    case CliAction::Zip:
        return "zip";
    case CliAction::Link:
        return "link";
    case CliAction::Delete:
    case CliAction::None:
        break;
    }
    return "delete";
}

// What the plan says beyond its list: on the error stream, whatever the format.
void TellPlanNotes(const Listing& listing, const Plan& plan, const ActionOptions& options,
                   const CliStreams& io) {
    const auto pathAt = [&](size_t i) {
        return DisplayPath(listing.store.path(listing.rows[i])).toStdString();
    };
    // The first row of each group names the group in the message.
    for (size_t i : plan.noCopyFits)
        Print(io.err, "quillon: no copy of " + pathAt(i) + " lies below " +
                          DisplayPath(AbsoluteFolder(options.keepFolder)).toStdString() +
                          ": its group is left whole\n");
    for (size_t i : plan.keeperChanged)
        Print(io.err,
              "quillon: the copy of " + pathAt(i) +
                  " to keep has changed or gone since the search: its group is left whole\n");
    // The verb follows the count: "lies" for one file, "lie" for several.
    if (plan.otherDevice > 0)
        Print(io.err, "quillon: " + Files(plan.otherDevice) +
                          (plan.otherDevice == 1 ? " lies" : " lie") +
                          " on another file system than the copy kept and cannot be linked to "
                          "it: left as they are\n");
    if (plan.heldBack > 0)
        Print(io.err, "quillon: " + Files(plan.heldBack) +
                          (plan.heldBack == 1 ? " lies in a protected folder and is held back\n"
                                              : " lie in protected folders and are held back\n"));
}

// "delete 3 files (36 bytes)" and the like, for the dry run and the question.
std::string WhatGoes(CliAction action, const Plan& plan, bool raw, const std::string& zipFolder) {
    // The size is shown raw or formatted, as --raw-bytes asks. The same text is used for the dry
    // run and, capitalised, for the question.
    const std::string files =
        Files(plan.removeFiles) + " (" + SizeText(plan.removeBytes, raw) + ")";
    switch (action) {
    case CliAction::Trash:
        return "move " + files + " to the trash";
    case CliAction::Zip:
        return "store " + files + " in an archive in " + DisplayPath(zipFolder).toStdString() +
               " and delete them";
    case CliAction::Link:
        return "replace " + files + " by links to the copies kept";
    case CliAction::Delete:
    case CliAction::None:
        break;
    }
    return "delete " + files + " for good";
}

// The question goes to the error stream, and the answer is one line of at most 63 characters. Only
// the first word counts, lowercased. "Yes please" agrees. " y", with a leading space, gives an
// empty word and is refused. End of input also means no.
bool Agreed(const CliStreams& io, const std::string& question) {
    Print(io.err, question + " [y/N] ");
    char answer[64] = {};
    if (!std::fgets(answer, sizeof answer, io.in)) {
        Print(io.err, "\n");
        return false;
    }
    std::string word;
    for (const char* c = answer; *c && !std::isspace(static_cast<unsigned char>(*c)); ++c)
        word += static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
    return word == "y" || word == "yes";
}

// The closing lines of a run, from what became of each file.
std::string RunSummary(CliAction action, const std::vector<FileResult>& results, size_t handedOver,
                       bool raw, const std::string& zipFolder, bool interrupted) {
    // Counts done, failed, stored-only and left-alone files, judged against the outcome this
    // action should produce.
    const RunTally tally = TallyResults(results, DoneOutcome(action));
    const std::string went = Files(tally.done) + " (" + SizeText(tally.doneBytes, raw) + ")";
    std::string text, verb;
    switch (action) {
    case CliAction::Trash:
        text = "Moved " + went + " to the trash.";
        verb = "moved";
        break;
    case CliAction::Zip:
        text = "Stored and deleted " + went +
               "; archive folder: " + DisplayPath(zipFolder).toStdString() + ".";
        verb = "stored";
        break;
    case CliAction::Link:
        text = "Replaced " + Files(tally.done) + " by links, freeing " +
               SizeText(tally.doneBytes, raw) + ".";
        verb = "replaced";
        break;
    case CliAction::Delete:
    case CliAction::None:
        text = "Deleted " + went + ".";
        verb = "deleted";
        break;
    }
    // A file without a result was never reached: the run stopped first.
    const int64_t unreached =
        handedOver > results.size() ? static_cast<int64_t>(handedOver - results.size()) : 0;
    const int64_t failed = tally.failed + (interrupted ? 0 : unreached);
    if (failed > 0) text += " " + Files(failed) + " could not be " + verb + ".";
    if (interrupted) text += " Interrupted: " + Files(unreached) + " not reached.";
    if (!tally.storedOnly.empty())
        text +=
            " " + Files(static_cast<int64_t>(tally.storedOnly.size())) + " stored but not deleted.";
    if (!tally.leftAlone.empty())
        text += " " + Files(static_cast<int64_t>(tally.leftAlone.size())) + " left alone.";
    return text + "\n";
}

// For programs reading JSON Lines: what became of each file handed to the
// engine, one record each after the listing ("outcome" tells them from the
// listing's records). A file the run never reached (Ctrl-C) is "unreached".
bool WriteOutcomes(const std::vector<FileResult>& results, const std::vector<SeenFile>& files,
                   std::FILE* out) {
    // Every outcome without its own word, Skipped included, is written as "skipped".
    const auto outcomeWord = [](const FileResult& r) -> const char* {
        switch (r.outcome) {
        case FileOutcome::Deleted: return "deleted";
        case FileOutcome::Trashed: return "trashed";
        case FileOutcome::Zipped: return "zipped";
        case FileOutcome::Linked: return "linked";
        case FileOutcome::Failed: return "failed";
        case FileOutcome::Skipped: break;
        }
        return "skipped";
    };
    // Failures give the step that failed, and skips give their reason. Every other outcome gets a
    // null reason.
    const auto reasonWord = [](const FileResult& r) -> QJsonValue {
        if (r.outcome == FileOutcome::Failed) {
            switch (r.step) {
            case FailedStep::Trash: return "trash failed";
            case FailedStep::Zip: return "zip failed";
            case FailedStep::Link: return "link failed";
            case FailedStep::Delete:
            case FailedStep::None: break;
            }
            return "delete failed";
        }
        if (r.outcome != FileOutcome::Skipped) return QJsonValue();
        switch (r.reason) {
        case SkipReason::Vanished: return "gone";
        case SkipReason::NotRegularFile: return "not a regular file";
        case SkipReason::ArchiveOfThisRun: return "an archive of this run";
        case SkipReason::ChangedWhileStored: return "changed while stored";
        case SkipReason::KeptChanged: return "the copy to keep changed";
        case SkipReason::DifferentBytes: return "bytes differ";
        case SkipReason::AlreadyLinked: return "already a link";
        case SkipReason::Changed:
        case SkipReason::None: break;
        }
        return "changed";
    };
    // These are the column names. Each record added below must give its values in this same order.
    RecordWriter writer(OutputFormat::JsonLines, {{"path", ""},
                                                  {"outcome", ""},
                                                  {"bytes", ""},
                                                  {"stored", ""},
                                                  {"reason", ""},
                                                  {"error", ""}});
    for (const FileResult& r : results)
        writer.add({{PathValue(r.path), QString::fromLatin1(outcomeWord(r)),
                     static_cast<double>(r.bytes), r.stored, reasonWord(r),
                     r.why.empty() ? QJsonValue() : QJsonValue(QString::fromStdString(r.why))},
                    {}});
    // Unreached files exist only when there are fewer results than files. The set holds views into
    // the results' paths, which outlive it. Any handed-over file without a result gets an
    // "unreached" record with zero bytes.
    if (results.size() < files.size()) {
        std::unordered_set<std::string_view> reached;
        for (const FileResult& r : results) reached.insert(r.path);
        for (const SeenFile& file : files)
            if (!reached.contains(file.path))
                writer.add({{PathValue(file.path), QStringLiteral("unreached"), 0.0, false,
                             QJsonValue(), QJsonValue()},
                            {}});
    }
    return writer.write(out);
}

} // namespace

// Returns true when `name` is an action option of this subcommand, whether or not it set `error`.
// Returns false when the name is not one of these options. The flag lambda records an error for an
// attached value but still sets the flag.
bool ParseActionOption(CliRequest& request, const std::string& name,
                       const std::optional<std::string>& attached,
                       const std::function<std::optional<std::string>()>& value,
                       std::optional<UsageError>& error) {
    ActionOptions& options = request.action;
    const auto flag = [&](bool& into) {
        if (attached) error = UsageError{"option " + Quoted(name) + " takes no value"};
        into = true;
    };
    // Subcommands that take no action, other than folders, never accept these names. Folders
    // accepts them only to explain why it refuses them.
    if (!RemovesWhatItLists(request.command) && request.command != Subcommand::Folders)
        return false; // not an option of theirs
    if (name == "--delete" || name == "--trash" || name == "--zip") {
        if (request.command == Subcommand::Folders) {
            error = UsageError{"folders lists only: a folder tree is removed from the windows "
                               "(Folder Hogs, Delete)"};
            return true;
        }
        const CliAction action = name == "--delete"  ? CliAction::Delete
                                 : name == "--trash" ? CliAction::Trash
                                                     : CliAction::Zip;
        // Giving the same action twice is allowed. Only a different action is an error, and the
        // later one still replaces the earlier.
        if (options.action != CliAction::None && options.action != action)
            error = UsageError{request.command == Subcommand::Duplicates
                                   ? "only one of --delete, --trash, --zip and --link may be given"
                                   : "only one of --delete, --trash and --zip may be given"};
        options.action = action;
        // The flag set here is thrown away: the call only rejects an attached value such as
        // --delete=x.
        if (action != CliAction::Zip) {
            bool set = false;
            flag(set);
        } else if (attached) {
            // The folder only after '=': a word after --zip is a folder to search.
            if (attached->empty()) error = UsageError{"option '--zip=' needs a folder"};
            // The folder is stored even when it is empty, alongside the error.
            options.zipFolder = *attached;
        }
        return true;
    }
    if (name == "--link" && request.command == Subcommand::Duplicates) {
        if (options.action != CliAction::None && options.action != CliAction::Link)
            error = UsageError{"only one of --delete, --trash, --zip and --link may be given"};
        options.action = CliAction::Link;
        // The kind only after '=': a word after --link is a folder to search.
        if (!attached || *attached == "hard") options.link = LinkKind::Hard;
        else if (*attached == "reflink") options.link = LinkKind::Reflink;
        else error = UsageError{"unknown --link kind " + Quoted(*attached) + " (hard or reflink)"};
        return true;
    }
    if (name == "--keep" && request.command == Subcommand::Duplicates) {
        const std::optional<std::string> v = value();
        std::optional<KeepRule> rule;
        // The rule must match a name exactly. A bare "in=" matches neither a name nor the prefix
        // test, so it is reported as an unknown rule.
        for (const KeepName& k : kKeepNames)
            if (v && k.name == *v) rule = k.rule;
        if (v && v->starts_with(kKeepInPrefix) && v->size() > kKeepInPrefix.size()) {
            rule = KeepRule::FirstBelowFolder;
            options.keepFolder = v->substr(kKeepInPrefix.size());
        }
        if (!rule)
            error = UsageError{v ? "unknown --keep rule " + Quoted(*v) +
                                       " (newest, oldest, shortest or in=FOLDER)"
                                 : "option '--keep' needs a value"};
        // After an error, keep is left empty rather than half set.
        options.keep = rule;
        return true;
    }
    if (name == "--dry-run" && RemovesWhatItLists(request.command)) {
        flag(options.dryRun);
        return true;
    }
    if ((name == "--yes" || name == "-y") && RemovesWhatItLists(request.command)) {
        flag(options.yes);
        return true;
    }
    return false;
}

// Runs on the whole request after parsing. --keep, --dry-run and --yes need an action. Removing
// duplicates also needs --keep and content matching, because a name or size match does not prove
// the files are copies.
std::optional<UsageError> ActionUsageProblem(const CliRequest& request) {
    const ActionOptions& options = request.action;
    if (options.action == CliAction::None) {
        if (options.keep) return UsageError{"--keep goes with --delete, --trash or --zip"};
        if (options.dryRun) return UsageError{"--dry-run goes with --delete, --trash or --zip"};
        if (options.yes) return UsageError{"--yes goes with --delete, --trash or --zip"};
        return std::nullopt;
    }
    if (request.command != Subcommand::Duplicates) return std::nullopt;
    if (!options.keep)
        return UsageError{"removing duplicates needs --keep newest, oldest, shortest or in=FOLDER: "
                          "the copy of each group that stays"};
    if (request.match != MatchMode::Content)
        return UsageError{"removing duplicates needs --contents: only files with equal contents "
                          "are copies one can do without"};
    return std::nullopt;
}

std::optional<int> PrepareAction(const CliRequest& request, const CliStreams& io) {
    const ActionOptions& options = request.action;
    if (options.action == CliAction::None) return std::nullopt;
    // Without --dry-run or --yes, removal needs a terminal to ask on. Without one, the run is
    // refused with 2, like a usage error, before any search.
    if (!options.dryRun && !options.yes && !io.ask) {
        Print(io.err, "quillon: no terminal to ask before removing: give --yes to remove without "
                      "a question (or --dry-run to see what would go)\n");
        return 2;
    }
    ProtectedFolderList& protectedFolders = ProtectedFolderList::Instance();
    // The protected-folder list is queried again before it is checked for existence. No removal
    // happens without it, so a missing list refuses the run with 1.
    protectedFolders.forgetLastQuery();
    protectedFolders.GetSearchPath();
    if (protectedFolders.listFileMissing()) {
        Print(io.err, "quillon: the list of protected folders (" + ProtectedFolderList::ListFile() +
                          ") has not been built yet: start Quillon and click Build Non-Delete "
                          "List first; nothing is removed without it\n");
        return 1;
    }
    // The engine finds each file from its drive's root, and names archives
    // by drive, as in the windows.
    LoadDriveTable();
    return std::nullopt;
}

int RunListingAction(const Listing& listing, const CliRequest& request, const CliStreams& io) {
    // Ctrl-C from here on stops the run between files, which then still
    // counts and says what it did.
    const InterruptCatcher interrupt;
    // The hook runs before the plan, so StillAsSeen in MakePlan sees any change made here.
    if (io.searched) io.searched();
    const ActionOptions& options = request.action;
    const Plan plan = MakePlan(listing, options);
    const std::string word = ActionWord(options.action);
    // The RowPlan gives each listed row its word (the action, "keep" or "protected") and says
    // whether the row will go.
    const RowPlan rowPlan{[&](size_t i) {
                              switch (plan.fate[i]) {
                              case Fate::Remove:
                                  return word;
                              case Fate::Keep:
                                  return std::string("keep");
                              case Fate::Protected:
                                  break;
                              }
                              return std::string("protected");
                          },
                          [&](size_t i) { return plan.fate[i] == Fate::Remove; }};
    if (!WriteListing(listing, request, io.out, &rowPlan)) {
        Print(io.err, "quillon: could not write the list\n");
        return 1;
    }
    TellPlanNotes(listing, plan, options, io);
    // Words for people: after a table on the output, else on the error stream.
    std::FILE* said = request.format == OutputFormat::Table ? io.out : io.err;
    const std::string zipFolder =
        options.action == CliAction::Zip ? ZipFolderOf(options) : std::string();
    // Notes are still given first. A plan with nothing to remove ends with success and no
    // question.
    if (plan.removeFiles == 0) {
        if (!request.quiet) Print(said, "Nothing to remove.\n");
        return 0;
    }
    std::vector<LinkPair> pairs;
    // Pairs are built only for rows still marked Remove, each with its linkTo target.
    // LinkProblemFor checks them all before anything is touched, and any problem stops the whole
    // run.
    if (options.action == CliAction::Link) {
        for (size_t i = 0; i < listing.rows.size(); ++i)
            if (plan.fate[i] == Fate::Remove)
                pairs.push_back(LinkPair{SeenOf(listing, i), SeenOf(listing, plan.linkTo[i])});
        if (const auto problem = LinkProblemFor(pairs, options.link)) {
            Print(io.err, "quillon: no file was replaced: " + *problem + "\n");
            return 1;
        }
        if (!request.quiet) Print(io.err, "Note: " + LinkMeaningText(options.link).toStdString() + "\n");
    }
    // The dry run comes after the notes and the link check, so it reports the same refusals a real
    // run would.
    if (options.dryRun) {
        if (!request.quiet)
            Print(said,
                  "Would " + WhatGoes(options.action, plan, request.rawBytes, zipFolder) +
                      (plan.keptFiles > 0 ? ", keeping " + Files(plan.keptFiles) : std::string()) +
                      "; nothing was removed (--dry-run).\n");
        return 0;
    }
    if (!options.yes) {
        std::string question = WhatGoes(options.action, plan, request.rawBytes, zipFolder);
        // The first letter is capitalised, for example "Delete 3 files (36 bytes) for good?".
        question[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(question[0])));
        // Ctrl-C before or during the question gives 1. Answering no gives 0.
        if (interrupt.interrupted() || !Agreed(io, question + "?")) {
            Print(io.err, "Nothing was removed.\n");
            return interrupt.interrupted() ? 1 : 0;
        }
    }

    std::vector<SeenFile> files;
    files.reserve(static_cast<size_t>(plan.removeFiles));
    for (size_t i = 0; i < listing.rows.size(); ++i)
        if (plan.fate[i] == Fate::Remove) files.push_back(SeenOf(listing, i));

    // The progress line, at most ten times a second.
    const bool progress = io.progress && !request.quiet;
    bool lineShown = false;
    auto last = std::chrono::steady_clock::now();
    // Updates come at most once per 100 ms. `last` starts at now, so updates in the first 100 ms
    // are not drawn.
    const auto show = [&](const std::string& line) {
        const auto now = std::chrono::steady_clock::now();
        if (!progress || now - last < std::chrono::milliseconds(100)) return;
        last = now;
        Print(io.err, "\r\033[K" + line);
        lineShown = true;
    };
    const auto clearLine = [&] {
        // The progress line is cleared before an error line is printed, so the message does not
        // run into it.
        if (std::exchange(lineShown, false)) Print(io.err, "\r\033[K");
    };
    RemovalCallbacks callbacks;
    // The engine's position counts from zero. The line shows it from one, as "Removing: 1 of ...".
    callbacks.progress = [&](size_t position, const std::string&) {
        show("Removing: " + std::to_string(position + 1) + " of " +
             Files(static_cast<int64_t>(files.size())));
    };
    callbacks.aborted = [&] { return interrupt.interrupted(); };
    callbacks.zipProgress = [&](int percent) {
        show("Writing the archive: " + std::to_string(percent) + "%");
        // Returning false asks the archive writer to stop once Ctrl-C was pressed.
        return !interrupt.interrupted();
    };
    callbacks.result = [&](const FileResult& result) {
        // Only failures and skips print a line of their own. Successes show up in the summary.
        if (result.outcome != FileOutcome::Failed && result.outcome != FileOutcome::Skipped) return;
        clearLine();
        Print(io.err, "quillon: " + FileResultText(result).toStdString() + "\n");
    };

    ZipPlan zip;
    if (options.action == CliAction::Zip) {
        zip.category = ArchiveCategory(request.command);
        zip.folder = zipFolder;
        // The archive comment is read from the settings under ZipFile, Comment. It is empty when
        // the setting is not there.
        zip.comment = SettingsStore::Main().readString("ZipFile", "Comment", "");
        zip.moment = Now();
    }
    RemovalEngine engine(EngineAction(options.action), callbacks, zip);
    // Links work from the checked pairs. Every other action works from the plain file list.
    if (options.action == CliAction::Link) engine.runLinks(pairs, options.link);
    else engine.run(files);
    clearLine();

    bool failed = false;
    const RemovalTotals& totals = engine.totals();
    // An archive error fails the run. Files not stored in the archive were not deleted.
    if (!engine.archiveError().empty()) {
        Print(io.err, "quillon: " + engine.archiveError() +
                          "; files that were not stored in an archive have not been deleted\n");
        failed = true;
    }
    // Added as the removal window adds them (a zip run that stored nothing adds nothing).
    try {
        // Totals are always added for non-zip actions. A zip run adds them only when there was no
        // archive error, or when something was zipped or stored.
        if (options.action != CliAction::Zip)
            AddDeleteTotals(totals);
        else if (engine.archiveError().empty() || totals.zipped > 0 || totals.storedNotDeleted > 0)
            AddZipTotals(totals);
    } catch (const SettingsWriteError& e) {
        Print(io.err,
              std::string("quillon: the savings totals were not recorded: ") + e.what() + "\n");
        failed = true;
    }
    // Per-file outcome records are written only for JSON Lines, after the listing's records.
    if (request.format == OutputFormat::JsonLines && !WriteOutcomes(engine.results(), files, io.out)) {
        Print(io.err, "quillon: could not write what became of the files\n");
        failed = true;
    }
    if (!request.quiet)
        Print(said, RunSummary(options.action, engine.results(), files.size(), request.rawBytes,
                               zipFolder, interrupt.interrupted()));
    // Every file handed over must have gone as asked.
    const RunTally tally = TallyResults(engine.results(), DoneOutcome(options.action));
    failed = failed || tally.done != static_cast<int64_t>(files.size());
    return failed ? 1 : 0;
}

std::string ActionUsageText(Subcommand command) {
    if (command == Subcommand::Folders)
        return "A folder tree is removed from the windows, not from the command line.\n";
    // Subcommands that take no action add no text. Folders gets its own sentence above instead.
    if (!RemovesWhatItLists(command)) return {};
    std::string text =
        "\nRemoving what is listed (through the same checks as the windows: each file\n"
        "is looked at again first and left alone when it changed since the search;\n"
        "files in protected folders are held back):\n"
        "  --delete         delete the files for good\n"
        "  --trash          move them to the trash\n"
        "  --zip[=FOLDER]   store them in a ZIP archive, then delete them (default\n"
        "                   folder: the windows' archive folder)\n";
    if (command == Subcommand::Duplicates)
        text += "  --link[=KIND]    replace each copy by a link to the copy kept: hard (the\n"
                "                   default: every path the one file kept) or reflink (a\n"
                "                   file of its own sharing the kept copy's blocks; btrfs,\n"
                "                   XFS); the bytes are compared again first\n";
    if (command == Subcommand::Duplicates)
        text += "  --keep RULE      the copy of each group that stays (required with an\n"
                "                   action, and so is --contents): newest, oldest,\n"
                "                   shortest (path) or in=FOLDER (the first copy below\n"
                "                   FOLDER; a group with none there is left whole)\n";
    text += "  --dry-run        show what would be removed and kept; remove nothing\n"
            "  -y, --yes        remove without asking; required when standard input or\n"
            "                   output is not a terminal\n"
            "Exit status 1 when any file could not be removed.\n";
    return text;
}

} // namespace quillon
