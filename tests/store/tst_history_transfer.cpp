// Export and import of the history through a real store in a temporary folder: JSON round trip, CSV read back by
// Python's csv module, what an import adds, skips, cuts and counts, damaged imports and one that would make the
// history too large to read, which leave the history alone, and the permissions of an exported file.

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <nlohmann/json.hpp>

#include "store/local_store.h"
#include "support/file_modes.h"
#include "support/store_failure.h"

using namespace pestrel;
using test::failureOf;

namespace {

// Names that a careless writer would break: separators, quotes, line breaks, non-ASCII, formula starts.
std::vector<SessionRecord> awkwardHistory() {
    // Durations are milliseconds; 1,499,873 has a fraction of a second that the CSV's focusSeconds
    // column must carry as 1499.873. The sixth record's name starts with = and its label with +.
    return {
        {"1741079702120045", "Plain", "", 88, 2, 1'500'000, "2025-03-04T09:15:02.120045"},
        {"1741079702120046", "Essay, draft 2", "ch. 3", 100, 1, 1'499'873, "2025-03-04T23:59:59.999"},
        {"1741079702120047", "He said \"go\"", "say \"hi\", then\r\nleave", 0, 3, 0, "2025-03-05T00:00:00.000"},
        {"1741079702120048", "two\nlines", "tab\there", 57, 4, 61'001, "2025-03-30T03:10:00.000"},
        {"1741079702120049", "Größe — 日本", "é", 73, 1, 3'600'000, "2025-10-26T02:30:00.000"},
        {"1741079702120050", "=HYPERLINK(\"http://x\")", "+1", 42, 1, 1000, "2025-10-27T10:00:00.000"},
    };
}

// Returns an empty array when the file cannot be opened, so a missing file reads like an empty
// one.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Truncate replaces whatever a file at the path held before.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// The records as one compact JSON array, the form in which the tests seed sessions.json and
// compare it afterwards.
QByteArray historyText(const std::vector<SessionRecord>& records) {
    Json array = Json::array();
    for (const SessionRecord& r : records) array.push_back(r.toJson());
    return QByteArray::fromStdString(array.dump());
}

// Records as their stored objects, for comparing lists.
std::vector<std::string> dumps(const std::vector<SessionRecord>& records) {
    std::vector<std::string> out;
    for (const SessionRecord& r : records) out.push_back(r.toJson().dump());
    return out;
}

// A store over a folder of its own.
struct Store {
    QTemporaryDir dir;
    // dir is declared first, so it is built before the store and the folder exists when the store
    // starts; the lambda holds its own copy of the path.
    LocalStore store{[folder = dir.path()] { return folder; }};

    // The file the tests seed and read back as the store's history.
    QString sessionsPath() const { return dir.filePath("sessions.json"); }
    std::vector<SessionRecord> records() { return store.loadSessions().result(); }
};

}  // namespace

class TestHistoryTransfer : public QObject {
    Q_OBJECT
private slots:
    void jsonRoundTrip();
    void csvReadByPython();
    void importAddsSkipsAndCounts();
    void importKeepsRecordsInBounds_data();
    void importKeepsRecordsInBounds();
    void importBeyondTheReadLimit_data();
    void importBeyondTheReadLimit();
    void damagedImportChangesNothing_data();
    void damagedImportChangesNothing();
    void damagedHistoryIsNotExported();
    void exportedFileModes_data();
    void exportedFileModes();
};

void TestHistoryTransfer::jsonRoundTrip() {
    Store from;
    writeFile(from.sessionsPath(), historyText(awkwardHistory()));
    QTemporaryDir out;
    const QString file = out.filePath("export.json");
    // failureOf gives an empty string when the export succeeded.
    QCOMPARE(failureOf(from.store.exportSessions(file, ExportFormat::json)), QString());
    // The export leaves no file ending in .tmp beside the chosen path.
    QVERIFY(!QFile::exists(file + ".tmp"));

    Store to;
    const ImportSummary summary = to.store.importSessions(file).result();
    QCOMPARE(summary.added, 6);
    QCOMPARE(summary.alreadyPresent, 0);
    QCOMPARE(summary.unreadable, 0);
    QCOMPARE(dumps(to.records()), dumps(awkwardHistory()));
    // Imported again: everything is already there and nothing is written.
    const QByteArray before = readAll(to.sessionsPath());
    const ImportSummary again = to.store.importSessions(file).result();
    QCOMPARE(again.added, 0);
    QCOMPARE(again.alreadyPresent, 6);
    QCOMPARE(readAll(to.sessionsPath()), before);
}

void TestHistoryTransfer::csvReadByPython() {
    Store store;
    // An element the app cannot read stays in the history but has no row.
    QByteArray text = historyText(awkwardHistory());
    // Index 1 is just after the opening bracket, so the broken object becomes the first element,
    // followed by its comma.
    text.insert(1, "{\"id\":\"broken\"},");
    writeFile(store.sessionsPath(), text);
    QTemporaryDir out;
    const QString file = out.filePath("history.csv");
    QCOMPARE(failureOf(store.store.exportSessions(file, ExportFormat::csv)), QString());
    // Rows end in CRLF and the focus column is in seconds.
    QVERIFY(readAll(file).startsWith("id,name,label,scorePercent,focusWindows,focusSeconds,completedAt\r\n"));

    QProcess python;
    // newline='' lets the csv module keep quoted line breaks inside values; the rows are printed
    // as one JSON list on standard output.
    python.start("python3", {"-c",
                             "import csv, json, sys\n"
                             "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
                             "    print(json.dumps(list(csv.reader(f))))\n",
                             file});
    QVERIFY(python.waitForFinished(30000));
    QCOMPARE(python.exitCode(), 0);
    const QJsonArray rows = QJsonDocument::fromJson(python.readAllStandardOutput()).array();
    const auto history = awkwardHistory();
    // A header plus one row per readable record: the broken element has none.
    QCOMPARE(rows.size(), qsizetype(history.size() + 1));
    QCOMPARE(rows[0].toArray().toVariantList(),
             QVariantList({"id", "name", "label", "scorePercent", "focusWindows", "focusSeconds", "completedAt"}));
    for (std::size_t i = 0; i < history.size(); ++i) {
        const SessionRecord& r = history[i];
        const QJsonArray row = rows[qsizetype(i + 1)].toArray();
        QCOMPARE(row.size(), 7);
        const bool formula = i == 5;  // a spreadsheet would run it: it opens as text instead
        QCOMPARE(row[0].toString(), QString::fromStdString(r.id));
        // The formula row's name and label are read back with a leading apostrophe.
        QCOMPARE(row[1].toString(), (formula ? "'" : "") + QString::fromStdString(r.name));
        QCOMPARE(row[2].toString(), (formula ? "'" : "") + QString::fromStdString(r.label));
        QCOMPARE(row[3].toString().toInt(), r.scorePercent);
        QCOMPARE(row[4].toString().toInt(), r.focusWindows);
        // Seconds times 1000, rounded, give back the milliseconds: "1499.873" becomes 1,499,873.
        QCOMPARE(qRound64(row[5].toString().toDouble() * 1000), r.totalFocusDuration);
        QCOMPARE(row[6].toString(), QString::fromStdString(r.completedAt));
    }
}

void TestHistoryTransfer::importAddsSkipsAndCounts() {
    Store store;
    const auto history = awkwardHistory();
    // The history starts with the first two records.
    writeFile(store.sessionsPath(), historyText({history[0], history[1]}));
    QTemporaryDir in;
    const QString file = in.filePath("import.json");
    Json incoming = Json::array();
    incoming.push_back(history[1].toJson());  // already in the history
    incoming.push_back(history[2].toJson());
    incoming.push_back(42);                 // not a record
    incoming.push_back(Json{{"id", "x"}});  // incomplete
    SessionRecord badDate = history[3];
    badDate.id = "bad-date";
    badDate.completedAt = "2025-02-30T10:00:00";
    incoming.push_back(badDate.toJson());
    SessionRecord badScore = history[3];
    badScore.id = "bad-score";
    badScore.scorePercent = 150;
    incoming.push_back(badScore.toJson());
    incoming.push_back(history[3].toJson());
    incoming.push_back(history[3].toJson());  // twice in the same file
    writeFile(file, QByteArray::fromStdString(incoming.dump()));

    const ImportSummary summary = store.store.importSessions(file).result();
    // Added are history[2] and the first copy of history[3]; already present are history[1] and
    // the second copy; unreadable are 42, the incomplete object, 30 February and the score of 150.
    QCOMPARE(summary.added, 2);
    QCOMPARE(summary.alreadyPresent, 2);
    QCOMPARE(summary.unreadable, 4);
    // Existing records stay first and the new ones follow in file order.
    QCOMPARE(dumps(store.records()), dumps({history[0], history[1], history[2], history[3]}));
}

namespace {

// A readable record, score 80 and one window, with any text field or the duration replaced.
SessionRecord imported(std::string id, std::int64_t focusMs = 1'500'000, std::string name = "Focus",
                       std::string label = "", std::string completedAt = "2025-03-04T09:15:02") {
    return {std::move(id), std::move(name), std::move(label), 80, 1, focusMs, std::move(completedAt)};
}

QByteArray text(const SessionRecord& record) {
    return QByteArray::fromStdString(record.toJson().dump());
}

std::string repeated(const std::string& part, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += part;
    return out;
}

}  // namespace

void TestHistoryTransfer::importKeepsRecordsInBounds_data() {
    QTest::addColumn<QByteArrayList>("incoming");  // the elements of the imported file
    QTest::addColumn<QByteArrayList>("stored");    // what the history gains, in order
    QTest::addColumn<int>("present");
    QTest::addColumn<int>("unreadable");
    const std::string a1024(1024, 'a');
    // Every text field is cut to its first 1024 bytes; the record is still added, not counted
    // unreadable.
    QTest::newRow("long name, label and id")
        << QByteArrayList{text(
               imported(std::string(3000, '7'), 60'000, std::string(2000, 'n'), std::string(5000, 'l')))}
        << QByteArrayList{text(
               imported(std::string(1024, '7'), 60'000, std::string(1024, 'n'), std::string(1024, 'l')))}
        << 0 << 0;
    // U+1F600 is four bytes of UTF-8 and a surrogate pair in UTF-16: it goes whole or not at all.
    QTest::newRow("a character across the limit")
        << QByteArrayList{text(imported("1", 1, std::string(1022, 'a') + "\U0001F600b"))}
        << QByteArrayList{text(imported("1", 1, std::string(1022, 'a')))} << 0 << 0;
    // One a and 341 three-byte characters make exactly 1024 bytes, so only the x is cut.
    QTest::newRow("a character ending at the limit")
        << QByteArrayList{text(imported("1", 1, "a" + repeated("\u65e5", 341) + "x"))}
        << QByteArrayList{text(imported("1", 1, "a" + repeated("\u65e5", 341)))} << 0 << 0;
    // Escaped in the file, so the general parser reads it: 300 pairs of \u escapes, 1200 bytes of UTF-8.
    QTest::newRow("escaped surrogate pairs")
        << QByteArrayList{R"({"id":"1","name":")" + QByteArray(R"(\ud83d\ude00)").repeated(300) +
                          R"(","label":"","scorePercent":80,"focusWindows":1,"totalFocusDuration":1,)"
                          R"("completedAt":"2025-03-04T09:15:02"})"}
        << QByteArrayList{text(imported("1", 1, repeated("\U0001F600", 256)))} << 0 << 0;
    // Both ids are cut to the same 1024 a's, so the second counts as already present.
    QTest::newRow("ids alike in their first KiB")
        << QByteArrayList{text(imported(a1024 + "1")), text(imported(a1024 + "2"))}
        << QByteArrayList{text(imported(a1024))} << 1 << 0;
    // The 20 bytes of "2025-03-04T09:15:02." plus 1004 digits make 1024.
    QTest::newRow("long fraction of a second")
        << QByteArrayList{text(imported("1", 1, "Focus", "", "2025-03-04T09:15:02." + std::string(3000, '5')))}
        << QByteArrayList{text(imported("1", 1, "Focus", "", "2025-03-04T09:15:02." + std::string(1004, '5')))} << 0
        << 0;
    // Durations above kMaxFocusDurationMs, up to the largest int64, are stored as
    // kMaxFocusDurationMs.
    QTest::newRow("focus times at and beyond a week")
        << QByteArrayList{text(imported("1", kMaxFocusDurationMs)), text(imported("2", kMaxFocusDurationMs + 1)),
                          text(imported("3", std::numeric_limits<std::int64_t>::max()))}
        << QByteArrayList{text(imported("1", kMaxFocusDurationMs)), text(imported("2", kMaxFocusDurationMs)),
                          text(imported("3", kMaxFocusDurationMs))}
        << 0 << 0;
    // A negative duration, one beyond int64, a score of 2147483647 and one of -1 make all four
    // unreadable, so nothing is added.
    QTest::newRow("figures that cannot be right")
        << QByteArrayList{text(imported("1", -1)),
                          QByteArray(text(imported("2"))).replace("1500000", "9223372036854775808"),
                          QByteArray(text(imported("3"))).replace(":80,", ":2147483647,"),
                          QByteArray(text(imported("4"))).replace(":80,", ":-1,")}
        << QByteArrayList{} << 0 << 4;
}

void TestHistoryTransfer::importKeepsRecordsInBounds() {
    QFETCH(QByteArrayList, incoming);
    QFETCH(QByteArrayList, stored);
    QFETCH(int, present);
    QFETCH(int, unreadable);
    Store store;
    const QByteArray history = historyText({awkwardHistory()[0]});
    writeFile(store.sessionsPath(), history);
    QTemporaryDir in;
    const QString file = in.filePath("import.json");
    // The incoming elements as one array.
    writeFile(file, "[" + incoming.join(',') + "]");

    const ImportSummary summary = store.store.importSessions(file).result();
    QCOMPARE(summary.added, int(stored.size()));
    QCOMPARE(summary.alreadyPresent, present);
    QCOMPARE(summary.unreadable, unreadable);
    // New records are appended to the stored text: its closing bracket is cut, then come a comma,
    // the records and the bracket again, so [A] with B gives [A,B]. With nothing added, the file
    // is unchanged.
    const QByteArray expected = stored.isEmpty() ? history : history.chopped(1) + "," + stored.join(',') + "]";
    QCOMPARE(readAll(store.sessionsPath()), expected);
    for (const SessionRecord& r : store.records()) {
        // Checked for every stored record, the seeded one included.
        for (const std::string* field : {&r.id, &r.name, &r.label, &r.completedAt}) {
            QVERIFY(field->size() <= kMaxRecordTextBytes);
            // Whole characters only: back from UTF-16 it is the same text, with no half of a pair left.
            QCOMPARE(QString::fromStdString(*field).toStdString(), *field);
        }
        QVERIFY(r.totalFocusDuration >= 0 && r.totalFocusDuration <= kMaxFocusDurationMs);
    }
}

void TestHistoryTransfer::importBeyondTheReadLimit_data() {
    QTest::addColumn<qint64>("mergedBytes");
    // 256 << 20 is 268,435,456 bytes, 256 MiB.
    constexpr qint64 limit = qint64{256} << 20;
    QTest::newRow("one byte over the limit") << limit + 1;
    QTest::newRow("at the limit") << limit;
}

void TestHistoryTransfer::importBeyondTheReadLimit() {
    QFETCH(qint64, mergedBytes);
    constexpr qint64 limit = qint64{256} << 20;
    // One stored record with a name that fills the history up to the size wanted once the import is added.
    const QByteArray added = text(imported("new"));
    const QByteArray head = R"([{"id":"big","name":")";
    const QByteArray tail = R"(","label":"","scorePercent":1,"focusWindows":1,"totalFocusDuration":1,)"
                            R"("completedAt":"2025-03-04T09:15:02"}])";
    // The history text gains a comma and the record.
    const qint64 nameBytes = mergedBytes - head.size() - tail.size() - 1 - added.size();
    QByteArray history;
    history.reserve(mergedBytes);
    history.append(head).append(nameBytes, 'x').append(tail);
    Store store;
    writeFile(store.sessionsPath(), history);
    QTemporaryDir in;
    const QString file = in.filePath("import.json");
    writeFile(file, "[" + added + "]");

    const QString error = failureOf(store.store.importSessions(file));
    // Hidden files are listed too, so neither outcome leaves a temporary file beside
    // sessions.json.
    QCOMPARE(QDir(store.dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"sessions.json"});
    if (mergedBytes > limit) {
        QCOMPARE(error, QStringLiteral("import.json was not imported: with its sessions the history would be larger "
                                       "than 256 MiB, more than Pestrel can read."));
        // Refused: the history is byte for byte as it was.
        QCOMPARE(readAll(store.sessionsPath()), history);
    } else {
        QCOMPARE(error, QString());
        // Accepted at exactly the limit: the record is appended after the stored one.
        history.chop(1);
        QCOMPARE(readAll(store.sessionsPath()), history + "," + added + "]");
    }
}

void TestHistoryTransfer::damagedImportChangesNothing_data() {
    QTest::addColumn<QByteArray>("content");  // null: no such file
    QTest::newRow("cut short") << QByteArray("[{\"id\":\"7\",\"name\":\"a\"");
    QTest::newRow("an object, not a list") << QByteArray("{\"id\":\"7\"}");
    QTest::newRow("settings file") << QByteArray("{\"savedTimers\":[]}");
    QTest::newRow("CSV") << QByteArray("id,name\r\n1,a\r\n");
    // The explicit length 4 keeps the bytes after the NUL.
    QTest::newRow("binary") << QByteArray("\x00\xff\xfe[", 4);
    QTest::newRow("empty") << QByteArray("");
    // A null array, unlike the empty one above, means no file is written at all, as the isNull
    // check below decides.
    QTest::newRow("missing") << QByteArray();
}

void TestHistoryTransfer::damagedImportChangesNothing() {
    QFETCH(QByteArray, content);
    Store store;
    const QByteArray history = historyText({awkwardHistory()[0]});
    writeFile(store.sessionsPath(), history);
    QTemporaryDir in;
    const QString file = in.filePath("import.json");
    if (!content.isNull()) writeFile(file, content);
    const QString error = failureOf(store.store.importSessions(file));
    // Each case fails with a message and leaves the history and its folder as they were.
    QVERIFY(!error.isEmpty());
    QCOMPARE(readAll(store.sessionsPath()), history);
    QCOMPARE(QDir(store.dir.path()).entryList(QDir::Files), QStringList{"sessions.json"});
}

void TestHistoryTransfer::damagedHistoryIsNotExported() {
    Store store;
    // A history cut short: the export fails, no export file appears and the history keeps its
    // bytes.
    writeFile(store.sessionsPath(), "[{\"id\":");
    QTemporaryDir out;
    const QString file = out.filePath("export.json");
    QVERIFY(!failureOf(store.store.exportSessions(file, ExportFormat::json)).isEmpty());
    QVERIFY(!QFile::exists(file));
    QCOMPARE(readAll(store.sessionsPath()), QByteArray("[{\"id\":"));
    // A folder that does not exist fails the export; nothing is left behind.
    Store healthy;
    writeFile(healthy.sessionsPath(), historyText(awkwardHistory()));
    QVERIFY(!failureOf(healthy.store.exportSessions(out.filePath("no/such/folder.csv"), ExportFormat::csv)).isEmpty());
}

void TestHistoryTransfer::exportedFileModes_data() {
    QTest::addColumn<int>("umask");
    QTest::addColumn<int>("existing");  // the mode of a file already at the chosen path; -1: none
    QTest::addColumn<int>("expected");
    // New files match 0666 with the umask's bits cleared: 022 gives 0644 and 077 gives 0600; a
    // replaced file keeps its own mode, 0604.
    QTest::newRow("new, umask 022") << 022 << -1 << 0644;
    QTest::newRow("new, umask 077") << 077 << -1 << 0600;
    QTest::newRow("replacing a file") << 022 << 0604 << 0604;
}

void TestHistoryTransfer::exportedFileModes() {
    QFETCH(int, umask);
    QFETCH(int, existing);
    QFETCH(int, expected);
    Store store;
    writeFile(store.sessionsPath(), historyText(awkwardHistory()));
    QTemporaryDir out;
    for (const auto format : {ExportFormat::json, ExportFormat::csv}) {
        const QString file = out.filePath(format == ExportFormat::json ? "history.json" : "history.csv");
        if (existing >= 0) {
            writeFile(file, "old");
            // Set after writing, since writeFile creates the file under whatever umask is in force
            // then.
            QCOMPARE(::chmod(QFile::encodeName(file).constData(), mode_t(existing)), 0);
        }
        // Made after the old file is written, so only the export runs under this umask.
        const test::ScopedUmask mask{mode_t(umask)};
        QCOMPARE(failureOf(store.store.exportSessions(file, format)), QString());
        QCOMPARE(test::modeOf(file), expected);
    }
    // Hidden files are listed too, so the two exports are the only files left in the folder.
    QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{"history.csv", "history.json"}));
}

QTEST_GUILESS_MAIN(TestHistoryTransfer)
#include "tst_history_transfer.moc"
