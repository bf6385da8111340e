// Whole-file checksum, and the pair comparison's one pass (both checksums and
// the byte comparison) over two identical 1 GiB files (warm cache).
// Usage: bench_checksum [data folder]   (default: the benchmark data folder, bench_data.h)
#include "bench_data.h"
#include "platform/checksum.h"
#include "platform/paths.h"
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

using namespace quillon;

namespace {

// Reads the steady clock once more and gives the time since start as a fraction of seconds.
double seconds(const std::chrono::steady_clock::time_point& start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Writes pseudo-random 64-bit words in whole blocks, so the file size is bytes rounded up to a
// block. Only the close is checked for failure.
bool writeRandomFile(const std::string& path, size_t bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    // The fixed seed gives every call the same byte sequence, so the two files are identical and
    // the pair pass compares two equal copies.
    std::mt19937_64 random(42);
    std::vector<uint64_t> block(1 << 17);
    // Each pass writes 131,072 words of 8 bytes, which is 1 MiB. For 1 GiB that makes exactly
    // 1,024 passes.
    for (size_t done = 0; done < bytes; done += block.size() * 8) {
        for (uint64_t& v : block) v = random();
        std::fwrite(block.data(), 8, block.size(), f);
    }
    return std::fclose(f) == 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::string folder = argc > 1 ? argv[1] : BenchDataFolder();
    MakeFolders(folder);
    const std::string a = folder + "/crc_a.bin";
    const std::string b = folder + "/crc_b.bin";
    // 1 GiB is 1,073,741,824 bytes, so mb below is about 1073.7 decimal megabytes.
    constexpr size_t kBytes = size_t{1} << 30;
    if (!writeRandomFile(a, kBytes) || !writeRandomFile(b, kBytes)) {
        std::fprintf(stderr, "cannot write test files in %s\n", folder.c_str());
        return 1;
    }
    // The untimed first reads put both files into the page cache, so the three runs measure warm
    // reads.
    FileChecksum(a); // warm the cache
    FileChecksum(b);
    // The speeds divide this by a run's seconds. A 0.5 s checksum shows as about 2147 MB/s.
    const double mb = static_cast<double>(kBytes) / 1e6;
    for (int run = 0; run < 3; ++run) {
        auto start = std::chrono::steady_clock::now();
        const uint32_t sum = FileChecksum(a);
        const double crcTime = seconds(start);
        start = std::chrono::steady_clock::now();
        // The pair's speed is reported as "each": one file's megabytes over the time for both. Two
        // files read in 1 s show as about 1074 MB/s each.
        const PairChecksums pair = ChecksumPair(a, b);
        const double cmpTime = seconds(start);
        std::printf("run %d: FileChecksum %.3f s (%.0f MB/s, %08X); ChecksumPair of two copies "
                    "%.3f s (%.0f MB/s each, %08X %08X %s)\n",
                    run + 1, crcTime, mb / crcTime, sum, cmpTime, mb / cmpTime, pair.first,
                    pair.second, pair.same ? "same" : "differ");
    }
    ::unlink(a.c_str());
    ::unlink(b.c_str());
    return 0;
}
