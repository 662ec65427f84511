/*
 * Keeps the home page at stack index 0 and each pushed page above it, with routes_ holding the
 * pushed pages in push order. pop removes the top page and shows whatever is now last in the
 * stack. Only after that does it run the pusher's callback with the result.
 */
#include "toolkit/widgets/navigator.h"

namespace pestrel {

Navigator::Navigator(QWidget* parent) : QStackedWidget(parent) {
    setObjectName(QStringLiteral("navigator"));
}

void Navigator::setHome(QWidget* home) {
    if (count() > 0) {
        QWidget* old = widget(0);
        removeWidget(old);
        old->deleteLater();
    }
    insertWidget(0, home);
    // Home becomes current only when nothing is pushed, so a pushed page stays in view.
    if (routes_.empty()) setCurrentIndex(0);
}

void Navigator::push(QWidget* page, std::function<void(const QVariant&)> onPopped) {
    routes_.push_back(Route{page, std::move(onPopped)});
    addWidget(page);
    setCurrentWidget(page);
    page->setFocus();
    emit depthChanged(depth());
}

bool Navigator::pop(const QVariant& result) {
    if (routes_.empty()) return false;
    Route route = std::move(routes_.back());
    routes_.pop_back();
    if (route.page) {
        removeWidget(route.page);
        route.page->hide();
        route.page->deleteLater();
    }
    setCurrentIndex(count() - 1);
    emit depthChanged(depth());
    if (route.onPopped) route.onPopped(result);
    return true;
}

Navigator* Navigator::of(const QWidget* widget) {
    // The search starts at the parent, so a navigator passed in is not returned for itself.
    for (QWidget* w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget()) {
        if (auto* nav = qobject_cast<Navigator*>(w)) return nav;
    }
    return nullptr;
}

}  // namespace pestrel
