#pragma once

// The path service: the user's roaming application-data folder joined with the application
// identifier, as the system names it at the moment of the call. Any thread.

#include <string>

#include "shell/platform_services.h"

namespace brenvo::shell {

class AppDataFolder final : public PathService {
 public:
  explicit AppDataFolder(std::string identifier) : identifier_(std::move(identifier)) {}
  Result<std::string> app_data_folder() override;

 private:
  std::string identifier_;
};

}  // namespace brenvo::shell
