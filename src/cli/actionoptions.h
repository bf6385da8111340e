#pragma once
// What the command line is asked to do with the files a search lists:
// nothing (list them), or delete, trash or zip them through the removal
// engine, and for duplicates which copy of each group stays (and whether the
// others are replaced by links to it).
#include "finders/contentgroups.h"
#include "platform/linkreplace.h"
#include <optional>
#include <string>

namespace quillon {

// Link: duplicates only, each copy replaced by a link to the copy kept.
enum class CliAction { None, Delete, Trash, Zip, Link };

struct ActionOptions {
    CliAction action = CliAction::None;
    // --zip=FOLDER; none: the archive folder the windows use.
    std::optional<std::string> zipFolder;
    // duplicates: the copy of each group that stays (--keep).
    std::optional<KeepRule> keep;
    std::string keepFolder; // in=FOLDER, as given
    LinkKind link = LinkKind::Hard; // --link=hard|reflink
    bool dryRun = false;    // show what would happen, remove nothing
    bool yes = false;       // no question before removing
};

} // namespace quillon
