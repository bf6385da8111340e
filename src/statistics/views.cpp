/*
 * Turns scan tallies and drive figures into display-ready values for the statistics pages without
 * touching any widget. Free helpers build the class labels, the chart palette and locale-grouped
 * number texts. TypeRows turns per-extension tallies into rows, which SortTypeRows then reorders
 * in place. TypeRowTotals and TypePieSlices read those rows afterwards, and the pie takes its
 * colours from initAColors by row position. The listing, space, overhang and savings functions
 * each read their inputs once and return a filled value struct, so they can be called in any
 * order.
 */
#include "statistics/views.h"
#include "platform/filetypes.h"
#include "shell/routines.h"
#include <QLocale>
#include <QTime>
#include <algorithm>
#include <cmath>

namespace quillon {

namespace {

// A default locale with the group-separator omission bit cleared, so toString writes thousands
// separators even where the locale would leave them out: 1234.5 becomes "1,234.5" in an English
// locale.
QLocale GroupedLocale() {
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    return locale;
}

// Decodes the stored extension bytes as UTF-8 with an explicit length, so the text is not cut at
// an embedded zero byte.
QString DisplayExtension(const std::string& extension) {
    return QString::fromUtf8(extension.data(), static_cast<qsizetype>(extension.size()));
}

// Whole KB below 1 MiB of files, else whole MB.
QString KbOrMb(double value, bool megabytes) {
    // Divides by 1024 or 1048576; the caller picks the unit once, so the size and actual-size
    // texts always share it.
    return megabytes ? FormatThousandsFloat(value / 1048576.0) + " MB"
                     : FormatThousandsFloat(value / 1024.0) + " KB";
}

} // namespace

QString SizeClassLabel(int sizeClass) {
    // Index 0 holds an empty placeholder so class numbers index the table directly; anything
    // outside 1..kSizeClasses gives an empty string.
    static const char* const kLabels[] = {
        "",           "0 - 16K",    "16K - 32K", "32K - 64K", "64K - 128K",
        "128K - 256K", "256K - 512K", "512K - 1MB", "1MB - 2MB", "2MB - 4MB",
        "4MB - 8MB",  "8MB - 16MB", "Over 16MB"};
    return sizeClass >= 1 && sizeClass <= kSizeClasses ? kLabels[sizeClass] : QString();
}

QString AgeClassLabel(int ageIndex) {
    static const char* const kLabels[] = {
        "Not recorded",   "<= 7 days",   "8 - 30 days", "31 - 60 days", "61 - 120 days",
        "121 - 365 days", "1 - 2 years", "2 - 3 years", "3 - 4 years",  "Over 4 years"};
    // Outside 0..kAgeClasses-1 the result is an empty string, not an array read.
    return ageIndex >= 0 && ageIndex < kAgeClasses ? kLabels[ageIndex] : QString();
}

QString HourSlotLabel(int slot) {
    // Two slots per hour: slot 13 gives hour 6 and, being odd, minute 30, so 6:30 in the locale's
    // short time format.
    return QLocale().toString(QTime(slot / 2, slot % 2 ? 30 : 0), QLocale::ShortFormat);
}

ChartPalette initAColors(bool multi, const QColor& colour) {
    ChartPalette palette;
    // With a single colour every entry, index 0 included, is that colour, so any row index gives
    // the same slice colour.
    if (!multi) {
        palette.fill(colour);
        return palette;
    }
    static const QRgb kFixed[] = {0xFF0000, 0x800000, 0x0000FF, 0xFFFF00, 0x008000, 0x00FF00,
                                  0xFF00FF, 0x008080, 0x000080, 0x00FFFF, 0xFFFFFF, 0x808080};
    // Index 0 keeps the caller's colour and indexes 1..12 take the fixed table in order;
    // TypePieSlices colours row i with entry i+1, so row 0 gets the first fixed colour.
    palette[0] = colour;
    for (size_t i = 1; i < palette.size(); ++i) palette[i] = QColor(kFixed[i - 1]);
    return palette;
}

QString PercentText(double percent, int decimals) { return DecimalText(percent, decimals) + " %"; }

QString DecimalText(double value, int decimals) {
    const QLocale locale = GroupedLocale();
    QString text = locale.toString(value, 'f', decimals);
    const QString point = locale.decimalPoint();
    // Trailing zeros are trimmed only when decimals were asked for and a decimal point is present,
    // so whole numbers like "120" keep their zeros. For 12.0 with one decimal the text goes from
    // "12.0" to "12." and then "12".
    if (decimals > 0 && text.contains(point)) {
        const QString zero = locale.zeroDigit();
        while (text.endsWith(zero)) text.chop(zero.size());
        if (text.endsWith(point)) text.chop(point.size());
    }
    return text;
}

// A non-positive total gives 0, so there is no division by zero and no negative share.
double PercentOf(double value, double total) { return total > 0 ? value * 100.0 / total : 0.0; }

QString TypeRow::extensionText() const { return DisplayExtension(extension); }

double TypeRow::average() const {
    // Without files the average is 0 rather than a division by zero.
    return count > 0 ? static_cast<double>(bytes) / static_cast<double>(count) : 0.0;
}

QString TypeRow::sizeText(SizeUnits units) const { return SizeText(bytes, units); }
QString TypeRow::countText() const { return FormatThousands(count); }
QString TypeRow::averageText(SizeUnits units) const {
    // In bytes the unrounded average is formatted as is; in other units it is first rounded to
    // whole bytes for SizeText.
    if (count <= 0) return "0";
    return units == SizeUnits::Bytes ? FormatThousandsFloat(average())
                                     : SizeText(std::llround(average()), units);
}

std::vector<TypeRow> TypeRows(const StatTallies& tallies) {
    std::vector<TypeRow> rows;
    rows.reserve(tallies.types.size());
    for (const auto& [extension, totals] : tallies.types) {
        TypeRow row;
        row.extension = extension;
        // Files without an extension are a type of their own in this table.
        row.type = FileTypeName(extension.empty() ? QString("*.") : DisplayExtension(extension));
        row.bytes = totals.bytes;
        row.count = totals.count;
        rows.push_back(std::move(row));
    }
    return rows;
}

void SortTypeRows(std::vector<TypeRow>& rows, TypeSort sort) {
    // stable_sort keeps the existing order among equal keys, so rows with equal figures stay in
    // the order they had before the sort.
    const auto by = [&rows](auto less) { std::stable_sort(rows.begin(), rows.end(), less); };
    switch (sort) {
    // Extension compares the std::string bytes and is therefore case-sensitive; Type compares
    // case-insensitively.
    case TypeSort::Extension:
        by([](const TypeRow& a, const TypeRow& b) { return a.extension < b.extension; });
        break;
    case TypeSort::Type:
        by([](const TypeRow& a, const TypeRow& b) {
            return a.type.compare(b.type, Qt::CaseInsensitive) < 0;
        });
        break;
    // The three figures use a greater-than comparator, so they sort largest first.
    case TypeSort::Size:
        by([](const TypeRow& a, const TypeRow& b) { return a.bytes > b.bytes; });
        break;
    case TypeSort::NumFiles:
        by([](const TypeRow& a, const TypeRow& b) { return a.count > b.count; });
        break;
    case TypeSort::AverageSize:
        by([](const TypeRow& a, const TypeRow& b) { return a.average() > b.average(); });
        break;
    }
}

TypeTotalsRow TypeRowTotals(const std::vector<TypeRow>& rows) {
    TypeTotalsRow totals;
    for (const TypeRow& row : rows) {
        totals.bytes += row.bytes;
        totals.count += row.count;
    }
    return totals;
}

std::vector<PieSlice> TypePieSlices(const std::vector<TypeRow>& rows, TypeDisplay display) {
    std::vector<PieSlice> slices;
    // The listing display has no pie, so the slice list is empty.
    if (display == TypeDisplay::Listing) return slices;
    const ChartPalette palette = initAColors(true);
    // At most the first twelve rows are charted, one for each palette entry 1..12.
    const size_t n = std::min<size_t>(rows.size(), 12);
    for (size_t i = 0; i < n; ++i) {
        const TypeRow& row = rows[i];
        double value = 0;
        switch (display) {
        case TypeDisplay::PieBySize: value = static_cast<double>(row.bytes); break;
        case TypeDisplay::PieByFiles: value = static_cast<double>(row.count); break;
        // Averages are rounded to whole bytes before charting.
        case TypeDisplay::PieByAverage: value = std::round(row.average()); break;
        case TypeDisplay::Listing: break;
        }
        // A row whose figure is zero is skipped, but colours still follow the row index: with row
        // 2 empty, row 3 keeps palette entry 4.
        if (value > 0) slices.push_back({row.type, value, palette[i + 1]});
    }
    return slices;
}

ListingRows SizeListing(const StatTallies& tallies, SizeUnits units) {
    ListingRows rows;
    // Walks from kSizeClasses down to 1, so the largest class comes first and slot 0 of the tally
    // arrays is never read.
    for (int k = kSizeClasses; k >= 1; --k)
        rows.push_back({SizeClassLabel(k), SizeText(tallies.sizeBytes[static_cast<size_t>(k)], units),
                        FormatThousands(tallies.sizeCount[static_cast<size_t>(k)])});
    return rows;
}

ListingRows AgeListing(const std::array<int64_t, kAgeClasses>& counts,
                       const std::array<int64_t, kAgeClasses>& bytes, SizeUnits units) {
    ListingRows rows;
    // Walks from the last age class down to 0, so class 0 comes last.
    for (int a = kAgeClasses - 1; a >= 0; --a)
        rows.push_back({AgeClassLabel(a), SizeText(bytes[static_cast<size_t>(a)], units),
                        FormatThousands(counts[static_cast<size_t>(a)])});
    return rows;
}

std::vector<std::array<QString, 7>> CombinedListing(const StatTallies& t, SizeUnits units) {
    std::vector<std::array<QString, 7>> rows;
    for (int a = kAgeClasses - 1; a >= 0; --a) {
        const auto i = static_cast<size_t>(a);
        rows.push_back({AgeClassLabel(a), SizeText(t.ageAccessBytes[i], units),
                        FormatThousands(t.ageAccessCount[i]), SizeText(t.ageCreateBytes[i], units),
                        FormatThousands(t.ageCreateCount[i]), SizeText(t.ageModifyBytes[i], units),
                        FormatThousands(t.ageModifyCount[i])});
    }
    return rows;
}

QString SpaceFigures::totalText() const {
    // Two decimals, then cut before the decimal separator: the fraction is dropped.
    const QLocale locale = GroupedLocale();
    // The text is rounded to two decimals before the fraction is cut. So 1234.5 gives "1,234.50"
    // and then "1,234", while 1234.996 rounds to "1,235.00" and gives "1,235".
    const QString text = locale.toString(total, 'f', 2);
    const qsizetype point = text.lastIndexOf(locale.decimalPoint());
    return point < 0 ? text : text.left(point);
}

// The free and used figures round to the nearest whole number: 12.5 gives 13.
QString SpaceFigures::freeText() const { return FormatThousands(std::llround(free)); }
QString SpaceFigures::usedText() const { return FormatThousands(std::llround(total - free)); }

// free * 20 <= total means at most 5 % is free. With a total of 1000, free 50 is low and 51 is
// not; a zero total is never low.
bool SpaceFigures::lowSpace() const { return total > 0 && free * 20 <= total; }

SpaceFigures ComputeSpaceFigures(const std::vector<DriveSpaceInput>& drives, bool cumulative) {
    SpaceFigures figures;
    double free = 0, total = 0;
    for (const DriveSpaceInput& drive : drives) {
        free += drive.free;
        total += drive.total;
    }
    // One unit for the whole chart, so every bar matches the axis.
    figures.megabytes = total / 1024.0 >= 10000.0;
    // The unit comes from the summed total. For example, 20,000,000 in all is 19,531.25 KB, which
    // is at least 10,000, so every figure is divided by 1048576 and shown in MB.
    const double unit = figures.megabytes ? 1048576.0 : 1024.0;
    for (const DriveSpaceInput& drive : drives)
        figures.bars.push_back({drive.label, drive.free / unit, (drive.total - drive.free) / unit});
    figures.free = free / unit;
    figures.total = total / unit;
    // The Total bar reuses the sums already divided by the unit, so it matches the drive bars.
    if (cumulative && drives.size() > 1)
        figures.bars.push_back({"Total", figures.free, figures.total - figures.free});
    return figures;
}

BarGrowth BarGrowthFor(int barCount) {
    // Fewer bars get a larger step and target; seven or more bars share {2, 10}.
    if (barCount < 3) return {6, 60};
    if (barCount < 5) return {3, 30};
    if (barCount < 7) return {2, 20};
    return {2, 10};
}

OverhangFigures ComputeOverhang(const StatTallies& tallies, int64_t clusterSize, SizeUnits units) {
    OverhangFigures figures;
    const int64_t bytes = tallies.fileBytes();
    // With no counted bytes the remaining figures keep their defaults and the page is flagged as
    // not applicable.
    figures.applicable = bytes > 0;
    if (!figures.applicable) return figures;
    int64_t actualWaste = 0;
    for (size_t i = 0; i < kOverhangClusters.size(); ++i) {
        const int64_t waste = tallies.overhang[i];
        figures.wasted[i] = SizeText(waste, units);
        // The share of waste in the space actually taken: 3000 bytes with 1000 wasted gives 25.
        figures.percent[i] = PercentOf(static_cast<double>(waste), static_cast<double>(bytes + waste));
        // The row whose cluster size equals the given one gets the arrow, and its waste feeds the
        // actual-space text.
        if (kOverhangClusters[i] == clusterSize) {
            figures.arrowRow = static_cast<int>(i);
            actualWaste = waste;
        }
    }
    // One unit for both the size and actual-size texts, chosen from the file bytes alone: MB from
    // 1048576 bytes up.
    const bool megabytes = bytes >= 1048576;
    figures.sizeText = KbOrMb(static_cast<double>(bytes), megabytes);
    figures.filesText = "Number of files scanned: " + FormatThousands(tallies.filesSelected);
    // Tests whether the optional holds a value, not whether it is nonzero, so an arrow on row 0
    // still yields the actual text.
    if (figures.arrowRow)
        figures.actualText =
            "Actual space used " + KbOrMb(static_cast<double>(bytes + actualWaste), megabytes);
    return figures;
}

SavingsTexts ComputeSavingsTexts(const SavingsTotals& totals, SizeUnits units) {
    SavingsTexts texts;
    const auto since = [](int64_t day) {
        // A negative day means no date is recorded and gives an empty text.
        return day >= 0 ? "Since " + SafeDateText(static_cast<DateTime>(day)) : QString();
    };
    texts.since1 = since(totals.delDate);
    texts.zipSince = since(totals.zipDate);
    const auto line = [units](int64_t count, int64_t bytes, QString& files, QString& size) {
        if (count > 0) {
            files = FormatThousands(count) + " files";
            // Negative byte totals are shown as 0; a zero or negative count makes both texts
            // "n/a".
            size = SizePhrase(std::max<int64_t>(bytes, 0), units);
        } else {
            files = size = "n/a";
        }
    };
    line(totals.nDelete, totals.sizeDelete, texts.nDelete, texts.szDelete);
    line(totals.nWaste, totals.sizeWaste, texts.nWaste, texts.szWaste);
    line(totals.nZip, totals.sizeZip, texts.nZip, texts.szZip);
    return texts;
}

} // namespace quillon
