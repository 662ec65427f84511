#include "store/local_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPromise>
#include <QScopeGuard>
#include <QtGlobal>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <type_traits>

#include "store/bounded_json.h"
#include "store/file_ops.h"
#include "store/history_file.h"
#include "toolkit/core/app_id.h"

namespace pestrel {

namespace {

const QString kSettingsFile = QStringLiteral("settings.json");
const QString kSessionsFile = QStringLiteral("sessions.json");
const QString kPendingSessionsFile = QStringLiteral("history.pending.json");

QString systemError(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// Larger files are not read. No settings document comes near a mebibyte; a history of 256 MiB holds about a
// million sessions.
constexpr qint64 kMaxSettingsBytes = qint64{1} << 20;
constexpr qint64 kMaxHistoryBytes = qint64{256} << 20;

// A stored file as found on disk.
struct StoredJson {
    enum class State { missing, parsed, damaged } state = State::missing;
    Json value;
};

// The bytes of `path`: nothing when there is no such file, and an empty array with `damaged` set when what is
// there can never be read as a document: not a regular file (a folder, a pipe), not readable for this user, or
// larger than `maxBytes`. Throws StoreError when opening or reading fails otherwise, which may pass. With `status`,
// the status of the file read (all zero when there was none to read).
std::optional<QByteArray> readStoredBytes(const QString& path, qint64 maxBytes, bool& damaged,
                                          struct stat* status = nullptr) {
    if (status != nullptr) *status = {};
    damaged = false;
    const QFileInfo info(path);
    if (!info.exists()) return std::nullopt;
    if (!info.isFile() || !info.isReadable() || info.size() > maxBytes) {
        damaged = true;
        return QByteArray();
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw StoreError(
            QCoreApplication::translate("LocalStore", "Unable to read %1: %2").arg(path, file.errorString()));
    if (status != nullptr && ::fstat(file.handle(), status) != 0) *status = {};
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw StoreError(
            QCoreApplication::translate("LocalStore", "Unable to read %1: %2").arg(path, file.errorString()));
    damaged = bytes.size() > maxBytes;  // it grew while it was read
    if (damaged) bytes.clear();
    return bytes;
}

// Reads and parses the settings file at `path`. Throws StoreError when the file exists but reading it fails.
StoredJson readStoredJson(const QString& path) {
    bool damaged = false;
    const auto bytes = readStoredBytes(path, kMaxSettingsBytes, damaged);
    if (!bytes) return {};
    if (damaged) return {StoredJson::State::damaged, {}};
    Json value = parseBoundedJson(std::string_view(bytes->constData(), std::size_t(bytes->size())));
    if (value.is_discarded()) return {StoredJson::State::damaged, {}};
    return {StoredJson::State::parsed, std::move(value)};
}

// Moves a damaged file out of the way under a name that no other file has; the name it now has.
QString moveAside(const QString& path, FileOps& ops) {
    const QString stem =
        path + QStringLiteral(".damaged-") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = stem;
    for (int n = 2; QFileInfo::exists(aside); ++n) aside = stem + QLatin1Char('-') + QString::number(n);
    if (ops.rename(QFile::encodeName(path).constData(), QFile::encodeName(aside).constData()) != 0)
        throw StoreError(QCoreApplication::translate("LocalStore", "Unable to move the damaged %1 aside: %2")
                             .arg(path, systemError(errno)));
    return aside;
}

// Writes `text` over `path` in one step (see writeFileAtomically); a new file is readable by this user alone
// unless `access` says otherwise. Throws StoreError when any step fails.
void throwWriteFailure(const QString& path, const WriteFailure* failure) {
    if (failure == nullptr) return;
    //: %1 is the path of a file, %2 the system's reason.
    const QString message = failure->step == WriteFailure::Step::write
                                ? QCoreApplication::translate("LocalStore", "Unable to write %1: %2")
                            : failure->step == WriteFailure::Step::replace
                                ? QCoreApplication::translate("LocalStore", "Unable to replace %1: %2")
                                : QCoreApplication::translate("LocalStore", "Unable to flush the folder of %1: %2");
    throw StoreError(message.arg(path, systemError(failure->error)));
}

void writeAtomic(const QString& path, const std::string& text, FileOps& ops,
                 NewFileAccess access = NewFileAccess::owner) {
    const auto failure = writeFileAtomically(QFile::encodeName(path).toStdString(), text, access, ops);
    throwWriteFailure(path, failure ? &*failure : nullptr);
}

std::string compact(const Json& value) {
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Runs `work` on `worker` and hands its result, or its failure as a StoreError, to the returned future. The
// future is a promise's, not QtConcurrent's: waiting on a QtConcurrent future may run a queued task right in the
// waiting thread, ahead of the tasks queued before it, and the order of a file's operations must hold.
template <typename Work>
auto runOn(QThreadPool& worker, Work work) {
    using Result = std::invoke_result_t<Work&>;
    auto promise = std::make_shared<QPromise<Result>>();
    QFuture<Result> future = promise->future();
    promise->start();
    worker.start([promise, work = std::move(work)]() mutable {
        try {
            if constexpr (std::is_void_v<Result>)
                work();
            else
                promise->addResult(work());
        } catch (const StoreError& error) {
            promise->setException(error);
        } catch (const std::exception& error) {
            promise->setException(StoreError(QString::fromUtf8(error.what())));
        } catch (...) {
            promise->setException(
                StoreError(QCoreApplication::translate("LocalStore", "Unexpected failure in the local store")));
        }
        promise->finish();
    });
    return future;
}

// Writes `text` over `path`; a damaged file there is moved aside first, never overwritten.
void replaceFile(const QString& path, bool damaged, const std::string& text, FileOps& ops) {
    if (damaged) moveAside(path, ops);
    writeAtomic(path, text, ops);
}

// Whether a stored file is there but does not hold a value of the expected shape.
bool isDamaged(const StoredJson& stored, bool (Json::*expected)() const noexcept) {
    return stored.state == StoredJson::State::damaged ||
           (stored.state == StoredJson::State::parsed && !(stored.value.*expected)());
}

}  // namespace

// What the sessions worker knows of the history file as it last read or wrote it: which file it was, that it held
// a valid array written compact (every element as stored, joined by single commas, nothing around them: what
// joinHistory writes), how many elements, and the ids of its readable records. While the file on disk is still
// that one, records are added by copying its bytes up to the closing bracket and writing only the new ones, which
// is exactly what rewriting the whole array would write.
struct KnownHistory {
    std::string path;  // in the file system's encoding; empty when nothing is known
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    std::string tail;  // the file's last bytes, checked against the file before it is copied
    std::size_t elements = 0;
    std::vector<std::size_t> idHashes;  // in file order; a search through them all takes well under a millisecond

    void forget() { path.clear(); }

    static std::size_t hashOf(std::string_view id) { return std::hash<std::string_view>{}(id); }

    // Whether `info` is the status of the file this describes.
    bool describes(const std::string& file, const struct stat& info) const {
        return !path.empty() && file == path && S_ISREG(info.st_mode) && info.st_dev == device &&
               info.st_ino == inode && info.st_size == size && info.st_mtim.tv_sec == modified.tv_sec &&
               info.st_mtim.tv_nsec == modified.tv_nsec;
    }
    // Whether the history may hold a readable record with `id` (a hash seen; false means surely not).
    bool mayHold(std::string_view id) const {
        return std::find(idHashes.begin(), idHashes.end(), hashOf(id)) != idHashes.end();
    }

    // Remembers the file `file` with status `info` and content ending in `tail`.
    void remember(const std::string& file, const struct stat& info, std::string_view lastBytes) {
        path = file;
        device = info.st_dev;
        inode = info.st_ino;
        size = info.st_size;
        modified = info.st_mtim;
        tail.assign(lastBytes.substr(lastBytes.size() - std::min<std::size_t>(lastBytes.size(), kTailBytes)));
    }

    static constexpr std::size_t kTailBytes = 64;
};

namespace {

// Gathers what KnownHistory keeps while a history text is read element by element.
struct HistoryShape {
    std::size_t elements = 0;
    std::size_t textBytes = 0;
    std::vector<std::size_t> idHashes;

    void add(std::string_view text, const std::optional<SessionRecord>& record) {
        ++elements;
        textBytes += text.size();
        if (record) idHashes.push_back(KnownHistory::hashOf(record->id));
    }
    // Whether a text of `size` bytes with these elements is exactly their compact join.
    bool compact(std::size_t size) const { return size == 2 + textBytes + (elements > 0 ? elements - 1 : 0); }

    // Makes `known` describe the file read, when it was valid and compact; forgets it otherwise.
    void rememberIn(KnownHistory& known, const QString& path, const struct stat& info, const QByteArray& bytes,
                    bool valid) {
        known.forget();
        if (!valid || info.st_size != bytes.size() || !compact(std::size_t(bytes.size()))) return;
        known.remember(QFile::encodeName(path).toStdString(), info, std::string_view(bytes.constData(), bytes.size()));
        known.elements = elements;
        known.idHashes = std::move(idHashes);
    }
};

// The history file as stored, every element kept in file order whether it can be read as a record or not; with
// `known`, remembers the file there. Throws StoreError when the file exists but cannot be read.
struct StoredHistory {
    StoredHistory(const QString& path, KnownHistory& known) {
        known.forget();
        struct stat info {};
        auto stored = readStoredBytes(path, kMaxHistoryBytes, damaged, &info);
        if (!stored || damaged) return;
        bytes = std::move(*stored);
        HistoryShape shape;
        const bool valid = visitHistory(std::string_view(bytes.constData(), std::size_t(bytes.size())),
                                        [&](std::string_view text, std::optional<SessionRecord>&& record) {
                                            shape.add(text, record);
                                            elements.push_back({text, std::move(record)});
                                        });
        damaged = !valid;
        if (!valid) elements.clear();
        shape.rememberIn(known, path, info, bytes, valid);
    }
    StoredHistory(const StoredHistory&) = delete;
    StoredHistory& operator=(const StoredHistory&) = delete;

    std::vector<std::string_view> texts() const {
        std::vector<std::string_view> out;
        out.reserve(elements.size() + 1);
        for (const auto& element : elements) out.push_back(element.text);
        return out;
    }

    QByteArray bytes;  // the elements' texts point into it
    std::vector<HistoryElement> elements;
    bool damaged = false;
};

// The readable records of the history file at `path` as loadSessions gives them, remembering the file in `known`.
// Throws StoreError when the file exists but cannot be read.
std::vector<SessionRecord> readHistoryRecords(const QString& path, KnownHistory& known) {
    known.forget();
    std::vector<SessionRecord> records;
    bool damaged = false;
    struct stat info {};
    const auto bytes = readStoredBytes(path, kMaxHistoryBytes, damaged, &info);
    if (!bytes || damaged) return records;
    HistoryShape shape;
    // About 170 bytes a record as the app writes them: enough room for most files without growing.
    records.reserve(std::size_t(bytes->size()) / 160);
    const bool valid = visitHistory(std::string_view(bytes->constData(), std::size_t(bytes->size())),
                                    [&](std::string_view text, std::optional<SessionRecord>&& record) {
                                        shape.add(text, record);
                                        // A record that cannot be read hides only itself.
                                        if (record) records.push_back(std::move(*record).withFiguresInRange());
                                    });
    if (!valid) return {};
    if (records.capacity() - records.size() > records.size() / 8) records.shrink_to_fit();
    shape.rememberIn(known, path, info, *bytes, valid);
    return records;
}

// Adds `added` to the end of the history at `path` when `known` still describes that file: its bytes up to the
// closing bracket are copied to the new file, and only the new records written after them.
// False, with nothing written, when the file is not the one known; throws StoreError when the write fails.
bool appendToKnownHistory(const QString& path, const std::vector<SessionRecord>& added, KnownHistory& known,
                          FileOps& ops) {
    if (added.empty() || known.path.empty()) return false;
    const std::string file = QFile::encodeName(path).toStdString();
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        known.forget();
        return false;
    }
    const auto closeFile = qScopeGuard([fd] { ::close(fd); });
    struct stat info {};
    std::string tail(known.tail.size(), '\0');
    if (::fstat(fd, &info) != 0 || !known.describes(file, info) ||
        ::pread(fd, tail.data(), tail.size(), info.st_size - off_t(tail.size())) != ssize_t(tail.size()) ||
        tail != known.tail) {
        known.forget();
        return false;
    }
    // The kept bytes end before the closing bracket; the new ones carry on the array and close it again.
    std::string more;
    for (const SessionRecord& record : added) {
        if (known.elements > 0 || !more.empty()) more += ',';
        more += compact(record.toJson());
    }
    more += ']';
    const std::size_t kept = std::size_t(info.st_size) - 1;
    struct stat written {};
    const auto failure = writeFileAtomically(file, KeptBytes{fd, kept}, more, NewFileAccess::owner, ops, &written);
    if (failure) {
        known.forget();
        throwWriteFailure(path, &*failure);
    }
    const std::string newTail = known.tail.substr(0, known.tail.size() - 1) + more;
    known.remember(file, written, newTail);
    known.elements += added.size();
    for (const SessionRecord& record : added) known.idHashes.push_back(KnownHistory::hashOf(record.id));
    return true;
}

}  // namespace

StoreError::StoreError(const QString& message) : utf8_(message.toUtf8()) {}

// ---- Directory -------------------------------------------------------------------------------------------

QString applicationSupportDirectory() {
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base)) base = QDir::homePath() + QStringLiteral("/.local/share");
    QString dir = base + QLatin1Char('/') + QLatin1String(kAppId);
    // The history says when the user worked and on what: the folder is the user's alone. Only the folder itself is
    // made so; the folders above it are everyone's usual ones.
    if (!QFileInfo(dir).isDir() && QDir().mkpath(base))
        ::mkdir(QFile::encodeName(dir).constData(), S_IRWXU);  // a folder made meanwhile by another process is fine
    if (!QFileInfo(dir).isDir())
        throw StoreError(QCoreApplication::translate("LocalStore", "Unable to get application support directory"));
    return dir;
}

// ---- LocalStore ------------------------------------------------------------------------------------------

LocalStore::LocalStore(DirectoryLookup lookup, FileOps& ops)
    : lookup_(std::move(lookup)), ops_(&ops), knownHistory_(std::make_shared<KnownHistory>()) {
    settingsWorker_.setMaxThreadCount(1);
    sessionsWorker_.setMaxThreadCount(1);
}

LocalStore::~LocalStore() {
    settingsWorker_.waitForDone();
    sessionsWorker_.waitForDone();
}

QFuture<Json> LocalStore::loadSettings() {
    return runOn(settingsWorker_, [lookup = lookup_]() -> Json {
        try {
            StoredJson stored = readStoredJson(lookup() + QLatin1Char('/') + kSettingsFile);
            if (stored.state == StoredJson::State::parsed && stored.value.is_object()) return std::move(stored.value);
        } catch (const std::exception&) {
            // Reading never fails: whatever went wrong looks like a fresh installation.
        }
        return Json::object();
    });
}

QFuture<StartupSettings> LocalStore::loadSettingsAtStartup() {
    // Writes cut short by a crash or a kill leave their new files behind. Each worker clears its own files' before
    // anything else it does; it runs one operation at a time, so none of its writes is under way meanwhile.
    runOn(sessionsWorker_, [lookup = lookup_, ops = ops_] {
        const QString folder = lookup() + QLatin1Char('/');
        for (const QString& file : {kSessionsFile, kPendingSessionsFile})
            removeInterruptedWrites(QFile::encodeName(folder + file).toStdString(), *ops);
    });
    return runOn(settingsWorker_, [lookup = lookup_, ops = ops_] {
        StartupSettings result;
        QString path;
        try {
            path = lookup() + QLatin1Char('/') + kSettingsFile;
            removeInterruptedWrites(QFile::encodeName(path).toStdString(), *ops);
            const StoredJson stored = readStoredJson(path);
            if (stored.state == StoredJson::State::missing) return result;
            if (stored.state == StoredJson::State::parsed && stored.value.is_object()) {
                result.settings = settingsFromJson(stored.value);
                return result;
            }
            result.unreadable = true;
            result.keptAside = QFileInfo(moveAside(path, *ops)).fileName();
        } catch (const std::exception&) {
            // No folder: a fresh start. A read that may work next time: nothing is moved, and the next save stops
            // at the same failure rather than replace a file it has not read. A damaged file that could not be
            // moved: the first save tries again.
            result.unreadable = !path.isEmpty();
        }
        return result;
    });
}

QFuture<void> LocalStore::saveSettings(Json document) {
    return runOn(settingsWorker_, [lookup = lookup_, ops = ops_, document = std::move(document)] {
        const QString path = lookup() + QLatin1Char('/') + kSettingsFile;
        replaceFile(path, isDamaged(readStoredJson(path), &Json::is_object), compact(document), *ops);
    });
}

QFuture<std::vector<SessionRecord>> LocalStore::loadSessions() {
    return runOn(sessionsWorker_, [lookup = lookup_, known = knownHistory_] {
        try {
            return readHistoryRecords(lookup() + QLatin1Char('/') + kSessionsFile, *known);
        } catch (const std::exception&) {
            return std::vector<SessionRecord>();
        }
    });
}

QFuture<void> LocalStore::addSession(SessionRecord record) {
    return runOn(sessionsWorker_, [lookup = lookup_, ops = ops_, known = knownHistory_, record = std::move(record)] {
        const QString path = lookup() + QLatin1Char('/') + kSessionsFile;
        const std::vector<SessionRecord> added{record};
        if (appendToKnownHistory(path, added, *known, *ops)) return;
        const StoredHistory history(path, *known);
        if (appendToKnownHistory(path, added, *known, *ops)) return;
        auto texts = history.texts();
        const std::string text = compact(record.toJson());
        texts.push_back(text);
        replaceFile(path, history.damaged, joinHistory(texts), *ops);
    });
}

QFuture<void> LocalStore::updateSession(SessionRecord record) {
    return runOn(sessionsWorker_, [lookup = lookup_, ops = ops_, known = knownHistory_, record = std::move(record)] {
        const QString path = lookup() + QLatin1Char('/') + kSessionsFile;
        const StoredHistory history(path, *known);
        for (std::size_t i = 0; i < history.elements.size(); ++i) {
            if (history.elements[i].record && history.elements[i].record->id == record.id) {
                auto texts = history.texts();
                const std::string updated = compact(record.toJson());
                texts[i] = updated;
                known->forget();
                replaceFile(path, history.damaged, joinHistory(texts), *ops);
                return;
            }
        }
    });
}

QFuture<void> LocalStore::deleteSession(std::string id) {
    return runOn(sessionsWorker_, [lookup = lookup_, ops = ops_, known = knownHistory_, id = std::move(id)] {
        const QString path = lookup() + QLatin1Char('/') + kSessionsFile;
        const StoredHistory history(path, *known);
        std::vector<std::string_view> kept;
        for (const auto& element : history.elements)
            if (!element.record || element.record->id != id) kept.push_back(element.text);
        known->forget();
        replaceFile(path, history.damaged, joinHistory(kept), *ops);
    });
}

QFuture<void> LocalStore::exportSessions(QString path, ExportFormat format) {
    return runOn(
        sessionsWorker_, [lookup = lookup_, ops = ops_, known = knownHistory_, path = std::move(path), format] {
            const StoredHistory history(lookup() + QLatin1Char('/') + kSessionsFile, *known);
            if (history.damaged)
                throw StoreError(
                    QCoreApplication::translate("LocalStore", "The history cannot be read, so it was not exported"));
            // A file the user saves somewhere gets the permissions any new file of theirs gets there.
            if (format == ExportFormat::json)
                return writeAtomic(path, joinHistory(history.texts()), *ops, NewFileAccess::umask);
            std::vector<SessionRecord> records;
            records.reserve(history.elements.size());
            for (const auto& element : history.elements)
                if (element.record) records.push_back(element.record->withFiguresInRange());
            writeAtomic(path, historyToCsv(records), *ops, NewFileAccess::umask);
        });
}

QFuture<ImportSummary> LocalStore::importSessions(QString path) {
    return runOn(sessionsWorker_, [lookup = lookup_, ops = ops_, known = knownHistory_, path = std::move(path)] {
        bool damaged = false;
        const auto bytes = readStoredBytes(path, kMaxHistoryBytes, damaged);
        if (!bytes) throw StoreError(QCoreApplication::translate("LocalStore", "%1 does not exist").arg(path));
        if (damaged)
            throw StoreError(QCoreApplication::translate(
                                 "LocalStore", "%1 cannot be read: it is not a readable file of at most 256 MiB")
                                 .arg(QFileInfo(path).fileName()));
        const auto incoming = parseHistory(std::string_view(bytes->constData(), std::size_t(bytes->size())));
        if (!incoming)
            throw StoreError(QCoreApplication::translate(
                                 "LocalStore", "%1 is not a Pestrel history: it is not one list of sessions in JSON")
                                 .arg(QFileInfo(path).fileName()));

        const QString target = lookup() + QLatin1Char('/') + kSessionsFile;
        const StoredHistory history(target, *known);
        std::set<std::string_view> ids;
        for (const auto& element : history.elements)
            if (element.record) ids.insert(element.record->id);
        ImportSummary summary;
        std::vector<SessionRecord> imported;  // reserved whole: `ids` points into its records
        imported.reserve(incoming->size());
        std::vector<std::string> added;
        for (const auto& element : *incoming) {
            auto record = element.record ? importedRecord(*element.record) : std::nullopt;
            if (!record) {
                ++summary.unreadable;
            } else if (!ids.insert(imported.emplace_back(std::move(*record)).id).second) {
                ++summary.alreadyPresent;
            } else {
                added.push_back(compact(imported.back().toJson()));
            }
        }
        summary.added = int(added.size());
        if (added.empty()) return summary;
        auto texts = history.texts();
        texts.insert(texts.end(), added.begin(), added.end());
        // A history that could no longer be read would be kept aside at the next write: it is never written.
        if (joinedSize(texts) > std::size_t(kMaxHistoryBytes))
            throw StoreError(
                QCoreApplication::translate("LocalStore",
                                            "%1 was not imported: with its sessions the history would be larger "
                                            "than 256 MiB, more than Pestrel can read.")
                    .arg(QFileInfo(path).fileName()));
        known->forget();
        replaceFile(target, history.damaged, joinHistory(texts), *ops);
        return summary;
    });
}

namespace {

// The records of the pending file at `path`, in order; the file is moved aside when it cannot be read whole, and
// its name then given in `keptAside`. Throws StoreError when it is there but reading fails otherwise.
std::vector<SessionRecord> readPendingSessions(const QString& path, FileOps& ops, QString& keptAside, bool& found) {
    bool damaged = false;
    const auto bytes = readStoredBytes(path, kMaxHistoryBytes, damaged);
    found = bytes.has_value();
    std::vector<SessionRecord> records;
    if (!bytes) return records;
    std::optional<std::vector<HistoryElement>> elements;
    if (!damaged) elements = parseHistory(std::string_view(bytes->constData(), std::size_t(bytes->size())));
    bool whole = elements.has_value();
    if (elements) {
        for (auto& element : *elements) {
            if (element.record) {
                records.push_back(std::move(*element.record));
            } else {
                whole = false;
            }
        }
    }
    if (!whole) {
        // What could not be read stays as it was, for a person to look at; the next write starts a new file.
        keptAside = QFileInfo(moveAside(path, ops)).fileName();
        found = false;
        qWarning("Pestrel: the sessions waiting in %s could not all be read; the file was kept as %s", qPrintable(path),
                 qPrintable(keptAside));
    }
    return records;
}

}  // namespace

QFuture<PendingSessionsResult> LocalStore::addSessionsKeepingPending(std::vector<SessionRecord> records) {
    return runOn(sessionsWorker_, [lookup = lookup_, ops = ops_, known = knownHistory_, records = std::move(records)] {
        const QString folder = lookup();
        const QString path = folder + QLatin1Char('/') + kSessionsFile;
        const QString pendingPath = folder + QLatin1Char('/') + kPendingSessionsFile;
        PendingSessionsResult result;
        bool found = false;
        std::vector<SessionRecord> pending = readPendingSessions(pendingPath, *ops, result.keptAside, found);
        std::set<std::string> seen;
        const auto unique = std::remove_if(pending.begin(), pending.end(),
                                           [&](const SessionRecord& r) { return !seen.insert(r.id).second; });
        pending.erase(unique, pending.end());
        for (const SessionRecord& r : records)
            if (seen.insert(r.id).second) pending.push_back(r);
        if (pending.empty()) {
            if (found) ops->remove(QFile::encodeName(pendingPath).constData());
            return result;
        }

        try {
            // A history known to hold none of the records takes them without being read.
            const bool noneHeld = std::none_of(pending.begin(), pending.end(),
                                               [&](const SessionRecord& r) { return known->mayHold(r.id); });
            if (!noneHeld || !appendToKnownHistory(path, pending, *known, *ops)) {
                const StoredHistory history(path, *known);
                std::set<std::string_view> ids;
                for (const auto& element : history.elements)
                    if (element.record) ids.insert(element.record->id);
                std::vector<SessionRecord> added;
                for (const SessionRecord& r : pending)
                    if (ids.count(r.id) == 0) added.push_back(r);
                if (!added.empty() && !appendToKnownHistory(path, added, *known, *ops)) {
                    std::vector<std::string> addedTexts;
                    addedTexts.reserve(added.size());
                    for (const SessionRecord& r : added) addedTexts.push_back(compact(r.toJson()));
                    auto texts = history.texts();
                    texts.insert(texts.end(), addedTexts.begin(), addedTexts.end());
                    replaceFile(path, history.damaged, joinHistory(texts), *ops);
                }
            }
        } catch (...) {
            // They wait beside the history for the next write, whichever run makes it; the history's failure is
            // the one the caller hears of.
            std::vector<std::string> texts;
            texts.reserve(pending.size());
            for (const SessionRecord& r : pending) texts.push_back(compact(r.toJson()));
            try {
                writeAtomic(pendingPath, joinHistory(std::vector<std::string_view>(texts.begin(), texts.end())), *ops);
            } catch (const std::exception& error) {
                qWarning("Pestrel: %s; the unsaved sessions are kept in memory only", error.what());
            }
            throw;
        }
        // A pending file that stays (it could not be removed) is harmless: the next call finds its records in the
        // history already and adds none of them again.
        if (found && ops->remove(QFile::encodeName(pendingPath).constData()) != 0 && errno != ENOENT)
            qWarning("Pestrel: unable to remove %s: %s", qPrintable(pendingPath), qPrintable(systemError(errno)));
        result.stored = std::move(pending);
        return result;
    });
}

std::vector<SessionRecord> LocalStore::top10(const std::vector<SessionRecord>& records) {
    // Equal records keep their history order.
    const auto before = [&](std::size_t a, std::size_t b) {
        const SessionRecord& x = records[a];
        const SessionRecord& y = records[b];
        if (x.scorePercent != y.scorePercent) return x.scorePercent > y.scorePercent;
        if (x.completedAt != y.completedAt) return x.completedAt > y.completedAt;
        return a < b;
    };
    std::vector<std::size_t> order(records.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    const std::size_t count = std::min<std::size_t>(10, order.size());
    std::partial_sort(order.begin(), order.begin() + std::ptrdiff_t(count), order.end(), before);
    std::vector<SessionRecord> top;
    top.reserve(count);
    for (std::size_t i = 0; i < count; ++i) top.push_back(records[order[i]]);
    return top;
}

}  // namespace pestrel
