/*
 * Reads and writes the finder's last criteria in the settings file, one section per finder mode
 * and one key per field. Reading takes the whole section in one pass and checks every value, so a
 * damaged or hand-edited entry falls back to that field's default instead of reaching the window.
 */
#include "finders/findercriteria.h"
#include "shell/settings.h"
#include <cmath>
#include <map>
#include <string>

namespace quillon {

namespace {

// Duplicates and file hogs keep separate sections, so each mode remembers its own criteria.
const char* section(FinderMode mode) {
    return mode == FinderMode::Duplicates ? "DuplicateCriteria" : "FileHogCriteria";
}

// The longest pattern taken back; the box's own texts are far shorter.
constexpr int kLongestWildcard = 260;
// The size fields' range.
constexpr double kLargestSize = 9999999999.0;

double sizeOf(const std::string& text, double fallback) {
    bool ok = false;
    const double value = QString::fromStdString(text).toDouble(&ok);
    // NaN, infinities, negatives and values above the fields' range give the fallback: "-5" or
    // "1e20" both keep the default.
    return ok && std::isfinite(value) && value >= 0 && value <= kLargestSize ? value : fallback;
}

} // namespace

std::optional<FinderCriteria> ReadFinderCriteria(FinderMode mode) {
    // One read of the file for all of them.
    std::map<std::string, std::string> stored;
    for (auto& [key, value] : SettingsStore::Main().readSection(section(mode)))
        stored.emplace(key, std::move(value));
    const auto text = [&](const char* key) {
        const auto it = stored.find(key);
        return it == stored.end() ? std::string() : it->second;
    };
    const auto number = [&](const char* key, int64_t fallback) {
        return ParseProfileInteger(text(key)).value_or(fallback);
    };
    // A section without SizeTest counts as never stored, even when other keys are present.
    if (text("SizeTest").empty()) return std::nullopt;
    FinderCriteria c;
    const int64_t test = number("SizeTest", 0);
    // Out-of-range tests keep the default; an unparseable SizeTest gives 0, which is in range.
    if (test >= 0 && test <= static_cast<int64_t>(SizeFilter::Between))
        c.sizeTest = static_cast<SizeFilter>(test);
    c.low = sizeOf(text("Low"), c.low);
    c.high = sizeOf(text("High"), c.high);
    c.unit = SizeUnitAt(number("Unit", static_cast<int64_t>(c.unit)));
    const QString wildcard = QString::fromStdString(text("Wildcard")).trimmed();
    if (!wildcard.isEmpty() && wildcard.size() <= kLongestWildcard) c.wildcard = wildcard;
    c.match = MatchModeAt(static_cast<int>(number("Match", 0)));
    // Only capital letters are kept, each once, in their first order: "CcDAC" gives "CDA".
    for (const QChar letter : QString::fromStdString(text("Drives")))
        if (letter >= 'A' && letter <= 'Z' && !c.drives.contains(letter)) c.drives += letter;
    return c;
}

void WriteFinderCriteria(FinderMode mode, const FinderCriteria& c) {
    // One write of the file for all of them.
    SettingsStore::Main().writeKeys(
        section(mode),
        {{"SizeTest", std::to_string(static_cast<int>(c.sizeTest))},
         {"Low", QString::number(c.low, 'f', 0).toStdString()},
         {"High", QString::number(c.high, 'f', 0).toStdString()},
         {"Unit", std::to_string(static_cast<int>(c.unit))},
         {"Wildcard", c.wildcard.toStdString()},
         {"Match", std::to_string(static_cast<int>(c.match))},
         {"Drives", c.drives.toStdString()}});
}

} // namespace quillon
