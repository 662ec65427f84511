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

HistoryScreenLoader::HistoryScreenLoader(LocalStore& store, QWidget* parent)
    : QWidget(parent),
      store_(store),
      screen_(new HistoryScreen({[this](const std::string& id, const std::string& name) { rename(id, name); },
                                 [this](const std::string& id, const std::string& label) { relabel(id, label); },
                                 [this](const std::string& id) { deleteRecord(id); }, [this] { openStats(); },
                                 [this](ExportFormat format) { exportHistory(format); }, [this] { importHistory(); }},
                                this)) {
    setObjectName(QStringLiteral("historyPage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(screen_);
    reload();
}

const std::vector<SessionRecord>& HistoryScreenLoader::records() const {
    static const std::vector<SessionRecord> kNone;
    return loaded_.isValid() && loaded_.resultCount() > 0 ? *loaded_.constBegin() : kNone;
}

// A store operation that fails leaves the page as it is.

void HistoryScreenLoader::reload() {
    const QFuture<std::vector<SessionRecord>> load = store_.loadSessions();
    onFinished(this, load, [this, load](const std::vector<SessionRecord>& records) {
        loaded_ = load;
        std::vector<SessionEntry> entries;
        entries.reserve(records.size());
        for (const SessionRecord& record : records) {
            // A record whose completion time cannot be read is left out; the others still show.
            if (auto entry = toEntry(record)) entries.push_back(std::move(*entry));
        }
        screen_->setEntries(std::move(entries));
        emit reloaded();
    });
}

void HistoryScreenLoader::deleteRecord(const std::string& id) {
    onFinished(this, store_.deleteSession(id), [this] { reload(); });
}

void HistoryScreenLoader::update(const std::string& id, std::function<SessionRecord(const SessionRecord&)> change) {
    onFinished(
        this, store_.loadSessions(), [this, id, change = std::move(change)](const std::vector<SessionRecord>& records) {
            auto it = std::find_if(records.begin(), records.end(), [&](const SessionRecord& r) { return r.id == id; });
            if (it == records.end()) return reload();
            onFinished(this, store_.updateSession(change(*it)), [this] { reload(); });
        });
}

void HistoryScreenLoader::rename(const std::string& id, const std::string& name) {
    update(id, [name](const SessionRecord& r) { return r.copyWith(name); });
}

void HistoryScreenLoader::relabel(const std::string& id, const std::string& label) {
    update(id, [label](const SessionRecord& r) { return r.copyWith(std::nullopt, label); });
}

void HistoryScreenLoader::openStats() {
    Navigator* navigator = Navigator::of(this);
    if (!navigator) return;
    auto* page = new StatsScreen(store_);
    navigator->push(page);
    emit statsOpened(page);
}

namespace {

QString failureText(const std::exception_ptr& error) {
    try {
        if (error) std::rethrow_exception(error);
    } catch (const StoreError& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    return QStringLiteral("The operation did not finish.");
}

QString count(int n, const char* one, const char* many) {
    return QString::number(n) + QLatin1Char(' ') + QLatin1String(n == 1 ? one : many);
}

}  // namespace

void HistoryScreenLoader::tell(bool ok, const QString& title, const QString& message) {
    auto* dialog = new ModalDialog(title, this);
    dialog->setObjectName(QStringLiteral("transferDialog"));
    dialog->setMessage(message);
    dialog->addButton(QStringLiteral("OK"), true, ModalDialog::ButtonRole::primary);
    dialog->present({});
    emit transferFinished(ok, message);
}

void HistoryScreenLoader::exportHistory(ExportFormat format) {
    const bool csv = format == ExportFormat::csv;
    const QString suffix = csv ? QStringLiteral("csv") : QStringLiteral("json");
    FileRequest request;
    request.kind = FileRequest::Kind::save;
    request.title = csv ? QStringLiteral("Export history as CSV") : QStringLiteral("Export history as JSON");
    request.nameFilter = csv ? QStringLiteral("CSV files (*.csv)") : QStringLiteral("JSON files (*.json)");
    request.defaultSuffix = suffix;
    request.suggestedName =
        QStringLiteral("pestrel-history-") + QDate::currentDate().toString(Qt::ISODate) + QLatin1Char('.') + suffix;
    QPointer<HistoryScreenLoader> self(this);
    chooseFile(this, request, [self, format](const QString& path) {
        if (!self || path.isEmpty()) return;
        onFinished(
            self.data(), self->store_.exportSessions(path, format),
            [self, path] {
                self->tell(true, QStringLiteral("History exported"),
                           QStringLiteral("Saved to ") + QFileInfo(path).fileName() + QLatin1Char('.'));
            },
            [self](const std::exception_ptr& error) {
                self->tell(false, QStringLiteral("Export failed"), failureText(error));
            });
    });
}

void HistoryScreenLoader::importHistory() {
    FileRequest request;
    request.kind = FileRequest::Kind::open;
    request.title = QStringLiteral("Import history");
    request.nameFilter = QStringLiteral("Pestrel history (*.json);;All files (*)");
    QPointer<HistoryScreenLoader> self(this);
    chooseFile(this, request, [self](const QString& path) {
        if (!self || path.isEmpty()) return;
        onFinished(
            self.data(), self->store_.importSessions(path),
            [self](const ImportSummary& summary) {
                QString message = count(summary.added, "session added", "sessions added");
                if (summary.alreadyPresent > 0)
                    message += QStringLiteral(", ") + count(summary.alreadyPresent, "was", "were") +
                               QStringLiteral(" already in your history");
                if (summary.unreadable > 0)
                    message +=
                        QStringLiteral(", ") + count(summary.unreadable, "could not be read", "could not be read");
                message += QLatin1Char('.');
                self->reload();
                self->tell(true, QStringLiteral("Import finished"), message);
            },
            [self](const std::exception_ptr& error) {
                self->tell(false, QStringLiteral("Import failed"),
                           failureText(error) + QStringLiteral(" Your history was not changed."));
            });
    });
}

}  // namespace pestrel
