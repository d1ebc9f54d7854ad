/*
 * Opens and drives the sign-in window. show_oauth_window focuses an open one, or resolves the
 * requested text against the application address and builds a new one. Each window gets its own
 * OAuthFlowState, shared with its page-load handler. That handler records the first load off the
 * maker's hosts; on a later load back on one, it sends that address to window "main" as a
 * navigation script and closes the sign-in window.
 */
#include "main/oauth_window.h"

#include <memory>

#include "context/config.h"
#include "main/app_address.h"
#include "main/link_scripts.h"
#include "main/navigation_policy.h"
#include "main/window_requests.h"

namespace brenvo {
namespace {

constexpr std::string_view kInvalidOAuthUrl = "Invalid OAuth URL";

shell::WebViewWindowSpec oauth_window_spec(shell::AppHandle& app, const web::Url& address) {
  shell::WebViewWindowSpec spec;
  spec.label = context::kOAuthWindowLabel;
  spec.url = address.href();
  spec.title = "Connect Account";
  spec.inner_size = {520, 680};
  spec.owner_label = std::string(context::kMainWindowLabel);
  // Every navigation may load here; unlike window "main", this window has no allow-list.
  spec.on_navigation = [](const web::Url&) { return true; };
  auto state = std::make_shared<OAuthFlowState>();
  // app is captured by reference, so the AppHandle must outlive the window. The shared_ptr keeps
  // the flow state alive as long as the handler.
  spec.on_page_load = [&app, state](const shell::WindowRef& window, shell::PageLoadEvent,
                                    const std::string& url) { on_oauth_page_load(app, *state, window, url); };
  return spec;
}

}  // namespace

Result<web::Url> resolve_oauth_address(const web::Url& app_address, std::string_view requested) {
  std::string resolved;
  if (requested.starts_with('/')) {
    const auto& host = app_address.host();
    resolved = app_address.scheme();
    resolved += "://";
    resolved += host && !host->empty() ? std::string_view(*host) : context::kMakerFirstDomain;
    if (const auto port = app_address.port()) {
      resolved += ':';
      resolved += std::to_string(*port);
    }
    resolved += requested;
  } else if (requested.starts_with("https://") || requested.starts_with("http://")) {
    // Absolute http(s) texts are used as given; the parser must still accept them.
    resolved = requested;
  } else {
    // The empty text lands here as well.
    return fail(std::string(kInvalidOAuthUrl));
  }
  return web::parse_url(resolved);
}

Status show_oauth_window(shell::AppHandle& app, std::string_view requested) {
  if (const auto open = app.find_window_by_label(context::kOAuthWindowLabel)) {
    post_and_forget(app, *open, shell::WindowRequestKind::Focus);
    return {};
  }
  BRENVO_TRY(const web::Url app_address, web::parse_url(application_address()));
  BRENVO_TRY(const web::Url address, resolve_oauth_address(app_address, requested));
  // Window "main" is looked up only after resolving, so a bad address is reported first.
  if (!app.find_window_by_label(context::kMainWindowLabel)) return fail("Main window not found");
  BRENVO_TRY_STATUS(app.create_web_view_window(oauth_window_spec(app, address)));
  return {};
}

void on_oauth_page_load(shell::AppHandle& app, OAuthFlowState& state, const shell::WindowRef& oauth,
                        const std::string& page_url) {
  const auto page = web::parse_url(page_url);
  if (!page) return;
  const auto& host = page->host();
  // A page without a host counts as off the maker's hosts and sets the flag.
  if (!is_maker_host(host ? std::string_view(*host) : std::string_view())) {
    state.left_maker_host = true;
    return;
  }
  // Still on the maker's site: the start page of the flow or an early step of it.
  if (!state.left_maker_host) return;

  // Started and finished loads both reach this point, so the first load back, whichever event it
  // is, triggers the hand-back.
  if (const auto main = app.find_window_by_label(context::kMainWindowLabel)) {
    (void)app.run_page_script(*main, build_oauth_hand_back_script(page_url));
  }
  // The close is posted even when window "main" is missing, in which case the address goes
  // nowhere.
  post_and_forget(app, oauth, shell::WindowRequestKind::Close);
}

}  // namespace brenvo
