/*
 * Builds a HistoryScreen whose every action calls back into this widget, and runs each store
 * operation as a future whose continuation is attached with onFinished. A load converts the file's
 * records to entries, hands them to the screen and keeps the future itself in loaded_, which
 * records() reads from. Delete, rename and relabel each end by calling reload, and rename and
 * relabel first read the file afresh to find the record as it stands. Export and import go through
 * chooseFile and report through tell, which shows a dialog and emits transferFinished with the
 * same text.
 */
#include "ui/history/history_screen_loader.h"

#include <QPointer>
#include <QVBoxLayout>

#include <QDate>
#include <QFileInfo>

#include <algorithm>
#include <exception>

#include "store/local_store.h"
#include "toolkit/core/continuation.h"
#include "toolkit/widgets/modal_dialog.h"
#include "toolkit/widgets/navigator.h"
#include "ui/history/file_chooser.h"
#include "ui/history/history_screen.h"
#include "ui/history/stats_screen.h"

namespace pestrel {

// The braced list fills HistoryActions by position: rename, relabel, delete, stats, export,
// import. Two of these lambdas take the same arguments, so swapping them would still compile but
// call the wrong operation.
HistoryScreenLoader::HistoryScreenLoader(LocalStore& store, const Clock& clock, QWidget* parent)
    : QWidget(parent),
      store_(store),
      clock_(clock),
      screen_(new HistoryScreen({[this](const std::string& id, const std::string& name) { rename(id, name); },
                                 [this](const std::string& id, const std::string& label) { relabel(id, label); },
                                 [this](const std::string& id) { deleteRecord(id); }, [this] { openStats(); },
                                 [this](ExportFormat format) { exportHistory(format); }, [this] { importHistory(); }},
                                this)) {
    setObjectName(QStringLiteral("historyPage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(screen_);
    // The first load starts here, so the screen stays empty until the store answers.
    reload();
}

const std::vector<SessionRecord>& HistoryScreenLoader::records() const {
    static const std::vector<SessionRecord> kNone;
    // Returns the result held inside the last finished load's future rather than a copy. Before
    // any load has finished, the future is invalid or has no result, and a shared empty vector is
    // returned, so the caller always gets a usable reference.
    return loaded_.isValid() && loaded_.resultCount() > 0 ? *loaded_.constBegin() : kNone;
}

// A store operation that fails leaves the page as it is.

void HistoryScreenLoader::reload() {
    const QFuture<std::vector<SessionRecord>> load = store_.loadSessions();
    // The future is captured so that loaded_ is set to the very load whose records are being
    // shown. The assignment happens only on success, so records() and the screen always come from
    // the same load.
    onFinished(this, load, [this, load](const std::vector<SessionRecord>& records) {
        loaded_ = load;
        std::vector<SessionEntry> entries;
        entries.reserve(records.size());
        for (const SessionRecord& record : records) {
            // A record whose completion time cannot be read is left out; the others still show.
            if (auto entry = toEntry(record)) entries.push_back(std::move(*entry));
        }
        // Entries go over in file order; splitting them into leaderboard and recent parts is the
        // screen's work.
        screen_->setEntries(std::move(entries));
        emit reloaded();
    });
}

void HistoryScreenLoader::deleteRecord(const std::string& id) {
    // The list is reread from the file after the delete, not patched, so it shows what the store
    // actually holds.
    onFinished(this, store_.deleteSession(id), [this] { reload(); });
}

// Reads the file again rather than using records(), so `change` is applied to the record as it is
// now, not as it was at the last reload.
void HistoryScreenLoader::update(const std::string& id, std::function<SessionRecord(const SessionRecord&)> change) {
    onFinished(
        this, store_.loadSessions(), [this, id, change = std::move(change)](const std::vector<SessionRecord>& records) {
            auto it = std::find_if(records.begin(), records.end(), [&](const SessionRecord& r) { return r.id == id; });
            // When the id is no longer in the file, the page is stale, so it is refreshed and
            // nothing is written.
            if (it == records.end()) return reload();
            onFinished(this, store_.updateSession(change(*it)), [this] { reload(); });
        });
}

void HistoryScreenLoader::rename(const std::string& id, const std::string& name) {
    update(id, [name](const SessionRecord& r) { return r.copyWith(name); });
}

void HistoryScreenLoader::relabel(const std::string& id, const std::string& label) {
    // std::nullopt stands where rename passes the name, and the label follows it.
    update(id, [label](const SessionRecord& r) { return r.copyWith(std::nullopt, label); });
}

void HistoryScreenLoader::openStats() {
    Navigator* navigator = Navigator::of(this);
    // Without a Navigator, nothing opens and statsOpened is not emitted.
    if (!navigator) return;
    // The statistics page gets the same store and clock as this page.
    auto* page = new StatsScreen(store_, clock_);
    navigator->push(page);
    emit statsOpened(page);
}

namespace {

// Gets the text by rethrowing the error. A StoreError gives its own message, and another
// std::exception gives its what() read as UTF-8. A null pointer falls through to the generic
// sentence.
QString failureText(const std::exception_ptr& error) {
    try {
        if (error) std::rethrow_exception(error);
    } catch (const StoreError& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    return HistoryScreenLoader::tr("The operation did not finish.");
}

}  // namespace

// The dialog has only an OK button. The signal carries exactly the message the user was shown.
void HistoryScreenLoader::tell(bool ok, const QString& title, const QString& message) {
    auto* dialog = new ModalDialog(title, this);
    dialog->setObjectName(QStringLiteral("transferDialog"));
    dialog->setMessage(message);
    dialog->addButton(tr("OK"), true, ModalDialog::ButtonRole::primary);
    dialog->present({});
    emit transferFinished(ok, message);
}

void HistoryScreenLoader::exportHistory(ExportFormat format) {
    // Any format other than csv gets JSON's title, filter and suffix. The store receives `format`
    // itself.
    const bool csv = format == ExportFormat::csv;
    const QString suffix = csv ? QStringLiteral("csv") : QStringLiteral("json");
    FileRequest request;
    request.kind = FileRequest::Kind::save;
    request.title = csv ? tr("Export history as CSV") : tr("Export history as JSON");
    request.nameFilter = csv ? tr("CSV files (*.csv)") : tr("JSON files (*.json)");
    request.defaultSuffix = suffix;
    // The name is "pestrel-history-", then today's ISO date taken from the system date rather than
    // clock_, then the suffix.
    request.suggestedName =
        QStringLiteral("pestrel-history-") + QDate::currentDate().toString(Qt::ISODate) + QLatin1Char('.') + suffix;
    // The chooser's callback may run after this widget is gone. self is null then, and the
    // callback returns before it touches store_.
    QPointer<HistoryScreenLoader> self(this);
    chooseFile(this, request, [self, format](const QString& path) {
        if (!self || path.isEmpty()) return;
        onFinished(
            self.data(), self->store_.exportSessions(path, format),
            [self, path] {
                // Only the file name goes into the message, not the whole path.
                self->tell(true, tr("History exported"), tr("Saved to %1.").arg(QFileInfo(path).fileName()));
            },
            [self](const std::exception_ptr& error) { self->tell(false, tr("Export failed"), failureText(error)); });
    });
}

void HistoryScreenLoader::importHistory() {
    FileRequest request;
    request.kind = FileRequest::Kind::open;
    request.title = tr("Import history");
    // The second filter lets any file be picked, so the store alone decides whether it can read
    // it.
    request.nameFilter = tr("Pestrel history (*.json);;All files (*)");
    QPointer<HistoryScreenLoader> self(this);
    chooseFile(this, request, [self](const QString& path) {
        if (!self || path.isEmpty()) return;
        onFinished(
            self.data(), self->store_.importSessions(path),
            [self](const ImportSummary& summary) {
                // One sentence for each combination, so that no language has to join the parts as English does.
                // English counts 1 apart; the %n forms carry every language's plural forms.
                const QString added =
                    summary.added == 1 ? tr("1 session added") : tr("%n sessions added", nullptr, summary.added);
                const QString present = summary.alreadyPresent == 1
                                            ? tr("1 was already in your history")
                                            : tr("%n were already in your history", nullptr, summary.alreadyPresent);
                // Its English reads the same for one, so it needs no separate one-form.
                const QString unreadable = tr("%n could not be read", nullptr, summary.unreadable);
                QString message;
                // For example, added 3, alreadyPresent 1 and unreadable 0 take the middle branch:
                // "3 sessions added, 1 was already in your history."
                if (summary.alreadyPresent > 0 && summary.unreadable > 0) {
                    //: The parts of an import's report: sessions added, already there, unreadable
                    message = tr("%1, %2, %3.").arg(added, present, unreadable);
                } else if (summary.alreadyPresent > 0 || summary.unreadable > 0) {
                    //: The parts of an import's report: sessions added, and already there or unreadable
                    message = tr("%1, %2.").arg(added, summary.alreadyPresent > 0 ? present : unreadable);
                } else {
                    //: An import's report: the sessions added
                    message = tr("%1.").arg(added);
                }
                // The list is refreshed before the report appears. This happens only on success; a
                // failed import neither reloads nor changes the page.
                self->reload();
                self->tell(true, tr("Import finished"), message);
            },
            [self](const std::exception_ptr& error) {
                //: %1 says why the import failed
                self->tell(false, tr("Import failed"), tr("%1 Your history was not changed.").arg(failureText(error)));
            });
    });
}

}  // namespace pestrel
