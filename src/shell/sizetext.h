#pragma once
// How sizes are shown: raw bytes with group separators ("1,234,567"), or
// readable in kB, MB and GB in the user's locale ("1.18 MB"). One setting of
// the program ("Show sizes in kB, MB and GB", section Options of quillon.ini);
// each window is handed the choice by whoever opens it and follows changes
// through SizeUnitsEvent, which the menu item sends to every widget.
// Sorting and exports (CSV, JSON Lines, the clipboard) always use bytes.
#include <QEvent>
#include <QString>
#include <cstdint>
#include <functional>

class QAction;
class QMenu;
class QObject;

namespace quillon {

enum class SizeUnits {
    Bytes,    // "1,234,567"
    Readable, // "1.18 MB"
};

// Raw bytes, for a view with no choice of its own to follow (a reference to
// it outlives any page).
inline constexpr SizeUnits kByteUnits = SizeUnits::Bytes;

// A size in a list's cell: the digits alone in bytes, else with its unit
// ("512 bytes", "1.50 kB").
QString SizeText(int64_t bytes, SizeUnits units);
// A size in a sentence: "1,234,567 bytes", or readable as SizeText.
QString SizePhrase(int64_t bytes, SizeUnits units);
// A text as long as any SizeText gives for sizes up to `largest`, for a
// column's width: the largest size itself in bytes, the longest readable text
// otherwise.
QString WidestSizeSample(int64_t largest, SizeUnits units);

// The stored choice (bytes until the user turns readable sizes on).
SizeUnits SizeUnitsSetting();
void SetSizeUnitsSetting(SizeUnits units);

// Sent to every widget when the user changes the choice.
class SizeUnitsEvent : public QEvent {
public:
    explicit SizeUnitsEvent(SizeUnits units);
    static QEvent::Type eventType();
    SizeUnits units() const { return units_; }

private:
    SizeUnits units_;
};

// Sends a SizeUnitsEvent to every widget of the program.
void BroadcastSizeUnits(SizeUnits units);
// Calls `apply` with the new choice whenever `target` gets a SizeUnitsEvent,
// for as long as `target` lives.
void FollowSizeUnits(QObject* target, std::function<void(SizeUnits)> apply);

// Adds "Show sizes in &kB, MB and GB" to an options menu: checked as the
// setting stands whenever the menu opens; toggling it stores the choice and
// sends it to every open window.
QAction* AddReadableSizesItem(QMenu* menu);

} // namespace quillon
