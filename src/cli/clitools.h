#pragma once
// The subcommands that are no search of files: the browser caches, the
// statistics of folders, and the backup archives (list and restore). Each
// takes a parsed request and answers with the exit status (0 done, 1 a
// failure), its errors on `io.err` naming the path and the reason.
#include "cli/cli.h"
#include "cli/cliargs.h"
#include <string>
#include <vector>

namespace quillon {

// The folders given, made absolute, without those that cannot be searched
// (each of those is named on `io.err` with the system's reason and sets
// `failed`) and, but for the folders right under each folder given (folders
// without --all), without those the walk from another folder given meets.
std::vector<std::string> SearchableRoots(const CliRequest& request, const CliStreams& io,
                                         bool* failed);

int RunCaches(const CliRequest& request, const CliStreams& io);
int RunStats(const CliRequest& request, const CliStreams& io);
int RunUnzipList(const CliRequest& request, const CliStreams& io);
int RunRestore(const CliRequest& request, const CliStreams& io);

} // namespace quillon
