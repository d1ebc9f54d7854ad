/*
 * Shows the save and folder dialogs for a worker thread. Each public method builds a QFileDialog
 * inside a task that GuiThread::call runs on the GUI thread, while the worker waits for the
 * DialogOutcome. The helpers fill the dialog from the request (title, start folder, filters) and
 * turn its result into a cancellation, a local path, or another URL's text.
 */
#include "shell/qt/app/file_dialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QStringList>

#include "shell/qt/app/gui_thread.h"

namespace brenvo::shell::qt {
namespace {

// Builds one Qt name filter: a filter named "Images" with extensions "png" and "jpg" becomes
// "Images (*.png *.jpg)"; with no extensions the parentheses stay empty.
QString name_filter(const DialogFilter& filter) {
  QStringList patterns;
  for (const std::string& extension : filter.extensions)
    patterns << QStringLiteral("*.") + QString::fromStdString(extension);
  return QString::fromStdString(filter.name) + QStringLiteral(" (") + patterns.join(' ') +
         QStringLiteral(")");
}

// exec runs the dialog modally in a nested event loop; a rejected dialog, or an accepted one with
// nothing selected, counts as cancelled, and only the first selected URL is used.
DialogOutcome outcome_of(QFileDialog& dialog) {
  if (dialog.exec() != QDialog::Accepted) return DialogCancelled{};
  const QList<QUrl> chosen = dialog.selectedUrls();
  if (chosen.isEmpty()) return DialogCancelled{};
  const QUrl& url = chosen.front();
  // A local file gives its path; any other URL is handed back as its full text.
  if (url.isLocalFile()) return DialogPath{url.toLocalFile().toStdString()};
  return DialogOtherResult{url.toString().toStdString()};
}

void apply_common(QFileDialog& dialog, const DialogRequest& request) {
  if (request.title) dialog.setWindowTitle(QString::fromStdString(*request.title));
  // Without a start folder the dialog would open in the process's working folder: home instead.
  dialog.setDirectory(request.start_folder ? QString::fromStdString(*request.start_folder)
                                           : QDir::homePath());
}

}  // namespace

// The worker blocks until the dialog closes; capturing request by reference holds because call
// waits for the task or returns nothing.
DialogOutcome QtDialogService::save_file_dialog(const DialogRequest& request) {
  auto shown = gui_->call([&request]() -> DialogOutcome {
    QFileDialog dialog;
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    apply_common(dialog, request);
    QStringList filters;
    for (const DialogFilter& filter : request.filters) filters << name_filter(filter);
    if (!filters.isEmpty()) dialog.setNameFilters(filters);
    // The first extension of the first filter becomes the default suffix, so with extensions
    // {"txt"} a typed name "notes" is saved as notes.txt.
    if (!request.filters.empty() && !request.filters.front().extensions.empty()) {
      dialog.setDefaultSuffix(QString::fromStdString(request.filters.front().extensions.front()));
    }
    if (request.suggested_name) dialog.selectFile(QString::fromStdString(*request.suggested_name));
    return outcome_of(dialog);
  });
  // A dialog that could not be shown, because the shell is ending, counts as cancelled.
  return shown ? std::move(*shown) : DialogOutcome{DialogCancelled{}};
}

DialogOutcome QtDialogService::pick_folder_dialog(const DialogRequest& request) {
  auto shown = gui_->call([&request]() -> DialogOutcome {
    QFileDialog dialog;
    // ShowDirsOnly hides files, so only a folder can be picked.
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    apply_common(dialog, request);
    return outcome_of(dialog);
  });
  return shown ? std::move(*shown) : DialogOutcome{DialogCancelled{}};
}

}  // namespace brenvo::shell::qt
