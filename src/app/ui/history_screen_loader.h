#pragma once

#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include "store/session_record.h"

namespace pestrel {

class HistoryScreen;
class LocalStore;

// The history page with its store work: loads the records when shown and again after each rename, relabel or
// delete. It reads the file afresh for every operation and never watches it.
class HistoryScreenLoader final : public QWidget {
    Q_OBJECT
public:
    explicit HistoryScreenLoader(LocalStore& store, QWidget* parent = nullptr);

    HistoryScreen* screen() const { return screen_; }
    // The records as last loaded, in file order.
    const std::vector<SessionRecord>& records() const { return records_; }

    // Loads the records and shows them.
    void _reload();
    // Deletes the record, then reloads.
    void _delete(const std::string& id);
    // Renames the record when it is still there, then reloads; a failed write ends without a reload.
    void _rename(const std::string& id, const std::string& name);
    // Relabels the record in the same way.
    void _relabel(const std::string& id, const std::string& label);

signals:
    // A load finished and its records are shown.
    void reloaded();

private:
    void _update(const std::string& id, std::function<SessionRecord(const SessionRecord&)> change);

    LocalStore& store_;
    HistoryScreen* screen_;
    std::vector<SessionRecord> records_;
};

}  // namespace pestrel
