/*
 * Classifies each walked file into the statistics tallies and adds per-thread tallies together. A
 * TypeSelection built from type rows decides whether a file counts. crunchNumbers then feeds a
 * counted file into its attribute counts, half-hour slots, three age classes, type row and size
 * class, and into the overhang sums when rules.overhang is set. StatTally keeps one StatTallies
 * per walker thread and runs crunchNumbers for each file of a batch; merge adds another thread's
 * figures field by field.
 */
#include "statistics/tallies.h"
#include "platform/filetypes.h"
#include "platform/paths.h"
#include "platform/textcase.h"
#include "platform/walker.h"
#include "shell/typepatterns.h"
#include <cmath>
#include <cstdlib>

namespace quillon {

namespace {

// The type table keeps extensions of a dot and at most four characters.
constexpr size_t kLongestTypeExtension = 5;

// A listed extension holding '*' or '?' is matched as a mask, not compared exactly.
bool HasWildcard(std::string_view text) {
    return text.find_first_of("*?") != std::string_view::npos;
}

// Only ASCII letters change, so other bytes pass through untouched; this gives the type table its
// upper-case keys.
std::string UpperAscii(std::string_view text) {
    std::string upper(text);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - ('a' - 'A'));
    return upper;
}

// An unrecorded or non-finite date makes DaysSince return nothing, which ageToIndex turns into
// class 0.
void AddAge(std::array<int64_t, kAgeClasses>& counts, std::array<int64_t, kAgeClasses>& bytes,
            DateTime date, DateTime today, int64_t size) {
    const int age = ageToIndex(DaysSince(date, today));
    counts[static_cast<size_t>(age)] += 1;
    bytes[static_cast<size_t>(age)] += size;
}

template <size_t N> void AddArray(std::array<int64_t, N>& to, const std::array<int64_t, N>& from) {
    for (size_t i = 0; i < N; ++i) to[i] += from[i];
}

} // namespace

// A row whose pattern is no extension pattern gives an empty string, which the TypeSelection
// constructor skips.
QString extractExtension(const QString& row) {
    const QString pattern = RowPattern(row);
    if (!IsExtensionPattern(pattern)) return {};
    return PatternExtension(pattern).toLower();
}

// With AllFiles the rows are never read, so extensions_ stays empty.
TypeSelection::TypeSelection(TypeChoice choice, const QStringList& rows) : choice_(choice) {
    if (choice_ == TypeChoice::AllFiles) return;
    for (const QString& row : rows) {
        const QString extension = extractExtension(row);
        if (!extension.isEmpty()) extensions_.push_back(PathFromQt(extension));
    }
}

// The first matching listed extension decides: IncludeTypes accepts, ExcludeTypes rejects; when
// none matches, only ExcludeTypes accepts. For example, ExcludeTypes with ".tmp" rejects "a.TMP"
// (case folded) and accepts "a.doc". A file without an extension never matches a family, because
// the mask test needs a non-empty extension.
bool TypeSelection::isThisSelected(std::string_view name) const {
    if (choice_ == TypeChoice::AllFiles) return true;
    const std::string_view extension = FileExtension(name);
    for (const std::string& listed : extensions_) {
        const bool same = HasWildcard(listed) ? !extension.empty() && MatchesMask(extension, listed)
                                              : EqualFolded(extension, listed);
        if (same) return choice_ == TypeChoice::IncludeTypes;
    }
    return choice_ == TypeChoice::ExcludeTypes;
}

std::vector<std::string> TypeSelection::listedExtensions() const {
    std::vector<std::string> single;
    for (const std::string& extension : extensions_)
        if (!HasWildcard(extension)) single.push_back(extension);
    return single;
}

// The test is strictly greater, so 16384 bytes stays in class 1 while 16385 moves to 2 and the
// bound doubles to 32768. The loop stops at kSizeClasses, so every larger file lands in 12; zero
// or negative sizes give 1.
int SizeClass(int64_t size) {
    int k = 1;
    for (int64_t bound = 16384; k < kSizeClasses && size > bound; bound *= 2) ++k;
    return k;
}

// Worked values: 7 days gives 1, 8 gives 2, 1460 gives 8, and 1461 passes all eight bounds and
// gives 9.
int ageToIndex(std::optional<int64_t> age) {
    if (!age) return 0;
    const int64_t days = *age;
    // Upper bounds of classes 1..8; anything older is class 9.
    static constexpr int64_t kBounds[] = {7, 30, 60, 120, 365, 730, 1095, 1460};
    int index = 1;
    for (const int64_t bound : kBounds) {
        if (days <= bound) return index;
        ++index;
    }
    return index;
}

std::optional<int64_t> DaysSince(DateTime date, DateTime today) {
    if (date == kNoDate || !std::isfinite(date)) return std::nullopt;
    // llabs makes a date after today count as an age too.
    return std::llabs(DayNumber(today) - DayNumber(date));
}

std::optional<int> HourSlot(DateTime time) {
    if (time == kNoDate || !std::isfinite(time)) return std::nullopt;
    const double fraction = time - std::floor(time);
    int64_t ms = std::llround(fraction * 86400000.0);
    // Rounding can reach a full day, which would give slot 48, past the last slot, so it is
    // clamped to the last millisecond.
    if (ms >= 86400000) ms = 86399999;
    // A time of day of exactly 00:00:00 is what a date stored without its time
    // looks like; it says nothing about when in the day the file was written.
    if (ms < 1000) return std::nullopt;
    const int64_t minuteOfDay = ms / 60000;
    // Two slots per hour, the second from minute 30. For example, 13:45 is minute 825: 825 / 60 =
    // 13, times 2 is 26, and 45 >= 30 adds 1, giving 27.
    return static_cast<int>(minuteOfDay / 60 * 2 + (minuteOfDay % 60 >= 30 ? 1 : 0));
}

// Each flag is tested on its own, so a file that is both read-only and hidden counts in both
// tallies.
void StatTallies::collectFileAttr(uint32_t attributes, int64_t size) {
    if (attributes & faReadOnly) {
        ++nReadOnly;
        szReadOnly += size;
    }
    if (attributes & faHidden) {
        ++nHidden;
        szHidden += size;
    }
    if (attributes & faSysFile) {
        ++nSystem;
        szSystem += size;
    }
    // Never set on Linux; counted all the same should a file system report it.
    if (attributes & faArchive) {
        ++nArchive;
        szArchive += size;
    }
}

// Each of the three times is placed separately; an unrecorded or midnight time skips only its own
// tally.
void StatTallies::DropIntoHourSlot(const FileFacts& facts) {
    const auto drop = [](std::array<int64_t, kHourSlots>& tally, DateTime time) {
        if (const std::optional<int> slot = HourSlot(time)) ++tally[static_cast<size_t>(*slot)];
    };
    drop(hourCreated, facts.created);
    drop(hourModified, facts.modified);
    drop(hourAccessed, facts.accessed);
}

void StatTallies::insertType(std::string_view extension, int64_t size, bool onlyAdd) {
    // Longer extensions get no row at all, not even an empty one.
    if (extension.size() > kLongestTypeExtension) return;
    // The map's operator[] creates the row, so onlyAdd still leaves a zero row; upper-casing makes
    // ".doc" and ".DOC" share it.
    TypeTotals& row = types[UpperAscii(extension)];
    if (onlyAdd) return;
    row.count += 1;
    row.bytes += size;
}

void StatTallies::crunchNumbers(std::string_view name, const FileFacts& facts,
                                const CollectRules& rules) {
    // Counted before the filter, so filesProcessed includes rejected files.
    ++filesProcessed;
    if (!rules.selection.isThisSelected(name)) return;
    ++filesSelected;
    const int64_t size = facts.size;
    collectFileAttr(facts.attributes, size);
    DropIntoHourSlot(facts);
    AddAge(ageAccessCount, ageAccessBytes, facts.accessed, rules.today, size);
    AddAge(ageCreateCount, ageCreateBytes, facts.created, rules.today, size);
    AddAge(ageModifyCount, ageModifyBytes, facts.modified, rules.today, size);
    insertType(FileExtension(name), size, false);
    const auto k = static_cast<size_t>(SizeClass(size));
    sizeCount[k] += 1;
    sizeBytes[k] += size;
    // Adds the slack between the size and the next multiple of each cluster. For example, 5000
    // bytes under 4096 leaves 904, adding 3192; exact multiples and empty files add nothing.
    if (rules.overhang) {
        for (size_t i = 0; i < kOverhangClusters.size(); ++i) {
            const int64_t rest = size % kOverhangClusters[i];
            if (rest != 0) overhang[i] += kOverhangClusters[i] - rest;
        }
    }
}

// Rows of other missing here are created, so zero rows made with onlyAdd survive the merge.
void StatTallies::merge(const StatTallies& other) {
    AddArray(sizeCount, other.sizeCount);
    AddArray(sizeBytes, other.sizeBytes);
    AddArray(ageAccessCount, other.ageAccessCount);
    AddArray(ageAccessBytes, other.ageAccessBytes);
    AddArray(ageCreateCount, other.ageCreateCount);
    AddArray(ageCreateBytes, other.ageCreateBytes);
    AddArray(ageModifyCount, other.ageModifyCount);
    AddArray(ageModifyBytes, other.ageModifyBytes);
    AddArray(hourModified, other.hourModified);
    AddArray(hourCreated, other.hourCreated);
    AddArray(hourAccessed, other.hourAccessed);
    AddArray(overhang, other.overhang);
    nReadOnly += other.nReadOnly;
    nHidden += other.nHidden;
    nSystem += other.nSystem;
    nArchive += other.nArchive;
    szReadOnly += other.szReadOnly;
    szHidden += other.szHidden;
    szSystem += other.szSystem;
    szArchive += other.szArchive;
    filesProcessed += other.filesProcessed;
    filesSelected += other.filesSelected;
    for (const auto& [extension, totals] : other.types) {
        TypeTotals& row = types[extension];
        row.count += totals.count;
        row.bytes += totals.bytes;
    }
}

int64_t StatTallies::fileBytes() const {
    int64_t total = 0;
    // Index 0 is skipped because SizeClass never returns it; only files that passed the filter are
    // in these sums.
    for (int k = 1; k <= kSizeClasses; ++k) total += sizeBytes[static_cast<size_t>(k)];
    return total;
}

void StatTally::add(const WalkBatch& batch) {
    for (const WalkFile& file : batch.files)
        tallies_.crunchNumbers(batch.name(file), file.facts, rules_);
}

void StatTally::merge(const WalkTally& other) {
    // other must be a StatTally, because the static_cast does not check.
    tallies_.merge(static_cast<const StatTally&>(other).tallies_);
}

} // namespace quillon
