#pragma once

#include <QWidget>

class QVBoxLayout;

namespace pestrel {

// The view the host embeds in its main window. The app library installs its root widget here at start-up.
class AppView final : public QWidget {
    Q_OBJECT
public:
    explicit AppView(QWidget* parent = nullptr);

    // Replaces the shown root with `root`, which the view then owns.
    void setRoot(QWidget* root);
    QWidget* root() const { return root_; }

private:
    QVBoxLayout* layout_;
    QWidget* root_ = nullptr;
};

}  // namespace pestrel
