#pragma once

// The app's dialogs: the toolkit's modal dialog dressed in the shared controls and the motion rule.

#include <QString>

class QWidget;

namespace pestrel {

class ModalDialog;

// A dialog over `anchor`'s window in the theme: its buttons are the primary, secondary and destructive controls
// (a normal button is a secondary one), and it opens and closes with the theme's motion.
ModalDialog* themedDialog(const QString& title, QWidget* anchor);

}  // namespace pestrel
