#pragma once
namespace quillon {
// Registers the launcher's "&Unzip archive files". (The finders open the
// removal window themselves: RunRemovalWindow.)
void RegisterRemovalTools();
} // namespace quillon
