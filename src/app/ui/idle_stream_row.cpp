/*
 * A centred row of three flat buttons (focus length, rest length, window count) separated by dots.
 * Each button's click calls a TimerScreenState member function, passed in as a pointer-to-member.
 * The row rebuilds its texts and its visibility from that state on every changed signal, so it
 * keeps no values of its own. state_ is a reference, so the state must outlive the row.
 */
#include "ui/idle_stream_row.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "ui/theme.h"
#include "ui/timer_screen_state.h"
#include "ui/value_dialogs.h"

namespace pestrel {

IdleStreamRow::IdleStreamRow(TimerScreenState& state, QWidget* parent) : QWidget(parent), state_(state) {
    setObjectName(QStringLiteral("idleRow"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addStretch(1);
    // Each call makes a new label, because one widget can sit in a layout only once and the row
    // needs two dots.
    const auto dot = [this] {
        auto* l = new QLabel(QStringLiteral(" \u00B7 "), this);
        l->setStyleSheet(QStringLiteral("color: %1; font-weight: 700;").arg(PRTheme::textMuted.name()));
        return l;
    };
    focus_ = idleStat(QStringLiteral("idleFocus"), &TimerScreenState::editFocusDuration);
    rest_ = idleStat(QStringLiteral("idleRest"), &TimerScreenState::editRestDuration);
    windows_ = idleStat(QStringLiteral("idleWindows"), &TimerScreenState::editWindowCount);
    row->addWidget(focus_);
    row->addWidget(dot());
    row->addWidget(rest_);
    row->addWidget(dot());
    row->addWidget(windows_);
    row->addStretch(1);
    connect(&state_, &TimerScreenState::changed, this, &IdleStreamRow::refresh);
    // Filled in at once, so the texts are right before the first changed signal arrives.
    refresh();
}

QPushButton* IdleStreamRow::idleStat(const QString& objectName, void (TimerScreenState::*action)()) {
    auto* b = new QPushButton(this);
    b->setObjectName(objectName);
    b->setFlat(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: %1; font-weight: 700;"
                                    " font-size: 10pt; padding: 2px 6px; border-radius: 6px; }"
                                    "QPushButton:hover, QPushButton:pressed { background: %2; color: %3; }"
                                    "QPushButton:focus { border: 2px solid %3; padding: 0px 4px; }")
                         .arg(PRTheme::textSecondary.name(), PRTheme::surfaceRaised.name(), PRTheme::accent.name()));
    // The click runs the given member on the shared state, for example editWindowCount. The row
    // only shows the result after the state emits changed.
    connect(b, &QPushButton::clicked, this, [this, action] { (state_.*action)(); });
    return b;
}

QString IdleStreamRow::windowsLabel(int windows) {
    // Only 1 takes the singular. 0 gives "× 0 windows" and 3 gives "× 3 windows".
    return windows == 1 ? QStringLiteral("\u00D7 1 window") : QStringLiteral("\u00D7 %1 windows").arg(windows);
}

void IdleStreamRow::refresh() {
    // Shown only while the state is idle and has no saved stream.
    setVisible(state_.isIdle() && !state_.savedStream());
    const auto set = [](QPushButton* b, const QString& text) {
        b->setText(text);
        // The accessible name follows the text, so a screen reader announces the current value and
        // not a stale one.
        b->setAccessibleName(text);
    };
    set(focus_, QStringLiteral("Focus ") + formatMinutesLabel(state_.idleFocusLength()));
    set(rest_, QStringLiteral("Rest ") + formatMinutesLabel(state_.idleRestLength()));
    set(windows_, windowsLabel(state_.idleWindows()));
}

}  // namespace pestrel
