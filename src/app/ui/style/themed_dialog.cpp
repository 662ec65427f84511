#include "ui/style/themed_dialog.h"

#include <utility>

#include "toolkit/widgets/modal_dialog.h"
#include "ui/style/controls.h"
#include "ui/style/labels.h"
#include "ui/style/motion.h"

namespace pestrel {

ModalDialog* themedDialog(const QString& title, QWidget* anchor) {
    auto* dialog = new ModalDialog(title, anchor);
    dialog->setMotionDuration(motionDurationFor(anchor));
    dialog->setButtonFactory([](const QString& text, ModalDialog::ButtonRole role, std::function<void()> action) {
        QAbstractButton* button = nullptr;
        switch (role) {
        case ModalDialog::ButtonRole::primary: button = new PrimaryButton(text, std::move(action)); break;
        case ModalDialog::ButtonRole::destructive: button = new DestructiveButton(text, std::move(action)); break;
        case ModalDialog::ButtonRole::normal: button = new SecondaryButton(text, std::move(action)); break;
        }
        // One size for every answer, a step below the dialog's title: the question reads first, and a row of
        // buttons of different roles lines up at one height.
        button->setFont(sizedFont(button->font(), 11, QFont::DemiBold));
        return button;
    });
    return dialog;
}

}  // namespace pestrel
