// The atomic write on a real file system: the permissions a written file gets, and the names around the target
// that the write must never touch: a "<name>.tmp" of the user's, a link at it, and a file or a link put at the very
// name the write draws for its new file just before it creates it. A failed step leaves the target as it was and
// nothing beside it.

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>

#include "store/file_ops.h"
#include "support/file_modes.h"

using namespace pestrel;

namespace {

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Puts something at each name the writer draws for its new file, just before the writer creates it: what someone
// who could guess the name would do. `what` is "file", "link" (to `victim`) or "" (nothing).
class NameTakingFileOps final : public FileOps {
public:
    NameTakingFileOps(QString what, QString victim, int times)
        : what_(std::move(what)), victim_(std::move(victim)), times_(times) {}

    int createNew(const char* path, mode_t mode) override {
        if (taken_.size() < times_) {
            const QString name = QFile::decodeName(path);
            if (what_ == "file") writeFile(name, "someone else's");
            if (what_ == "link") QFile::link(victim_, name);
            taken_ << QFileInfo(name).fileName();
        }
        return FileOps::createNew(path, mode);
    }
    QStringList taken() const { return taken_; }

private:
    QString what_;
    QString victim_;
    qsizetype times_;
    QStringList taken_;
};

// File operations that fail at one named step with EIO and carry out every other step for real.
class FailingFileOps final : public FileOps {
public:
    explicit FailingFileOps(QString step) : step_(std::move(step)) {}

    int createNew(const char* path, mode_t mode) override {
        return fails("create") ? -1 : FileOps::createNew(path, mode);
    }
    int setMode(int fd, mode_t mode) override { return fails("mode") ? -1 : FileOps::setMode(fd, mode); }
    ssize_t write(int fd, const void* data, std::size_t size) override {
        return fails("write") ? -1 : FileOps::write(fd, data, size);
    }
    int syncFile(int fd) override { return fails("fsync") ? -1 : FileOps::syncFile(fd); }
    int rename(const char* from, const char* to) override { return fails("rename") ? -1 : FileOps::rename(from, to); }

private:
    bool fails(const char* step) const {
        if (step_ != QLatin1String(step)) return false;
        errno = EIO;
        return true;
    }
    QString step_;
};

}  // namespace

class TestFileOps : public QObject {
    Q_OBJECT
private slots:
    void modes_data();
    void modes();
    void namesAroundTheTargetUntouched_data();
    void namesAroundTheTargetUntouched();
    void failedStepLeavesNothing_data();
    void failedStepLeavesNothing();
};

void TestFileOps::modes_data() {
    QTest::addColumn<bool>("ownerOnly");  // the store's own files, else a file the user saves
    QTest::addColumn<int>("umask");
    QTest::addColumn<int>("existing");  // the mode of the file replaced; -1: none there
    QTest::addColumn<int>("expected");
    QTest::newRow("store file, new") << true << 022 << -1 << 0600;
    QTest::newRow("store file, new, no umask") << true << 0 << -1 << 0600;
    QTest::newRow("store file, new, umask without owner write") << true << 0277 << -1 << 0600;
    QTest::newRow("store file, replacing a private one") << true << 022 << 0600 << 0600;
    QTest::newRow("store file, replacing a shared one") << true << 077 << 0644 << 0644;
    QTest::newRow("export, new, umask 022") << false << 022 << -1 << 0644;
    QTest::newRow("export, new, umask 002") << false << 002 << -1 << 0664;
    QTest::newRow("export, new, umask 077") << false << 077 << -1 << 0600;
    QTest::newRow("export, replacing") << false << 022 << 0640 << 0640;
}

void TestFileOps::modes() {
    QFETCH(bool, ownerOnly);
    QFETCH(int, umask);
    QFETCH(int, existing);
    QFETCH(int, expected);
    QTemporaryDir dir;
    const QString target = dir.filePath("history.json");
    if (existing >= 0) {
        QVERIFY(writeFile(target, "old"));
        QCOMPARE(::chmod(QFile::encodeName(target).constData(), mode_t(existing)), 0);
    }
    {
        const test::ScopedUmask mask{mode_t(umask)};
        const auto failure = writeFileAtomically(QFile::encodeName(target).toStdString(), "new",
                                                 ownerOnly ? NewFileAccess::owner : NewFileAccess::umask);
        QVERIFY(!failure);
    }
    QCOMPARE(readAll(target), QByteArray("new"));
    QCOMPARE(test::modeOf(target), expected);
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList{"history.json"});
}

void TestFileOps::namesAroundTheTargetUntouched_data() {
    QTest::addColumn<QString>("beside");     // what "<target>.tmp" is before the write: "", "file" or "link"
    QTest::addColumn<QString>("taken");      // what takes the names the write draws: "", "file" or "link"
    QTest::addColumn<bool>("victimExists");  // whether the links point at a file or at nothing
    QTest::newRow("a file at <name>.tmp") << "file"
                                          << "" << true;
    QTest::newRow("a link at <name>.tmp") << "link"
                                          << "" << true;
    QTest::newRow("a dangling link at <name>.tmp") << "link"
                                                   << "" << false;
    QTest::newRow("a file at the drawn name") << ""
                                              << "file" << true;
    QTest::newRow("a link at the drawn name") << ""
                                              << "link" << true;
    QTest::newRow("a dangling link at the drawn name") << ""
                                                       << "link" << false;
}

void TestFileOps::namesAroundTheTargetUntouched() {
    QFETCH(QString, beside);
    QFETCH(QString, taken);
    QFETCH(bool, victimExists);
    QTemporaryDir dir;
    QTemporaryDir elsewhere;
    const QString target = dir.filePath("export.csv");
    const QString victim = elsewhere.filePath("victim");
    if (victimExists) QVERIFY(writeFile(victim, "victim"));
    QVERIFY(writeFile(target, "old"));
    const QString tmp = target + ".tmp";
    if (beside == "file") QVERIFY(writeFile(tmp, "the user's own"));
    if (beside == "link") QVERIFY(QFile::link(victim, tmp));
    // Three names in a row are taken: the write keeps drawing until it creates a file of its own.
    NameTakingFileOps ops(taken, victim, taken.isEmpty() ? 0 : 3);

    QVERIFY(!writeFileAtomically(QFile::encodeName(target).toStdString(), "new", NewFileAccess::umask, ops));

    QCOMPARE(readAll(target), QByteArray("new"));
    QVERIFY(QFileInfo(target).isFile() && !QFileInfo(target).isSymLink());
    // Nothing reached through a link: the file it points at is as it was, or still not there.
    QCOMPARE(readAll(victim), victimExists ? QByteArray("victim") : QByteArray());
    QCOMPARE(QFileInfo::exists(victim), victimExists);
    QStringList expected{"export.csv"};
    if (beside == "file") QCOMPARE(readAll(tmp), QByteArray("the user's own"));
    if (beside == "link") QCOMPARE(QFileInfo(tmp).symLinkTarget(), victim);
    if (!beside.isEmpty()) expected << "export.csv.tmp";
    QCOMPARE(ops.taken().size(), taken.isEmpty() ? 0 : 3);
    for (const QString& name : ops.taken()) {
        const QString path = dir.filePath(name);
        if (taken == "file") QCOMPARE(readAll(path), QByteArray("someone else's"));
        if (taken == "link") QCOMPARE(QFileInfo(path).symLinkTarget(), victim);
        QVERIFY2(name != "export.csv.tmp" && name.startsWith("export.csv."), qPrintable(name));
        expected << name;
    }
    expected.sort();
    QCOMPARE(
        QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name),
        expected);
}

void TestFileOps::failedStepLeavesNothing_data() {
    QTest::addColumn<QString>("step");
    QTest::addColumn<bool>("existing");  // a file is there to be replaced
    QTest::addColumn<int>("failedStep");
    const int write = int(WriteFailure::Step::write);
    for (const bool existing : {true, false}) {
        const char* what = existing ? "replacing" : "new";
        QTest::addRow("create, %s", what) << "create" << existing << write;
        QTest::addRow("mode, %s", what) << "mode" << existing << write;
        QTest::addRow("write, %s", what) << "write" << existing << write;
        QTest::addRow("fsync, %s", what) << "fsync" << existing << write;
        QTest::addRow("rename, %s", what) << "rename" << existing << int(WriteFailure::Step::replace);
    }
}

void TestFileOps::failedStepLeavesNothing() {
    QFETCH(QString, step);
    QFETCH(bool, existing);
    QFETCH(int, failedStep);
    QTemporaryDir dir;
    const QString target = dir.filePath("sessions.json");
    if (existing) QVERIFY(writeFile(target, "old"));
    FailingFileOps ops(step);
    // The store's files are set to their mode whether new or not; the mode step fails there.
    const auto failure = writeFileAtomically(QFile::encodeName(target).toStdString(), "new", NewFileAccess::owner, ops);
    QVERIFY(failure);
    QCOMPARE(int(failure->step), failedStep);
    QCOMPARE(failure->error, EIO);
    QCOMPARE(readAll(target), existing ? QByteArray("old") : QByteArray());
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             existing ? QStringList{"sessions.json"} : QStringList{});
}

QTEST_GUILESS_MAIN(TestFileOps)
#include "tst_file_ops.moc"
