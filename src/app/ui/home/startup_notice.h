#pragma once

// One notice over the home screen that tells what start-up had to do about a damaged file (the settings could not be
// read and were kept aside). It stays while the home screen is shown, until it is dismissed or the user moves on.

#include <QString>
#include <QWidget>

namespace pestrel {

struct StartupSettings;

// The line for the settings as start-up found them; empty when there is nothing to say.
QString startupNoticeText(const StartupSettings& settings);

class StartupNotice final : public QWidget {
    Q_OBJECT
public:
    explicit StartupNotice(const QString& text, QWidget* parent = nullptr);
    QString text() const { return text_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
};

}  // namespace pestrel
