/*
 * Builds a page's title bar as one parentless widget: a back tool button followed by the title
 * label in a horizontal row. The object names "pageBar", "backButton" and "pageTitle" let the
 * style sheet and tests find each part. The caller owns the returned widget.
 */
#include "ui/style/page_bar.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QTransform>

#include "ui/style/icons.h"
#include "ui/style/labels.h"
#include "ui/style/theme.h"

namespace pestrel {

QWidget* makePageBar(const QString& title, std::function<void()> onBack) {
    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("pageBar"));
    auto* row = new QHBoxLayout(bar);
    // The right margin is larger than the left because the button's own padding already spaces it
    // from the edge.
    row->setContentsMargins(4, 4, 12, 4);
    row->setSpacing(6);
    auto* back = new QToolButton(bar);
    back->setObjectName(QStringLiteral("backButton"));
    back->setAccessibleName(QCoreApplication::translate("pestrel::PageBar", "Back"));
    back->setToolTip(QCoreApplication::translate("pestrel::PageBar", "Back"));
    back->setAutoRaise(true);
    back->setIconSize(QSize(22, 22));
    // The arrow points the way back: to the left, or to the right where text runs from right to left.
    const QIcon arrow = makeIcon(IconKind::back, Theme::textPrimary);
    // Mirroring renders the arrow once at 22 px and the bar's device pixel ratio, then flips it
    // horizontally. The direction is read only here, so a later layout-direction change does not
    // flip the icon.
    back->setIcon(
        QApplication::isRightToLeft()
            ? QIcon(arrow.pixmap(QSize(22, 22), bar->devicePixelRatioF()).transformed(QTransform().scale(-1, 1)))
            : arrow);
    // onBack is moved into the lambda, and the connection ends with the bar. An empty function
    // makes the click do nothing.
    QObject::connect(back, &QToolButton::clicked, bar, [onBack = std::move(onBack)] {
        if (onBack) onBack();
    });
    row->addWidget(back);
    auto* label = plainLabel(title, bar);
    label->setObjectName(QStringLiteral("pageTitle"));
    // 20 px demi-bold, so the title stays the same size whatever the default font size is.
    label->setFont(pixelSizedFont(label->font(), 20, QFont::DemiBold));
    label->setAccessibleName(title);
    // Stretch 1 gives the title all the spare width, which keeps the button at its natural size at
    // the start of the row.
    row->addWidget(label, 1);
    return bar;
}

}  // namespace pestrel
