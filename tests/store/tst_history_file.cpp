/*
 * Checks that parseHistory, the store's own reader of the history array, judges every text the way
 * nlohmann's general parser does, and that joinHistory writes kept element texts back as a compact
 * array. reference() and fast() turn one text into the same shape of answer, either "invalid" or
 * one line per element, so a single string comparison covers validity, element count and each
 * element's record. Both are fed the fixture rows, every prefix and single-byte corruption of one
 * text, and strings that stop at many byte offsets. record() builds a record's JSON with any
 * field's raw text swapped in.
 */
#include <QTest>
#include <nlohmann/json.hpp>

#include "store/bounded_json.h"
#include "store/history_file.h"

using namespace pestrel;

namespace {

// What the general JSON parser makes of a history text: "invalid", or one line per element, a record's JSON or
// "-" for an element that is not a readable record. Elements nested deeper than the store reads count as invalid.
QString reference(const std::string& text) {
    if (!jsonNestingWithin(text, kMaxJsonDepth + 1)) return "invalid";  // the array is one level
    // With no callback and exceptions off, bad text yields a discarded value instead of throwing,
    // so it reaches the "invalid" answer below rather than ending the test.
    const Json value = Json::parse(text, nullptr, false);
    // Well-formed text is still invalid unless its top level is an array, as in the "object at
    // top" row.
    if (value.is_discarded() || !value.is_array()) return "invalid";
    QStringList lines;
    for (const Json& element : value) {
        const auto record = SessionRecord::fromJson(element);
        // Readable records are printed through toJson().dump(), so both sides are compared in one
        // normal form rather than as written; "-" marks an element fromJson rejects.
        lines << (record ? QString::fromStdString(record->toJson().dump()) : "-");
    }
    return lines.join('\n');
}

// Gives the same shape of answer as reference(), but from parseHistory; an empty result means the
// whole text was rejected.
QString fast(const std::string& text) {
    const auto elements = parseHistory(text);
    if (!elements) return "invalid";
    QStringList lines;
    for (const auto& element : *elements) {
        // Each kept text is exactly one element, so it can be written back as it was.
        if (!Json::accept(element.text))
            return "element text is not one value: " + QString::fromStdString(std::string(element.text));
        lines << (element.record ? QString::fromStdString(element.record->toJson().dump()) : "-");
    }
    return lines.join('\n');
}

// A record's text with some of its values replaced by raw JSON text.
struct Fields {
    // Raw JSON text, quotes included, so a test can put an unquoted id or a score such as 87.0 in
    // its place.
    std::string id = R"("1741079702120045")";
    std::string name = R"("Deep work")";
    std::string score = "87";
    std::string duration = "4500123";
};

// Keys come in a fixed order and the text ends with the closing brace, so substr(0, size() - 1)
// opens the object for extra keys and substr(0, size() - 2) stops inside the completedAt string.
std::string record(const Fields& f = {}) {
    return R"({"id":)" + f.id + R"(,"name":)" + f.name + R"(,"label":"","scorePercent":)" + f.score +
           R"(,"focusWindows":3,"totalFocusDuration":)" + f.duration +
           R"(,"completedAt":"2025-03-04T09:15:02.120045"})";
}

const std::string kRecord = record();

}  // namespace

class TestHistoryFile : public QObject {
    Q_OBJECT
private slots:
    void agreesWithTheJsonParser_data();
    void agreesWithTheJsonParser();
    void agreesOnEveryTruncationAndCorruption();
    void agreesWhereverAStringStops();
    void joinWritesCompactArray();
};

void TestHistoryFile::agreesWithTheJsonParser_data() {
    QTest::addColumn<QByteArray>("text");
    const auto row = [](const char* name, const std::string& text) {
        QTest::newRow(name) << QByteArray::fromStdString(text);
    };
    row("empty array", "[]");
    row("spaces everywhere", " \n[ \t" + kRecord + " ,\r\n" + kRecord + " ] \n");
    row("byte-order mark", "\xEF\xBB\xBF[" + kRecord + "]");
    row("byte-order mark inside", "[1,\xEF\xBB\xBF" + kRecord + "]");
    row("byte-order mark before a value", "[\xEF\xBB\xBF{\"id\":1}]");
    row("other values", "[1,\"x\"," + kRecord + ",null,[2,{\"a\":\"]\"}],true,-0.5e3]");
    row("escaped quote and bracket", "[" + record({.name = R"("a \"]\" \\ \u00e9 \ud83d\ude00")"}) + "]");
    row("non-ASCII name", "[" + record({.name = "\"Zoë ✓ 😀\""}) + "]");
    row("overlong UTF-8", "[" + record({.name = "\"\xC0\xAF\""}) + "]");
    row("encoded surrogate", "[" + record({.name = "\"\xED\xA0\x80\""}) + "]");
    row("cut UTF-8", "[" + record({.name = "\"\xE2\x9C\""}) + "]");
    row("control character", "[" + record({.name = "\"a\tb\""}) + "]");
    row("score as real", "[" + record({.score = "87.0"}) + "]");
    row("score with exponent", "[" + record({.score = "8e1"}) + "]");
    row("leading zero", "[" + record({.score = "087"}) + "]");
    row("negative zero", "[" + record({.score = "-0"}) + "]");
    row("score beyond int", "[" + record({.score = "2147483648"}) + "]");
    row("duration at int64 limit", "[" + record({.duration = "9223372036854775807"}) + "]");
    row("duration beyond int64", "[" + record({.duration = "9223372036854775808"}) + "]");
    row("negative duration", "[" + record({.duration = "-9223372036854775808"}) + "]");
    row("id as number", "[" + record({.id = "17"}) + "]");
    // The closing brace is cut and a second "name" is appended, so one object carries the key
    // twice and both readers must settle it the same way.
    row("duplicate key", "[" + kRecord.substr(0, kRecord.size() - 1) + R"(,"name":"Other"})" + "]");
    row("extra key", "[" + kRecord.substr(0, kRecord.size() - 1) + R"(,"extra":{"x":[1]}})" + "]");
    row("missing key", R"([{"id":"1","name":"n"}])");
    row("empty object", "[{}]");
    row("trailing comma", "[" + kRecord + ",]");
    row("missing comma", "[" + kRecord + kRecord + "]");
    row("unclosed", "[" + kRecord);
    row("garbage after", "[" + kRecord + "] x");
    row("two arrays", "[][]");
    row("object at top", "{\"a\":[]}");
    row("empty text", "");
    row("bare word", "[tru]");
    row("unterminated string", "[\"abc]");
    row("mismatched brackets", "[{\"a\":1]]");
    // The explicit length 7 keeps the NUL byte and what follows it, where the const char*
    // constructor alone would stop.
    row("NUL byte", std::string("[1,\0 2]", 7));
    // The elements nest exactly kMaxJsonDepth levels, which the +1 in reference() still lets
    // through; the next row nests 5000 levels and is turned away before the recursive parse.
    row("nesting at the limit",
        "[" + std::string(kMaxJsonDepth, '[') + std::string(kMaxJsonDepth, ']') + "," + kRecord + "]");
    row("deep nesting", "[" + std::string(5000, '[') + std::string(5000, ']') + "," + kRecord + "]");
}

void TestHistoryFile::agreesWithTheJsonParser() {
    QFETCH(QByteArray, text);
    QCOMPARE(fast(text.toStdString()), reference(text.toStdString()));
}

void TestHistoryFile::agreesOnEveryTruncationAndCorruption() {
    const std::string text =
        "[" + kRecord + ",{\"x\":[\"\\\"\",1.5e-3,-7]}, \"s\" ," + record({.name = "\"Zoë\""}) + "]";
    // Every prefix, from the empty text up to all but the last byte, must be judged alike by both
    // readers.
    for (std::size_t cut = 0; cut < text.size(); ++cut) {
        const std::string prefix = text.substr(0, cut);
        QVERIFY2(fast(prefix) == reference(prefix), prefix.c_str());
    }
    for (std::size_t at = 0; at < text.size(); ++at) {
        // String, array, object and escape delimiters, a digit, a space, and 0xFF, which never
        // occurs in valid UTF-8.
        for (const char replacement : {'"', ']', '}', ',', '\\', '0', ' ', '\xff'}) {
            std::string corrupted = text;
            corrupted[at] = replacement;
            QVERIFY2(fast(corrupted) == reference(corrupted), corrupted.c_str());
        }
    }
}

void TestHistoryFile::agreesWhereverAStringStops() {
    // Strings are read several bytes at a time: each byte a plain run stops at, at every place in a word, with
    // plain bytes before and after it, in a record's name and at the end of its last string.
    const std::vector<std::string> stops = {"\"",   "\\\"",     "\\n",  "\t",   std::string(1, '\0'), "\x1f",
                                            "\x7f", "\xC3\xA9", "\xC3", "\xFF", "\xF0\x9F\x98\x80",   " ",
                                            "~"};
    for (const std::string& stop : stops) {
        for (std::size_t before = 0; before < 18; ++before) {
            // For example before = 10 gives ten a's, the stop and one b; with 0 to 17 leading
            // bytes the stop falls at each offset of a multi-byte read.
            const std::string inner = std::string(before, 'a') + stop + std::string(before % 9, 'b');
            // The stop goes into a name, into an id, and at the end of completedAt, the record's
            // last string, by cutting kRecord before its closing quote and brace.
            for (const std::string& text :
                 {"[" + record({.name = "\"" + inner + "\""}) + "]", "[" + record({.id = "\"" + inner + "\""}) + "]",
                  "[" + kRecord.substr(0, kRecord.size() - 2) + inner + "\"}]"}) {
                QVERIFY2(fast(text) == reference(text), text.c_str());
            }
        }
    }
}

void TestHistoryFile::joinWritesCompactArray() {
    QCOMPARE(joinHistory({}), std::string("[]"));
    const std::string text = " [ 1 , {\"a\" : [ 2 ]} ,\"x\" ] ";
    const auto elements = parseHistory(text);
    QVERIFY(elements);
    std::vector<std::string_view> texts;
    for (const auto& e : *elements) texts.push_back(e.text);
    // Whitespace around the array and between elements is dropped, while each element's text,
    // inner spaces included, is copied as it was.
    QCOMPARE(joinHistory(texts), std::string("[1,{\"a\" : [ 2 ]},\"x\"]"));
}

QTEST_APPLESS_MAIN(TestHistoryFile)
#include "tst_history_file.moc"
