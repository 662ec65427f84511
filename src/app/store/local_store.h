#pragma once

// The application's two files, "settings.json" and "sessions.json", and the record type of the session history.
// Beside them "history.pending.json" holds, while there are any, the finished sessions the history could not take
// in yet: a JSON array of record objects like the history's, in the order they finished.
//
// The directory is looked up again for each operation, and every operation reads or writes a whole file, with one
// exception: adding sessions to a history the store has read or written before, and that is still the file it
// was then (same file, size, modification time and last bytes), copies the file's bytes as they are and writes
// only the new records, instead of reading and writing every record again. The new file is written and renamed
// onto the old one in the same way, so the history is one whole JSON array at every moment. Operations run on a worker
// of their own file, one at a time in the order they were called, so two writes never interleave and a
// read-modify-write of the history never loses another one's change. Each returns a QFuture that can be waited on
// anywhere or continued with QFuture::then(context, ...) on the UI thread. Loads never fail. A failed write carries a
// StoreError.
//
// A write goes to a new file "<name>.<random>.tmp" (writeFileAtomically), is flushed to disk and renamed onto
// "<name>", and the folder is flushed, so a reader sees the old file or the new one whole; a write that fails at
// any step removes its new file. The store's files are created readable by this user alone; one that is replaced
// keeps its permissions. A file that
// exists but cannot be parsed is never overwritten: it is moved aside as "<name>.damaged-<local time>" first. So is
// one that can never be read as a document: a folder or other non-file in its place, a file this user may not read,
// JSON nested deeper than kMaxJsonDepth, or a file larger than the limit (settings 1 MiB, history 256 MiB), which
// is not read at all. A read that fails otherwise (it may pass next time) stops the write.

#include <QException>
#include <QFuture>
#include <QString>
#include <QThreadPool>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "store/file_ops.h"
#include "store/history_export.h"
#include "store/session_record.h"
#include "store/timer_prefs.h"

namespace pestrel {

// Why a store operation failed.
class StoreError final : public QException {
public:
    explicit StoreError(const QString& message);
    // The failure as text for people.
    QString message() const { return QString::fromUtf8(utf8_); }
    const char* what() const noexcept override { return utf8_.constData(); }
    void raise() const override { throw *this; }
    StoreError* clone() const override { return new StoreError(*this); }

private:
    QByteArray utf8_;
};

// Yields the folder of the store's files, creating it when missing; throws StoreError when there is none.
// Runs on the store's workers, once per operation.
using DirectoryLookup = std::function<QString()>;

// $XDG_DATA_HOME/<app id>, else ~/.local/share/<app id>, created with its parents; the folder itself is created
// for this user alone (0700).
// Throws StoreError("Unable to get application support directory") when it cannot be made.
QString applicationSupportDirectory();

// The settings as start-up reads them.
struct StartupSettings {
    SettingsDocument settings;  // the defaults when the file is missing or could not be read
    bool unreadable = false;    // a settings file was there but could not be read
    QString keptAside;          // the name the unreadable file was moved to, beside the new one; empty if not moved
};

// What a write of held-back sessions did (see LocalStore::addSessionsKeepingPending).
struct PendingSessionsResult {
    // The records the history now holds of those asked for: the pending file's first, then the given ones, in
    // order and each id once, whether this write added them or an earlier one already had.
    std::vector<SessionRecord> stored;
    QString keptAside;  // the name a damaged pending file was moved to, beside the history; empty if none
};

struct KnownHistory;

class LocalStore final {
public:
    // `ops` carries out the writes' file operations and outlives the store (tests make steps of it fail).
    explicit LocalStore(DirectoryLookup lookup = applicationSupportDirectory, FileOps& ops = systemFileOps());
    // Waits for the operations already started.
    ~LocalStore();
    LocalStore(const LocalStore&) = delete;
    LocalStore& operator=(const LocalStore&) = delete;

    // The settings document; an empty object when the file is missing, unreadable, damaged or not an object.
    QFuture<Json> loadSettings();
    // The settings as loadSettings reads them; a file that is there but can never be read is moved aside at once,
    // so that nothing the user had is lost and the caller can say where it went.
    QFuture<StartupSettings> loadSettingsAtStartup();
    // Replaces the settings document with `document`, written compact.
    QFuture<void> saveSettings(Json document);
    // The readable records of the history in file order, their figures in range (withFiguresInRange);
    // unreadable elements are passed over.
    QFuture<std::vector<SessionRecord>> loadSessions();
    // Appends `record` to the history.
    QFuture<void> addSession(SessionRecord record);
    // Puts `record` in place of the first record with its id; writes nothing when there is none.
    QFuture<void> updateSession(SessionRecord record);
    // Removes every record with `id` and rewrites the history, also when none was removed.
    QFuture<void> deleteSession(std::string id);

    // Appends to the history the records of "history.pending.json" and then `records`, each id once and none the
    // history already holds, and removes the pending file. When that write fails, every one of them is written
    // to the pending file (in that order), where the next call finds them, and the history's failure is
    // reported. A pending file that cannot be read whole is moved aside as "history.pending.json.damaged-<time>"
    // first, never rewritten or removed; the records that could be read in it are taken in all the same. With no
    // pending file and no records, nothing is read or written.
    QFuture<PendingSessionsResult> addSessionsKeepingPending(std::vector<SessionRecord> records);

    // Writes the whole history to `path` as `format`: CSV of the readable records, or JSON with every element as
    // stored. Fails when the history exists but cannot be read, or the file cannot be written. A new file gets the
    // permissions the umask gives; a file replaced keeps its own.
    QFuture<void> exportSessions(QString path, ExportFormat format);
    // Adds the records of the history or JSON export at `path` whose id the history does not hold yet, in the
    // file's order, and says what it did with each (see importedRecord: texts are cut, focus time capped). A file
    // that is not one JSON array, or one whose records would make the history larger than it may be to be read
    // (256 MiB), fails the import and the history stays as it was; unreadable elements are counted and passed over.
    QFuture<ImportSummary> importSessions(QString path);

    // The ten best records: higher score first, on equal scores the later completedAt text first.
    static std::vector<SessionRecord> top10(const std::vector<SessionRecord>& records);

private:
    DirectoryLookup lookup_;
    FileOps* ops_;
    // What the sessions worker last read or wrote of the history; used on that worker alone.
    std::shared_ptr<KnownHistory> knownHistory_;
    QThreadPool settingsWorker_;
    QThreadPool sessionsWorker_;
};

}  // namespace pestrel
