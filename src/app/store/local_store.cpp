#include "store/local_store.h"

#include <fcntl.h>
#include <unistd.h>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPromise>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <memory>
#include <type_traits>

#include "toolkit/app_id.h"

namespace pestrel {

namespace {

const QString kSettingsFile = QStringLiteral("settings.json");
const QString kSessionsFile = QStringLiteral("sessions.json");

QString systemError(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// A stored file as found on disk.
struct StoredJson {
    enum class State { missing, parsed, damaged } state = State::missing;
    Json value;
};

// Reads and parses `path`. Throws StoreError when the file exists but cannot be read.
StoredJson readStoredJson(const QString& path) {
    QFile file(path);
    if (!file.exists()) return {};
    if (!file.open(QIODevice::ReadOnly))
        throw StoreError(QStringLiteral("Unable to read %1: %2").arg(path, file.errorString()));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw StoreError(QStringLiteral("Unable to read %1: %2").arg(path, file.errorString()));
    Json value = Json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded()) return {StoredJson::State::damaged, {}};
    return {StoredJson::State::parsed, std::move(value)};
}

// Moves a damaged file out of the way under a name that no other file has.
void moveAside(const QString& path) {
    const QString stem =
        path + QStringLiteral(".damaged-") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = stem;
    for (int n = 2; QFileInfo::exists(aside); ++n) aside = stem + QLatin1Char('-') + QString::number(n);
    if (std::rename(QFile::encodeName(path).constData(), QFile::encodeName(aside).constData()) != 0)
        throw StoreError(QStringLiteral("Unable to move the damaged %1 aside: %2").arg(path, systemError(errno)));
}

void writeAll(int fd, const std::string& bytes, const QString& path) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw StoreError(QStringLiteral("Unable to write %1: %2").arg(path, systemError(errno)));
        done += std::size_t(n);
    }
}

// Writes `text` to "<path>.tmp", flushes it to disk, renames it onto `path` and flushes the folder.
void _writeAtomic(const QString& path, const std::string& text) {
    const QString tmpPath = path + QStringLiteral(".tmp");
    const QByteArray tmp = QFile::encodeName(tmpPath);
    const int fd = ::open(tmp.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) throw StoreError(QStringLiteral("Unable to write %1: %2").arg(tmpPath, systemError(errno)));
    try {
        writeAll(fd, text, tmpPath);
        if (::fsync(fd) != 0)
            throw StoreError(QStringLiteral("Unable to write %1: %2").arg(tmpPath, systemError(errno)));
    } catch (...) {
        ::close(fd);
        throw;
    }
    if (::close(fd) != 0) throw StoreError(QStringLiteral("Unable to write %1: %2").arg(tmpPath, systemError(errno)));
    if (std::rename(tmp.constData(), QFile::encodeName(path).constData()) != 0)
        throw StoreError(QStringLiteral("Unable to replace %1: %2").arg(path, systemError(errno)));
    // The rename itself reaches the disk only with the folder.
    const int dir =
        ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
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
        }
        promise->finish();
    });
    return future;
}

// Writes `text` over `path`; a damaged file there is moved aside first, never overwritten.
void replaceFile(const QString& path, bool damaged, const std::string& text) {
    if (damaged) moveAside(path);
    _writeAtomic(path, text);
}

// Whether a stored file is there but does not hold a value of the expected shape.
bool isDamaged(const StoredJson& stored, bool (Json::*expected)() const noexcept) {
    return stored.state == StoredJson::State::damaged ||
           (stored.state == StoredJson::State::parsed && !(stored.value.*expected)());
}

// The history as stored, every element kept in file order whether it can be read as a record or not.
struct StoredHistory {
    Json elements = Json::array();
    bool damaged = false;
};

StoredHistory readHistory(const QString& path) {
    StoredJson stored = readStoredJson(path);
    if (isDamaged(stored, &Json::is_array)) return {Json::array(), true};
    if (stored.state == StoredJson::State::missing) return {};
    return {std::move(stored.value), false};
}

std::optional<int> intAt(const Json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_number_integer()) return std::nullopt;
    if (it->is_number_unsigned()) {
        const auto value = it->get<std::uint64_t>();
        if (value > std::uint64_t(std::numeric_limits<int>::max())) return std::nullopt;
        return int(value);
    }
    const auto value = it->get<std::int64_t>();
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) return std::nullopt;
    return int(value);
}

}  // namespace

StoreError::StoreError(const QString& message) : utf8_(message.toUtf8()) {}

// ---- SessionRecord ---------------------------------------------------------------------------------------

std::optional<SessionRecord> SessionRecord::fromJson(const Json& object) {
    if (!object.is_object()) return std::nullopt;
    const auto text = [&](const char* key) -> const std::string* {
        const auto it = object.find(key);
        return it != object.end() && it->is_string() ? it->get_ptr<const std::string*>() : nullptr;
    };
    const std::string* id = text("id");
    const std::string* name = text("name");
    const std::string* label = text("label");
    const std::string* completedAt = text("completedAt");
    const auto score = intAt(object, "scorePercent");
    const auto windows = intAt(object, "focusWindows");
    const auto duration = object.find("totalFocusDuration");
    if (!id || !name || !label || !completedAt || !score || !windows || duration == object.end() ||
        !duration->is_number_integer() ||
        (duration->is_number_unsigned() &&
         duration->get<std::uint64_t>() > std::uint64_t(std::numeric_limits<std::int64_t>::max())))
        return std::nullopt;
    return SessionRecord{*id, *name, *label, *score, *windows, duration->get<std::int64_t>(), *completedAt};
}

Json SessionRecord::toJson() const {
    Json object = Json::object();
    object["id"] = id;
    object["name"] = name;
    object["label"] = label;
    object["scorePercent"] = scorePercent;
    object["focusWindows"] = focusWindows;
    object["totalFocusDuration"] = totalFocusDuration;
    object["completedAt"] = completedAt;
    return object;
}

SessionRecord SessionRecord::copyWith(std::optional<std::string> newName, std::optional<std::string> newLabel) const {
    SessionRecord copy = *this;
    if (newName) copy.name = std::move(*newName);
    if (newLabel) copy.label = std::move(*newLabel);
    return copy;
}

// ---- Directory -------------------------------------------------------------------------------------------

QString applicationSupportDirectory() {
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base)) base = QDir::homePath() + QStringLiteral("/.local/share");
    const QString dir = base + QLatin1Char('/') + QLatin1String(kAppId);
    if (!QDir().mkpath(dir) || !QFileInfo(dir).isDir())
        throw StoreError(QStringLiteral("Unable to get application support directory"));
    return dir;
}

// ---- LocalStore ------------------------------------------------------------------------------------------

LocalStore::LocalStore(DirectoryLookup lookup) : lookup_(std::move(lookup)) {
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

QFuture<void> LocalStore::saveSettings(Json document) {
    return runOn(settingsWorker_, [lookup = lookup_, document = std::move(document)] {
        const QString path = lookup() + QLatin1Char('/') + kSettingsFile;
        replaceFile(path, isDamaged(readStoredJson(path), &Json::is_object), compact(document));
    });
}

QFuture<std::vector<SessionRecord>> LocalStore::loadSessions() {
    return runOn(sessionsWorker_, [lookup = lookup_] {
        std::vector<SessionRecord> records;
        try {
            const StoredJson stored = readStoredJson(lookup() + QLatin1Char('/') + kSessionsFile);
            if (stored.state != StoredJson::State::parsed || !stored.value.is_array()) return records;
            records.reserve(stored.value.size());
            for (const Json& element : stored.value) {
                // A record that cannot be read hides only itself.
                if (auto record = SessionRecord::fromJson(element)) records.push_back(std::move(*record));
            }
        } catch (const std::exception&) {
            records.clear();
        }
        return records;
    });
}

QFuture<void> LocalStore::addSession(SessionRecord record) {
    return runOn(sessionsWorker_, [lookup = lookup_, record = std::move(record)] {
        const QString path = lookup() + QLatin1Char('/') + kSessionsFile;
        StoredHistory history = readHistory(path);
        history.elements.push_back(record.toJson());
        replaceFile(path, history.damaged, compact(history.elements));
    });
}

QFuture<void> LocalStore::updateSession(SessionRecord record) {
    return runOn(sessionsWorker_, [lookup = lookup_, record = std::move(record)] {
        const QString path = lookup() + QLatin1Char('/') + kSessionsFile;
        StoredHistory history = readHistory(path);
        for (Json& element : history.elements) {
            const auto stored = SessionRecord::fromJson(element);
            if (stored && stored->id == record.id) {
                element = record.toJson();
                replaceFile(path, history.damaged, compact(history.elements));
                return;
            }
        }
    });
}

QFuture<void> LocalStore::deleteSession(std::string id) {
    return runOn(sessionsWorker_, [lookup = lookup_, id = std::move(id)] {
        const QString path = lookup() + QLatin1Char('/') + kSessionsFile;
        StoredHistory history = readHistory(path);
        Json kept = Json::array();
        for (Json& element : history.elements) {
            const auto stored = SessionRecord::fromJson(element);
            if (!stored || stored->id != id) kept.push_back(std::move(element));
        }
        replaceFile(path, history.damaged, compact(kept));
    });
}

std::vector<SessionRecord> LocalStore::top10(std::vector<SessionRecord> records) {
    std::stable_sort(records.begin(), records.end(), [](const SessionRecord& a, const SessionRecord& b) {
        if (a.scorePercent != b.scorePercent) return a.scorePercent > b.scorePercent;
        return a.completedAt > b.completedAt;
    });
    if (records.size() > 10) records.resize(10);
    return records;
}

}  // namespace pestrel
