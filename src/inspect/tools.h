#pragma once
namespace quillon {
// Connects the result grid's View and Details (every finder's and the
// browser's) to the viewer and the details window.
void RegisterInspectTools();
} // namespace quillon
