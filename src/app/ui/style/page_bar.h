#pragma once

// The title bar of a full page: a back arrow and the page's title.

#include <QWidget>

#include <functional>

namespace pestrel {

// A bar with a back arrow (accessible name "Back") that calls `onBack`, and `title` beside it.
QWidget* makePageBar(const QString& title, std::function<void()> onBack);

}  // namespace pestrel
