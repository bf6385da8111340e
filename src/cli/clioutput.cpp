/*
 * Turns search results into the text the command line writes: aligned tables for people, or CSV
 * and JSON lines for programs. A Listing pairs the file store with the rows to show, a group
 * number per row and the totals. FileListingOf or PlainListingOf builds it, WriteListing writes
 * its rows and SummaryLine the closing count. WriteFolders does both jobs at once for folder
 * totals, and ProgressLine gives the one-line status while a search runs. The writers return false
 * when a write or the final flush fails.
 */
#include "cli/clioutput.h"
#include "cli/clirecords.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "scan/gridexport.h"
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QLocale>
#include <algorithm>

namespace quillon {

namespace {

// True only when every byte went out, so a short write (a full disk, a closed pipe) counts as a
// failure.
bool Write(std::FILE* out, std::string_view text) {
    return std::fwrite(text.data(), 1, text.size(), out) == text.size();
}

std::string Padded(const std::string& text, size_t width, bool right) {
    std::string padded;
    AppendPadded(padded, text, width, right);
    return padded;
}


} // namespace

// Without raw, the size is written in the system locale's units. The locale is read once, on the
// first call, and kept for the whole run.
std::string SizeText(int64_t bytes, bool raw) {
    if (raw) return std::to_string(bytes);
    static const QLocale locale = QLocale::system();
    return locale.formattedDataSize(bytes).toStdString();
}

// Leaves groupOf empty, so WriteListing puts no blank lines between rows and the export gets no
// group column.
Listing PlainListingOf(const FileStore& store, std::vector<uint32_t> rows, bool bySize) {
    Listing listing{store, std::move(rows), {}, 0, 0, 0};
    // Largest first; files of one size in the order they were found.
    if (bySize)
        std::stable_sort(listing.rows.begin(), listing.rows.end(), [&](uint32_t a, uint32_t b) {
            // A greater-than comparison inside a stable sort keeps files of equal size in the
            // order they were found.
            return store.row(a).size > store.row(b).size;
        });
    for (uint32_t row : listing.rows) listing.bytes += store.row(row).size;
    return listing;
}

// The rows, and for content matches the group numbers, are moved out of result; afterwards they
// must not be read from it.
Listing FileListingOf(const FileStore& store, const CliRequest& request, FileSearchResult& result) {
    if (request.command == Subcommand::Hogs) return PlainListingOf(store, std::move(result.rows), true);
    Listing listing{store, std::move(result.rows), {}, 0, 0, 0};
    if (request.match == MatchMode::Content) {
        listing.groupOf = std::move(result.groupOf);
        listing.groups = result.groups;
        listing.freeable = result.freeable;
    } else {
        // The other match modes list runs of equal keys one after another.
        listing.groupOf.reserve(listing.rows.size());
        // Rows must already arrive with equal keys next to each other. For keys A, A, B, A,
        // groupOf becomes 0, 0, 1, 2 and groups becomes 3, so an A that comes back later starts a
        // new group.
        for (size_t i = 0; i < listing.rows.size(); ++i) {
            const bool same = i > 0 && SameMatchKey(store, listing.rows[i - 1], listing.rows[i],
                                                    request.match);
            if (i == 0 || !same) ++listing.groups;
            listing.groupOf.push_back(static_cast<uint32_t>(listing.groups - 1));
        }
    }
    for (uint32_t row : listing.rows) listing.bytes += store.row(row).size;
    return listing;
}

bool WriteListing(const Listing& listing, const CliRequest& request, std::FILE* out,
                  const RowPlan* plan) {
    if (request.format != OutputFormat::Table) {
        // groupOf is indexed by position in rows, so the lambda maps export index i straight to
        // its group.
        ExportRows rows{listing.store, listing.rows, plan ? plan->taken : nullptr, {}};
        if (!listing.groupOf.empty())
            rows.group = [&listing](size_t i) { return listing.groupOf[i]; };
        const bool ok = ExportTo(rows, request.format == OutputFormat::Csv ? ExportFormat::Csv
                                                                           : ExportFormat::JsonLines,
                                 [out](std::string_view piece) { return Write(out, piece); });
        return ok && std::fflush(out) == 0;
    }
    // A table with no rows writes nothing, not even the header; the caller's summary says so
    // instead.
    if (listing.rows.empty()) return true;
    // The columns are as wide as their widest text: sizes and dates are
    // written once and kept; a path is made when its line is written.
    struct Line {
        std::string size, modified;
    };
    std::vector<Line> lines;
    lines.reserve(listing.rows.size());
    // The starting widths are the header words' lengths: "SIZE" 4, "MODIFIED" 8, "ACTION" 6.
    size_t sizeWidth = 4, dateWidth = 8, wordWidth = 6;
    for (size_t i = 0; i < listing.rows.size(); ++i) {
        const FileRow& file = listing.store.row(listing.rows[i]);
        Line line{SizeText(file.size, request.rawBytes), ShortDateTimeText(file.modified)};
        if (plan) wordWidth = std::max(wordWidth, plan->word(i).size());
        // Widths come from ShownWidth, not from the byte count, so multi-byte size or date text
        // does not push the columns apart.
        sizeWidth = std::max(sizeWidth, ShownWidth(line.size));
        dateWidth = std::max(dateWidth, ShownWidth(line.modified));
        lines.push_back(std::move(line));
    }
    // An action's word comes first.
    const auto word = [&](const std::string& w) {
        return plan ? Padded(w, wordWidth, false) + "  " : std::string();
    };
    std::string text = word("ACTION") + Padded("SIZE", sizeWidth, true) + "  " +
                       Padded("MODIFIED", dateWidth, false) + "  PATH\n";
    for (size_t i = 0; i < lines.size(); ++i) {
        // Groups stand apart.
        if (i > 0 && !listing.groupOf.empty() && listing.groupOf[i] != listing.groupOf[i - 1])
            text += '\n';
        if (plan) {
            AppendPadded(text, plan->word(i), wordWidth, false);
            text += "  ";
        }
        AppendPadded(text, lines[i].size, sizeWidth, true);
        text += "  ";
        AppendPadded(text, lines[i].modified, dateWidth, false);
        text += "  ";
        // The path put together in place; one that is not UTF-8 is written as
        // the screen shows it.
        const uint32_t row = listing.rows[i];
        const std::string& folder = listing.store.folder(row);
        const std::string_view name = listing.store.name(row);
        if (IsValidUtf8(folder) && IsValidUtf8(name)) {
            text += folder;
            // The check stops a folder such as "/" from giving a doubled slash.
            if (!folder.ends_with('/')) text += '/';
            text += name;
        } else {
            text += DisplayPath(listing.store.path(row)).toStdString();
        }
        text += '\n';
        // Writing out every 64 KiB keeps memory bounded however many rows the listing holds.
        if (text.size() >= (1 << 16)) {
            if (!Write(out, text)) return false;
            text.clear();
        }
    }
    // Whatever is left below the threshold is written here, then the stream is flushed so that
    // failures show in the result.
    return Write(out, text) && std::fflush(out) == 0;
}

std::string SummaryLine(const Listing& listing, const CliRequest& request) {
    const auto files = static_cast<int64_t>(listing.rows.size());
    // The summary gives totals in all commands but duplicates, which instead counts groups.
    if (files == 0) return "No files found.\n";
    if (request.command != Subcommand::Duplicates)
        return CountText(files, "file", "files") + ", " + SizeText(listing.bytes, request.rawBytes) +
               " in all\n";
    std::string line = CountText(files, "file", "files") + " in " +
                       CountText(static_cast<int64_t>(listing.groups), "group", "groups");
    if (request.match == MatchMode::Content)
        line += "; keeping one of each frees " + SizeText(listing.freeable, request.rawBytes);
    return line + "\n";
}

bool WriteFolders(const std::vector<FolderRow>& rows, const CliRequest& request, std::FILE* out) {
    std::string text;
    int64_t bytes = 0;
    if (request.format == OutputFormat::Table) {
        struct Line {
            std::string size, files, subfolders, accessed, path;
        };
        std::vector<Line> lines;
        // The minimum widths are the header lengths: SIZE 4, FILES 5, FOLDERS 7, ACCESSED 8.
        size_t widths[4] = {4, 5, 7, 8};
        for (const FolderRow& row : rows) {
            const FolderTotals& t = row.totals;
            bytes += t.bytes;
            Line line{SizeText(t.bytes, request.rawBytes), std::to_string(t.files),
                      std::to_string(t.subfolders), ShortDateTimeText(t.latestAccess),
                      DisplayPath(t.folder).toStdString()};
            const std::string* cells[4] = {&line.size, &line.files, &line.subfolders, &line.accessed};
            for (size_t c = 0; c < 4; ++c)
                widths[c] = std::max(widths[c], static_cast<size_t>(QString::fromStdString(*cells[c]).size()));
            lines.push_back(std::move(line));
        }
        if (!rows.empty()) {
            text = Padded("SIZE", widths[0], true) + "  " + Padded("FILES", widths[1], true) + "  " +
                   Padded("FOLDERS", widths[2], true) + "  " + Padded("ACCESSED", widths[3], false) +
                   "  PATH\n";
            for (const Line& l : lines)
                text += Padded(l.size, widths[0], true) + "  " + Padded(l.files, widths[1], true) +
                        "  " + Padded(l.subfolders, widths[2], true) + "  " +
                        Padded(l.accessed, widths[3], false) + "  " + l.path + '\n';
        }
        // -q drops only the summary line; the table itself is still written.
        if (!request.quiet)
            text += rows.empty() ? std::string("No folders found.\n")
                                 : CountText(static_cast<int64_t>(rows.size()), "folder", "folders") +
                                       ", " + SizeText(bytes, request.rawBytes) + " in all\n";
        return Write(out, text) && std::fflush(out) == 0;
    }
    // Raw values, as the file lists export them: paths that are not UTF-8
    // escaped (\xHH, a backslash doubled) and said so.
    const bool csv = request.format == OutputFormat::Csv;
    // The CSV uses CRLF line ends, both after the header and after each record.
    if (csv) text = "path,size,files,subfolders,accessed\r\n";
    for (const FolderRow& row : rows) {
        const FolderTotals& t = row.totals;
        const bool valid = IsValidUtf8(t.folder);
        const QString path = QString::fromStdString(valid ? t.folder : EscapeNonUtf8(t.folder));
        const QString accessed = QString::fromStdString(IsoDateTimeText(t.latestAccess));
        if (csv) {
            QString quoted = path;
            // A path holding a comma, quote, CR or LF is quoted, with its quotes doubled. For
            // example, a"b,c becomes "a""b,c".
            if (quoted.contains(QRegularExpression("[,\"\r\n]")))
                quoted = '"' + QString(quoted).replace("\"", "\"\"") + '"';
            text += (quoted + ',' + QString::number(t.bytes) + ',' + QString::number(t.files) + ',' +
                     QString::number(t.subfolders) + ',' + accessed + "\r\n")
                        .toStdString();
            continue;
        }
        QJsonObject record{{"path", path},
                           {"size", static_cast<qint64>(t.bytes)},
                           {"files", static_cast<qint64>(t.files)},
                           {"subfolders", static_cast<qint64>(t.subfolders)},
                           {"accessed", accessed.isEmpty() ? QJsonValue() : QJsonValue(accessed)}};
        // The flag lets a reader tell an escaped path from one that really holds backslash
        // sequences.
        if (!valid) record.insert("path_escaped", true);
        text += QJsonDocument(record).toJson(QJsonDocument::Compact).toStdString() + '\n';
    }
    return Write(out, text) && std::fflush(out) == 0;
}

std::string ProgressLine(const FileSearch& search) {
    // While contents are being compared, their progress is shown; otherwise the walk's count and
    // folder are shown.
    if (const std::optional<ContentProgress> progress = search.contentProgress())
        return ContentProgressText(*progress).toStdString();
    return ProgressLine(search.control());
}

std::string ProgressLine(const SearchControl& control) {
    const std::string folder = DisplayPath(control.currentFolder()).toStdString();
    std::string line = "Searching: " + CountText(control.found(), "file", "files") + " found";
    // No folder text yet means the line holds only the count.
    if (!folder.empty()) line += " · " + folder;
    // One line of a terminal: a long folder is cut at its start.
    constexpr size_t kMaxChars = 100;
    const QString shown = QString::fromStdString(line);
    // The limit counts QString units. A longer line keeps its last 99 and gains a leading
    // ellipsis, so the folder's end stays visible.
    if (shown.size() > static_cast<qsizetype>(kMaxChars))
        return "…" + shown.right(static_cast<qsizetype>(kMaxChars) - 1).toStdString();
    return line;
}

} // namespace quillon
