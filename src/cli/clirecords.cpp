/*
 * Turns records, each holding a raw value and a shown text per field, into one of three outputs: a
 * padded table built from the shown texts, compact JSON objects one per line built from the raw
 * values, or CSV with a header and CRLF line ends. RecordWriter collects records through add and
 * builds the whole text before one write and flush. The free helpers measure and pad text by UTF-8
 * characters, write counts in the system locale and turn paths and moments into the JSON values
 * that callers put in records.
 */
#include "cli/clirecords.h"
#include "platform/paths.h"
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <algorithm>

namespace quillon {

namespace {

// Null and undefined give an empty cell, and numbers are written as whole numbers. A text is
// quoted only when it holds a comma, quote, CR or LF, and each quote inside is doubled: a"b
// becomes "a""b".
std::string CsvCell(const QJsonValue& value) {
    if (value.isNull() || value.isUndefined()) return {};
    if (value.isDouble()) return QString::number(value.toInteger()).toStdString();
    if (value.isBool()) return value.toBool() ? "true" : "false";
    std::string text = value.toString().toStdString();
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

} // namespace

bool WriteText(std::FILE* out, const std::string& text) {
    // True only when every byte was taken. An empty text writes nothing and still counts as
    // written.
    return std::fwrite(text.data(), 1, text.size(), out) == text.size();
}

RecordWriter::RecordWriter(OutputFormat format, std::vector<RecordField> fields)
    : format_(format), fields_(std::move(fields)) {}

void RecordWriter::add(Record record) { records_.push_back(std::move(record)); }

bool RecordWriter::write(std::FILE* out) const {
    std::string text;
    switch (format_) {
    case OutputFormat::Table: {
        // A table without records writes nothing, not even its titles.
        if (records_.empty()) return true;
        // A field with an empty title keeps width 0 and never appears. Each record's shown texts
        // must have one entry per field, because they are indexed by field.
        std::vector<size_t> widths(fields_.size());
        for (size_t f = 0; f < fields_.size(); ++f) {
            if (fields_[f].title.empty()) continue;
            widths[f] = ShownWidth(fields_[f].title);
            for (const Record& r : records_) widths[f] = std::max(widths[f], ShownWidth(r.shown[f]));
        }
        const auto line = [&](const auto& cell) {
            std::string row;
            size_t last = fields_.size();
            while (last > 0 && fields_[last - 1].title.empty()) --last;
            for (size_t f = 0; f < last; ++f) {
                if (fields_[f].title.empty()) continue;
                if (!row.empty()) row += "  ";
                // The last column is not padded on its right.
                const bool right = fields_[f].right;
                // Right-aligned cells are always padded. Left-aligned cells are padded except in
                // the last column: widths 4 and 6 with cells "ab" and "c" give "ab    c".
                AppendPadded(row, cell(f), right || f + 1 < last ? widths[f] : 0, right);
            }
            // An empty last cell leaves no blanks at the end of the line.
            row.erase(row.find_last_not_of(' ') + 1);
            return row + '\n';
        };
        text = line([&](size_t f) -> const std::string& { return fields_[f].title; });
        for (const Record& r : records_)
            text += line([&](size_t f) -> const std::string& { return r.shown[f]; });
        break;
    }
    case OutputFormat::JsonLines:
        for (const Record& r : records_) {
            QJsonObject object;
            for (size_t f = 0; f < fields_.size(); ++f)
                object.insert(QString::fromStdString(fields_[f].name), r.values[f]);
            text += QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString() + '\n';
        }
        break;
    case OutputFormat::Csv:
        // The header names every field, including those without a table title.
        for (size_t f = 0; f < fields_.size(); ++f) text += (f ? "," : "") + fields_[f].name;
        text += "\r\n";
        for (const Record& r : records_) {
            for (size_t f = 0; f < fields_.size(); ++f) text += (f ? "," : "") + CsvCell(r.values[f]);
            text += "\r\n";
        }
        break;
    }
    // The flush result is checked as well, so an error held in the stream's buffer also reports
    // false.
    return WriteText(out, text) && std::fflush(out) == 0;
}

QJsonValue PathValue(const std::string& path) {
    // Only paths that are not valid UTF-8 are escaped; valid ones pass through unchanged.
    return QString::fromStdString(IsValidUtf8(path) ? path : EscapeNonUtf8(path));
}

size_t ShownWidth(const std::string& text) {
    size_t shown = 0;
    for (const char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++shown;
    return shown;
}

std::string NumberText(int64_t n) {
    // The system locale is read once, on the first call, and kept for the rest of the run.
    static const QLocale locale = QLocale::system();
    return locale.toString(static_cast<qlonglong>(n)).toStdString();
}

std::string CountText(int64_t n, const char* one, const char* many) {
    // Only exactly 1 takes the singular noun, so 0 reads "0 files".
    return NumberText(n) + " " + (n == 1 ? one : many);
}

void AppendPadded(std::string& into, const std::string& text, size_t width, bool right) {
    const size_t shown = ShownWidth(text);
    // A text wider than `width` gets no blanks and is not cut.
    const size_t pad = shown >= width ? 0 : width - shown;
    if (!right) into += text;
    into.append(pad, ' ');
    if (right) into += text;
}

QJsonValue MomentValue(DateTime moment) {
    const std::string text = IsoDateTimeText(moment);
    // An empty ISO text means the moment was not recorded, and it becomes JSON null.
    if (text.empty()) return QJsonValue();
    return QString::fromStdString(text);
}

} // namespace quillon
