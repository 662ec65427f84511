/*
 * Draws each panel state as vector shapes and runs the tray icon with its menu. `drawState` paints
 * one state into the largest square centred in a box. `PanelIconEngine` calls it at whatever size
 * is asked for, and `panelIcon` wraps such an engine in a QIcon. `PanelIcon` owns the tray icon
 * and a menu whose entries emit its signals, and `update` sets the icon, the tooltip and which
 * entries apply, touching the tray only for what changed.
 */
#include "presence/panel_icon.h"

#include <QAction>
#include <QIconEngine>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QSystemTrayIcon>

#include "ui/style/theme.h"

namespace pestrel {

namespace {

const QColor kReady{0x9A, 0xA4, 0xB2};
const QColor kRest{0x5A, 0xA9, 0xFF};

void drawState(QPainter& p, const QRectF& box, PanelState state) {
    p.setRenderHint(QPainter::Antialiasing);
    // Every shape is sized from `s`, the shorter side of `box`, and placed in the square `r`
    // centred in it: a 22×16 box draws in a 16×16 square starting 3 from its left edge.
    const qreal s = std::min(box.width(), box.height());
    const QRectF r(box.center().x() - s / 2, box.center().y() - s / 2, s, s);
    // The ring's pen grows with the icon but is never thinner than 1.5: at s = 16 it is 2, at s =
    // 8 it would be 1 and 1.5 is used.
    const qreal line = std::max<qreal>(1.5, s / 8);
    switch (state) {
    case PanelState::ready: {
        p.setPen(QPen(kReady, line));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(r.adjusted(line, line, -line, -line));
        break;
    }
    case PanelState::focusOnTask: {
        p.setPen(QPen(Theme::background, std::max<qreal>(1, s / 16)));
        p.setBrush(Theme::positive);
        p.drawEllipse(r.adjusted(s / 16, s / 16, -s / 16, -s / 16));
        break;
    }
    case PanelState::focusOffTask: {
        QPainterPath triangle;
        // The corners are fractions of `s`, so the triangle keeps its shape at every size: apex
        // 0.06 s below the top, base 0.1 s above the bottom and 0.04 s in from each side.
        triangle.moveTo(r.center().x(), r.top() + s * 0.06);
        triangle.lineTo(r.right() - s * 0.04, r.bottom() - s * 0.1);
        triangle.lineTo(r.left() + s * 0.04, r.bottom() - s * 0.1);
        triangle.closeSubpath();
        p.setPen(QPen(Theme::background, std::max<qreal>(1, s / 16), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Theme::negative);
        p.drawPath(triangle);
        // The exclamation mark, so the state reads without colour.
        p.setPen(Qt::NoPen);
        p.setBrush(Theme::background);
        // The bar runs from 0.34 s to 0.62 s below the top and the dot from 0.68 s to 0.79 s, both
        // 0.11 s wide and centred; at s = 22 that is about 2.4 px.
        const qreal w = s * 0.11;
        p.drawRoundedRect(QRectF(r.center().x() - w / 2, r.top() + s * 0.34, w, s * 0.28), w / 2, w / 2);
        p.drawEllipse(QRectF(r.center().x() - w / 2, r.top() + s * 0.68, w, w));
        break;
    }
    case PanelState::rest: {
        QPainterPath moon;
        moon.addEllipse(r.adjusted(s * 0.08, s * 0.08, -s * 0.08, -s * 0.08));
        QPainterPath bite;
        // The bite is the moon's own circle moved 0.3 s right and 0.18 s up, so subtracting it
        // leaves a crescent open towards the upper right.
        bite.addEllipse(r.adjusted(s * 0.08, s * 0.08, -s * 0.08, -s * 0.08).translated(s * 0.3, -s * 0.18));
        p.setPen(Qt::NoPen);
        p.setBrush(kRest);
        p.drawPath(moon.subtracted(bite));
        break;
    }
    case PanelState::paused: {
        p.setPen(Qt::NoPen);
        p.setBrush(Theme::accent);
        // Two bars, each 0.26 s wide and 0.76 s high, sit 0.07 s either side of the centre (a gap
        // of 0.14 s) and are centred vertically, 0.12 s from the top.
        const qreal w = s * 0.26;
        const qreal h = s * 0.76;
        const qreal top = r.top() + (s - h) / 2;
        p.drawRoundedRect(QRectF(r.center().x() - w - s * 0.07, top, w, h), w / 4, w / 4);
        p.drawRoundedRect(QRectF(r.center().x() + s * 0.07, top, w, h), w / 4, w / 4);
        break;
    }
    }
}

// Draws the state afresh at whatever size the panel renders it, so it stays sharp in any panel height.
class PanelIconEngine final : public QIconEngine {
public:
    explicit PanelIconEngine(PanelState state) : state_(state) {}
    // save and restore keep `drawState`'s render hint, pen and brush from leaking into the
    // caller's painter.
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override {
        painter->save();
        drawState(*painter, rect, state_);
        painter->restore();
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        QPixmap pixmap(size);
        // Filled transparent first, so only the drawn shape covers the panel.
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        paint(&p, QRect(QPoint(0, 0), size), mode, state);
        return pixmap;
    }
    // Only the state is kept, so a copy of the icon draws exactly the same.
    QIconEngine* clone() const override { return new PanelIconEngine(state_); }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
        return {QSize(16, 16), QSize(22, 22), QSize(24, 24), QSize(32, 32), QSize(48, 48), QSize(64, 64)};
    }

private:
    PanelState state_;
};

}  // namespace

QIcon panelIcon(PanelState state) {
    return QIcon(new PanelIconEngine(state));
}

// The tray icon is a child of this object; the menu has no parent and is deleted by the
// destructor.
PanelIcon::PanelIcon(QObject* parent) : QObject(parent), tray_(new QSystemTrayIcon(this)), menu_(new QMenu) {
    menu_->setObjectName(QStringLiteral("panelMenu"));
    show_ = menu_->addAction(tr("Show Pestrel"), this, &PanelIcon::showRequested);
    menu_->addSeparator();
    pause_ = menu_->addAction(tr("Pause"), this, &PanelIcon::pauseToggleRequested);
    skip_ = menu_->addAction(tr("Skip"), this, &PanelIcon::skipRequested);
    extend_ = menu_->addAction(tr("+5 min"), this, &PanelIcon::extendRequested);
    abort_ = menu_->addAction(tr("Abort"), this, &PanelIcon::abortRequested);
    menu_->addSeparator();
    quit_ = menu_->addAction(tr("Quit"), this, &PanelIcon::quitRequested);
    tray_->setContextMenu(menu_);
    connect(tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // Only a click or a double-click asks for the window; other activation reasons are left to
        // the tray.
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) emit showRequested();
    });
    // Runs with `iconSet_` still false, so the first icon is set even though `state_` already
    // reads ready.
    update(PanelState::ready, QStringLiteral("Pestrel"), false, false, false);
}

PanelIcon::~PanelIcon() {
    delete menu_;
}

bool PanelIcon::hostAvailable() {
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void PanelIcon::show() {
    tray_->show();
}

void PanelIcon::update(PanelState state, const QString& toolTip, bool sessionActive, bool paused, bool offerExtend) {
    // Setting an icon re-sends it to the panel: only when the state changes.
    if (!iconSet_ || state != state_) tray_->setIcon(panelIcon(state));
    // `iconSet_` covers the first call, where `state_` matches from its initializer but no icon
    // has been sent yet.
    iconSet_ = true;
    state_ = state;
    // Compared first, like the icon, so an unchanged tooltip is not set again.
    if (tray_->toolTip() != toolTip) tray_->setToolTip(toolTip);
    const QString pauseText = paused ? tr("Resume") : tr("Pause");
    if (pause_->text() != pauseText) pause_->setText(pauseText);
    // The enabled states are set on every call; only text, tooltip, icon and visibility are
    // compared first.
    pause_->setEnabled(sessionActive);
    skip_->setEnabled(sessionActive);
    // Shown only while it can act: a menu entry greyed out for most of a session says nothing useful.
    if (extend_->isVisible() != offerExtend) extend_->setVisible(offerExtend);
    abort_->setEnabled(sessionActive);
}

QString PanelIcon::toolTip() const {
    return tray_->toolTip();
}

}  // namespace pestrel
