#pragma once

// Desktop notifications through the session's notification service (org.freedesktop.Notifications). Each new
// notification replaces Pestrel's previous one, so a desktop never piles them up. Calls never wait and never
// fail loudly: without a service nothing is shown and nothing is reported.

#include <QObject>
#include <QString>

#include <vector>

namespace pestrel {

class DesktopNotifier final : public QObject {
    Q_OBJECT
public:
    // An action button: `key` comes back through `actionInvoked`, `label` is what the button says.
    struct Action {
        QString key;
        QString label;
    };
    // The key of the action a service invokes when the notification itself is clicked.
    static constexpr const char* kDefaultAction = "default";

    explicit DesktopNotifier(QObject* parent = nullptr);

    // Shows `summary` and `body`; `actions` are offered where the service shows actions. An `urgent` one is sent
    // with critical urgency, which most desktops show even while their do-not-disturb holds the others back.
    void notify(const QString& summary, const QString& body, const std::vector<Action>& actions, bool urgent = false);
    // Withdraws the notification shown last, if it is still there.
    void withdraw();

signals:
    // The user chose `key` on Pestrel's current notification.
    void actionInvoked(const QString& key);

private slots:
    void onActionInvoked(uint id, const QString& key);
    void onClosed(uint id, uint reason);

private:
    uint current_ = 0;  // the service's id of the notification shown last; 0: none
    bool actionsSupported_ = true;
    bool bodyMarkup_ = false;  // the service reads the body as markup: names in it are escaped
};

}  // namespace pestrel
