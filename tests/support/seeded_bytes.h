#pragma once
// File contents for tests that compare or hash files.
#include <cstddef>
#include <cstdint>
#include <string>

namespace quillon::test {

// `size` bytes that look random and differ from block to block, so a misplaced
// or missed block shows; the same seed gives the same bytes.
inline std::string SeededBytes(size_t size, unsigned seed = 1) {
    std::string out(size, '\0');
    uint32_t x = seed * 2654435761u + 1;
    for (char& ch : out) {
        x = x * 1664525u + 1013904223u;
        ch = static_cast<char>(x >> 24);
    }
    return out;
}

} // namespace quillon::test
