/*
 * Tests LocalStore, the store for settings and session history, with Qt Test. It covers record
 * JSON, top-ten ranking, loading missing or malformed files, moving damaged files aside, file and
 * folder modes, concurrent calls, crash safety and failure at each write step. init gives every
 * test a fresh temporary XDG_DATA_HOME, so the store's folder is dir_, and tests compare the files
 * there byte for byte. FailingFileOps is handed to a LocalStore to make one system-call step fail
 * with EIO while every other step runs for real. The same binary is the child process of the crash
 * test: main runs writeHistoryUntilKilled instead of the tests when given
 * --write-history-until-killed.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>

#include "store/file_ops.h"
#include "store/history_stats.h"
#include "store/local_store.h"
#include "support/damaged_files.h"
#include "support/file_modes.h"
#include "toolkit/core/app_id.h"

using namespace pestrel;

namespace {

QString q(const std::string& text) {
    return QString::fromStdString(text);
}

// Every record built here has the name "Session " plus its id, an empty label, 2 focus windows and
// a focus duration of 1,500,000. Records that keep the default completedAt all share one
// timestamp.
SessionRecord record(const std::string& id, int score, const std::string& completedAt = "2025-03-04T09:15:02.120") {
    return SessionRecord{id, "Session " + id, "", score, 2, 1'500'000, completedAt};
}

// Gives the exact compact text the store writes for a record of score 50. Tests use it to build
// file contents and expected files.
QString recordText(const std::string& id) {
    return q(record(id, 50).toJson().dump());
}

// Keeps the records' order, so comparisons with it also check ordering.
QStringList ids(const std::vector<SessionRecord>& records) {
    QStringList out;
    for (const auto& r : records) out << q(r.id);
    return out;
}

// Blocks until the future is ready. A StoreError held by a failed future propagates out of
// result(), so it fails the calling test.
template <typename T>
T await(QFuture<T> future) {
    return future.result();
}

// The message of the StoreError a finished future carries, or empty when it succeeded.
QString failureOf(QFuture<void> future) {
    // Only StoreError is caught. Any other exception escapes and fails the test.
    try {
        future.waitForFinished();
    } catch (const StoreError& error) {
        return error.message();
    }
    return {};
}

// A file that cannot be opened reads as an empty array, so a missing file and an empty file look
// the same here.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    // Truncate makes the file hold exactly these bytes, even when it was longer before.
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// File operations that fail at one named step with EIO and carry out every other step for real.
class FailingFileOps final : public FileOps {
public:
    // The step name must match one of the strings passed to fails() below, for example "open" for
    // createNew. A name that matches none of them makes nothing fail.
    explicit FailingFileOps(QString step) : step_(std::move(step)) {}

    // Creating the new file is the step named "open".
    int createNew(const char* path, mode_t mode) override {
        return fails("open") ? -1 : FileOps::createNew(path, mode);
    }
    ssize_t write(int fd, const void* data, std::size_t size) override {
        return fails("write") ? -1 : FileOps::write(fd, data, size);
    }
    ssize_t copy(int fromFd, off_t* from, int toFd, std::size_t size) override {
        return fails("copy") ? -1 : FileOps::copy(fromFd, from, toFd, size);
    }
    int setMode(int fd, mode_t mode) override { return fails("mode") ? -1 : FileOps::setMode(fd, mode); }
    int syncFile(int fd) override { return fails("fsync") ? -1 : FileOps::syncFile(fd); }
    int close(int fd) override {
        // The descriptor is closed either way, as close(2) does.
        const int result = FileOps::close(fd);
        return fails("close") ? -1 : result;
    }
    int rename(const char* from, const char* to) override { return fails("rename") ? -1 : FileOps::rename(from, to); }
    int syncFolder(const char* path) override { return fails("folder fsync") ? -1 : FileOps::syncFolder(path); }

private:
    // errno is set as a failing system call would set it. The tests then look for strerror(EIO)'s
    // text, "Input/output error", in the store's message.
    bool fails(const char* step) const {
        if (step_ != QLatin1String(step)) return false;
        errno = EIO;
        return true;
    }
    // One failing step per instance. Every call of the matching kind fails, not just the first.
    QString step_;
};

// The child of the crash test: appends records to the history, one write after another, until it is killed.
int writeHistoryUntilKilled() {
    // Uses the default directory lookup. The child inherits XDG_DATA_HOME from the parent test, so
    // it writes the parent's sessions.json.
    LocalStore store;
    for (bool first = true;; first = false) {
        // Each new id is the number of records already stored, so the ids run 0, 1, 2 and so on.
        // This holds even when a child starts from a file left by the previous child.
        const auto count = store.loadSessions().result().size();
        store.addSession(record(std::to_string(count), 50)).waitForFinished();
        // "writing" is printed only after the first add has finished. By the time the parent sees
        // it, the file already holds at least one record written by this child.
        if (first) {
            std::puts("writing");
            std::fflush(stdout);
        }
    }
}

}  // namespace

// QTest runs the private slots in declaration order. init runs before each test and cleanup after
// it, and each *_data slot supplies the rows for the slot of the same name.
class TestLocalStore : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void recordFromJson_data();
    void recordFromJson();
    void recordToJsonAndCopyWith();
    void top10_data();
    void top10();
    void settingsRoundTripLeavesNoTmp();
    void continuationsRunOnTheCallersThread();
    void loadsOfMissingOrBadFiles_data();
    void loadsOfMissingOrBadFiles();
    void figuresBroughtIntoRangeOnLoad_data();
    void figuresBroughtIntoRangeOnLoad();
    void addSessionCreatesTheHistory();
    void writesKeepUnreadableElements();
    void unknownIds();
    void damagedFileKeptAside_data();
    void damagedFileKeptAside();
    void damagedSettingsAtStartup_data();
    void damagedSettingsAtStartup();
    void damagedHistoryStillRecords_data();
    void damagedHistoryStillRecords();
    void directoryLookedUpForEveryOperation();
    void directoryLookupFailure();
    void folderAndFilesPrivate();
    void concurrentAddsLoseNothing();
    void overlappingSettingsSavesLeaveTheLast();
    void killedWriterLeavesAWholeFile();
    void failedWriteStepKeepsTheOldFile_data();
    void failedWriteStepKeepsTheOldFile();
    void addsWriteWhatAWholeRewriteWould_data();
    void addsWriteWhatAWholeRewriteWould();
    void addsSeeTheFileChangedByOthers_data();
    void addsSeeTheFileChangedByOthers();
    void failedCopyKeepsTheHistory();

private:
    // Owned per test: created in init and deleted with all its contents in cleanup.
    std::unique_ptr<QTemporaryDir> root_;
    QString dir_;  // where the store's files are expected
    // path("") gives the folder with a trailing slash, ready for a bare file name such as a
    // kept-aside name.
    QString path(const char* name) const { return dir_ + "/" + name; }
};

void TestLocalStore::init() {
    // A new directory for each test, so files from earlier tests never affect a later one.
    root_ = std::make_unique<QTemporaryDir>();
    QVERIFY(root_->isValid());
    // Redirects the default directory lookup into the temporary directory. The store looks the
    // folder up again on each operation, so this must be set before the test body runs.
    qputenv("XDG_DATA_HOME", root_->path().toUtf8());
    dir_ = root_->path() + "/" + kAppId;
    // Created up front so tests can write files before they construct a store.
    QVERIFY(QDir().mkpath(dir_));
}

void TestLocalStore::cleanup() {
    root_.reset();
}

void TestLocalStore::recordFromJson_data() {
    QTest::addColumn<QString>("object");
    QTest::addColumn<bool>("readable");
    // good is a valid object without its id. It holds "90", ":3," and "1500000" only once each, so
    // every replace() below changes exactly one value.
    const QString good = R"("name":"N","label":"","scorePercent":90,"focusWindows":3,"totalFocusDuration":1500000,)"
                         R"("completedAt":"2025-03-04T09:15:02.120")";
    QTest::newRow("complete") << R"({"id":"1741079702120045",)" + good + "}" << true;
    QTest::newRow("extra key") << R"({"id":"1","extra":[1],)" + good + "}" << true;
    QTest::newRow("id missing") << "{" + good + "}" << false;
    // The id must be a JSON string. The same digits as a number make the object unreadable.
    QTest::newRow("id as a number") << R"({"id":1741079702120045,)" + good + "}" << false;
    QTest::newRow("score as text") << QString(R"({"id":"1",)" + good + "}").replace("90", "\"90\"") << false;
    // 90.0 is rejected even though its value is whole: only integer JSON numbers are accepted.
    QTest::newRow("score as a real") << QString(R"({"id":"1",)" + good + "}").replace("90", "90.0") << false;
    QTest::newRow("focus time null") << QString(R"({"id":"1",)" + good + "}").replace("1500000", "null") << false;
    // 4294967296 is 2^32, which is beyond int, so the record cannot hold it.
    QTest::newRow("windows beyond int") << QString(R"({"id":"1",)" + good + "}").replace(":3,", ":4294967296,")
                                        << false;
    // label is required even though it may be empty.
    QTest::newRow("label missing") << QString(R"({"id":"1",)" + good + "}").replace(R"("label":"",)", "") << false;
    QTest::newRow("not an object") << "[1]" << false;
}

void TestLocalStore::recordFromJson() {
    QFETCH(QString, object);
    QFETCH(bool, readable);
    // Every row is valid JSON, so parse never throws. readable means fromJson returned a value.
    QCOMPARE(SessionRecord::fromJson(Json::parse(object.toStdString())).has_value(), readable);
}

void TestLocalStore::recordToJsonAndCopyWith() {
    const SessionRecord r{"1741079702120045", "Deep work", "best", 87, 3, 4'500'123, "2025-03-04T09:15:02.120045"};
    // The expected text keeps the insertion order of the keys (id, name, label and so on), not
    // alphabetical order. So Json preserves insertion order.
    QCOMPARE(q(r.toJson().dump()),
             R"({"id":"1741079702120045","name":"Deep work","label":"best","scorePercent":87,"focusWindows":3,)"
             R"("totalFocusDuration":4500123,"completedAt":"2025-03-04T09:15:02.120045"})");
    // A round trip through fromJson and toJson gives the same text.
    QCOMPARE(q(SessionRecord::fromJson(r.toJson())->toJson().dump()), q(r.toJson().dump()));
    // The first argument replaces the name and leaves the label as it was.
    const SessionRecord renamed = r.copyWith("Reading");
    QCOMPARE(q(renamed.name + "|" + renamed.label), QStringLiteral("Reading|best"));
    // std::nullopt for the name keeps it, while the second argument replaces the label.
    const SessionRecord relabelled = r.copyWith(std::nullopt, "pb");
    QCOMPARE(q(relabelled.name + "|" + relabelled.label), QStringLiteral("Deep work|pb"));
    // copyWith() with no arguments copies the record unchanged. Removing "pb" and "best" from the
    // two texts makes them equal, which shows that only the label differed.
    QCOMPARE(q(relabelled.copyWith().toJson().dump()).remove("pb"), q(r.toJson().dump()).remove("best"));
}

void TestLocalStore::top10_data() {
    // completedAt holds colons of its own, so top10 below splits off just the first two fields.
    QTest::addColumn<QStringList>("records");  // "id:score:completedAt"
    QTest::addColumn<QStringList>("expected");
    // a and b tie on 100, and b completed a day later, so b ranks first: on equal scores the newer
    // record ranks higher.
    QStringList twelve{"a:100:2025-01-01T10:00:00.000", "b:100:2025-01-02T10:00:00.000"};
    // s0 to s9 score 90 down to 81. With a and b that makes twelve records. Only ten are kept, so
    // s8 (82) and s9 (81) drop out.
    for (int i = 0; i < 10; ++i) twelve << QStringLiteral("s%1:%2:2025-01-01T10:00:00.000").arg(i).arg(90 - i);
    QTest::newRow("twelve, tie on 100") << twelve
                                        << QStringList{"b", "a", "s0", "s1", "s2", "s3", "s4", "s5", "s6", "s7"};
    // Equal scores are decided by completedAt down to the microsecond: .120045 comes after .120,
    // which comes after .119999, giving y, x, z.
    QTest::newRow("tie decided by microseconds")
        << QStringList{"x:70:2025-03-04T09:15:02.120", "y:70:2025-03-04T09:15:02.120045",
                       "z:70:2025-03-04T09:15:02.119999"}
        << QStringList{"y", "x", "z"};
    // Score outranks date: "high" from 2024 comes before "low" from 2025, and fewer than ten
    // records all come back.
    QTest::newRow("fewer than ten") << QStringList{"low:10:2025-01-01T00:00:00.000", "high:99:2024-01-01T00:00:00.000"}
                                    << QStringList{"high", "low"};
    QTest::newRow("none") << QStringList{} << QStringList{};
}

void TestLocalStore::top10() {
    QFETCH(QStringList, records);
    QFETCH(QStringList, expected);
    std::vector<SessionRecord> list;
    for (const QString& r : records) {
        // For "x:70:2025-03-04T09:15:02.120", parts is {"x", "70"} and section(':', 2) is
        // "2025-03-04T09:15:02.120" with its colons intact.
        const auto parts = r.split(':').mid(0, 2);
        list.push_back(record(parts[0].toStdString(), parts[1].toInt(), r.section(':', 2).toStdString()));
    }
    QCOMPARE(ids(LocalStore::top10(list)), expected);
}

void TestLocalStore::settingsRoundTripLeavesNoTmp() {
    LocalStore store;
    // A null value, a real number and non-ASCII text all have to come back with identical bytes.
    const Json document = Json::parse(R"({"savedTimers":[],"savedStream":null,"vol.master":1.0,"name":"Zoë ✓"})");
    QCOMPARE(failureOf(store.saveSettings(document)), QString());
    // The file holds the compact dump and nothing else: no padding and no trailing newline.
    QCOMPARE(QString::fromUtf8(readAll(path("settings.json"))), q(document.dump()));
    // Hidden is included so that a leftover temporary file would show up whether or not its name
    // starts with a dot.
    QCOMPARE(QDir(dir_).entryList(QDir::Files | QDir::Hidden), QStringList{"settings.json"});
    QCOMPARE(q(await(store.loadSettings()).dump()), q(document.dump()));
}

void TestLocalStore::continuationsRunOnTheCallersThread() {
    // What a screen does: continue on its own (UI) thread without blocking it.
    LocalStore store;
    QObject screen;
    QThread* ranOn = nullptr;
    QStringList seen;
    // then(&screen, …) runs each continuation on the thread of screen, the test thread, once that
    // thread's event loop runs. unwrap() turns the QFuture of a QFuture returned by loadSessions
    // into a future of the records.
    store.addSession(record("r", 50))
        .then(&screen, [&] { return store.loadSessions(); })
        .unwrap()
        .then(&screen, [&](const std::vector<SessionRecord>& records) {
            ranOn = QThread::currentThread();
            seen = ids(records);
        });
    // QTRY_VERIFY keeps processing events while it waits, which is what lets the queued
    // continuations run.
    QTRY_VERIFY(ranOn != nullptr);
    QCOMPARE(ranOn, QThread::currentThread());
    QCOMPARE(seen, QStringList{"r"});
    // A failed write reaches the continuation as a StoreError.
    FailingFileOps failingOpen("open");
    // The store takes the directory lookup function and the file operations it should use.
    LocalStore failing(applicationSupportDirectory, failingOpen);
    QString failure;
    // onFailed with a StoreError parameter receives the exception from the failed save, again on
    // screen's thread.
    failing.saveSettings(Json::object()).onFailed(&screen, [&](const StoreError& error) { failure = error.message(); });
    QTRY_VERIFY(!failure.isEmpty());
}

void TestLocalStore::loadsOfMissingOrBadFiles_data() {
    // A null array means the row writes no file. QByteArray("") is not null, so it writes an empty
    // file.
    QTest::addColumn<QByteArray>("settings");  // null: no file
    QTest::addColumn<QByteArray>("sessions");
    QTest::addColumn<QStringList>("expectedIds");
    QTest::newRow("no files") << QByteArray() << QByteArray() << QStringList{};
    QTest::newRow("not JSON") << QByteArray("{\"vol.master\":") << QByteArray("[{\"id\":") << QStringList{};
    QTest::newRow("empty files") << QByteArray("") << QByteArray("") << QStringList{};
    // Valid JSON of the wrong kind, a list for settings and an object for history, loads as empty.
    QTest::newRow("wrong top level") << QByteArray("[1]") << QByteArray(R"({"r1":{}})") << QStringList{};
    // Elements that are not objects are skipped one by one, and the readable record among them is
    // kept.
    QTest::newRow("other values among records")
        << QByteArray("{}") << "[1, \"x\", " + recordText("r1").toUtf8() + ", null, [2]]" << QStringList{"r1"};
    QTest::newRow("one bad record hides only itself")
        << QByteArray("{}")
        << "[" + recordText("r1").toUtf8() + R"(,{"id":"r2","name":"N"},)" + recordText("r3").toUtf8() + "]"
        << QStringList{"r1", "r3"};
    // Invalid UTF-8 makes a whole file unreadable, so both files load as empty.
    QTest::newRow("invalid UTF-8") << QByteArray("{\"a\":\"\xff\"}") << QByteArray("[\"\xc3\"]") << QStringList{};
}

void TestLocalStore::loadsOfMissingOrBadFiles() {
    QFETCH(QByteArray, settings);
    QFETCH(QByteArray, sessions);
    QFETCH(QStringList, expectedIds);
    if (!settings.isNull()) writeFile(path("settings.json"), settings);
    if (!sessions.isNull()) writeFile(path("sessions.json"), sessions);
    LocalStore store;
    const Json loaded = await(store.loadSettings());
    QVERIFY(loaded.is_object());
    // Every row except the "{}" one has settings that are missing, unparsable or not an object.
    // All of those load as an empty object.
    if (settings != "{}") QVERIFY(loaded.empty());
    QCOMPARE(ids(await(store.loadSessions())), expectedIds);
    // Reading changes nothing on disk.
    QCOMPARE(QDir(dir_).entryList(QDir::Files).size(), int(!settings.isNull()) + int(!sessions.isNull()));
}

void TestLocalStore::figuresBroughtIntoRangeOnLoad_data() {
    QTest::addColumn<QByteArray>("figures");  // the three figures' keys and values as stored
    QTest::addColumn<int>("score");           // as loaded
    QTest::addColumn<int>("windows");
    QTest::addColumn<qint64>("focusMs");
    // 604,800,000 ms is exactly one week (7 × 24 × 3,600 × 1,000) and is kept as it is.
    QTest::newRow("in range") << QByteArray(R"("scorePercent":100,"focusWindows":3,"totalFocusDuration":604800000)")
                              << 100 << 3 << qint64{604'800'000};
    // The score is capped at 100, focusWindows keeps even INT_MAX, and the focus time is capped at
    // kMaxFocusDurationMs.
    QTest::newRow("largest 64-bit focus time")
        << QByteArray(R"("scorePercent":2147483647,"focusWindows":2147483647,"totalFocusDuration":9223372036854775807)")
        << 100 << 2147483647 << qint64{kMaxFocusDurationMs};
    // Negative figures are all raised to 0.
    QTest::newRow("smallest values")
        << QByteArray(
               R"("scorePercent":-2147483648,"focusWindows":-2147483648,"totalFocusDuration":-9223372036854775808)")
        << 0 << 0 << qint64{0};
    // Together with the "in range" row, this shows kMaxFocusDurationMs is 604,800,000: 604,800,000
    // stays as it is, and one more becomes the cap. A score of 101 becomes 100.
    QTest::newRow("one past a week") << QByteArray(
                                            R"("scorePercent":101,"focusWindows":0,"totalFocusDuration":604800001)")
                                     << 100 << 0 << qint64{kMaxFocusDurationMs};
}

void TestLocalStore::figuresBroughtIntoRangeOnLoad() {
    QFETCH(QByteArray, figures);
    QFETCH(int, score);
    QFETCH(int, windows);
    QFETCH(qint64, focusMs);
    // The general parser's path too: a key of its own makes a record that the direct reader passes on.
    const QByteArray flat =
        R"({"id":"a","name":"N","label":"",)" + figures + R"(,"completedAt":"2025-03-04T09:15:02"})";
    const QByteArray general =
        R"({"extra":true,"completedAt":"2025-03-04T09:16:00",)" + figures + R"(,"id":"b","name":"N","label":""})";
    const QByteArray stored = "[" + flat + "," + general + "]";
    writeFile(path("sessions.json"), stored);
    LocalStore store;
    const auto records = await(store.loadSessions());
    // Both records load, in file order, and the checks below apply the same clamping to each.
    QCOMPARE(ids(records), (QStringList{"a", "b"}));
    for (const SessionRecord& r : records) {
        QCOMPARE(r.scorePercent, score);
        QCOMPARE(r.focusWindows, windows);
        QCOMPARE(r.totalFocusDuration, focusMs);
    }
    // The file keeps what it says until a record is written again.
    QCOMPARE(readAll(path("sessions.json")), stored);
    // Many sessions at the bounds on one day, and the raw values counted directly: every total stays exact.
    std::vector<SessionRecord> many(10'000, records.front());
    // The 10,001st record comes from fromJson straight from the stored text, and it must count the
    // same as the loaded ones. At the weekly cap the total is 10,001 × 604,800,000 =
    // 6,048,604,800,000 ms, far beyond 32 bits.
    many.push_back(SessionRecord::fromJson(Json::parse(flat.toStdString())).value());
    // 2025-03-04 is the date in every completedAt, so all 10,001 sessions count as today and fall
    // within the week.
    const HistoryStats stats = computeHistoryStats(many, QDate(2025, 3, 4));
    QCOMPARE(stats.todayFigures.sessions, 10'001);
    QCOMPARE(stats.todayFigures.focusMs, 10'001 * focusMs);
    // All scores are the same, so the average must be exactly that score, with no rounding drift
    // over 10,001 records.
    QCOMPARE(stats.todayFigures.averageScore(), std::optional<int>(score));
    QCOMPARE(stats.days.back().focusMs, 10'001 * focusMs);
    QCOMPARE(stats.week.focusMs, 10'001 * focusMs);
}

void TestLocalStore::addSessionCreatesTheHistory() {
    LocalStore store;
    QCOMPARE(failureOf(store.addSession(record("r1", 80))), QString());
    // With no file to start from, the first add writes a one-element compact array.
    QCOMPARE(QString::fromUtf8(readAll(path("sessions.json"))), "[" + q(record("r1", 80).toJson().dump()) + "]");
}

void TestLocalStore::writesKeepUnreadableElements() {
    // What cannot be read as a record stays in the file, in its place, through every kind of write.
    const QByteArray bad = R"({"id":"bad","scorePercent":"high"})";
    writeFile(path("sessions.json"), "[1," + bad + "," + recordText("a").toUtf8() + "]");
    LocalStore store;
    // The sequence is: add b, rename a, delete b, then delete "bad". Deleting "bad" leaves its
    // element in place, because that element cannot be read as a record with that id.
    QVERIFY(failureOf(store.addSession(record("b", 60))).isEmpty());
    QVERIFY(failureOf(store.updateSession(record("a", 50).copyWith("Renamed"))).isEmpty());
    QVERIFY(failureOf(store.deleteSession("b")).isEmpty());
    QVERIFY(failureOf(store.deleteSession("bad")).isEmpty());
    QCOMPARE(QString::fromUtf8(readAll(path("sessions.json"))),
             "[1," + bad + "," + q(record("a", 50).copyWith("Renamed").toJson().dump()) + "]");
    // Only a is readable. 1 and the bad object stay in the file but never load.
    QCOMPARE(ids(await(store.loadSessions())), QStringList{"a"});
}

void TestLocalStore::unknownIds() {
    const QByteArray stored = "[" + recordText("a").toUtf8() + "," + recordText("b").toUtf8() + "]";
    writeFile(path("sessions.json"), stored);
    const QDateTime before = QFileInfo(path("sessions.json")).lastModified();
    // The pause means that a rewrite gets a modification time later than before, even on coarse
    // file timestamps.
    QThread::msleep(20);
    LocalStore store;
    // Updating an unknown id writes nothing, so the modification time stays the same.
    QVERIFY(failureOf(store.updateSession(record("nobody", 1))).isEmpty());
    QCOMPARE(QFileInfo(path("sessions.json")).lastModified(), before);  // not written at all
    // Deleting an unknown id does rewrite the file, with the same bytes: the time moves on but the
    // content does not change.
    QVERIFY(failureOf(store.deleteSession("nobody")).isEmpty());
    QVERIFY(QFileInfo(path("sessions.json")).lastModified() > before);  // written, unchanged
    QCOMPARE(readAll(path("sessions.json")), stored);
    // A record that appears twice goes entirely.
    writeFile(path("sessions.json"),
              "[" + recordText("a").toUtf8() + "," + recordText("b").toUtf8() + "," + recordText("a").toUtf8() + "]");
    // Both copies of a go, and b stays.
    QVERIFY(failureOf(store.deleteSession("a")).isEmpty());
    QCOMPARE(ids(await(store.loadSessions())), QStringList{"b"});
}

void TestLocalStore::damagedFileKeptAside_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("damaged");
    QTest::addColumn<QString>("operation");
    QTest::newRow("history not JSON, add") << "sessions.json" << QByteArray("[{\"id\":\"1\",") << "add";
    // Valid JSON, but an object where the history must be an array, so it counts as damaged.
    QTest::newRow("history an object, delete") << "sessions.json" << QByteArray(R"({"sessions":[]})") << "delete";
    QTest::newRow("history not JSON, update") << "sessions.json" << QByteArray("[1,") << "update";
    QTest::newRow("settings not JSON") << "settings.json" << QByteArray("{\"savedTimers\":[") << "save";
    // A settings list is damaged in the same way a history object is.
    QTest::newRow("settings a list") << "settings.json" << QByteArray("[]") << "save";
}

void TestLocalStore::damagedFileKeptAside() {
    QFETCH(QString, file);
    QFETCH(QByteArray, damaged);
    QFETCH(QString, operation);
    const QString target = dir_ + "/" + file;
    LocalStore store;
    // Each operation returns a QFuture<void>. A delete of an unknown id still writes the file, so
    // the damaged file is moved aside as it is for an add.
    const auto run = [&] {
        if (operation == "add") return store.addSession(record("new", 70));
        if (operation == "delete") return store.deleteSession("new");
        if (operation == "update") return store.updateSession(record("new", 70));
        return store.saveSettings(Json::parse(R"({"idleWindows":2})"));
    };
    // Twice within one second: the second damaged file must not replace the first one kept aside.
    for (int round = 1; round <= 2; ++round) {
        // The round number is appended so the two damaged contents differ, for example "[1,1" and
        // then "[1,2".
        writeFile(target, damaged + QByteArray::number(round));
        QCOMPARE(failureOf(run()), QString());
        // Lists only the kept-aside copies of this one file, sorted by name.
        const QStringList aside = QDir(dir_).entryList({file + ".damaged-*"}, QDir::Files, QDir::Name);
        if (operation == "update") {
            // Nothing to update, so nothing is written and nothing moved.
            QVERIFY(aside.isEmpty());
            QCOMPARE(readAll(target), damaged + QByteArray::number(round));
            continue;
        }
        // One copy per round: the second move did not overwrite the first, even within the same
        // second.
        QCOMPARE(aside.size(), round);
        QByteArrayList kept;
        for (const QString& name : aside) kept << readAll(dir_ + "/" + name);
        // Sorted by content, not by name. Both contents share a prefix and end in "1" or "2", so
        // the last one is this round's.
        std::sort(kept.begin(), kept.end());
        QCOMPARE(kept.back(), damaged + QByteArray::number(round));
        // The file written in place of the damaged one parses as JSON.
        QVERIFY(Json::accept(readAll(target).toStdString()));
    }
}

void TestLocalStore::damagedSettingsAtStartup_data() {
    QTest::addColumn<QString>("kind");
    // One row per kind in test::kDamage.
    for (const QString& kind : test::kDamage) QTest::newRow(qPrintable(kind)) << kind;
}

void TestLocalStore::damagedSettingsAtStartup() {
    QFETCH(QString, kind);
    // 1 << 20 is 1,048,576 bytes, the limit passed to writeDamage and keptAs.
    constexpr qint64 limit = qint64{1} << 20;
    const QByteArray damage = test::writeDamage(path("settings.json"), kind, "object", limit);
    LocalStore store;
    // Unlike loadSettings, the startup load moves a damaged settings file aside at once and
    // reports its new name in keptAside, as the checks below show.
    const StartupSettings startup = await(store.loadSettingsAtStartup());
    QVERIFY(startup.unreadable);
    QVERIFY(startup.settings.savedTimers.empty());
    QVERIFY(!startup.settings.savedStream);
    QVERIFY2(startup.keptAside.startsWith("settings.json.damaged-"), qPrintable(startup.keptAside));
    QVERIFY(test::keptAs(path("") + startup.keptAside, damage, limit));
    // The damaged file was moved, not copied: settings.json is gone.
    QVERIFY(!QFileInfo::exists(path("settings.json")));
    // The first save writes a fresh document beside what was kept.
    QCOMPARE(failureOf(store.saveSettings(Json::parse(R"({"idleWindows":2})"))), QString());
    QCOMPARE(readAll(path("settings.json")), QByteArray(R"({"idleWindows":2})"));
    QVERIFY(test::keptAs(path("") + startup.keptAside, damage, limit));
    // A sound file is read as it is, and moves nothing.
    const StartupSettings again = await(store.loadSettingsAtStartup());
    QVERIFY(!again.unreadable);
    QCOMPARE(again.settings.readyWindows, std::optional<std::int64_t>(2));
}

void TestLocalStore::damagedHistoryStillRecords_data() {
    QTest::addColumn<QString>("kind");
    for (const QString& kind : test::kDamage) QTest::newRow(qPrintable(kind)) << kind;
}

void TestLocalStore::damagedHistoryStillRecords() {
    QFETCH(QString, kind);
    // The history gets a larger limit: 256 << 20 is 268,435,456 bytes.
    constexpr qint64 limit = qint64{256} << 20;
    const QByteArray damage = test::writeDamage(path("sessions.json"), kind, "array", limit);
    LocalStore store;
    // A damaged history loads as no records.
    QVERIFY(await(store.loadSessions()).empty());
    // Reading moves nothing; the next write keeps the damage aside first.
    QVERIFY(QDir(dir_).entryList({"sessions.json.damaged-*"}, QDir::AllEntries).isEmpty());
    QCOMPARE(failureOf(store.addSession(record("new", 70))), QString());
    QCOMPARE(ids(await(store.loadSessions())), QStringList{"new"});
    const QStringList aside = QDir(dir_).entryList({"sessions.json.damaged-*"}, QDir::AllEntries);
    // Exactly one copy is kept aside, and the new file holds only the new record.
    QCOMPARE(aside.size(), 1);
    QVERIFY(test::keptAs(path("") + aside.front(), damage, limit));
}

void TestLocalStore::directoryLookedUpForEveryOperation() {
    LocalStore store;
    QVERIFY(failureOf(store.saveSettings(Json::object())).isEmpty());
    // The folder goes away, and the environment points elsewhere: the next operations create and use the new one.
    QVERIFY(QDir(dir_).removeRecursively());
    const QString later = root_->path() + "/later/data";
    qputenv("XDG_DATA_HOME", later.toUtf8());
    // The add creates later/data/<app id> with all the folders missing above it.
    QVERIFY(failureOf(store.addSession(record("r", 50))).isEmpty());
    QVERIFY(QFile::exists(later + "/" + kAppId + "/sessions.json"));
    QCOMPARE(ids(await(store.loadSessions())), QStringList{"r"});
    // Without XDG_DATA_HOME the folder is below the home folder.
    qunsetenv("XDG_DATA_HOME");
    const QByteArray home = qgetenv("HOME");
    // HOME is put back right after the lookup, so later tests see the real one.
    qputenv("HOME", root_->path().toUtf8());
    const QString lookedUp = applicationSupportDirectory();
    qputenv("HOME", home);
    QCOMPARE(lookedUp, root_->path() + "/.local/share/" + kAppId);
    // The lookup itself creates the folder.
    QVERIFY(QFileInfo(lookedUp).isDir());
}

void TestLocalStore::directoryLookupFailure() {
    // XDG_DATA_HOME points below a regular file, so the data folder can never be created.
    writeFile(root_->path() + "/file", "x");
    qputenv("XDG_DATA_HOME", (root_->path() + "/file/data").toUtf8());
    LocalStore store;
    // Writes fail with a fixed message, which does not name a file.
    QCOMPARE(failureOf(store.saveSettings(Json::object())),
             QStringLiteral("Unable to get application support directory"));
    QCOMPARE(failureOf(store.addSession(record("r", 1))),
             QStringLiteral("Unable to get application support directory"));
    // Loads do not fail: they return empty settings and no records.
    QVERIFY(await(store.loadSettings()).empty());
    QVERIFY(await(store.loadSessions()).empty());
    // A lookup given at construction is used instead of the default one.
    LocalStore elsewhere([this] { return dir_; });
    QVERIFY(failureOf(elsewhere.saveSettings(Json::object())).isEmpty());
    QVERIFY(QFile::exists(path("settings.json")));
}

void TestLocalStore::folderAndFilesPrivate() {
    // With umask 022, ordinary new folders come out as 0755, which is what the data folder gets.
    const test::ScopedUmask mask(022);
    const QString data = root_->path() + "/fresh/share";
    qputenv("XDG_DATA_HOME", data.toUtf8());
    LocalStore store;
    QCOMPARE(failureOf(store.saveSettings(Json::object())), QString());
    QCOMPARE(failureOf(store.addSession(record("a", 50))), QString());
    // The data folder is the user's alone; the folders made above it are made as any other.
    const QString folder = data + "/" + kAppId;
    // The app folder is 0700 even though the umask would allow 0755.
    QCOMPARE(test::modeOf(folder), 0700);
    QCOMPARE(test::modeOf(data), 0755);
    QCOMPARE(test::modeOf(folder + "/settings.json"), 0600);
    QCOMPARE(test::modeOf(folder + "/sessions.json"), 0600);
    // A file the user opened to others stays so; a folder that is there already keeps its mode.
    QVERIFY(QFile::setPermissions(folder + "/sessions.json", QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    QVERIFY(QFile::setPermissions(
        folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup));
    QCOMPARE(failureOf(store.addSession(record("b", 50))), QString());
    QCOMPARE(test::modeOf(folder + "/sessions.json"), 0640);
    QCOMPARE(test::modeOf(folder), 0750);
    QCOMPARE(ids(await(store.loadSessions())), (QStringList{"a", "b"}));
}

void TestLocalStore::concurrentAddsLoseNothing() {
    LocalStore store;
    QList<QFuture<void>> adds;
    // 200 adds are started without waiting. i % 101 keeps each score in the range 0 to 100.
    for (int i = 0; i < 200; ++i) adds << store.addSession(record(std::to_string(i), i % 101));
    // A load started after them sees all of them.
    const auto loaded = store.loadSessions();
    for (auto& add : adds) QCOMPARE(failureOf(add), QString());
    QStringList expected;
    for (int i = 0; i < 200; ++i) expected << QString::number(i);
    QCOMPARE(ids(loaded.result()), expected);
    QCOMPARE(QDir(dir_).entryList(QDir::Files | QDir::Hidden), QStringList{"sessions.json"});
}

void TestLocalStore::overlappingSettingsSavesLeaveTheLast() {
    LocalStore store;
    QList<QFuture<void>> saves;
    Json last;
    // i % 7 times 300 timers gives documents of 0 to 1,800 timers. The last, i = 39, has 1,200.
    for (int i = 0; i < 40; ++i) {
        // Documents of different lengths, so an interleaved write would show as a torn or mixed file.
        last = Json::object();
        last["idleWindows"] = i;
        last["savedTimers"] = Json::array();
        for (int t = 0; t < (i % 7) * 300; ++t)
            last["savedTimers"].push_back(Json::parse(R"({"name":"T","minutes":1,"mode":"taunt"})"));
        saves << store.saveSettings(last);
    }
    for (auto& save : saves) QCOMPARE(failureOf(save), QString());
    // The file holds the last document issued, so the saves took effect in the order they were
    // called.
    QCOMPARE(readAll(path("settings.json")), QByteArray::fromStdString(last.dump()));
    QCOMPARE(QDir(dir_).entryList(QDir::Files | QDir::Hidden), QStringList{"settings.json"});
}

void TestLocalStore::killedWriterLeavesAWholeFile() {
    std::size_t previous = 0;
    for (int round = 0; round < 50; ++round) {
        QProcess child;
        // The child is this same test binary, and main sends it to writeHistoryUntilKilled.
        child.setProgram(QCoreApplication::applicationFilePath());
        child.setArguments({"--write-history-until-killed"});
        child.start();
        // Killed at a random moment once it is writing.
        QVERIFY(child.waitForReadyRead(30'000));
        // A random pause of 0 to 59 ms before SIGKILL, so the kill lands at different points of a
        // write.
        QThread::msleep(QRandomGenerator::global()->bounded(0, 60));
        child.kill();
        QVERIFY(child.waitForFinished());
        // With no callback and exceptions turned off, text that does not parse gives a discarded
        // value, and is_array() is false for it.
        const Json stored = Json::parse(readAll(path("sessions.json")).toStdString(), nullptr, false);
        QVERIFY2(stored.is_array(), qPrintable(QStringLiteral("round %1: history does not parse").arg(round)));
        // Whole records 0 .. n-1, more than the last child left: the old content or the new one, never a mix.
        QVERIFY(stored.size() > previous);
        for (std::size_t i = 0; i < stored.size(); ++i) {
            const auto r = SessionRecord::fromJson(stored[i]);
            QVERIFY(r && r->id == std::to_string(i));
        }
        previous = stored.size();
    }
    // No child ever found the file damaged.
    QVERIFY(QDir(dir_).entryList({"*.damaged-*"}).isEmpty());

    // A write cut short leaves its new file behind; the next start clears such files away, and nothing else.
    writeFile(path("settings.json.0123456789abcdef.tmp"), "{}");
    writeFile(path("history.pending.json.fedcba9876543210.tmp"), "[]");
    // Uppercase hex, a word instead of the hex digits, or no middle part at all: these files are
    // kept.
    const QStringList others{"sessions.json.0123456789ABCDEF.tmp", "sessions.json.notes.tmp", "sessions.json.tmp"};
    for (const QString& other : others) writeFile(path(qPrintable(other)), "mine");
    // A symlink with a name of the removable form is kept too, as the expected list shows.
    QVERIFY(QFile::link(path("sessions.json"), path("sessions.json.00000000000000aa.tmp")));
    {
        // The store is destroyed when the block ends, after both loads have finished, and only
        // then is the folder listed.
        LocalStore store(applicationSupportDirectory);
        store.loadSettingsAtStartup().waitForFinished();
        store.loadSessions().waitForFinished();
    }
    QStringList expected = others;
    expected << "sessions.json.00000000000000aa.tmp";
    expected.sort();
    // System is included so that symlinks are listed as well.
    QCOMPARE(QDir(dir_).entryList({"*.tmp"}, QDir::Files | QDir::System, QDir::Name), expected);
}

void TestLocalStore::failedWriteStepKeepsTheOldFile_data() {
    QTest::addColumn<QString>("step");
    // Only "folder fsync" comes after the rename, so it is the only step whose failure leaves the
    // new content in place.
    QTest::addColumn<bool>("replaced");  // the step fails after the new file took the old one's place
    QTest::newRow("open") << "open" << false;
    QTest::newRow("mode") << "mode" << false;
    QTest::newRow("write") << "write" << false;
    QTest::newRow("fsync") << "fsync" << false;
    QTest::newRow("close") << "close" << false;
    QTest::newRow("rename") << "rename" << false;
    QTest::newRow("folder fsync") << "folder fsync" << true;
}

void TestLocalStore::failedWriteStepKeepsTheOldFile() {
    QFETCH(QString, step);
    QFETCH(bool, replaced);
    const QByteArray oldSettings = R"({"idleWindows":2})";
    const QByteArray oldHistory = "[" + recordText("old").toUtf8() + "]";
    writeFile(path("settings.json"), oldSettings);
    writeFile(path("sessions.json"), oldHistory);
    FailingFileOps ops(step);
    LocalStore store(applicationSupportDirectory, ops);

    // Both kinds of write: the whole settings document and a read-modify-write of the history.
    const QString settingsError = failureOf(store.saveSettings(Json::parse(R"({"idleWindows":3})")));
    const QString historyError = failureOf(store.addSession(record("new", 90)));
    // Each message names its file and carries strerror(EIO)'s text.
    QVERIFY2(settingsError.contains("settings.json") && settingsError.contains("Input/output error"),
             qPrintable(settingsError));
    QVERIFY2(historyError.contains("sessions.json") && historyError.contains("Input/output error"),
             qPrintable(historyError));

    if (replaced) {
        // Renamed but perhaps not on the disk yet: the new file is whole, and the caller still hears of it.
        QCOMPARE(readAll(path("settings.json")), QByteArray(R"({"idleWindows":3})"));
        // The history, too, holds both the old and the new record after a failed folder sync.
        QCOMPARE(ids(await(store.loadSessions())), (QStringList{"old", "new"}));
    } else {
        QCOMPARE(readAll(path("settings.json")), oldSettings);
        QCOMPARE(readAll(path("sessions.json")), oldHistory);
    }
    // No new file is left beside the two.
    QCOMPARE(QDir(dir_).entryList(QDir::Files | QDir::Hidden), (QStringList{"sessions.json", "settings.json"}));
}

void TestLocalStore::addsWriteWhatAWholeRewriteWould_data() {
    // A null array means the row writes no file. An empty array means an empty file.
    QTest::addColumn<QByteArray>("stored");  // the file before the adds; null for none
    QTest::addColumn<QByteArray>("kept");    // the elements of it that stay, as "a,b"
    QTest::addColumn<bool>("keptAside");
    const QByteArray a = recordText("a").toUtf8();
    const QByteArray bad = R"({"id":"bad","scorePercent":"high"})";
    QTest::newRow("no file") << QByteArray() << QByteArray() << false;
    QTest::newRow("empty array") << QByteArray("[]") << QByteArray() << false;
    QTest::newRow("records") << "[" + a + "," + recordText("b").toUtf8() + "]" << a + "," + recordText("b").toUtf8()
                             << false;
    QTest::newRow("unreadable elements") << "[1," + bad + "," + a + "]"
                                         << "1," + bad + "," + a << false;
    // The leading marker bytes and the spacing are dropped: the kept elements come out compact, as
    // "a,bad".
    QTest::newRow("spaced and marked") << "\xEF\xBB\xBF [ " + a + " ,\n" + bad + " ]\n" << a + "," + bad << false;
    // An empty file and a torn array are both damaged. Each is moved aside once, and the new file
    // starts with only the added records.
    QTest::newRow("empty file") << QByteArray("") << QByteArray() << true;
    QTest::newRow("torn") << "[" + a + "," + a.left(20) << QByteArray() << true;
}

void TestLocalStore::addsWriteWhatAWholeRewriteWould() {
    // Adds that copy the known file's bytes and write only the new records leave exactly the compact array that
    // reading and rewriting every element would, whatever the file was before.
    QFETCH(QByteArray, stored);
    QFETCH(QByteArray, kept);
    QFETCH(bool, keptAside);
    if (!stored.isNull()) writeFile(path("sessions.json"), stored);
    LocalStore store;
    // The adds below run after this load, so they start from a file the store has already read.
    const auto before = await(store.loadSessions());  // the store now knows the file
    QCOMPARE(failureOf(store.addSession(record("n1", 10))), QString());
    QCOMPARE(failureOf(store.addSession(record("n2", 20))), QString());
    // n1 is already stored, so it counts in `stored` but is not written again. That makes 2
    // records (n3 and n1) and only one new element.
    QCOMPARE(await(store.addSessionsKeepingPending({record("n3", 30), record("n1", 10)})).stored.size(), 2u);
    QCOMPARE(failureOf(store.addSession(record("n4", 40))), QString());

    QByteArray expected = "[" + kept;
    for (const char* id : {"n1", "n2", "n3", "n4"})
        expected += (expected.size() > 1 ? "," : "") + q(record(id, std::atoi(id + 1) * 10).toJson().dump()).toUtf8();
    expected += "]";
    QCOMPARE(readAll(path("sessions.json")), expected);
    QStringList expectedIds = ids(before);
    expectedIds << "n1"
                << "n2"
                << "n3"
                << "n4";
    QCOMPARE(ids(await(store.loadSessions())), expectedIds);
    // A damaged copy is kept aside only for the "empty file" and "torn" rows.
    QCOMPARE(QDir(dir_).entryList({"sessions.json.damaged-*"}).size(), keptAside ? 1 : 0);
    QCOMPARE(QDir(dir_).entryList({"*.tmp"}, QDir::Files | QDir::Hidden), QStringList());
}

void TestLocalStore::addsSeeTheFileChangedByOthers_data() {
    QTest::addColumn<QString>("change");
    // Another writer's new file in place of the known one.
    QTest::newRow("replaced") << "replaced";
    // The same file rewritten in place to the same size, its modification time put back: only its last bytes
    // tell.
    QTest::newRow("same size and time") << "same size and time";
    QTest::newRow("removed") << "removed";
    QTest::newRow("damaged") << "damaged";
}

void TestLocalStore::addsSeeTheFileChangedByOthers() {
    QFETCH(QString, change);
    const QByteArray a = recordText("a").toUtf8();
    writeFile(path("sessions.json"), "[" + a + "]");
    LocalStore store;
    // The store reads the file here, before the other writer changes it.
    QCOMPARE(ids(await(store.loadSessions())), QStringList{"a"});

    QByteArray now;  // what the other writer left
    if (change == "replaced") {
        now = "[" + a + "," + recordText("x").toUtf8() + "]";
        const QString other = path("other.json");
        writeFile(other, now);
        // rename puts a different file in place of the one the store read.
        QVERIFY(std::rename(QFile::encodeName(other).constData(), QFile::encodeName(path("sessions.json"))) == 0);
    } else if (change == "same size and time") {
        // A completedAt ending ".999" has the same length as the default ".120", so the new text
        // has exactly the old size.
        now = "[" + q(record("x", 50, "2025-03-04T09:15:02.999").toJson().dump()).toUtf8() + "]";
        QCOMPARE(now.size(), a.size() + 2);
        struct stat info {};
        QVERIFY(::stat(QFile::encodeName(path("sessions.json")).constData(), &info) == 0);
        QFile file(path("sessions.json"));
        // Opened without Truncate and written at the same size, the file is overwritten in place.
        QVERIFY(file.open(QIODevice::ReadWrite));
        QCOMPARE(file.write(now), now.size());
        file.close();
        // Puts back the access and modification times taken by stat before the write.
        const timespec times[2] = {info.st_atim, info.st_mtim};
        QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(path("sessions.json")).constData(), times, 0) == 0);
    } else if (change == "removed") {
        QVERIFY(QFile::remove(path("sessions.json")));
        now = "[]";
    } else {
        // A torn array: the store treats it as damaged and starts again from an empty history.
        writeFile(path("sessions.json"), "[" + a + ",");
        now = "[]";
    }
    // "x" is in the file now, so the held-back record of that id is not added again.
    QCOMPARE(failureOf(store.addSession(record("n", 10))), QString());
    QVERIFY(await(store.addSessionsKeepingPending({record("x", 50)})).stored.size() == 1);
    // Example: for "replaced", now is "[a,x]", and the expected file is "[a,x,n]". For "removed",
    // now is "[]", and the expected file is "[n,x]", because x is then no longer in the file and
    // gets added.
    QByteArray expected = now.chopped(1) + (now.size() > 2 ? "," : "") + q(record("n", 10).toJson().dump()).toUtf8();
    if (now == "[]") expected += "," + recordText("x").toUtf8();
    expected += "]";
    QCOMPARE(QString::fromUtf8(readAll(path("sessions.json"))), QString::fromUtf8(expected));
}

void TestLocalStore::failedCopyKeepsTheHistory() {
    const QByteArray stored = "[" + recordText("a").toUtf8() + "]";
    writeFile(path("sessions.json"), stored);
    // Declared outside the block so it outlives the store that uses it.
    FailingFileOps failing("copy");
    {
        LocalStore store(applicationSupportDirectory, failing);
        // The load works: copy is used only when an add writes.
        QCOMPARE(ids(await(store.loadSessions())), QStringList{"a"});
        const QString error = failureOf(store.addSession(record("b", 50)));
        QVERIFY2(error.contains("sessions.json") && error.contains("Input/output error"), qPrintable(error));
    }
    // After the failed copy, the old bytes are untouched and no temporary file is left.
    QCOMPARE(readAll(path("sessions.json")), stored);
    QCOMPARE(QDir(dir_).entryList(QDir::Files | QDir::Hidden), QStringList{"sessions.json"});
    // A store that can copy adds to it as usual.
    LocalStore store;
    QCOMPARE(failureOf(store.addSession(record("c", 50))), QString());
    QCOMPARE(ids(await(store.loadSessions())), (QStringList{"a", "c"}));
}

int main(int argc, char** argv) {
    // The QCoreApplication exists before the dispatch, so the child process has one too.
    QCoreApplication app(argc, argv);
    // With the flag, the process never runs the tests. It writes until it is killed.
    if (argc > 1 && std::strcmp(argv[1], "--write-history-until-killed") == 0) return writeHistoryUntilKilled();
    TestLocalStore test;
    // qExec receives the command-line arguments, so Qt Test options such as the choice of test
    // functions still apply.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_local_store.moc"
