#pragma once

// The dialog service of the Qt shell: the save and folder dialogs, shown on the GUI thread while
// the calling worker waits.

#include <memory>

#include "shell/platform_services.h"

namespace brenvo::shell::qt {

class GuiThread;

// The save and folder dialogs.
class QtDialogService final : public DialogService {
 public:
  explicit QtDialogService(std::shared_ptr<GuiThread> gui) : gui_(std::move(gui)) {}
  DialogOutcome save_file_dialog(const DialogRequest& request) override;
  DialogOutcome pick_folder_dialog(const DialogRequest& request) override;

 private:
  std::shared_ptr<GuiThread> gui_;
};

}  // namespace brenvo::shell::qt
