// The table of the shell commands the Qt shell carries out, checked against every key of the
// access table the program's grant resolves to.

#include "shell/qt/page_api/shell_commands.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "context/grant.h"
#include "context/manifests.h"

namespace brenvo::shell::qt {
namespace {

class ShellCommandTableTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    auto resolved = context::resolve_grant(context::app_grant(), context::build_manifest_map());
    ASSERT_TRUE(resolved) << resolved.error();
    for (const auto& [key, rules] : resolved->allowed) admitted_.insert(key);
  }
  static inline std::set<std::string, std::less<>> admitted_;
};

TEST_F(ShellCommandTableTest, EveryKeyTheShellCarriesOutIsAdmittedAndListedOnce) {
  std::set<std::string_view> seen;
  for (std::string_view key : shell_command_keys()) {
    EXPECT_TRUE(admitted_.contains(key)) << key << " is carried out but never admitted";
    EXPECT_TRUE(seen.insert(key).second) << key << " is listed twice";
  }
}

TEST_F(ShellCommandTableTest, EveryAdmittedKeyIsAnOwnCommandOrCarriedOut) {
  const std::set<std::string_view> own(context::kOwnCommands.begin(), context::kOwnCommands.end());
  const std::vector<std::string_view> keys = shell_command_keys();
  const std::set<std::string_view> carried(keys.begin(), keys.end());
  std::set<std::string_view> own_admitted;
  std::vector<std::string_view> not_carried_out;
  for (const std::string& key : admitted_) {
    if (!key.starts_with("plugin:")) {
      EXPECT_TRUE(own.contains(key)) << key << " is admitted but is neither a shell key nor an own command";
      own_admitted.insert(key);
    } else if (!carried.contains(key)) {
      not_carried_out.push_back(key);
    }
  }
  EXPECT_EQ(own_admitted, own);
  // Every admitted shell command is carried out; none is left to answer "not available".
  EXPECT_EQ(not_carried_out, std::vector<std::string_view>{});
}

}  // namespace
}  // namespace brenvo::shell::qt
