/*
 * Connects the history page to the local store. The screen's rename, relabel and delete callbacks
 * come back here, and each runs its store work through onFinished. Every successful path ends in
 * _reload, which replaces records_ and the screen's entries and then emits reloaded. Renames and
 * relabels go through _update, which reads the sessions afresh and writes a changed copy of the
 * record with the matching id.
 */
#include "ui/history_screen_loader.h"

#include <QVBoxLayout>

#include <algorithm>

#include "store/local_store.h"
#include "toolkit/core/continuation.h"
#include "ui/history_screen.h"

namespace pestrel {

HistoryScreenLoader::HistoryScreenLoader(LocalStore& store, QWidget* parent)
    : QWidget(parent),
      store_(store),
      screen_(new HistoryScreen({[this](const std::string& id, const std::string& name) { _rename(id, name); },
                                 [this](const std::string& id, const std::string& label) { _relabel(id, label); },
                                 [this](const std::string& id) { _delete(id); }},
                                this)) {
    setObjectName(QStringLiteral("historyPage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(screen_);
    // Loads once at construction, so the page shows the stored sessions before any edit is made.
    _reload();
}

// A store operation that fails leaves the page as it is.

void HistoryScreenLoader::_reload() {
    onFinished(this, store_.loadSessions(), [this](const std::vector<SessionRecord>& records) {
        // records_ keeps every loaded record, including those _toEntry leaves out, so records()
        // can hold more items than the screen shows.
        records_ = records;
        std::vector<SessionEntry> entries;
        entries.reserve(records_.size());
        for (const SessionRecord& record : records_) {
            // A record whose completion time cannot be read is left out; the others still show.
            if (auto entry = _toEntry(record)) entries.push_back(std::move(*entry));
        }
        screen_->setEntries(std::move(entries));
        emit reloaded();
    });
}

void HistoryScreenLoader::_delete(const std::string& id) {
    onFinished(this, store_.deleteSession(id), [this] { _reload(); });
}

void HistoryScreenLoader::_update(const std::string& id, std::function<SessionRecord(const SessionRecord&)> change) {
    onFinished(
        this, store_.loadSessions(), [this, id, change = std::move(change)](const std::vector<SessionRecord>& records) {
            auto it = std::find_if(records.begin(), records.end(), [&](const SessionRecord& r) { return r.id == id; });
            // An id no longer among the loaded records writes nothing, and the reload brings the
            // page in line with the file.
            if (it == records.end()) return _reload();
            // change is applied to the record just read, not to records_, so fields written since
            // the last reload are kept in the copy that is stored.
            onFinished(this, store_.updateSession(change(*it)), [this] { _reload(); });
        });
}

void HistoryScreenLoader::_rename(const std::string& id, const std::string& name) {
    _update(id, [name](const SessionRecord& r) { return r.copyWith(name); });
}

void HistoryScreenLoader::_relabel(const std::string& id, const std::string& label) {
    _update(id, [label](const SessionRecord& r) { return r.copyWith(std::nullopt, label); });
}

}  // namespace pestrel
