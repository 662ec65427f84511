#pragma once

// The login manager's word that the computer is about to sleep: logind's PrepareForSleep(true) on the system bus
// pauses running focus as of that moment. Pestrel takes no lock that would hold the sleep back, so the word may
// be read only after the wake; the session then finds the sleep on its clocks and pauses as of the last count
// before it. Without a system bus or a login manager nothing is heard, and the clocks alone tell.

#include <QObject>

namespace pestrel {

class SessionRunner;

class SleepWatch final : public QObject {
    Q_OBJECT
public:
    // `session` outlives the watch.
    explicit SleepWatch(SessionRunner& session, QObject* parent = nullptr);
    ~SleepWatch() override;

    // Whether the system bus could be asked for the login manager's signal.
    bool listening() const { return listening_; }

private slots:
    void onPrepareForSleep(bool sleeping);

private:
    SessionRunner& session_;
    bool listening_ = false;
};

}  // namespace pestrel
