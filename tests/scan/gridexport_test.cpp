/*
 * Tests ExportText and ExportToFile, which write rows of a FileStore as CSV or JSON Lines, and the
 * UTF-8 helpers IsValidUtf8 and EscapeNonUtf8 they rely on. An ExportRows value bundles the store,
 * the rows to write, an optional predicate saying which row index is marked and an optional
 * function giving each row's group. Paths that aren't UTF-8 are escaped with backslash sequences,
 * and the tests undo that escaping to check that the original bytes come back. Times are checked
 * in a fixed zone with summer time, so their offsets are known.
 */
#include "scan/gridexport.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "support/world.h"
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>
#include <ctime>

namespace quillon {
namespace {

// Turns an escaped path back into its bytes (what a reader of the file does).
std::string Unescape(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // A doubled backslash stands for one backslash. It is checked first, so a name's literal
        // backslash followed by x is not read as a byte escape.
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '\\') {
            out += '\\';
            ++i;
        } else if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x') {
            out += static_cast<char>(std::stoi(text.substr(i + 2, 2), nullptr, 16));
            i += 3;
        } else {
            out += text[i];
        }
    }
    return out;
}

class ExportTest : public ::testing::Test {
protected:
    // Adds a file row in folder with the given facts, remembers it in rows for export and returns
    // its store row. accessed defaults to kNoDate, which export writes as empty in CSV or as null
    // in JSON.
    uint32_t add(const std::string& folder, const std::string& name, int64_t size,
                 DateTime modified, DateTime accessed = kNoDate) {
        FileFacts facts;
        facts.size = size;
        facts.modified = modified;
        facts.accessed = accessed;
        const uint32_t row = store.addFile(store.addFolder(folder), name, facts);
        rows.push_back(row);
        return row;
    }
    std::string text(ExportFormat format) {
        // Exports rows with only the row at index markedAt (1 by default) marked and no grouping.
        return ExportText({store, rows, [this](size_t i) { return i == markedAt; }, {}}, format);
    }

    ExportTest() {
        // Times are written with the local offset: a zone with summer time.
        world.setEnv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");
        // tzset makes the C library read the TZ value just set.
        tzset();
    }
    ~ExportTest() override { tzset(); }

    test::TestWorld world;
    FileStore store;
    std::vector<uint32_t> rows;
    size_t markedAt = 1;
    // 13:05:07 on 1 May 2024 falls in this zone's summer time, hence +02:00 in the output.
    const DateTime when = EncodeDateTime(2024, 5, 1, 13, 5, 7);
};

TEST_F(ExportTest, CsvQuotesWhatNeedsQuotingAndKeepsRawValues) {
    // 5,368,709,120 is above 2^32, so the size must survive as a 64-bit number; it is written raw,
    // without separators.
    add("/c/reports", "plain.txt", 5368709120LL, when, when);
    // A name with a comma, double quotes and a newline forces quoting: the whole field is wrapped
    // in quotes and each quote is doubled.
    add("/c/reports", "comma, \"quoted\"\nand a line break.doc", 0, when);
    const std::string csv = text(ExportFormat::Csv);
    const std::string iso = "2024-05-01T13:05:07+02:00";
    // Records end in CR LF, the empty accessed and created fields stay empty, and only the second
    // row (markedAt 1) is marked true.
    EXPECT_EQ(csv, "path,size,modified,accessed,created,type,marked\r\n"
                   "/c/reports/plain.txt,5368709120," + iso + "," + iso + ",," +
                       store.typeName(rows[0]).toStdString() + ",false\r\n"
                   "\"/c/reports/comma, \"\"quoted\"\"\nand a line break.doc\",0," + iso + ",,," +
                       store.typeName(rows[1]).toStdString() + ",true\r\n");
}

TEST_F(ExportTest, PathsThatAreNotUtf8AreEscapedReversiblyAndTheHeaderSaysSo) {
    const std::string odd = std::string("odd\xff\xfe") + ".bin";
    add("/c/x", odd, 1, when);
    // The second path holds a backslash and a valid two-byte UTF-8 character, and both must come
    // back unchanged after Unescape.
    add("/c/back\\slash", "caf\xc3\xa9.txt", 2, when);
    const std::string csv = text(ExportFormat::Csv);
    const std::string header = csv.substr(0, csv.find("\r\n"));
    // The CSV header names the \xHH escape form when an escaped path is present.
    EXPECT_NE(header.find("\\xHH"), std::string::npos) << header;
    std::vector<std::string> paths;
    // Walks record by record and takes the text before the first comma as the path; no path in
    // this test holds a comma.
    for (size_t at = csv.find("\r\n") + 2; at < csv.size(); at = csv.find("\r\n", at) + 2)
        paths.push_back(Unescape(csv.substr(at, csv.find(',', at) - at)));
    EXPECT_EQ(paths, (std::vector<std::string>{"/c/x/" + odd, "/c/back\\slash/caf\xc3\xa9.txt"}));
    // Escaping turns the invalid bytes into ASCII, so the whole CSV is valid UTF-8.
    EXPECT_TRUE(IsValidUtf8(csv)) << "the file itself is UTF-8";

    const std::string json = text(ExportFormat::JsonLines);
    std::vector<std::string> lines;
    // Each JSON record ends in a newline, so after the last one at reaches json.size() and the
    // loop stops.
    for (size_t at = 0; at < json.size(); at = json.find('\n', at) + 1)
        lines.push_back(json.substr(at, json.find('\n', at) - at));
    ASSERT_EQ(lines.size(), 2u);
    const QJsonObject first = QJsonDocument::fromJson(QByteArray::fromStdString(lines[0])).object();
    const QJsonObject second = QJsonDocument::fromJson(QByteArray::fromStdString(lines[1])).object();
    // In JSON an escaped path is flagged by path_escaped set to true, and the key is absent
    // otherwise.
    EXPECT_TRUE(first["path_escaped"].toBool());
    EXPECT_EQ(Unescape(first["path"].toString().toStdString()), "/c/x/" + odd);
    EXPECT_FALSE(second.contains("path_escaped")) << "valid UTF-8 is written as it is";
    EXPECT_EQ(second["path"].toString().toStdString(), "/c/back\\slash/caf\xc3\xa9.txt");
    EXPECT_EQ(second["size"].toInteger(), 2);
    EXPECT_TRUE(second["marked"].toBool());
    // Unrecorded times are JSON null, not empty strings as in CSV.
    EXPECT_TRUE(first["accessed"].isNull()) << "a time not recorded is null";
    EXPECT_EQ(first["modified"].toString().toStdString(), "2024-05-01T13:05:07+02:00");
}

TEST_F(ExportTest, FileIsReplacedOnlyWhenWrittenAndAFailureSaysWhy) {
    add("/c", "a.txt", 1, when);
    const std::string target = world.writeFile("out.csv", "old contents");
    // An empty return means success, and the old contents have been replaced by the CSV.
    EXPECT_EQ(ExportToFile({store, rows, {}, {}}, ExportFormat::Csv, target), "");
    EXPECT_EQ(world.readFile(target).substr(0, 5), "path,");
    // A failure returns the system's error text, and the missing folders are not created.
    EXPECT_EQ(ExportToFile({store, rows, {}, {}}, ExportFormat::Csv, world.path("no/such/folder/x.csv")),
              "No such file or directory");
    EXPECT_FALSE(PathExists(world.path("no")));
}

TEST(Utf8Test, ValidityFollowsTheEncodingRules) {
    struct Case {
        std::string bytes;
        bool valid;
    } cases[] = {
        {"", true},
        {"plain ascii", true},
        {"caf\xc3\xa9", true},
        {"\xe2\x82\xac euro", true},
        {"\xf0\x9f\x98\x80", true},
        {"\xff", false},
        {"\xc3", false},             // cut short
        {"\xc0\xaf", false},         // overlong '/'
        {"\xed\xa0\x80", false},     // a surrogate
        {"\xf4\x90\x80\x80", false}, // beyond U+10FFFF
        {"\xc3\xa9\x80", false},     // a stray continuation byte
    };
    for (const Case& c : cases) EXPECT_EQ(IsValidUtf8(c.bytes), c.valid) << c.bytes;
    // EscapeNonUtf8 doubles each backslash, writes each invalid byte as \x with two upper-case hex
    // digits, and keeps valid multibyte characters as they are.
    EXPECT_EQ(EscapeNonUtf8("a\\b\xff\xc3\xa9"), "a\\\\b\\xFF\xc3\xa9");
}

// A list of groups gives each record its group after the other fields.
TEST_F(ExportTest, GroupedListsCarryEachRowsGroup) {
    add("/d", "a.txt", 5, when);
    add("/d", "b.txt", 5, when);
    add("/e", "c.txt", 9, when);
    const std::vector<uint32_t> groups = {0, 0, 1};
    // Group indexes come from a function of the position in rows, not of the store row.
    const ExportRows grouped{store, rows, {}, [&groups](size_t i) { return groups[i]; }};
    const std::string csv = ExportText(grouped, ExportFormat::Csv);
    // group is appended as the last header field when a group function is given.
    EXPECT_EQ(csv.substr(0, csv.find("\r\n")), "path,size,modified,accessed,created,type,marked,group");
    EXPECT_NE(csv.find("/e/c.txt,9,"), std::string::npos);
    // Searches back from just before the final CR LF for the last comma, so the tail holds the
    // last record's group.
    EXPECT_EQ(csv.substr(csv.rfind(',', csv.size() - 3)), ",1\r\n");
    const std::string json = ExportText(grouped, ExportFormat::JsonLines);
    std::vector<int> seen;
    size_t start = 0;
    // Reads each line's group, or -1 when the key is missing, so a record without a group fails
    // the comparison.
    for (size_t end; (end = json.find('\n', start)) != std::string::npos; start = end + 1)
        seen.push_back(QJsonDocument::fromJson(QByteArray::fromStdString(json.substr(start, end - start)))
                           .object()["group"]
                           .toInt(-1));
    EXPECT_EQ(seen, (std::vector<int>{0, 0, 1}));
}

} // namespace
} // namespace quillon
