/*
 * Builds the start-up notice. startupNoticeText picks the line from the settings as start-up found
 * them, and StartupNotice shows that line, wrapped and selectable, in a raised rounded bar with an
 * accent stripe and a Dismiss button.
 */
#include "ui/home/startup_notice.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QToolButton>

#include "store/local_store.h"
#include "ui/style/labels.h"
#include "ui/style/theme.h"

namespace pestrel {

QString startupNoticeText(const StartupSettings& settings) {
    // Readable settings give an empty string, meaning no notice. Unreadable ones name the
    // kept-aside file when there is one, and otherwise say the defaults are used.
    if (!settings.unreadable) return {};
    if (!settings.keptAside.isEmpty())
        return StartupNotice::tr("Settings could not be read and were kept aside as %1.").arg(settings.keptAside);
    return StartupNotice::tr("Settings could not be read; the defaults are used.");
}

StartupNotice::StartupNotice(const QString& text, QWidget* parent) : QWidget(parent), text_(text) {
    setObjectName(QStringLiteral("startupNotice"));
    setAccessibleName(text);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(14, 6, 6, 6);
    layout->setSpacing(8);
    // Wrapped rather than elided: the name the file was kept under comes last and is the part that matters.
    auto* label = wrappedLabel(text, Theme::textPrimary);
    label->setObjectName(QStringLiteral("startupNoticeText"));
    label->setAccessibleName(text);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(label, 1);
    auto* dismiss = new QToolButton;
    dismiss->setObjectName(QStringLiteral("startupNoticeDismiss"));
    dismiss->setText(tr("Dismiss"));
    dismiss->setAccessibleName(tr("Dismiss"));
    dismiss->setCursor(Qt::PointingHandCursor);
    dismiss->setAutoRaise(true);
    // Dismiss only hides the widget; it stays in its parent.
    connect(dismiss, &QToolButton::clicked, this, &QWidget::hide);
    layout->addWidget(dismiss);
}

void StartupNotice::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Theme::surfaceRaised);
    // The half-pixel inset keeps the antialiased edge inside the widget. The 4-pixel accent stripe
    // on the left is painted over it afterwards.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    p.setBrush(Theme::accent);
    p.drawRoundedRect(QRectF(0, 0, 4, height()), 2, 2);
}

}  // namespace pestrel
