#pragma once

// The desktop's own do-not-disturb, held while a focus segment runs so that other programs' notifications wait.
// Which switch that is depends on the session's notification service: GNOME Shell's "show-banners" setting,
// Plasma's inhibitions, dunst's pause, or xfce4-notifyd's do-not-disturb in xfconf. Other services have none that
// Pestrel can reach, and nothing is held.
//
// A setting that outlives Pestrel (all but Plasma's inhibition, which ends with Pestrel's bus connection) is never
// changed without a way back: the state from before is written to a small file in the data folder first and the
// file is removed once that state is back. A Pestrel that was killed while holding leaves the file, and the next
// start puts that state back. A file that cannot be read stands for the safe state, notifications shown.
//
// Every call blocks, with a short timeout: a release must be done before Pestrel's own notification of a segment's
// end goes out, or the desktop would hold that one back too.

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace pestrel {

// One desktop's do-not-disturb switch.
class DoNotDisturbBackend {
public:
    DoNotDisturbBackend() = default;
    virtual ~DoNotDisturbBackend() = default;
    DoNotDisturbBackend(const DoNotDisturbBackend&) = delete;
    DoNotDisturbBackend& operator=(const DoNotDisturbBackend&) = delete;

    // The name the state file keeps: "gnome", "plasma", "dunst" or "xfce".
    virtual QString name() const = 0;
    // Whether turning it on changes a setting that stays after Pestrel ends, which must then be put back.
    virtual bool outlivesPestrel() const { return true; }
    // Whether the desktop's do-not-disturb is on now; nothing when it cannot be read.
    virtual std::optional<bool> isOn() = 0;
    // Turns it on or off; whether the desktop took it.
    virtual bool set(bool on) = 0;
};

// The backend for the notification service on `bus`, chosen by the name it gives and checked to answer; null when
// there is none or it has no do-not-disturb Pestrel can reach. A service that is not running is not started.
std::unique_ptr<DoNotDisturbBackend> detectDoNotDisturbBackend(const QDBusConnection& bus);
// The backend called `name` (see DoNotDisturbBackend::name), when it answers; null otherwise.
std::unique_ptr<DoNotDisturbBackend> makeDoNotDisturbBackend(const QString& name, const QDBusConnection& bus);
// GNOME's, through GSettings: null when the schema or its key is not installed (do_not_disturb_gnome.cpp).
std::unique_ptr<DoNotDisturbBackend> makeGnomeDoNotDisturb();

class DoNotDisturb final : public QObject {
    Q_OBJECT
public:
    // The file in the data folder that holds the state from before while Pestrel holds a lasting switch.
    static constexpr const char* kStateFileName = "do-not-disturb.json";

    // `stateFolder`: the data folder; empty when there is none, and then no lasting switch is ever changed.
    explicit DoNotDisturb(QString stateFolder, QDBusConnection bus = QDBusConnection::sessionBus(),
                          QObject* parent = nullptr);
    // Releases what is held.
    ~DoNotDisturb() override;

    // Finds the desktop's backend and puts back the state a killed Pestrel left in the state file. Once; later
    // calls do nothing, except that a session without a backend is asked again at the next hold.
    void detect();
    // Whether the desktop has a do-not-disturb Pestrel can reach (detects first).
    bool available();
    bool holding() const { return holding_; }
    // Holds the desktop's do-not-disturb (true) or puts back what was there before (false). Returns when the
    // desktop has answered; only a change of `wanted` does anything.
    void hold(bool wanted);

signals:
    // The answer of detect(), each time it is found out.
    void availabilityKnown(bool available);

private:
    QString statePath() const;
    // Puts back what the state file says (or, when it is damaged, notifications shown) and removes it.
    void restoreLeftState();
    bool writeState(bool before);
    void removeState();
    void release();

    QString stateFolder_;
    QDBusConnection bus_;
    std::unique_ptr<DoNotDisturbBackend> backend_;
    bool detected_ = false;
    bool wanted_ = false;
    bool holding_ = false;
    bool before_ = false;  // the desktop's do-not-disturb before Pestrel held it
};

}  // namespace pestrel
