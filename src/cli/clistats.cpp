// quillon stats: the statistics window's data pages as text, JSON Lines or CSV.
#include "cli/clioutput.h"
#include "cli/clirecords.h"
#include "cli/clitools.h"
#include "platform/paths.h"
#include "removal/totals.h"
#include "statistics/collect.h"
#include "statistics/views.h"
#include <algorithm>

namespace quillon {

namespace {

// For programs every row has the same fields; for people each page is a
// table of its own under a title.
class StatsOutput {
public:
    // All five fields have empty titles, so rows_ holds only program output. For people it is
    // never written: finish skips it.
    StatsOutput(const CliRequest& request, std::FILE* out)
        : request_(request), out_(out),
          rows_(request.format, {{"section", ""}, {"key", ""}, {"label", ""}, {"files", ""},
                                 {"size", ""}}) {}

    bool people() const { return request_.format == OutputFormat::Table; }
    std::string size(int64_t bytes) const { return SizeText(bytes, request_.rawBytes); }

    // One row for programs.
    void row(const char* section, QJsonValue key, const QString& label, std::optional<int64_t> files,
             int64_t bytes) {
        // A missing file count becomes JSON null. The shown texts stay empty because these rows
        // never reach a table.
        rows_.add({{section, key, label, files ? QJsonValue(static_cast<qint64>(*files)) : QJsonValue(),
                    static_cast<qint64>(bytes)},
                   {}});
    }
    // One page for people.
    bool page(const std::string& title, const RecordWriter& table) {
        // Once any write has failed, later pages write nothing and keep returning false.
        if (!ok_) return false;
        // Each page after the first output is set apart by a blank line.
        ok_ = WriteText(out_, (first_ ? "" : "\n") + title + "\n") && table.write(out_);
        first_ = false;
        return ok_;
    }
    bool text(const std::string& line) {
        // Also clears first_, so that the page following the totals line gets its blank line.
        ok_ = ok_ && WriteText(out_, line);
        first_ = false;
        return ok_;
    }
    // For people every page has already been written. For programs all collected rows go out here
    // in a single write.
    bool finish() { return ok_ && (people() || rows_.write(out_)); }

private:
    const CliRequest& request_;
    std::FILE* out_;
    RecordWriter rows_;
    bool first_ = true;
    bool ok_ = true;
};

void WriteTotals(const StatTallies& t, StatsOutput& out) {
    if (!out.people()) {
        // For programs the totals become one row in section "total".
        out.row("total", "files", "Files", t.filesSelected, t.fileBytes());
        return;
    }
    out.text(CountText(t.filesSelected, "file", "files") + ", " +
             out.size(t.fileBytes()) + " in all\n");
}

void WriteTypes(const StatTallies& t, StatsOutput& out) {
    std::vector<TypeRow> rows = TypeRows(t);
    // Type rows are ordered by size, as the page title says, largest first.
    SortTypeRows(rows, TypeSort::Size);
    // These columns have empty names because the table only reads titles; the numeric columns are
    // right-aligned.
    RecordWriter table(OutputFormat::Table, {{"", "TYPE"},
                                             {"", "FILES", true},
                                             {"", "SIZE", true},
                                             {"", "AVERAGE", true},
                                             {"", "DESCRIPTION"}});
    for (const TypeRow& row : rows) {
        if (!out.people()) {
            out.row("type", QString::fromStdString(row.extension), row.type, row.count, row.bytes);
            continue;
        }
        // The raw values stay empty since a table reads only the shown texts. The average is
        // rounded to whole bytes.
        table.add({{}, {row.extensionText().toStdString(), NumberText(row.count), out.size(row.bytes),
                        out.size(static_cast<int64_t>(std::llround(row.average()))),
                        row.type.toStdString()}});
    }
    // The types page is left out when there are no type rows. The other pages are printed even
    // when every count is zero.
    if (out.people() && !table.empty()) out.page("File types, largest first:", table);
}

void WriteSizes(const StatTallies& t, StatsOutput& out) {
    RecordWriter table(OutputFormat::Table,
                       {{"", "SIZE CLASS"}, {"", "FILES", true}, {"", "SIZE", true}});
    // From the largest class down, as the page lists them.
    for (int k = kSizeClasses; k >= 1; --k) {
        const auto i = static_cast<size_t>(k);
        if (!out.people()) {
            // The key is the size class number, and the label is that class's text.
            out.row("size", k, SizeClassLabel(k), t.sizeCount[i], t.sizeBytes[i]);
            continue;
        }
        table.add({{}, {SizeClassLabel(k).toStdString(), NumberText(t.sizeCount[i]), out.size(t.sizeBytes[i])}});
    }
    if (out.people()) out.page("File sizes:", table);
}

void WriteAges(const StatTallies& t, StatsOutput& out) {
    struct Age {
        const char* section;
        const std::array<int64_t, kAgeClasses>& counts;
        const std::array<int64_t, kAgeClasses>& bytes;
    };
    const Age ages[] = {{"accessed", t.ageAccessCount, t.ageAccessBytes},
                        {"created", t.ageCreateCount, t.ageCreateBytes},
                        {"modified", t.ageModifyCount, t.ageModifyBytes}};
    RecordWriter table(OutputFormat::Table, {{"", "AGE"},
                                             {"", "ACCESSED", true},
                                             {"", "SIZE", true},
                                             {"", "CREATED", true},
                                             {"", "SIZE", true},
                                             {"", "MODIFIED", true},
                                             {"", "SIZE", true}});
    // The oldest first, files without the time last.
    for (int a = kAgeClasses - 1; a >= 0; --a) {
        const auto i = static_cast<size_t>(a);
        if (!out.people()) {
            for (const Age& age : ages)
                out.row(age.section, a, AgeClassLabel(a), age.counts[i], age.bytes[i]);
            continue;
        }
        // The label comes first, then a count and a size for access, creation and modification in
        // that order. This matches the seven table columns.
        Record record{{}, {AgeClassLabel(a).toStdString()}};
        for (const Age& age : ages) {
            record.shown.push_back(NumberText(age.counts[i]));
            record.shown.push_back(out.size(age.bytes[i]));
        }
        table.add(std::move(record));
    }
    if (out.people())
        out.page("Files by the age of their last access, their creation and their last change:",
                 table);
}

void WriteAttributes(const StatTallies& t, StatsOutput& out) {
    struct Attribute {
        const char* key;
        const char* label;
        int64_t count, bytes;
    };
    const Attribute attributes[] = {{"read-only", "Read-only", t.nReadOnly, t.szReadOnly},
                                    {"hidden", "Hidden", t.nHidden, t.szHidden},
                                    {"system", "System", t.nSystem, t.szSystem},
                                    {"archive", "Archive", t.nArchive, t.szArchive}};
    RecordWriter table(OutputFormat::Table,
                       {{"", "ATTRIBUTE"}, {"", "FILES", true}, {"", "SIZE", true}});
    for (const Attribute& a : attributes) {
        if (!out.people()) out.row("attribute", a.key, a.label, a.count, a.bytes);
        else table.add({{}, {a.label, NumberText(a.count), out.size(a.bytes)}});
    }
    if (out.people()) out.page("File attributes:", table);
}

// The bytes lost to the unused ends of clusters, for each cluster size.
void WriteOverhang(const StatTallies& t, StatsOutput& out) {
    // The cluster page is written only when the tallies say the figures apply.
    const OverhangFigures figures = ComputeOverhang(t, 0);
    if (!figures.applicable) return;
    RecordWriter table(OutputFormat::Table,
                       {{"", "CLUSTER", true}, {"", "LOST", true}, {"", "SHARE", true}});
    for (size_t i = 0; i < kOverhangClusters.size(); ++i) {
        const int64_t cluster = kOverhangClusters[i];
        if (!out.people()) {
            // The key is the cluster size in bytes. The label always uses the locale size text,
            // even with raw bytes requested, and the file count is null.
            out.row("overhang", static_cast<qint64>(cluster),
                    QString::fromStdString(SizeText(cluster, false) + " clusters"), std::nullopt,
                    t.overhang[i]);
            continue;
        }
        // The share is the figure's percent, written with one decimal.
        table.add({{}, {out.size(cluster), out.size(t.overhang[i]),
                        PercentText(figures.percent[i], 1).toStdString()}});
    }
    if (out.people()) out.page("Space lost to partly filled clusters:", table);
}

// What the removal windows (and the command line's removals) have deleted,
// sent to the trash and zipped so far, as the savings page shows it.
void WriteSavings(const SavingsTotals& totals, StatsOutput& out) {
    const SavingsTexts texts = ComputeSavingsTexts(totals);
    struct Saving {
        const char* key;
        const char* label;
        int64_t count, bytes;
        const QString& since;
    };
    // Deleted and trashed files share one "since" text; zipped files have their own.
    const Saving savings[] = {
        {"deleted", "Deleted files", totals.nDelete, totals.sizeDelete, texts.since1},
        {"trashed", "Files sent to the trash", totals.nWaste, totals.sizeWaste, texts.since1},
        {"zipped", "Zipped files", totals.nZip, totals.sizeZip, texts.zipSince}};
    RecordWriter table(OutputFormat::Table, {{"", "PROCESSED"},
                                             {"", "FILES", true},
                                             {"", "SIZE", true},
                                             {"", "SINCE"}});
    for (const Saving& s : savings) {
        // Nothing counted yet (or reset) reads as none.
        const int64_t count = std::max<int64_t>(s.count, 0);
        const int64_t bytes = count > 0 ? std::max<int64_t>(s.bytes, 0) : 0;
        if (!out.people()) {
            out.row("savings", s.key, s.label, count, bytes);
            continue;
        }
        // For people an empty entry shows "n/a" in both columns; programs get 0.
        table.add({{}, {s.label, count > 0 ? NumberText(count) : "n/a", count > 0 ? out.size(bytes) : "n/a",
                        s.since.toStdString()}});
    }
    if (out.people()) out.page("Files processed by Quillon:", table);
}

} // namespace

int RunStats(const CliRequest& request, const CliStreams& io) {
    bool failed = false;
    // SearchableRoots has already named each folder that failed. With no folder left the command
    // ends with status 1 and no statistics.
    const std::vector<std::string> roots = SearchableRoots(request, io, &failed);
    if (roots.empty()) return 1;

    CollectRules rules;
    rules.today = Now();
    // The cluster page is kept for one folder, as for one drive.
    rules.overhang = roots.size() == 1;
    DriveCollector collector(request.threads);
    rules.hiddenFolders = request.hidden;
    StatTallies tallies;
    // The status line goes to io.err only when progress is enabled and the request is not quiet.
    const bool progress = io.progress && !request.quiet;
    bool shown = false;
    for (const std::string& root : roots) {
        const auto status = [&](const std::string& folder) {
            if (!progress || folder.empty()) return;
            QString line = "Counting: " + DisplayPath(folder);
            // A status over 100 UTF-16 units keeps its last 99 behind an ellipsis, so it stays at
            // 100.
            if (line.size() > 100) line = "…" + line.right(99);
            // \r returns to the start of the line and ESC[K clears it, so each folder overwrites
            // the previous one.
            WriteText(io.err, "\r\033[K" + line.toStdString());
            std::fflush(io.err);
            shown = true;
        };
        // A folder that cannot be opened is reported, and the rest are still counted. The exit
        // status becomes 1.
        if (collector.collect(root, rules, tallies, status) == DriveCollector::Outcome::CannotOpen) {
            WriteText(io.err, "quillon: " + root + ": could not be opened\n");
            failed = true;
        }
    }
    // The status line is cleared before any statistics are written.
    if (shown) WriteText(io.err, "\r\033[K");

    StatsOutput out(request, io.out);
    // The pages come in a fixed order, and for programs the rows follow the same order.
    WriteTotals(tallies, out);
    WriteTypes(tallies, out);
    WriteSizes(tallies, out);
    WriteAges(tallies, out);
    WriteAttributes(tallies, out);
    if (rules.overhang) WriteOverhang(tallies, out);
    WriteSavings(ReadSavingsTotals(), out);
    // finish is false when any page, line or the rows could not be written.
    if (!out.finish()) {
        WriteText(io.err, "quillon: could not write the statistics\n");
        return 1;
    }
    // Statistics are written even after a folder failed; only the exit status shows it.
    return failed ? 1 : 0;
}

} // namespace quillon
