/*
 * Builds the Desktop settings section from top to bottom in its constructor: a heading, check-box
 * switches, notes where the desktop lacks a feature, and the away-threshold combo. Each control
 * starts from Values, and each change goes straight to the matching Callbacks function, which is
 * moved or copied into its connection. The section keeps only pointers to its controls, for the
 * accessors. The check boxes are a local subclass that wraps its text and reports height for
 * width, so longer translations make the section taller instead of wider.
 */
#include "ui/settings/desktop_settings_section.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

#include "ui/style/labels.h"
#include "ui/style/theme.h"

namespace pestrel {

// Zero or negative seconds give "Off", whole minutes give minutes (180 gives "3 min"), and
// anything else gives seconds (90 gives "90 s"). The int casts feed tr's %n plural forms.
QString formatAwayThreshold(std::int64_t seconds) {
    if (seconds <= 0) return DesktopSettingsSection::tr("Off");
    if (seconds % 60 == 0) return DesktopSettingsSection::tr("%n min", nullptr, int(seconds / 60));
    return DesktopSettingsSection::tr("%n s", nullptr, int(seconds));
}

namespace {

// A check box whose text wraps onto more lines in a narrow sheet (or a language of longer words) instead of
// widening the sheet past the window.
class WrappingCheckBox final : public QCheckBox {
public:
    WrappingCheckBox(const QString& text, QWidget* parent) : QCheckBox(text, parent) {
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        // Height-for-width in the policy is what makes layouts ask heightForWidth when they hand
        // this box a width.
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    QSize sizeHint() const override {
        // The base width is the text on one line, and the height is the height for that width.
        const QSize one = QCheckBox::sizeHint();
        return {one.width(), heightForWidth(one.width())};
    }
    QSize minimumSizeHint() const override {
        // About twelve characters across; the text takes the lines it needs below that.
        const int width = textLeft() + fontMetrics().averageCharWidth() * 12;
        return {width, heightForWidth(width)};
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override {
        // The tall 100000 bound keeps the height from clipping the wrapped text. The width is at
        // least 1, so a box narrower than its indicator still measures.
        const QRect text = fontMetrics().boundingRect(QRect(0, 0, std::max(1, width - textLeft()), 100000),
                                                      Qt::TextWordWrap, this->text());
        // The result never falls below one plain line's height, so the indicator always fits. The
        // 4 adds a little room.
        return std::max(QCheckBox::sizeHint().height(), text.height() + 4);
    }

protected:
    // The whole widget takes clicks, so a tap on any wrapped line toggles the box, not only the
    // style's own hit area.
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }

    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QStyleOptionButton option;
        initStyleOption(&option);
        const QRect indicator = style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, this);
        QStyleOptionButton box = option;
        box.rect = QStyle::visualRect(
            layoutDirection(), rect(),
            QRect(indicator.x(), (height() - indicator.height()) / 2, indicator.width(), indicator.height()));
        style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, &p, this);
        const QRect text = QStyle::visualRect(layoutDirection(), rect(), rect().adjusted(textLeft(), 0, 0, 0));
        // The text colour follows the enabled state, since the text is drawn by hand and not by
        // the style.
        p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
        p.drawText(text, Qt::TextWordWrap | Qt::AlignVCenter | Qt::AlignLeft, this->text());
        if (hasFocus() && option.state & QStyle::State_HasFocus) {
            QStyleOptionFocusRect focus;
            focus.initFrom(this);
            // The focus frame surrounds the text area that is actually drawn.
            focus.rect = text;
            style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &p, this);
        }
    }

private:
    int textLeft() const {
        QStyleOptionButton option;
        initStyleOption(&option);
        // The x where the style starts the text after the indicator. Sizing and painting both use
        // it, so they agree.
        return style()->subElementRect(QStyle::SE_CheckBoxContents, &option, this).left();
    }
};

QCheckBox* makeCheckBox(const QString& text, bool checked, QWidget* parent) {
    auto* box = new WrappingCheckBox(text, parent);
    box->setAccessibleName(text);
    // The box is checked before any connection exists, so its initial state is never reported as a
    // change.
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
    auto* heading = textLabel(tr("Desktop"), Theme::textPrimary, 16, QFont::DemiBold);
    heading->setAccessibleName(heading->text());
    layout->addWidget(heading);

    // A switch: a check box that reports each change at once.
    const auto addSwitch = [this, layout](const QString& text, bool on, const char* name, const QString& toolTip,
                                          std::function<void(bool)> changed) {
        QCheckBox* box = makeCheckBox(text, on, this);
        box->setObjectName(QString::fromLatin1(name));
        box->setToolTip(toolTip);
        layout->addWidget(box);
        // The callback is moved into the connection, and an empty one is skipped. Each toggle
        // reports at once; nothing is kept here.
        connect(box, &QCheckBox::toggled, this, [f = std::move(changed)](bool checked) {
            if (f) f(checked);
        });
        return box;
    };
    const auto addNote = [this, layout](const QString& text, const char* name) {
        auto* note = textLabel(text, Theme::textSecondary, 12, QFont::Normal);
        note->setWordWrap(true);
        note->setObjectName(QString::fromLatin1(name));
        note->setAccessibleName(note->text());
        note->setWordWrap(true);
        layout->addWidget(note);
    };

    // What reaches the user while focus runs, then what Pestrel does around it, then what pauses it.
    notifications_ = addSwitch(tr("Notifications"), values.notifications, "notificationsCheck",
                               tr("When a focus window or a rest ends while Pestrel is in the background"),
                               std::move(callbacks.notificationsChanged));
    doNotDisturb_ = addSwitch(tr("Do not disturb while focus runs"), values.doNotDisturb, "doNotDisturbCheck",
                              tr("Other programs' notifications wait while a focus window runs"),
                              std::move(callbacks.doNotDisturbChanged));
    // The box is still created and keeps its stored value, so doNotDisturbBox is never null. It
    // just cannot be changed.
    if (!values.doNotDisturbReachable) {
        doNotDisturb_->setEnabled(false);
        addNote(tr("This desktop has no do-not-disturb Pestrel can reach."), "doNotDisturbNote");
    }
    keepInPanel_ = addSwitch(tr("Keep running in the panel"), values.keepInPanel, "keepInPanelCheck",
                             tr("Closing the window during a session leaves it running in the panel"),
                             std::move(callbacks.keepInPanelChanged));
    offerExtend_ =
        addSwitch(tr("Offer \u201c+5 min\u201d while focus runs"), values.offerExtend, "offerExtendCheck",
                  tr("On the home screen, in the panel menu and in a notification a minute before focus ends"),
                  std::move(callbacks.offerExtendChanged));
    music_ = addSwitch(tr("Pause music during rests"), values.musicFollowsSegments, "musicFollowsSegmentsCheck",
                       tr("Music players that are playing pause when a rest begins and play again when focus returns"),
                       std::move(callbacks.musicFollowsSegmentsChanged));

    if (values.awayDetectable) {
        auto* awayRow = new QHBoxLayout;
        awayRow->setSpacing(8);
        auto* awayLabel = textLabel(tr("Pause when away for"), Theme::textPrimary, 12, QFont::Medium);
        awayLabel->setWordWrap(true);
        awayRow->addWidget(awayLabel, 1);
        away_ = new QComboBox(this);
        away_->setObjectName(QStringLiteral("awayThresholdCombo"));
        away_->setAccessibleName(tr("Pause when away for"));
        away_->setFocusPolicy(Qt::StrongFocus);
        // The offered list starts sorted from kThresholds. A negative stored value counts as 0
        // ("Off").
        std::vector<std::int64_t> offered(std::begin(kThresholds), std::end(kThresholds));
        const std::int64_t current = std::max<std::int64_t>(0, values.awayAfterSeconds);
        if (std::find(offered.begin(), offered.end(), current) == offered.end()) {
            // A stored value that is not offered goes in at its sorted place. Example: 90 lands
            // between 60 and 120.
            offered.insert(std::upper_bound(offered.begin(), offered.end(), current), current);
        }
        for (std::int64_t seconds : offered) away_->addItem(formatAwayThreshold(seconds), QVariant::fromValue(seconds));
        // findData always finds current, because the steps above put it in the list.
        away_->setCurrentIndex(away_->findData(QVariant::fromValue(current)));
        awayLabel->setBuddy(away_);
        awayRow->addWidget(away_);
        layout->addLayout(awayRow);
        // The connection is made after the initial selection, so that selection is not reported.
        // An index of -1, as on clearing, reports nothing.
        connect(away_, &QComboBox::currentIndexChanged, this, [this, f = callbacks.awayAfterChanged](int index) {
            if (f && index >= 0) f(away_->itemData(index).toLongLong());
        });
    } else {
        // Here away_ stays null, and awayBox returns null.
        addNote(tr("This desktop does not tell Pestrel when you are away."), "awayUnavailableNote");
    }
    pauseOnSuspend_ = addSwitch(tr("Pause when the computer sleeps"), values.pauseOnSuspend, "pauseOnSuspendCheck",
                                tr("A focus window pauses as the computer goes to sleep"),
                                std::move(callbacks.pauseOnSuspendChanged));
}

}  // namespace pestrel
