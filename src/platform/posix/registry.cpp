// The registry stand-in of systems without one: no key exists, so every open fails and nothing
// is ever read.

#include "platform/registry.h"

namespace brenvo::platform {
namespace {

class AbsentRegistry : public Registry {
 public:
  Result<RegistryKey, RegistryStatus> open_current_user_key(std::string_view, std::uint32_t,
                                                            std::uint32_t) override {
    return Failure{kRegistryFileNotFound};
  }
  Result<RegistryValueInfo, RegistryStatus> query_value_info(RegistryKey, std::string_view) override {
    return Failure{kRegistryInvalidHandle};
  }
  Result<RegistryValueInfo, RegistryStatus> query_value(RegistryKey, std::string_view,
                                                        std::span<std::uint8_t>) override {
    return Failure{kRegistryInvalidHandle};
  }
  RegistryStatus close_key(RegistryKey) override { return kRegistryInvalidHandle; }
};

}  // namespace

Registry& system_registry() {
  static AbsentRegistry registry;
  return registry;
}

}  // namespace brenvo::platform
