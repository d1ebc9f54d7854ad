/*
 * Asks the platform for the roaming application-data folder on each call and joins the identifier
 * to it. A folder the platform does not know is a failure.
 */
#include "shell/app_data_folder.h"

#include "platform/folders.h"
#include "platform/fs.h"

namespace brenvo::shell {

Result<std::string> AppDataFolder::app_data_folder() {
  auto roaming = platform::known_folder_path(platform::KnownFolder::RoamingAppData);
  if (!roaming) return fail("the application-data folder is not known");
  return platform::join_path(*roaming, identifier_);
}

}  // namespace brenvo::shell
