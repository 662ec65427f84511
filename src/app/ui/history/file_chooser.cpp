/*
 * Sends each file request to the replacement chooser when one is set, and otherwise to a
 * window-modal QFileDialog built for that request. The replacement lives in one function-local
 * static that setFileChooser overwrites. The desktop path returns at once and reports the result
 * later through `done`.
 */
#include "ui/history/file_chooser.h"

#include <QFileDialog>
#include <QStandardPaths>

namespace pestrel {

namespace {

FileChooser& replacement() {
    // Starts empty, so chooseFile uses the desktop dialog until setFileChooser stores a callable.
    static FileChooser chooser;
    return chooser;
}

// QFileDialog uses the desktop's own dialog (through its platform theme or the portal) when there is one.
void desktopDialog(QWidget* context, const FileRequest& request, std::function<void(QString)> done) {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    auto* dialog = new QFileDialog(context ? context->window() : nullptr, request.title, folder, request.nameFilter);
    // The dialog frees itself after closing, so no other code owns or deletes it.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    if (request.kind == FileRequest::Kind::save) {
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setFileMode(QFileDialog::AnyFile);
        dialog->setDefaultSuffix(request.defaultSuffix);
        dialog->selectFile(request.suggestedName);
    } else {
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
        dialog->setFileMode(QFileDialog::ExistingFile);
    }
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, done = std::move(done)](int result) {
        const QStringList files = dialog->selectedFiles();
        // A cancelled dialog, or one that closes with no selection, reports an empty text.
        done(result == QDialog::Accepted && !files.isEmpty() ? files.first() : QString());
    });
    dialog->open();
}

}  // namespace

void chooseFile(QWidget* context, const FileRequest& request, std::function<void(QString)> done) {
    if (replacement()) return replacement()(context, request, std::move(done));
    desktopDialog(context, request, std::move(done));
}

void setFileChooser(FileChooser chooser) {
    replacement() = std::move(chooser);
}

}  // namespace pestrel
