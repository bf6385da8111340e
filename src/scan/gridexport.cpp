/*
 * Turns a list of store rows into CSV or JSON Lines text and hands it out in pieces. Exporter
 * decides once, when built, whether CSV paths need escaping; run writes the CSV header, then calls
 * record for each row and passes the buffer to a sink whenever it has grown to the chunk size.
 * ExportText gathers the pieces into one string, ExportTo passes them to the caller's sink, and
 * ExportToFile writes them through an AtomicFileWriter that is committed only after every piece
 * was written.
 */
#include "scan/gridexport.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include <QDateTime>

namespace quillon {

namespace {

// Names of the fields, in the order every record gives them.
constexpr const char* kFields[] = {"path", "size", "modified", "accessed", "created", "type",
                                   "marked"};

// A CSV header names the escaping when any path needed it, so a reader knows
// to turn \xHH and \\ back into bytes.
constexpr const char* kEscapedPathTitle =
    "path (bytes that are not UTF-8 written as \\xHH; a backslash as \\\\)";

// A field is quoted only when it holds a comma, a quote, CR or LF; inside the quotes each quote is
// doubled, so a"b,c becomes "a""b,c".
void AppendCsvField(std::string& out, std::string_view field) {
    if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
        out.append(field);
        return;
    }
    out += '"';
    for (char c : field) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

void AppendJsonString(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20) {
            out += "\\u00";
            out += kHex[u >> 4];
            out += kHex[u & 15];
        } else {
            out += c;
        }
    }
    out += '"';
}

class Exporter {
public:
    // For CSV, one path that is not valid UTF-8 switches escaping on for every path and retitles
    // the path column, so all paths in one file read the same way; JSON Lines decides record by
    // record instead.
    Exporter(const ExportRows& rows, ExportFormat format) : rows_(rows), format_(format) {
        if (format_ == ExportFormat::Csv)
            for (uint32_t row : rows_.rows)
                if (!IsValidUtf8(rows_.store.path(row))) {
                    escapeAll_ = true;
                    break;
                }
    }

    // Calls sink with pieces of about `chunk` bytes; false stops.
    bool run(const std::function<bool(std::string_view)>& sink, size_t chunk) {
        // The CSV header is the seven field names, the path title swapped when escaping, plus
        // ",group" when group numbers are given; JSON Lines has no header.
        std::string out;
        if (format_ == ExportFormat::Csv) {
            for (size_t f = 0; f < std::size(kFields); ++f) {
                if (f) out += ',';
                AppendCsvField(out, f == 0 && escapeAll_ ? kEscapedPathTitle : kFields[f]);
            }
            if (rows_.group) out += ",group";
            out += "\r\n";
        }
        for (size_t i = 0; i < rows_.rows.size(); ++i) {
            record(out, i);
            // The buffer goes out once it reaches chunk bytes, so every piece but the last is at
            // least that long; a false from the sink stops at once and is returned.
            if (out.size() >= chunk) {
                if (!sink(out)) return false;
                out.clear();
            }
        }
        // What is left goes out unless empty, so a JSON Lines export of no rows never calls the
        // sink and returns true.
        return out.empty() || sink(out);
    }

private:
    void record(std::string& out, size_t i) const {
        const FileStore& store = rows_.store;
        const uint32_t row = rows_.rows[i];
        const FileRow& r = store.row(row);
        const std::string raw = store.path(row);
        const std::string size = std::to_string(r.size);
        const std::string type = store.typeName(row).toStdString();
        // Without a marked function every row is written as unmarked.
        const bool marked = rows_.marked && rows_.marked(i);
        if (format_ == ExportFormat::Csv) {
            AppendCsvField(out, escapeAll_ ? EscapeNonUtf8(raw) : raw);
            for (const std::string& field :
                 {size, IsoDateTimeText(r.modified), IsoDateTimeText(r.accessed), IsoDateTimeText(r.created), type}) {
                out += ',';
                AppendCsvField(out, field);
            }
            out += marked ? ",true" : ",false";
            if (rows_.group) out += "," + std::to_string(rows_.group(i));
            out += "\r\n";
            return;
        }
        // JSON escapes only the paths that need it and flags each one with path_escaped, so a
        // reader knows which values to decode.
        const bool valid = IsValidUtf8(raw);
        out += "{\"path\":";
        AppendJsonString(out, valid ? raw : EscapeNonUtf8(raw));
        if (!valid) out += ",\"path_escaped\":true";
        out += ",\"size\":" + size;
        const std::pair<const char*, DateTime> times[] = {
            {"modified", r.modified}, {"accessed", r.accessed}, {"created", r.created}};
        for (const auto& [name, value] : times) {
            out += ",\"";
            out += name;
            out += "\":";
            // A time equal to kNoDate is written as JSON null rather than as a string.
            if (value == kNoDate) out += "null";
            else AppendJsonString(out, IsoDateTimeText(value));
        }
        out += ",\"type\":";
        AppendJsonString(out, type);
        out += marked ? ",\"marked\":true" : ",\"marked\":false";
        if (rows_.group) out += ",\"group\":" + std::to_string(rows_.group(i));
        out += "}\n";
    }

    // Held by reference: the ExportRows must outlive the Exporter, as it does in the functions
    // below, which build and run it within one statement.
    const ExportRows& rows_;
    ExportFormat format_;
    bool escapeAll_ = false;
};

} // namespace

std::string ExportText(const ExportRows& rows, ExportFormat format) {
    std::string text;
    Exporter(rows, format).run([&](std::string_view piece) {
        text.append(piece);
        return true;
    }, 1 << 16);
    return text;
}

bool ExportTo(const ExportRows& rows, ExportFormat format,
              const std::function<bool(std::string_view)>& sink) {
    return Exporter(rows, format).run(sink, 1 << 16);
}

// Opening, writing or committing that fails returns the writer's error text, and a write that
// returns false stops the export; on success an empty string comes back.
std::string ExportToFile(const ExportRows& rows, ExportFormat format, const std::string& path) {
    AtomicFileWriter file(path);
    if (!file.open()) return ErrorText(file.error());
    if (!Exporter(rows, format).run([&](std::string_view piece) { return file.write(piece); },
                                    1 << 20) ||
        !file.commit())
        return ErrorText(file.error());
    return {};
}

} // namespace quillon
