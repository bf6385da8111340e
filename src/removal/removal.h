#pragma once
// The removal window as the finders open it.
#include "platform/resolver.h"
#include "shell/sizetext.h"
#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace quillon {

// Shows the removal window modally for the marked files (in marking order,
// each with what it was when found) and the category word put into archive
// names, the savings shown in the owner's size units. True when an action ran
// (OK), false when the window was closed without one (Cancel).
// `kept`, for copies among equal contents: beside `files`, the copy of each
// one's group that stays (the window then offers to replace them by links).
bool RunRemovalWindow(QWidget* owner, const std::vector<SeenFile>& files, const QString& category,
                      SizeUnits units, const std::vector<std::optional<SeenFile>>& kept = {});

// Tests of the windows that hand files over: `standIn` is called instead of
// showing the removal window, and answers for it. Empty: the window again.
using RemovalWindowStandIn =
    std::function<bool(QWidget* owner, const std::vector<SeenFile>& files, const QString& category,
                       const std::vector<std::optional<SeenFile>>& kept)>;
void SetRemovalWindowForTesting(RemovalWindowStandIn standIn);
// The removal window itself, whatever stands in for it (a stand-in that only
// watches the hand-over shows it with this).
bool ShowRemovalWindow(QWidget* owner, const std::vector<SeenFile>& files, const QString& category,
                       SizeUnits units = SizeUnits::Bytes,
                       const std::vector<std::optional<SeenFile>>& kept = {});

} // namespace quillon
