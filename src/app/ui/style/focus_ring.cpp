/*
 * Decides whether a control's focus is drawn. One application-wide event filter watches key
 * presses, pointer presses and focus that arrives by Tab, Backtab or a shortcut, and keeps a
 * single flag; focusRingSide and hasKeyboardFocus combine that flag with the widget's own focus.
 * The filter is made on the first call to any of the three functions and then lives for the rest
 * of the program. When the flag flips, it repaints the focused widget so its ring appears or
 * disappears at once.
 */
#include "ui/style/focus_ring.h"

#include <QApplication>
#include <QFocusEvent>
#include <QWidget>

#include "ui/style/theme.h"

namespace pestrel {

namespace {

// Follows the application's input: whether the keyboard was used since the last mouse or touch press.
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
        // Returning false lets every event go on to its target, so the filter only observes input
        // and never consumes it.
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

}  // namespace

BorderSide focusRingSide(const QWidget* control, BorderSide restSide) {
    return hasKeyboardFocus(control) ? BorderSide{Theme::accent, 2} : restSide;
}

bool hasKeyboardFocus(const QWidget* control) {
    return control != nullptr && control->hasFocus() && FocusHighlight::instance().keyboard();
}

void followKeyboardUse() {
    FocusHighlight::instance();
}

}  // namespace pestrel
