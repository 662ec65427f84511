#include "ui/style/theme.h"

#include <QApplication>
#include <QEasingCurve>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSettings>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <utility>

#include "toolkit/widgets/modal_dialog.h"
#include "ui/style/display_text.h"
#include "ui/style/fonts.h"

namespace pestrel {

namespace {

std::function<bool()>& animationsOffQuery() {
    static std::function<bool()> query;
    return query;
}

// Whether focus is being shown: after a key press, or after the focus arrived by Tab, Backtab or a shortcut, the
// focused control draws its ring; a mouse or touch press hides it again. So the focus that a window hands to its
// first control on activation, or that a click leaves behind, draws no ring until the keyboard is used.
class FocusHighlight final : public QObject {
public:
    static FocusHighlight& instance() {
        static auto* highlight = [] {
            auto* h = new FocusHighlight;
            if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(h);
            return h;
        }();
        return *highlight;
    }

    bool keyboard() const { return keyboard_; }

protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        switch (event->type()) {
        case QEvent::KeyPress: setKeyboard(true); break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::TouchBegin:
        case QEvent::TabletPress: setKeyboard(false); break;
        case QEvent::FocusIn: {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason)
                setKeyboard(true);
            break;
        }
        default: break;
        }
        return false;
    }

private:
    void setKeyboard(bool keyboard) {
        if (keyboard == keyboard_) return;
        keyboard_ = keyboard;
        if (QWidget* focused = QApplication::focusWidget()) focused->update();
    }

    bool keyboard_ = false;
};

QColor withOpacity(QColor color, qreal opacity) {
    color.setAlphaF(opacity);
    return color;
}

QFont labelFont(const QFont& base, qreal points, QFont::Weight weight) {
    QFont font = base;
    font.setPointSizeF(points);
    font.setWeight(weight);
    return font;
}

// The outline of `rect` with corner radius `radius`, shrunk by `inset` on every side (radius shrinks with it).
QPainterPath roundedPath(QRectF rect, qreal radius, qreal inset) {
    QPainterPath path;
    const QRectF r = rect.adjusted(inset, inset, -inset, -inset);
    const qreal rr = std::max<qreal>(0, radius - inset);
    path.addRoundedRect(r, rr, rr);
    return path;
}

// Strokes a line of `side` just inside `rect` shrunk by `inset`.
void strokeInside(QPainter& painter, QRectF rect, qreal radius, qreal inset, const BorderSide& side) {
    if (side.width <= 0 || side.color.alpha() == 0) return;
    const qreal half = side.width / 2.0;
    painter.setPen(QPen(side.color, side.width));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(roundedPath(rect, radius, inset + half));
}

}  // namespace

// --- Theme ---------------------------------------------------------------------------------------------------

QColor Theme::modeColor(FeedbackMode mode) {
    switch (mode) {
    case FeedbackMode::taunt: return QColor(0xFF, 0x6B, 0x4A);
    case FeedbackMode::encourage: return QColor(0x58, 0xB7, 0xFF);
    case FeedbackMode::drill: return QColor(0xA3, 0xB1, 0x8A);
    case FeedbackMode::explicit_: return QColor(0xC2, 0x25, 0x5C);
    }
    return accent;
}

QString Theme::modeLabel(FeedbackMode mode) {
    switch (mode) {
    case FeedbackMode::taunt: return QStringLiteral("TAUNT");
    case FeedbackMode::encourage: return QStringLiteral("ENCOURAGE");
    case FeedbackMode::drill: return QStringLiteral("DRILL");
    case FeedbackMode::explicit_: return QStringLiteral("EXPLICIT");
    }
    return {};
}

QString Theme::modeFamily(FeedbackMode mode) {
    switch (mode) {
    case FeedbackMode::taunt:
    case FeedbackMode::explicit_: return displayFontFamily(QStringLiteral("PassionOne"));
    case FeedbackMode::encourage: return displayFontFamily(QStringLiteral("Fredoka"));
    case FeedbackMode::drill: return displayFontFamily(QStringLiteral("BigShouldersStencil"));
    }
    return {};
}

BorderSide Theme::focusRingSide(const QWidget* control, BorderSide restSide) {
    return hasKeyboardFocus(control) ? BorderSide{accent, 2} : restSide;
}

bool Theme::hasKeyboardFocus(const QWidget* control) {
    return control != nullptr && control->hasFocus() && FocusHighlight::instance().keyboard();
}

std::chrono::milliseconds Theme::motionDurationFor(const QWidget* /*context*/) {
    const auto& query = animationsOffQuery();
    const bool off = query ? query() : desktopAnimationsOff();
    return off ? std::chrono::milliseconds(0) : std::chrono::milliseconds(200);
}

void Theme::setAnimationsOffQuery(std::function<bool()> query) {
    animationsOffQuery() = std::move(query);
}

bool Theme::desktopAnimationsOff() {
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    for (const char* toolkit : {"gtk-4.0", "gtk-3.0"}) {
        const QSettings ini(config + QLatin1Char('/') + QLatin1String(toolkit) + QStringLiteral("/settings.ini"),
                            QSettings::IniFormat);
        const QVariant value = ini.value(QStringLiteral("Settings/gtk-enable-animations"));
        if (!value.isValid()) continue;
        const QString text = value.toString().trimmed().toLower();
        return text == QLatin1String("false") || text == QLatin1String("0") || text == QLatin1String("no") ||
               text == QLatin1String("off");
    }
    return false;
}

// --- Countdown ---------------------------------------------------------------------------------------------------

qreal CountdownStyle::digitCellWidth() const {
    const QFontMetricsF metrics(font);
    qreal widest = 0;
    for (char digit = '0'; digit <= '9'; ++digit)
        widest = std::max(widest, metrics.horizontalAdvance(QLatin1Char(digit)));
    return widest;
}

qreal CountdownStyle::advance(const QString& text) const {
    const QFontMetricsF metrics(font);
    const qreal cell = digitCellWidth();
    qreal width = 0;
    for (const QChar c : text) width += c.isDigit() ? cell : metrics.horizontalAdvance(c);
    return width;
}

std::vector<std::pair<QChar, QPointF>> CountdownStyle::layout(QPointF baselineOrigin, const QString& text) const {
    const QFontMetricsF metrics(font);
    const qreal cell = digitCellWidth();
    std::vector<std::pair<QChar, QPointF>> placed;
    placed.reserve(static_cast<std::size_t>(text.size()));
    qreal x = baselineOrigin.x();
    for (const QChar c : text) {
        const qreal own = metrics.horizontalAdvance(c);
        if (c.isDigit()) {
            placed.emplace_back(c, QPointF(x + (cell - own) / 2, baselineOrigin.y()));
            x += cell;
        } else {
            placed.emplace_back(c, QPointF(x, baselineOrigin.y()));
            x += own;
        }
    }
    return placed;
}

void CountdownStyle::draw(QPainter& painter, QPointF baselineOrigin, const QString& text) const {
    painter.save();
    painter.setFont(font);
    painter.setPen(color);
    for (const auto& [c, at] : layout(baselineOrigin, text)) painter.drawText(at, QString(c));
    painter.restore();
}

CountdownStyle countdownStyle(FeedbackMode mode) {
    QFont font(Theme::modeFamily(mode));
    font.setWeight(QFont::Bold);
    return CountdownStyle{Theme::accent, font};
}

// --- Control -----------------------------------------------------------------------------------------------------

Control::Control(const QString& label, std::function<void()> onPressed, QWidget* parent) : QAbstractButton(parent) {
    FocusHighlight::instance();
    setText(label);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (onPressed_) onPressed_();
    });
    setOnPressed(std::move(onPressed));
}

void Control::setOnPressed(std::function<void()> onPressed) {
    onPressed_ = std::move(onPressed);
    setEnabled(static_cast<bool>(onPressed_));
    setCursor(onPressed_ ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

QSize Control::sizeHint() const {
    const ControlLook l = look();
    const QFontMetrics metrics(font());
    int contentWidth = metrics.horizontalAdvance(text());
    int contentHeight = metrics.height();
    if (!icon().isNull()) {
        contentWidth += iconSize().width() + 8;
        contentHeight = std::max(contentHeight, iconSize().height());
    }
    const int width = contentWidth + l.padding.left() + l.padding.right();
    const int height = contentHeight + l.padding.top() + l.padding.bottom();
    return QSize(std::max(width, l.minimum.width()), std::max(height, l.minimum.height()));
}

QSize Control::minimumSizeHint() const {
    return sizeHint();
}

void Control::paintEvent(QPaintEvent* /*event*/) {
    const ControlLook l = look();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    const qreal radius = l.radius < 0 ? bounds.height() / 2 : l.radius;

    painter.setPen(Qt::NoPen);
    painter.setBrush(l.fill);
    painter.drawPath(roundedPath(bounds, radius, 0));
    strokeInside(painter, bounds, radius, 0, l.border);
    strokeInside(painter, bounds, radius, l.border.width, l.separator);

    const QFontMetrics metrics(font());
    const int textWidth = metrics.horizontalAdvance(text());
    const bool hasIcon = !icon().isNull();
    const int contentWidth = textWidth + (hasIcon ? iconSize().width() + 8 : 0);
    const QRect content = rect().marginsRemoved(l.padding);
    int x = content.left() + std::max(0, (content.width() - contentWidth) / 2);
    if (hasIcon) {
        const QPixmap pixmap =
            icon().pixmap(iconSize(), devicePixelRatioF(), isEnabled() ? QIcon::Normal : QIcon::Disabled);
        painter.drawPixmap(QPoint(x, rect().center().y() - iconSize().height() / 2 + 1), pixmap);
        x += iconSize().width() + 8;
    }
    painter.setFont(font());
    painter.setPen(l.text);
    // Elided only when the control is given less room than its label needs.
    const int room = content.right() - x + 1;
    const QRect textRect(x, 0, std::max(room, textWidth), height());
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
                     textWidth <= room ? text() : metrics.elidedText(text(), Qt::ElideRight, room));
}

void Control::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !event->isAutoRepeat()) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

// --- Buttons -------------------------------------------------------------------------------------------------------

void ExpandingControl::setExpand(bool expand) {
    expand_ = expand;
    setSizePolicy(expand ? QSizePolicy::Expanding : QSizePolicy::Preferred, QSizePolicy::Fixed);
}

PrimaryButton::PrimaryButton(const QString& label, std::function<void()> onPressed, QWidget* parent)
    : ExpandingControl(label, std::move(onPressed), parent) {
    setFont(labelFont(font(), 16, QFont::DemiBold));
    setIconSize(QSize(18, 18));
}

ControlLook PrimaryButton::look() const {
    ControlLook l;
    l.fill = isEnabled() ? Theme::accent : withOpacity(Theme::accent, 0.35);
    l.text = isEnabled() ? Theme::onAccent : withOpacity(Theme::onAccent, 0.60);
    l.border = Theme::focusRingSide(this);
    // The accent ring on an accent fill would vanish: a dark hairline inside it keeps the focus visible.
    if (l.border.width > 0) l.separator = BorderSide{Theme::onAccent, 1};
    return l;
}

SecondaryButton::SecondaryButton(const QString& label, std::function<void()> onPressed, QWidget* parent)
    : ExpandingControl(label, std::move(onPressed), parent) {
    setFont(labelFont(font(), 16, QFont::DemiBold));
}

ControlLook SecondaryButton::look() const {
    ControlLook l;
    l.fill = isEnabled() ? Theme::surfaceRaised : withOpacity(Theme::surfaceRaised, 0.5);
    l.text = isEnabled() ? Theme::textPrimary : withOpacity(Theme::textPrimary, 0.4);
    l.border = Theme::focusRingSide(this);
    return l;
}

DestructiveButton::DestructiveButton(const QString& label, std::function<void()> onPressed, QWidget* parent)
    : Control(label, std::move(onPressed), parent) {
    setFont(labelFont(font(), 14, QFont::DemiBold));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

ControlLook DestructiveButton::look() const {
    ControlLook l;
    l.text = isEnabled() ? Theme::danger : withOpacity(Theme::danger, 0.4);
    l.border = Theme::focusRingSide(this, BorderSide{Theme::danger, 1});
    return l;
}

// --- ModeBadge ---------------------------------------------------------------------------------------------------

ModeBadge::ModeBadge(FeedbackMode mode, std::function<void()> onTap, QWidget* parent)
    : Control(Theme::modeLabel(mode), {}, parent), mode_(mode) {
    setFont(labelFont(QFont(Theme::modeFamily(mode)), 11, QFont::Bold));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setOnTap(std::move(onTap));
}

void ModeBadge::setMode(FeedbackMode mode) {
    mode_ = mode;
    setFont(labelFont(QFont(Theme::modeFamily(mode)), 11, QFont::Bold));
    setText(Theme::modeLabel(mode));
    updateGeometry();
    update();
}

void ModeBadge::setOnTap(std::function<void()> onTap) {
    const bool tappable = static_cast<bool>(onTap);
    setOnPressed(std::move(onTap));
    // An inert badge still looks like itself: it is never drawn disabled, it just takes no input.
    setEnabled(true);
    setFocusPolicy(tappable ? Qt::StrongFocus : Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents, !tappable);
}

ControlLook ModeBadge::look() const {
    const QColor color = Theme::modeColor(mode_);
    ControlLook l;
    l.fill = withOpacity(color, 0.15);
    l.text = color;
    l.border = Theme::focusRingSide(this, BorderSide{color, 1});
    l.radius = -1;
    l.padding = QMargins(8, 2, 8, 2);
    l.minimum = QSize(0, 0);
    return l;
}

// --- Dialogs -------------------------------------------------------------------------------------------------------

ModalDialog* themedDialog(const QString& title, QWidget* anchor) {
    auto* dialog = new ModalDialog(title, anchor);
    dialog->setMotionDuration(Theme::motionDurationFor(anchor));
    dialog->setButtonFactory([](const QString& text, ModalDialog::ButtonRole role, std::function<void()> action) {
        QAbstractButton* button = nullptr;
        switch (role) {
        case ModalDialog::ButtonRole::primary: button = new PrimaryButton(text, std::move(action)); break;
        case ModalDialog::ButtonRole::destructive: button = new DestructiveButton(text, std::move(action)); break;
        case ModalDialog::ButtonRole::normal: button = new SecondaryButton(text, std::move(action)); break;
        }
        // One size for every answer, a step below the dialog's title: the question reads first, and a row of
        // buttons of different roles lines up at one height.
        button->setFont(labelFont(button->font(), 11, QFont::DemiBold));
        return button;
    });
    return dialog;
}

// --- SelectionBorder ---------------------------------------------------------------------------------------------

SelectionBorder::SelectionBorder(QWidget* child, bool selected, int radius, QWidget* parent)
    : QWidget(parent),
      child_(child),
      selected_(selected),
      radius_(radius),
      opacity_(selected ? 1.0 : 0.0),
      animation_(new QVariantAnimation(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kBorderWidth, kBorderWidth, kBorderWidth, kBorderWidth);
    layout->setSpacing(0);
    if (child_ != nullptr) {
        layout->addWidget(child_);
        child_->installEventFilter(this);
    }
    animation_->setEasingCurve(QEasingCurve::OutCubic);
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        opacity_ = value.toReal();
        update();
    });
}

void SelectionBorder::setSelected(bool selected) {
    if (selected == selected_) return;
    selected_ = selected;
    animation_->stop();
    const qreal target = selected ? 1.0 : 0.0;
    const auto duration = Theme::motionDurationFor(this);
    if (duration.count() <= 0) {
        opacity_ = target;
        update();
        return;
    }
    animation_->setStartValue(opacity_);
    animation_->setEndValue(target);
    animation_->setDuration(static_cast<int>(duration.count()));
    animation_->start();
}

QColor SelectionBorder::borderColor() const {
    return withOpacity(Theme::accent, opacity_);
}

void SelectionBorder::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    strokeInside(painter, rect(), radius_, 0, BorderSide{borderColor(), kBorderWidth});
}

bool SelectionBorder::eventFilter(QObject* watched, QEvent* event) {
    if (watched == child_ && event->type() == QEvent::Resize) clipChild();
    return QWidget::eventFilter(watched, event);
}

// The child sits inside the border; its corners are cut to the border's inner curve.
void SelectionBorder::clipChild() {
    const QPainterPath path = roundedPath(child_->rect(), radius_ - kBorderWidth, 0);
    child_->setMask(QRegion(path.toFillPolygon().toPolygon()));
}

// --- Style sheet ---------------------------------------------------------------------------------------------------

QPalette Theme::palette() {
    QPalette p;
    p.setColor(QPalette::Window, background);
    p.setColor(QPalette::Base, surface);
    p.setColor(QPalette::AlternateBase, surfaceRaised);
    p.setColor(QPalette::WindowText, textPrimary);
    p.setColor(QPalette::Text, textPrimary);
    p.setColor(QPalette::PlaceholderText, textMuted);
    p.setColor(QPalette::Button, surfaceRaised);
    p.setColor(QPalette::ButtonText, textPrimary);
    p.setColor(QPalette::BrightText, accent);
    p.setColor(QPalette::Highlight, accent);
    p.setColor(QPalette::HighlightedText, onAccent);
    p.setColor(QPalette::Link, accent);
    p.setColor(QPalette::ToolTipBase, surfaceRaised);
    p.setColor(QPalette::ToolTipText, textPrimary);
    p.setColor(QPalette::Light, outline);
    p.setColor(QPalette::Midlight, outline);
    p.setColor(QPalette::Mid, outline);
    p.setColor(QPalette::Dark, background);
    p.setColor(QPalette::Shadow, Qt::black);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        p.setColor(QPalette::Disabled, role, textMuted);
    }
    return p;
}

QString Theme::styleSheet() {
    QString sheet = QStringLiteral(

        "QToolTip { color: {textPrimary}; background: {surfaceRaised}; border: 1px solid {outline}; padding: 4px; }"
        "QMenu { background: {surface}; color: {textPrimary}; border: 1px solid {outline}; padding: 4px; }"
        "QMenu::item { padding: 6px 18px; border-radius: 6px; }"
        "QMenu::item:selected { background: {surfaceRaised}; }"
        "QMenu::item:disabled { color: {textMuted}; }"

        "QLineEdit { background: {surface}; color: {textPrimary}; border: 1px solid {outline}; border-radius: 8px;"
        "  padding: 8px 10px; selection-background-color: {accent}; selection-color: {onAccent}; }"
        "QLineEdit:focus { border: 2px solid {accent}; padding: 7px 9px; }"
        "QToolButton { color: {textPrimary}; border: none; border-radius: 8px; padding: 6px; }"
        "QToolButton:hover { background: {surfaceRaised}; }"
        "QToolButton:focus { border: 2px solid {accent}; padding: 4px; }"
        "QToolButton:disabled { color: {textMuted}; }"
        "QToolButton::menu-indicator { image: none; width: 0; }"
        "QPushButton { color: {textPrimary}; background: {surfaceRaised}; border: none; border-radius: 8px; padding: "
        "9px 16px;"
        "  font-weight: 600; }"
        "QPushButton:focus { border: 2px solid {accent}; padding: 7px 14px; }"
        "QPushButton[role=\"primary\"] { background: {accent}; color: {onAccent}; }"
        "QPushButton[role=\"destructive\"] { background: transparent; color: {danger}; border: 1px solid {danger}; }"
        "QScrollArea { background: transparent; }"
        "QScrollBar:vertical { background: transparent; width: 8px; }"
        "QScrollBar::handle:vertical { background: {outline}; border-radius: 4px; min-height: 24px; }"
        "QScrollBar::add-line, QScrollBar::sub-line { height: 0; }");
    const std::pair<QLatin1String, QColor> colours[] = {{QLatin1String("{background}"), background},
                                                        {QLatin1String("{surface}"), surface},
                                                        {QLatin1String("{surfaceRaised}"), surfaceRaised},
                                                        {QLatin1String("{outline}"), outline},
                                                        {QLatin1String("{textPrimary}"), textPrimary},
                                                        {QLatin1String("{textMuted}"), textMuted},
                                                        {QLatin1String("{accent}"), accent},
                                                        {QLatin1String("{onAccent}"), onAccent},
                                                        {QLatin1String("{danger}"), danger}};
    for (const auto& [name, colour] : colours) sheet.replace(name, colour.name(QColor::HexRgb).toUpper());
    return sheet;
}

// --- Labels --------------------------------------------------------------------------------------------------------

void pageBackground(QWidget* page) {
    page->setAutoFillBackground(true);
    QPalette pal = page->palette();
    pal.setColor(QPalette::Window, Theme::background);
    page->setPalette(pal);
}

void styleText(QWidget* widget, const QColor& color, qreal pointSize, QFont::Weight weight) {
    QFont font = widget->font();
    font.setPointSizeF(pointSize);
    font.setWeight(weight);
    widget->setFont(font);
    QPalette pal = widget->palette();
    pal.setColor(QPalette::WindowText, color);
    pal.setColor(QPalette::Text, color);
    pal.setColor(QPalette::ButtonText, color);
    widget->setPalette(pal);
}

QLabel* textLabel(const QString& text, const QColor& color, qreal pointSize, QFont::Weight weight) {
    auto* label = new QLabel(text);
    styleText(label, color, pointSize, weight);
    return label;
}

QLabel* wrappedLabel(const QString& text, const QColor& color) {
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, color);
    label->setPalette(pal);
    return label;
}

QLabel* iconLabel(IconKind kind, const QColor& color, int size) {
    auto* label = new QLabel;
    label->setPixmap(iconPixmap(kind, color, size, label->devicePixelRatioF()));
    label->setFixedSize(size, size);
    return label;
}

ElidedLabel::ElidedLabel(const QString& text, QWidget* parent) : QLabel(parent) {
    setFullText(text);
}

void ElidedLabel::setFullText(const QString& text) {
    if (text == full_ && !shown_.isNull()) return;
    full_ = text;
    shown_ = shortenedForDisplay(text);
    setAccessibleName(shortenedForDisplay(text, kToolTipLimit));
    setToolTip(fullTextToolTip(text));
    updateGeometry();
    update();
}

QSize ElidedLabel::minimumSizeHint() const {
    return {20, fontMetrics().height()};
}

QSize ElidedLabel::sizeHint() const {
    return {fontMetrics().horizontalAdvance(shown_) + 4, fontMetrics().height()};
}

void ElidedLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(palette().color(QPalette::WindowText));
    p.setFont(font());
    p.drawText(rect(), Qt::AlignVCenter | Qt::AlignLeft, fontMetrics().elidedText(shown_, Qt::ElideRight, width()));
}

}  // namespace pestrel
