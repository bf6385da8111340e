#pragma once
// What the command line writes: the list (a table for people, JSON Lines or
// CSV for programs), the summary and the progress line.
#include "cli/cliargs.h"
#include "finders/filesearch.h"
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace quillon {

struct Listing {
    const FileStore& store;
    std::vector<uint32_t> rows;    // in the order written
    std::vector<uint32_t> groupOf; // beside rows for duplicates; empty for hogs
    size_t groups = 0;
    int64_t bytes = 0;    // of every file listed
    int64_t freeable = 0; // equal contents: the bytes of all but one file of each group
};

// Duplicates group after group (the group numbers from 0), hogs largest first.
Listing FileListingOf(const FileStore& store, const CliRequest& request, FileSearchResult& result);
// Files without groups, in the order given or largest first.
Listing PlainListingOf(const FileStore& store, std::vector<uint32_t> rows, bool bySize);

// An action's plan beside a listing's rows (by position): the word a table
// shows before each file ("delete", "keep", "protected"), and whether the
// action takes the file (the export's "marked").
struct RowPlan {
    std::function<std::string(size_t)> word;
    std::function<bool(size_t)> taken;
};

// False when the stream could not be written.
bool WriteListing(const Listing& listing, const CliRequest& request, std::FILE* out,
                  const RowPlan* plan = nullptr);

// "12 files in 5 groups; keeping one of each frees 3.4 MiB" and the like.
std::string SummaryLine(const Listing& listing, const CliRequest& request);

// Folder lines (largest first as given): a table with its summary, JSON
// Lines or CSV. False when the stream could not be written.
bool WriteFolders(const std::vector<FolderRow>& rows, const CliRequest& request, std::FILE* out);

// A size as the user's locale writes it ("1.5 MiB"), or the plain number.
std::string SizeText(int64_t bytes, bool raw);

// The progress line while a search runs.
std::string ProgressLine(const FileSearch& search);
std::string ProgressLine(const SearchControl& control);

} // namespace quillon
