#pragma once

// The platform services the shell puts into managed state while it runs: the path service and
// the dialog service.

#include <memory>

#include "shell/services.h"

namespace brenvo::shell::qt {

class GuiThread;

// The user's roaming application-data folder joined with the application identifier.
class QtPathService final : public PathService {
 public:
  explicit QtPathService(std::string identifier) : identifier_(std::move(identifier)) {}
  Result<std::string> app_data_folder() override;

 private:
  std::string identifier_;
};

// File dialogs shown on the GUI thread while the calling worker waits.
class QtDialogService final : public DialogService {
 public:
  explicit QtDialogService(std::shared_ptr<GuiThread> gui) : gui_(std::move(gui)) {}
  DialogOutcome save_file_dialog(const DialogRequest& request) override;
  DialogOutcome pick_folder_dialog(const DialogRequest& request) override;

 private:
  std::shared_ptr<GuiThread> gui_;
};

}  // namespace brenvo::shell::qt
