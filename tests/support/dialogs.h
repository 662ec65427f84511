#pragma once

// Finding the dialogs a screen opened inside its window, and pressing their buttons.

#include <QAbstractButton>
#include <QApplication>
#include <QtTest>

#include "toolkit/widgets/modal_dialog.h"

namespace pestrel::test {

// The open dialog titled `title` in any window, or null.
inline ModalDialog* openDialog(const QString& title) {
    for (QWidget* w : QApplication::allWidgets()) {
        if (auto* d = qobject_cast<ModalDialog*>(w); d && d->isOpen() && d->title() == title) return d;
    }
    return nullptr;
}

// The button labelled `text` of `dialog`, or null.
inline QAbstractButton* dialogButton(ModalDialog* dialog, const QString& text) {
    return dialog->findChild<QAbstractButton*>(QStringLiteral("dialogButton_") + text);
}

inline void pressDialogButton(ModalDialog* dialog, const QString& text) {
    QAbstractButton* b = dialogButton(dialog, text);
    QVERIFY2(b, qPrintable(QStringLiteral("no button ") + text));
    b->click();
}

}  // namespace pestrel::test
