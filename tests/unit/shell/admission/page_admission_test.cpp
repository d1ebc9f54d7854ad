// The window-move entry of the bridge follows the access check of the window commands: the
// program's own pages may move the window, foreign pages loaded in the same window may not.

#include "shell/admission/page_admission.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "context/grant.h"
#include "context/manifests.h"
#include "main/own_command_names.h"

namespace brenvo::shell {
namespace {

const context::AccessCheck& app_access_check() {
  static const context::AccessCheck check = [] {
    auto table = context::resolve_grant(context::app_grant(kOwnCommandNames),
                                        context::build_manifest_map(kOwnCommandNames));
    if (!table) throw std::runtime_error(table.error());
    return context::AccessCheck(context::build_manifest_map(kOwnCommandNames), std::move(*table));
  }();
  return check;
}

TEST(WindowMoveAccess, OnlyPagesAdmittedForTheWindowCommands) {
  const struct {
    const char* window;
    const char* page;  // null: the shell's own page
    bool admitted;
  } cases[] = {
      {"main", nullptr, true},
      {"main", "https://brenvohq.com/app/", true},
      {"main", "https://mail.brenvohq.com/app/", true},
      {"main", "https://brenvo.app/", true},
      {"main", "https://accounts.google.com/o/oauth2/auth?x=1", false},  // a sign-in provider
      {"main", "https://login.microsoftonline.com/", false},
      {"main", "https://brenvohq.com.evil.example/", false},
      {"main", "http://brenvohq.com/app/", false},
      {"main", "https://brenvohq.com:8443/app/", false},
  };
  for (const auto& c : cases) {
    PageOrigin page{c.page == nullptr, std::nullopt};
    if (c.page != nullptr) page.url = *web::parse_url(c.page);
    EXPECT_EQ(admits_window_move(app_access_check(), c.window, page), c.admitted) << c.page;
    // The same verdict as the window commands themselves.
    const auto call = admission_from(app_access_check())("window_minimize", c.window, c.window, page);
    EXPECT_EQ(call.ok(), c.admitted);
    if (!call) {
      EXPECT_EQ(call.error(), "Command window_minimize not allowed by ACL");
    }
  }
  // Before anything has loaded the page has no origin, and nothing is admitted.
  EXPECT_FALSE(admits_window_move(app_access_check(), "main", PageOrigin{}));
  EXPECT_FALSE(admission_from(app_access_check())("window_close", "main", "main", PageOrigin{}));
}

}  // namespace
}  // namespace brenvo::shell
