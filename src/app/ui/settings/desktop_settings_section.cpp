#include "ui/settings/desktop_settings_section.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

#include "ui/style/labels.h"
#include "ui/style/theme.h"

namespace pestrel {

QString formatAwayThreshold(std::int64_t seconds) {
    if (seconds <= 0) return QStringLiteral("Off");
    if (seconds % 60 == 0) return QStringLiteral("%1 min").arg(seconds / 60);
    return QStringLiteral("%1 s").arg(seconds);
}

namespace {

QCheckBox* makeCheckBox(const QString& text, bool checked, QWidget* parent) {
    auto* box = new QCheckBox(text, parent);
    box->setAccessibleName(text);
    box->setChecked(checked);
    box->setFocusPolicy(Qt::StrongFocus);
    styleText(box, Theme::textPrimary, 12, QFont::Medium);
    return box;
}

}  // namespace

DesktopSettingsSection::DesktopSettingsSection(Values values, Callbacks callbacks, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("desktopSettingsSection"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 6, 0, 0);
    layout->setSpacing(10);
    auto* heading = textLabel(QStringLiteral("Desktop"), Theme::textPrimary, 16, QFont::DemiBold);
    heading->setAccessibleName(heading->text());
    layout->addWidget(heading);

    notifications_ = makeCheckBox(QStringLiteral("Notifications"), values.notifications, this);
    notifications_->setObjectName(QStringLiteral("notificationsCheck"));
    notifications_->setToolTip(QStringLiteral("When a focus window or a rest ends while Pestrel is in the background"));
    layout->addWidget(notifications_);

    if (values.awayDetectable) {
        auto* awayRow = new QHBoxLayout;
        awayRow->setSpacing(8);
        auto* awayLabel = textLabel(QStringLiteral("Pause when away for"), Theme::textPrimary, 12, QFont::Medium);
        awayRow->addWidget(awayLabel);
        awayRow->addStretch(1);
        away_ = new QComboBox(this);
        away_->setObjectName(QStringLiteral("awayThresholdCombo"));
        away_->setAccessibleName(QStringLiteral("Pause when away for"));
        away_->setFocusPolicy(Qt::StrongFocus);
        std::vector<std::int64_t> offered(std::begin(kThresholds), std::end(kThresholds));
        const std::int64_t current = std::max<std::int64_t>(0, values.awayAfterSeconds);
        if (std::find(offered.begin(), offered.end(), current) == offered.end()) {
            offered.insert(std::upper_bound(offered.begin(), offered.end(), current), current);
        }
        for (std::int64_t seconds : offered) away_->addItem(formatAwayThreshold(seconds), QVariant::fromValue(seconds));
        away_->setCurrentIndex(away_->findData(QVariant::fromValue(current)));
        awayLabel->setBuddy(away_);
        awayRow->addWidget(away_);
        layout->addLayout(awayRow);
    } else {
        auto* note = textLabel(QStringLiteral("This desktop does not tell Pestrel when you are away."),
                               Theme::textSecondary, 12, QFont::Normal);
        note->setObjectName(QStringLiteral("awayUnavailableNote"));
        note->setAccessibleName(note->text());
        note->setWordWrap(true);
        layout->addWidget(note);
    }

    keepInPanel_ = makeCheckBox(QStringLiteral("Keep running in the panel"), values.keepInPanel, this);
    keepInPanel_->setObjectName(QStringLiteral("keepInPanelCheck"));
    keepInPanel_->setToolTip(QStringLiteral("Closing the window during a session leaves it running in the panel"));
    layout->addWidget(keepInPanel_);

    offerExtend_ = makeCheckBox(QStringLiteral("Offer \u201c+5 min\u201d while focus runs"), values.offerExtend, this);
    offerExtend_->setObjectName(QStringLiteral("offerExtendCheck"));
    offerExtend_->setToolTip(
        QStringLiteral("On the home screen, in the panel menu and in a notification a minute before focus ends"));
    layout->addWidget(offerExtend_);

    music_ = makeCheckBox(QStringLiteral("Pause music during rests"), values.musicFollowsSegments, this);
    music_->setObjectName(QStringLiteral("musicFollowsSegmentsCheck"));
    music_->setToolTip(
        QStringLiteral("Music players that are playing pause when a rest begins and play again when focus returns"));
    layout->addWidget(music_);

    doNotDisturb_ = makeCheckBox(QStringLiteral("Do not disturb while focus runs"), values.doNotDisturb, this);
    doNotDisturb_->setObjectName(QStringLiteral("doNotDisturbCheck"));
    doNotDisturb_->setToolTip(QStringLiteral("Other programs' notifications wait while a focus window runs"));
    layout->addWidget(doNotDisturb_);
    if (!values.doNotDisturbReachable) {
        doNotDisturb_->setEnabled(false);
        auto* note = textLabel(QStringLiteral("This desktop has no do-not-disturb Pestrel can reach."),
                               Theme::textSecondary, 11, QFont::Normal);
        note->setObjectName(QStringLiteral("doNotDisturbNote"));
        note->setAccessibleName(note->text());
        note->setWordWrap(true);
        layout->addWidget(note);
    }

    pauseOnSuspend_ = makeCheckBox(QStringLiteral("Pause when the computer sleeps"), values.pauseOnSuspend, this);
    pauseOnSuspend_->setObjectName(QStringLiteral("pauseOnSuspendCheck"));
    pauseOnSuspend_->setToolTip(QStringLiteral("A focus window pauses as the computer goes to sleep"));
    layout->addWidget(pauseOnSuspend_);

    connect(notifications_, &QCheckBox::toggled, this, [f = callbacks.notificationsChanged](bool on) {
        if (f) f(on);
    });
    connect(keepInPanel_, &QCheckBox::toggled, this, [f = callbacks.keepInPanelChanged](bool on) {
        if (f) f(on);
    });
    connect(offerExtend_, &QCheckBox::toggled, this, [f = callbacks.offerExtendChanged](bool on) {
        if (f) f(on);
    });
    connect(music_, &QCheckBox::toggled, this, [f = callbacks.musicFollowsSegmentsChanged](bool on) {
        if (f) f(on);
    });
    connect(doNotDisturb_, &QCheckBox::toggled, this, [f = callbacks.doNotDisturbChanged](bool on) {
        if (f) f(on);
    });
    connect(pauseOnSuspend_, &QCheckBox::toggled, this, [f = callbacks.pauseOnSuspendChanged](bool on) {
        if (f) f(on);
    });
    if (away_) {
        connect(away_, &QComboBox::currentIndexChanged, this, [this, f = callbacks.awayAfterChanged](int index) {
            if (f && index >= 0) f(away_->itemData(index).toLongLong());
        });
    }
}

}  // namespace pestrel
