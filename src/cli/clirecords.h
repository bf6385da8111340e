#pragma once
// Records for the subcommands whose lines are not files of a search (cache
// folders, statistics rows, archive items): one set of named fields written
// as a table for people, as JSON Lines or as CSV with a header line.
#include "cli/cliargs.h"
#include "platform/clock.h"
#include <QJsonValue>
#include <cstdio>
#include <string>
#include <vector>

namespace quillon {

struct RecordField {
    std::string name;  // the JSON key and CSV column
    std::string title; // the table's column title; empty: not in the table
    bool right = false; // numbers line up on the right
};

// One record: for each field its raw value (a number, a text, or null) and
// the text the table shows for it.
struct Record {
    std::vector<QJsonValue> values;
    std::vector<std::string> shown;
};

class RecordWriter {
public:
    RecordWriter(OutputFormat format, std::vector<RecordField> fields);
    void add(Record record);
    // Table: the lines with their column titles (none without records).
    // JSON Lines and CSV: every record (CSV with its header line even
    // without records). False when the stream could not be written.
    bool write(std::FILE* out) const;
    bool empty() const { return records_.empty(); }

private:
    OutputFormat format_;
    std::vector<RecordField> fields_;
    std::vector<Record> records_;
};

// A path as a record's raw value: the text itself, or with bytes that are not
// UTF-8 escaped (\xHH, a backslash doubled) as the file lists export them.
QJsonValue PathValue(const std::string& path);
// The columns a text takes on a terminal: its characters, not its bytes, so
// that names in UTF-8 line up.
size_t ShownWidth(const std::string& text);
// A count as the user's locale writes numbers ("12,345").
std::string NumberText(int64_t n);
// A count and its noun: "1 file", "12,345 files".
std::string CountText(int64_t n, const char* one, const char* many);
// `text` added to `into` with blanks to `width` columns, before it (`right`)
// or after it.
void AppendPadded(std::string& into, const std::string& text, size_t width, bool right);
// A moment as ISO 8601 with the local offset; null when not recorded.
QJsonValue MomentValue(DateTime moment);

bool WriteText(std::FILE* out, const std::string& text);

} // namespace quillon
