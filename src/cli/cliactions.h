#pragma once
// Removing what a search lists, from the command line: --delete, --trash and
// --zip[=FOLDER] through the removal engine, with the rules the windows keep.
// - Duplicates (equal contents only) keep one copy of each group by --keep;
//   a group where the rule picks no copy, or whose kept copy has changed or
//   gone since the search, is left whole.
// - Files in protected folders are held back, as the removal window holds
//   them back.
// - --dry-run lists what would happen and removes nothing.
// - A question with the count and bytes comes first when both standard input
//   and output are terminals, unless --yes; without a terminal --yes is
//   required (a script says what it wants).
// - The engine looks at each file again right before acting: one changed
//   since the search is left alone and named.
// - The run's totals are added to the savings the statistics window shows.
// - Ctrl-C stops the run before the next file; what was done is counted.
#include "cli/cli.h"
#include "cli/cliargs.h"
#include "cli/clioutput.h"
#include <functional>
#include <optional>
#include <string>

namespace quillon {

// Takes `name` when it is an action's option (--delete, --trash,
// --zip[=FOLDER], --keep RULE, --dry-run, --yes); false when it is not one.
// A bad value sets `error`.
bool ParseActionOption(CliRequest& request, const std::string& name,
                       const std::optional<std::string>& attached,
                       const std::function<std::optional<std::string>()>& value,
                       std::optional<UsageError>& error);

// Once every word is read: action options that do not go together or do not
// fit the subcommand.
std::optional<UsageError> ActionUsageProblem(const CliRequest& request);

// Before the search: nothing when the action may go ahead; otherwise the
// exit status, the reason written to `io.err` (2: a removal where no
// question can be asked and no --yes; 1: the protected folder list has not
// been built). Builds the protected folder list and the drive table.
std::optional<int> PrepareAction(const CliRequest& request, const CliStreams& io);

// The action over what the search listed: the plan written (a table with a
// word before each file, or the export with the files to go marked), the
// question, the run and its totals. Exit status 0, or 1 when a file could
// not be removed (failed, or left alone as changed) or the totals could not
// be recorded.
int RunListingAction(const Listing& listing, const CliRequest& request, const CliStreams& io);

// The action options' part of a subcommand's usage text.
std::string ActionUsageText(Subcommand command);

} // namespace quillon
