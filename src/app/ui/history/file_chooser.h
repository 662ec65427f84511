#pragma once

// Asking the user for a file to write or to read, through the desktop's file dialog.

#include <QString>

#include <functional>

class QWidget;

namespace pestrel {

struct FileRequest {
    enum class Kind { save, open } kind = Kind::open;
    QString title;
    QString nameFilter;     // "CSV files (*.csv)"
    QString suggestedName;  // for saving: the name the dialog starts with
    QString defaultSuffix;  // for saving: added when the user types a name without one
};

// Shows the desktop's file dialog over `context` (window-modal, not blocking) and calls `done` once, with the
// chosen path or an empty text when the user cancelled.
using FileChooser =
    std::function<void(QWidget* context, const FileRequest& request, std::function<void(QString)> done)>;

void chooseFile(QWidget* context, const FileRequest& request, std::function<void(QString)> done);

// Replaces the dialog (tests answer it directly); an empty chooser restores the desktop's dialog.
void setFileChooser(FileChooser chooser);

}  // namespace pestrel
