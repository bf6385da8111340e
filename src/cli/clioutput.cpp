#include "cli/clioutput.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "scan/gridexport.h"
#include <QDateTime>
#include <QLocale>
#include <algorithm>

namespace quillon {

namespace {

bool Write(std::FILE* out, std::string_view text) {
    return std::fwrite(text.data(), 1, text.size(), out) == text.size();
}

std::string Padded(const std::string& text, size_t width, bool right) {
    // Widths count characters, not bytes: a name in UTF-8 lines up.
    const auto shown = static_cast<size_t>(QString::fromStdString(text).size());
    if (shown >= width) return text;
    const std::string pad(width - shown, ' ');
    return right ? pad + text : text + pad;
}

std::string DateText(DateTime value) {
    if (value == kNoDate) return {};
    const QDateTime moment = ToQDateTime(value);
    if (!moment.isValid()) return {};
    return QLocale::system().toString(moment, QLocale::ShortFormat).toStdString();
}

std::string Plural(int64_t n, const char* one, const char* many) {
    return QLocale::system().toString(static_cast<qlonglong>(n)).toStdString() + " " +
           (n == 1 ? one : many);
}

} // namespace

std::string SizeText(int64_t bytes, bool raw) {
    if (raw) return std::to_string(bytes);
    return QLocale::system().formattedDataSize(bytes).toStdString();
}

Listing ListingOf(const FileStore& store, const CliRequest& request, FileSearchResult& result) {
    Listing listing{store, std::move(result.rows), {}, 0, 0, 0};
    if (request.command == Subcommand::Hogs) {
        // Largest first; files of one size in the order they were found.
        std::stable_sort(listing.rows.begin(), listing.rows.end(), [&](uint32_t a, uint32_t b) {
            return store.row(a).size > store.row(b).size;
        });
    } else if (request.match == MatchMode::Content) {
        listing.groupOf = std::move(result.groupOf);
        listing.groups = result.groups;
        listing.freeable = result.freeable;
    } else {
        // The other match modes list runs of equal keys one after another.
        listing.groupOf.reserve(listing.rows.size());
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

bool WriteListing(const Listing& listing, const CliRequest& request, std::FILE* out) {
    if (request.format != OutputFormat::Table) {
        ExportRows rows{listing.store, listing.rows, {}, {}};
        if (!listing.groupOf.empty())
            rows.group = [&listing](size_t i) { return listing.groupOf[i]; };
        const bool ok = ExportTo(rows, request.format == OutputFormat::Csv ? ExportFormat::Csv
                                                                           : ExportFormat::JsonLines,
                                 [out](std::string_view piece) { return Write(out, piece); });
        return ok && std::fflush(out) == 0;
    }
    if (listing.rows.empty()) return true;
    struct Line {
        std::string size, modified, path;
    };
    std::vector<Line> lines;
    lines.reserve(listing.rows.size());
    size_t sizeWidth = 4, dateWidth = 8;
    for (uint32_t row : listing.rows) {
        const FileRow& file = listing.store.row(row);
        Line line{SizeText(file.size, request.rawBytes), DateText(file.modified),
                  DisplayPath(listing.store.path(row)).toStdString()};
        sizeWidth = std::max(sizeWidth, static_cast<size_t>(QString::fromStdString(line.size).size()));
        dateWidth = std::max(dateWidth, static_cast<size_t>(QString::fromStdString(line.modified).size()));
        lines.push_back(std::move(line));
    }
    std::string text = Padded("SIZE", sizeWidth, true) + "  " + Padded("MODIFIED", dateWidth, false) +
                       "  PATH\n";
    for (size_t i = 0; i < lines.size(); ++i) {
        // Groups stand apart.
        if (i > 0 && !listing.groupOf.empty() && listing.groupOf[i] != listing.groupOf[i - 1])
            text += '\n';
        text += Padded(lines[i].size, sizeWidth, true) + "  " +
                Padded(lines[i].modified, dateWidth, false) + "  " + lines[i].path + '\n';
        if (text.size() >= (1 << 16)) {
            if (!Write(out, text)) return false;
            text.clear();
        }
    }
    return Write(out, text) && std::fflush(out) == 0;
}

std::string SummaryLine(const Listing& listing, const CliRequest& request) {
    const auto files = static_cast<int64_t>(listing.rows.size());
    if (files == 0) return "No files found.\n";
    if (request.command == Subcommand::Hogs)
        return Plural(files, "file", "files") + ", " + SizeText(listing.bytes, request.rawBytes) +
               " in all\n";
    std::string line = Plural(files, "file", "files") + " in " +
                       Plural(static_cast<int64_t>(listing.groups), "group", "groups");
    if (request.match == MatchMode::Content)
        line += "; keeping one of each frees " + SizeText(listing.freeable, request.rawBytes);
    return line + "\n";
}

std::string ProgressLine(const FileSearch& search) {
    if (const std::optional<ContentProgress> progress = search.contentProgress())
        return ContentProgressText(*progress).toStdString();
    const std::string folder = DisplayPath(search.control().currentFolder()).toStdString();
    std::string line = "Searching: " + Plural(search.control().found(), "file", "files") + " found";
    if (!folder.empty()) line += " · " + folder;
    // One line of a terminal: a long folder is cut at its start.
    constexpr size_t kMaxChars = 100;
    const QString shown = QString::fromStdString(line);
    if (shown.size() > static_cast<qsizetype>(kMaxChars))
        return "…" + shown.right(static_cast<qsizetype>(kMaxChars) - 1).toStdString();
    return line;
}

} // namespace quillon
