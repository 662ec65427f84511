/*
 * Holds one root widget in a margin-free vertical layout; setRoot takes the old root out of the
 * layout and deletes it once control returns to the event loop.
 */
#include "toolkit/widgets/app_view.h"

#include <QVBoxLayout>

namespace pestrel {

AppView::AppView(QWidget* parent) : QWidget(parent), layout_(new QVBoxLayout(this)) {
    layout_->setContentsMargins(0, 0, 0, 0);
    setObjectName(QStringLiteral("appView"));
}

void AppView::setRoot(QWidget* root) {
    if (root_) {
        layout_->removeWidget(root_);
        root_->deleteLater();
    }
    root_ = root;
    if (root_) layout_->addWidget(root_);
}

}  // namespace pestrel
