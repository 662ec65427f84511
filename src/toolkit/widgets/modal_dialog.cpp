#include "toolkit/widgets/modal_dialog.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>

#include "toolkit/widgets/focus_trap.h"

namespace pestrel {

namespace {

constexpr int kScrimAlpha = 140;
constexpr int kRise = 16;  // how far below its place the card starts while it opens

// Assistive technology sees the dialog as a dialog (a plain widget would be a "client" area) named by its title.
QAccessibleInterface* dialogAccessible(const QString& className, QObject* object) {
    if (className == QLatin1String(ModalDialog::staticMetaObject.className()) && object->isWidgetType()) {
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Dialog);
    }
    return nullptr;
}

QAbstractButton* plainButton(const QString& text, ModalDialog::ButtonRole role, std::function<void()> action) {
    auto* button = new QPushButton(text);
    button->setAutoDefault(false);
    button->setProperty("role", role == ModalDialog::ButtonRole::primary       ? QStringLiteral("primary")
                                : role == ModalDialog::ButtonRole::destructive ? QStringLiteral("destructive")
                                                                               : QStringLiteral("normal"));
    QObject::connect(button, &QPushButton::clicked, button, [action = std::move(action)] { action(); });
    return button;
}

}  // namespace

ModalDialog::ModalDialog(const QString& title, QWidget* anchor)
    : QWidget(anchor->window()),
      card_(new QWidget(this)),
      title_(new QLabel),
      message_(new QLabel),
      body_(new QVBoxLayout),
      buttons_(new QHBoxLayout),
      makeButton_(plainButton) {
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(dialogAccessible);
        return true;
    }();
    (void)factoryInstalled;

    setObjectName(QStringLiteral("modalDialog"));
    setAccessibleName(title);
    setFocusPolicy(Qt::StrongFocus);
    hide();

    card_->setObjectName(QStringLiteral("dialogCard"));
    // Titles and messages may quote names from files and other programs' windows: they are shown as plain text,
    // never read as HTML.
    title_->setTextFormat(Qt::PlainText);
    message_->setTextFormat(Qt::PlainText);
    title_->setText(title);
    title_->setObjectName(QStringLiteral("dialogTitle"));
    QFont titleFont = title_->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.35);
    titleFont.setWeight(QFont::DemiBold);
    title_->setFont(titleFont);
    title_->setWordWrap(true);

    message_->setObjectName(QStringLiteral("dialogMessage"));
    message_->setWordWrap(true);
    message_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    message_->hide();

    // The card's content scrolls only in a window too low for it.
    auto* scroll = new QScrollArea(card_);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    auto* cardLayout = new QVBoxLayout(card_);
    cardLayout->setContentsMargins(0, 0, 0, 0);
    cardLayout->addWidget(scroll);
    inner_ = new QWidget;
    auto* layout = new QVBoxLayout(inner_);
    layout->setContentsMargins(24, 22, 24, 20);
    layout->setSpacing(14);
    layout->addWidget(title_);
    layout->addWidget(message_);
    layout->addLayout(body_);
    buttons_->addStretch(1);
    buttons_->setSpacing(8);
    layout->addLayout(buttons_);
    scroll->setWidget(inner_);
    inner_->setAutoFillBackground(false);  // the card's colour shows through

    // The dialog belongs to what opened it: it never outlives it (as a child window would not).
    connect(anchor, &QObject::destroyed, this, [this] {
        open_ = false;
        done_ = nullptr;
        delete this;
    });
    parentWidget()->installEventFilter(this);
    inner_->installEventFilter(this);
}

QString ModalDialog::title() const {
    return title_->text();
}

void ModalDialog::setMessage(const QString& message) {
    message_->setText(message);
    message_->setAccessibleName(message);
    message_->setVisible(!message.isEmpty());
}

void ModalDialog::setContent(QWidget* content) {
    body_->addWidget(content);
}

void ModalDialog::setButtonFactory(ButtonFactory factory) {
    makeButton_ = factory ? std::move(factory) : ButtonFactory(plainButton);
}

QAbstractButton* ModalDialog::addButton(const QString& text, const QVariant& value, ButtonRole role) {
    return addActionButton(
        text, [this, value] { finishWith(value); }, role);
}

QAbstractButton* ModalDialog::addActionButton(const QString& text, std::function<void()> action, ButtonRole role) {
    QAbstractButton* button = makeButton_(text, role, std::move(action));
    button->setParent(inner_);
    button->setAccessibleName(text);
    button->setObjectName(QStringLiteral("dialogButton_") + text);
    buttons_->addWidget(button);
    buttonList_.append(button);
    if (role == ButtonRole::primary && !primary_) primary_ = button;
    return button;
}

QAbstractButton* ModalDialog::defaultButton() const {
    if (primary_) return primary_;
    return buttonList_.isEmpty() ? nullptr : buttonList_.first();
}

QRect ModalDialog::cardRect() const {
    QLayout* layout = inner_->layout();
    const int room = std::max(0, width() - 2 * kWindowMargin);
    const int w = std::min({room, kMaxCardWidth, std::max(layout->sizeHint().width(), 320)});
    int h = layout->hasHeightForWidth() ? layout->heightForWidth(w) : layout->sizeHint().height();
    h = std::min(h, std::max(0, height() - 2 * kWindowMargin));
    return {(width() - w) / 2, (height() - h) / 2, w, h};
}

void ModalDialog::layoutCard() {
    if (!parentWidget()) return;
    setGeometry(parentWidget()->rect());
    const QRect target = cardRect();
    card_->setGeometry(target.translated(0, qRound(kRise * (1.0 - progress_))));
    update();
}

void ModalDialog::setProgress(qreal progress) {
    progress_ = progress;
    layoutCard();
}

void ModalDialog::present(std::function<void(std::optional<QVariant>)> done) {
    done_ = std::move(done);
    open_ = true;
    previousFocus_ = QApplication::focusWidget();
    show();
    raise();
    if (motion_.count() > 0) {
        motionAnimation_ = new QVariantAnimation(this);
        motionAnimation_->setDuration(static_cast<int>(motion_.count()));
        motionAnimation_->setEasingCurve(QEasingCurve::OutCubic);
        motionAnimation_->setStartValue(0.0);
        motionAnimation_->setEndValue(1.0);
        connect(motionAnimation_, &QVariantAnimation::valueChanged, this,
                [this](const QVariant& value) { setProgress(value.toReal()); });
        setProgress(0.0);
        motionAnimation_->start();
    } else {
        setProgress(1.0);
    }
    // Keyboard focus moves into the dialog: its first control, else the dialog itself.
    // Focus moved by opening is not focus moved by the keyboard: the ring shows only if the keyboard opened it.
    setFocus(Qt::PopupFocusReason);
    moveFocusWithin(card_, this, true, Qt::PopupFocusReason);
    QAccessibleEvent opened(this, QAccessible::DialogStart);
    QAccessible::updateAccessibility(&opened);
}

void ModalDialog::finishWith(const QVariant& value) {
    finish(value);
}

void ModalDialog::dismiss() {
    finish(std::nullopt);
}

void ModalDialog::finish(std::optional<QVariant> value) {
    if (!open_) return;
    open_ = false;
    QAccessibleEvent closed(this, QAccessible::DialogEnd);
    QAccessible::updateAccessibility(&closed);
    // Input no longer reaches it while it fades; focus goes back before the caller hears the result.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    card_->setEnabled(false);
    if (previousFocus_) previousFocus_->setFocus(Qt::PopupFocusReason);
    if (motionAnimation_ && progress_ > 0.0) {
        motionAnimation_->stop();
        motionAnimation_->setStartValue(progress_);
        motionAnimation_->setEndValue(0.0);
        motionAnimation_->setEasingCurve(QEasingCurve::InCubic);
        connect(motionAnimation_, &QVariantAnimation::finished, this, [this] {
            hide();
            deleteLater();
        });
        motionAnimation_->start();
    } else {
        hide();
        deleteLater();
    }
    auto done = std::move(done_);
    done_ = nullptr;
    if (done) done(std::move(value));
}

ModalDialog* ModalDialog::openOn(const QWidget* widget) {
    if (!widget) return nullptr;
    ModalDialog* top = nullptr;
    // Children are listed in stacking order: the last open one is on top.
    for (QObject* child : widget->window()->children()) {
        if (auto* d = qobject_cast<ModalDialog*>(child); d && d->isOpen()) top = d;
    }
    return top;
}

void ModalDialog::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), QColor(0, 0, 0, qRound(kScrimAlpha * progress_)));
    const QRectF card = card_->geometry();
    // A soft shadow under the card: a few widening rings, fainter outwards, a little below the card.
    painter.setPen(Qt::NoPen);
    for (int i = 1; i <= 6; ++i) {
        painter.setBrush(QColor(0, 0, 0, qRound(22 * progress_)));
        painter.drawRoundedRect(card.adjusted(-i, -i + 3, i, i + 4), kRadius + i, kRadius + i);
    }
    painter.setBrush(palette().color(QPalette::Base));
    painter.drawRoundedRect(card, kRadius, kRadius);
}

void ModalDialog::mousePressEvent(QMouseEvent* event) {
    event->accept();
    if (!card_->geometry().contains(event->position().toPoint())) dismiss();
}

void ModalDialog::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Escape:
        event->accept();
        dismiss();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        // Reaches here when the focused control did not take the key itself: one of the dialog's own buttons
        // answers for itself, anything else (a field, a slider, a button of the content) hands it to the
        // default button.
        auto* focused = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
        QAbstractButton* button = focused && buttonList_.contains(focused) ? focused : defaultButton();
        if (button && button->isEnabled() && !event->isAutoRepeat()) {
            event->accept();
            button->click();
            return;
        }
        break;
    }
    default: break;
    }
    QWidget::keyPressEvent(event);
}

bool ModalDialog::focusNextPrevChild(bool next) {
    moveFocusWithin(card_, this, next, next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

bool ModalDialog::eventFilter(QObject* watched, QEvent* event) {
    // The card follows the window's size and its content's wishes.
    const bool windowResized = watched == parentWidget() && event->type() == QEvent::Resize;
    const bool contentChanged = watched == inner_ && event->type() == QEvent::LayoutRequest;
    if (windowResized || contentChanged) layoutCard();
    return QWidget::eventFilter(watched, event);
}

}  // namespace pestrel
