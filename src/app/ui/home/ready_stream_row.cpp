/*
 * Shows the ready session's focus length, rest length and window count as three flat buttons, and
 * pressing one calls the matching SessionController edit method. refresh runs at construction and
 * again on each changed signal. It rewrites the texts and shows the row only while the controller
 * is ready and has no saved stream.
 */
#include "ui/home/ready_stream_row.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/editors/value_dialogs.h"
#include "ui/home/session_controller.h"
#include "ui/style/adaptive_row.h"
#include "ui/style/labels.h"
#include "ui/style/theme.h"

namespace pestrel {

ReadyStreamRow::ReadyStreamRow(SessionController& controller, QWidget* parent)
    : QWidget(parent), controller_(controller) {
    setObjectName(QStringLiteral("readyRow"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // One line with dots between the values while it fits, else two values to a line, else one.
    auto* row = new AdaptiveRow(2, false, 0);
    column->addWidget(row);
    // Each call makes a new label, because one widget can sit in only one place in a layout and
    // the row needs two separators.
    const auto dot = [] {
        auto* l = plainLabel(QStringLiteral(" \u00B7 "));
        l->setStyleSheet(QStringLiteral("color: %1; font-weight: 700;").arg(Theme::textMuted.name()));
        return l;
    };
    focus_ = readyStat(QStringLiteral("readyFocus"), &SessionController::editFocusDuration);
    rest_ = readyStat(QStringLiteral("readyRest"), &SessionController::editRestDuration);
    windows_ = readyStat(QStringLiteral("readyWindows"), &SessionController::editWindowCount);
    row->addControl(focus_);
    row->addSeparator(dot());
    row->addControl(rest_);
    row->addSeparator(dot());
    row->addControl(windows_);
    connect(&controller_, &SessionController::changed, this, &ReadyStreamRow::refresh);
    refresh();
}

// action is a pointer to a SessionController member that takes no arguments, and the click calls
// it on controller_, so one helper serves all three stats.
QPushButton* ReadyStreamRow::readyStat(const QString& objectName, void (SessionController::*action)()) {
    auto* b = new QPushButton(this);
    b->setObjectName(objectName);
    b->setFlat(true);
    b->setCursor(Qt::PointingHandCursor);
    // The focus rule adds a 2px border and takes 2px of padding off each side, so the text does
    // not move when the ring appears.
    b->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: %1; font-weight: 700;"
                                    " font-size: 10pt; padding: 2px 6px; border-radius: 6px; }"
                                    "QPushButton:hover, QPushButton:pressed { background: %2; color: %3; }"
                                    "QPushButton:focus { border: 2px solid %3; padding: 0px 4px; }")
                         .arg(Theme::textSecondary.name(), Theme::surfaceRaised.name(), Theme::accent.name()));
    connect(b, &QPushButton::clicked, this, [this, action] { (controller_.*action)(); });
    return b;
}

QString ReadyStreamRow::windowsLabel(int windows) {
    // English counts 1 apart; the %n forms carry every language's plural forms.
    return windows == 1 ? tr("\u00D7 1 window") : tr("\u00D7 %n windows", nullptr, windows);
}

void ReadyStreamRow::refresh() {
    // The texts below are rewritten even while the row is hidden, so they are current when it
    // shows again.
    setVisible(controller_.isReady() && !controller_.savedStream());
    const auto set = [](QPushButton* b, const QString& text) {
        b->setText(text);
        // The accessible name follows the visible text, so assistive technology reads the current
        // value.
        b->setAccessibleName(text);
    };
    //: The focus length of the ready session, such as 25 min
    set(focus_, tr("Focus %1").arg(formatMinutesLabel(controller_.readyFocusLength())));
    //: The rest length between focus windows, such as 5 min
    set(rest_, tr("Rest %1").arg(formatMinutesLabel(controller_.readyRestLength())));
    set(windows_, windowsLabel(controller_.readyWindows()));
}

}  // namespace pestrel
