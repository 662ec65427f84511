// Sessions the history could not take in yet: "history.pending.json" beside the history, in a temporary data folder,
// with the store's file operations failing where a test says.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <nlohmann/json.hpp>

#include "store/local_store.h"
#include "support/damaged_files.h"
#include "support/faulty_file_ops.h"
#include "support/store_failure.h"

using namespace pestrel;
using test::failureOf;

namespace {

// Only the id varies; every other field is fixed, so two records built from the same id serialize
// to the same bytes and compare by id alone in the checks below.
SessionRecord record(const std::string& id) {
    return SessionRecord{id, "Session " + id, "", 80, 2, 1'500'000, "2026-03-04T09:15:02.120"};
}

// Keeps the order and any repeats of the ids, since the tests check order and that a repeated id
// ends up stored once.
std::vector<SessionRecord> records(const QStringList& ids) {
    std::vector<SessionRecord> out;
    for (const QString& id : ids) out.push_back(record(id.toStdString()));
    return out;
}

// The records' JSON array as the store writes it; null for no file at all.
QByteArray arrayOf(const QStringList& ids) {
    // The list {"-"} gives a null array; an empty list gives "[]", which the tests use for a
    // pending file that exists but holds no record.
    if (ids == QStringList{"-"}) return {};
    QByteArray out = "[";
    for (const QString& id : ids) {
        // A comma goes before every element but the first: for {"a","b"} the result is "[" + a's
        // JSON + "," + b's JSON + "]".
        if (out.size() > 1) out += ',';
        out += QByteArray::fromStdString(record(id.toStdString()).toJson().dump());
    }
    return out + "]";
}

// Maps records back to their ids in order and keeps duplicates, so a record stored twice would
// show as a repeated id.
QStringList ids(const std::vector<SessionRecord>& list) {
    QStringList out;
    for (const auto& r : list) out << QString::fromStdString(r.id);
    return out;
}

// Truncate replaces any earlier content whole, and the byte count check catches a short write.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

}  // namespace

class TestPendingSessions : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void pendingRecordsAreTakenInOnceAndInOrder_data();
    void pendingRecordsAreTakenInOnceAndInOrder();
    void failedWriteKeepsEveryRecordPending_data();
    void failedWriteKeepsEveryRecordPending();
    void pendingFileThatCannotBeRemovedAddsNothingTwice();
    void damagedPendingFileIsKeptAside_data();
    void damagedPendingFileIsKeptAside();

private:
    // Re-created in init and dropped in cleanup, so each test function gets an empty folder of its
    // own.
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<LocalStore> store_;
    // Lives as long as the test object, across every test function, so init heals it; failures
    // armed in one test would otherwise reach the next.
    test::FaultyFileOps ops_;
    QString path(const char* name) const { return dir_->path() + "/" + name; }
    // Reads the history back through the store instead of comparing file bytes, so the check holds
    // whatever layout the store writes.
    QStringList inHistory() const { return ids(store_->loadSessions().result()); }
};

void TestPendingSessions::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    ops_.heal();
    // The lambda holds a copy of the folder path, so the store's folder does not depend on dir_
    // staying alive.
    store_ = std::make_unique<LocalStore>([folder = dir_->path()] { return folder; }, ops_);
}

void TestPendingSessions::cleanup() {
    // The store goes first, while its folder still exists.
    store_.reset();
    dir_.reset();
}

void TestPendingSessions::pendingRecordsAreTakenInOnceAndInOrder_data() {
    QTest::addColumn<QStringList>("history");  // {"-"}: no file
    QTest::addColumn<QStringList>("pending");  // {"-"}: no file
    QTest::addColumn<QStringList>("given");
    QTest::addColumn<QStringList>("expected");  // the history afterwards; {"-"}: still no file
    // Each row gives the history file, the pending file and the records passed in; "an id twice"
    // shows that p1 is stored once though it is both pending twice and given again.
    QTest::newRow("nothing pending") << QStringList{"-"} << QStringList{"-"} << QStringList{"n"} << QStringList{"n"};
    QTest::newRow("pending first, then the new one")
        << QStringList{"old"} << QStringList{"p1", "p2"} << QStringList{"n"} << QStringList{"old", "p1", "p2", "n"};
    QTest::newRow("taken in at start") << QStringList{"old"} << QStringList{"p1", "p2"} << QStringList{}
                                       << QStringList{"old", "p1", "p2"};
    // The history write went through but the pending file stayed: its records are not added again.
    QTest::newRow("already in the history")
        << QStringList{"p1", "p2"} << QStringList{"p1", "p2"} << QStringList{"n"} << QStringList{"p1", "p2", "n"};
    QTest::newRow("an id twice") << QStringList{"-"} << QStringList{"p1", "p1"} << QStringList{"p1", "n"}
                                 << QStringList{"p1", "n"};
    // A pending file holding "[]" and nothing given: the pending file is removed and no history
    // file is made.
    QTest::newRow("empty pending file") << QStringList{"-"} << QStringList{} << QStringList{} << QStringList{"-"};
    QTest::newRow("no file, no record") << QStringList{"-"} << QStringList{"-"} << QStringList{} << QStringList{"-"};
}

void TestPendingSessions::pendingRecordsAreTakenInOnceAndInOrder() {
    QFETCH(QStringList, history);
    QFETCH(QStringList, pending);
    QFETCH(QStringList, given);
    QFETCH(QStringList, expected);
    if (history != QStringList{"-"}) writeFile(path("sessions.json"), arrayOf(history));
    if (pending != QStringList{"-"}) writeFile(path("history.pending.json"), arrayOf(pending));

    // Pending records are taken in before the given ones, so the expected order is history, then
    // pending, then given.
    const auto result = store_->addSessionsKeepingPending(records(given)).result();
    // With nothing to store, no history file may be created just to hold an empty array.
    if (expected == QStringList{"-"}) {
        QVERIFY(!QFile::exists(path("sessions.json")));
        QVERIFY(result.stored.empty());
    } else {
        QCOMPARE(inHistory(), expected);
    }
    QVERIFY(result.keptAside.isEmpty());
    QVERIFY(!QFile::exists(path("history.pending.json")));
    // Hidden entries are listed too, so any leftover file beside the history, temporary or not,
    // fails the check.
    QCOMPARE(QDir(dir_->path()).entryList(QDir::Files | QDir::Hidden),
             expected == QStringList{"-"} ? QStringList{} : QStringList{"sessions.json"});
}

// Whatever step of the history's write fails, the history stays as it was and the pending file holds every record
// still to store: the earlier ones first, each once. The next write that works takes them all in.
void TestPendingSessions::failedWriteKeepsEveryRecordPending_data() {
    // The step names the file operation that fails on sessions.json, and error is the errno it
    // fails with.
    QTest::addColumn<QString>("step");
    QTest::addColumn<int>("error");
    QTest::newRow("disk full") << "write" << ENOSPC;
    QTest::newRow("I/O error on flush") << "fsync" << EIO;
    QTest::newRow("rename") << "rename" << EIO;
}

void TestPendingSessions::failedWriteKeepsEveryRecordPending() {
    QFETCH(QString, step);
    QFETCH(int, error);
    // Kept to prove afterwards that the failed writes left the history byte for byte as it was.
    const QByteArray old = arrayOf({"old"});
    writeFile(path("sessions.json"), old);
    ops_.fail("sessions.json", step, error);

    QVERIFY(!failureOf(store_->addSessionsKeepingPending(records({"a"}))).isEmpty());
    QCOMPARE(test::readAllOf(path("history.pending.json")), arrayOf({"a"}));
    // "a" is already pending, so only "b" is appended after it: the pending file reads a, b and
    // not b, a or a, b, a.
    QVERIFY(!failureOf(store_->addSessionsKeepingPending(records({"b", "a"}))).isEmpty());
    QCOMPARE(test::readAllOf(path("history.pending.json")), arrayOf({"a", "b"}));
    QCOMPARE(test::readAllOf(path("sessions.json")), old);

    ops_.heal();
    // Passing no record still takes the pending ones in, and stored reports them in their pending
    // order.
    QCOMPARE(ids(store_->addSessionsKeepingPending({}).result().stored), (QStringList{"a", "b"}));
    QCOMPARE(inHistory(), (QStringList{"old", "a", "b"}));
    QVERIFY(!QFile::exists(path("history.pending.json")));
}

void TestPendingSessions::pendingFileThatCannotBeRemovedAddsNothingTwice() {
    ops_.fail("sessions.json", "write");
    // The history write fails, so "a" is left in the pending file.
    QVERIFY(!failureOf(store_->addSessionsKeepingPending(records({"a"}))).isEmpty());
    ops_.fail("history.pending.json", "remove");
    // The history write now goes through with a and b, but the pending file cannot be removed, so
    // it still lists "a".
    QCOMPARE(ids(store_->addSessionsKeepingPending(records({"b"})).result().stored), (QStringList{"a", "b"}));
    QVERIFY(QFile::exists(path("history.pending.json")));
    ops_.heal();
    // As a new run finds it.
    store_ = std::make_unique<LocalStore>([folder = dir_->path()] { return folder; }, ops_);
    // A new store finds "a" pending and reports it as stored, yet the history keeps one "a", with
    // "b" after it.
    QCOMPARE(ids(store_->addSessionsKeepingPending({}).result().stored), QStringList{"a"});
    QCOMPARE(inHistory(), (QStringList{"a", "b"}));
    QVERIFY(!QFile::exists(path("history.pending.json")));
}

// A pending file that cannot be read whole is never rewritten or removed: it is moved aside as it was, what could be
// read in it is taken in, and the new record too.
void TestPendingSessions::damagedPendingFileIsKeptAside_data() {
    QTest::addColumn<QString>("kind");
    // Each kind of damage from the support list gets a row, plus one file that is valid JSON but
    // holds an element that is not a record.
    for (const QString& kind : test::kDamage) QTest::newRow(qPrintable(kind)) << kind;
    QTest::newRow("an unreadable element") << "an unreadable element";
}

void TestPendingSessions::damagedPendingFileIsKeptAside() {
    QFETCH(QString, kind);
    // 256 << 20 is 268435456 bytes; the same limit is passed to both writeDamage and keptAs.
    constexpr qint64 limit = qint64{256} << 20;
    QByteArray damage;
    if (kind == "an unreadable element") {
        // arrayOf({"p1"}) with its brackets stripped keeps the p1 object; appending an object with
        // only an id gives a valid array whose second element cannot be read as a record.
        damage = "[" + arrayOf({"p1"}).mid(1).chopped(1) + R"(,{"id":"p2"}])";
        writeFile(path("history.pending.json"), damage);
    } else {
        damage = test::writeDamage(path("history.pending.json"), kind, "array", limit);
    }

    const auto result = store_->addSessionsKeepingPending(records({"n"})).result();
    // Exactly one aside file must exist, and its name must be the one the result reports.
    const QStringList aside = QDir(dir_->path()).entryList({"history.pending.json.damaged-*"}, QDir::AllEntries);
    QCOMPARE(aside, QStringList{result.keptAside});
    QVERIFY(test::keptAs(path("") + aside[0], damage, limit));
    QVERIFY(!QFileInfo::exists(path("history.pending.json")));
    // Only the readable leading p1 survives from damaged content; the other kinds yield nothing
    // from the file.
    const QStringList expected = kind == "an unreadable element" ? QStringList{"p1", "n"} : QStringList{"n"};
    QCOMPARE(ids(result.stored), expected);
    QCOMPARE(inHistory(), expected);
}

QTEST_GUILESS_MAIN(TestPendingSessions)
#include "tst_pending_sessions.moc"
