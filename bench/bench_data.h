#pragma once
// The folder the benchmarks write their data to and read their trees from:
// QUILLON_BENCH_DATA, else bench/data in the source tree (ignored by git).
// The round scripts use the same variable and default (rounds_lib.sh).
#include <cstdlib>
#include <string>

inline std::string BenchDataFolder() {
    const char* folder = std::getenv("QUILLON_BENCH_DATA");
    return folder && *folder ? folder : QUILLON_BENCH_DATA_DEFAULT;
}
