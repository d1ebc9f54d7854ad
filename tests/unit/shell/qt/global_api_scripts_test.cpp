// The global page API's scripts as the build lists them (src/shell/scripts/CMakeLists.txt), in
// the order every page gets them: the core API first, then the namespaces, each of which extends
// the object the core API puts on the page and does nothing without it.

#include "global_api_scripts.h"

#include <gtest/gtest.h>

#include <set>
#include <span>
#include <string_view>

namespace brenvo::shell {
namespace {

TEST(GlobalApiScripts, TheCoreApiComesFirstAndEveryOtherScriptExtendsItOnce) {
  const std::span<const std::string_view> scripts(global_api::kScripts);
  ASSERT_GE(scripts.size(), 2u);
  EXPECT_EQ(scripts.front().data(), global_api::kCore.data());
  std::set<const char*> listed;
  for (std::size_t at = 0; at < scripts.size(); ++at) {
    EXPECT_TRUE(listed.insert(scripts[at].data()).second) << "script " << at + 1 << " is listed twice";
    if (at == 0) continue;
    EXPECT_NE(scripts[at].find("var api = window.__hostShell;"), std::string_view::npos)
        << "script " << at + 1 << " does not start from the core API's object";
  }
}

}  // namespace
}  // namespace brenvo::shell
