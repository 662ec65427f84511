#include "app.h"

#include <QLabel>

#include "toolkit/app_view.h"

namespace pestrel {

void appMain(AppView& view) {
    auto* placeholder = new QLabel(QStringLiteral("Pestrel"));
    placeholder->setAlignment(Qt::AlignCenter);
    view.setRoot(placeholder);
}

}  // namespace pestrel
