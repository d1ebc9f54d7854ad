/*
 * Routes URLs that reach the program from outside to the page of window "main". handle_app_url is
 * the single router: sign-in completions on the program's own scheme raise the OAuth event, and
 * mailto URLs go through the MailtoQueue, which either returns a script to run at once or keeps
 * the text until on_main_page_load reports an ended load. Deep-link payloads and later launches
 * are parsed here and fed into that router.
 */
#include "main/link_routing.h"

#include <nlohmann/json.hpp>

#include "context/config.h"
#include "main/launch_args.h"
#include "main/link_scripts.h"
#include "main/mailto_queue.h"
#include "main/window_requests.h"

namespace brenvo {

void bring_main_forward(shell::AppHandle& app, const shell::WindowRef& main) {
  post_and_forget(app, main, shell::WindowRequestKind::Unminimize);
  post_and_forget(app, main, shell::WindowRequestKind::Show);
  post_and_forget(app, main, shell::WindowRequestKind::Focus);
}

bool is_oauth_completion(const web::Url& url) {
  constexpr std::string_view kMarker = "oauth-complete";
  if (url.scheme() != context::kUrlScheme) return false;
  if (url.host() && *url.host() == kMarker) return true;
  const std::string_view path = url.pathname();
  std::string_view rest = path;
  while (rest.starts_with('/')) rest.remove_prefix(1);
  const std::string_view first_segment = rest.substr(0, rest.find('/'));
  return first_segment == kMarker;
}

void handle_app_url(shell::AppHandle& app, const web::Url& url) {
  if (url.scheme() == context::kUrlScheme) {
    // Other URLs on the program's own scheme are dropped without touching any window.
    if (!is_oauth_completion(url)) return;
    const auto main = app.find_window_by_label(context::kMainWindowLabel);
    if (!main) return;
    bring_main_forward(app, *main);
    (void)app.run_page_script(*main, std::string(kOAuthCompleteScript));
    return;
  }
  if (url.scheme() != "mailto") return;

  const auto queue = app.lookup_managed_state<MailtoQueue>();
  if (!queue) return;
  // The queue builds the script under its lock; it runs only once the lock is released.
  std::optional<std::string> script = queue->offer(url.href());
  const auto main = app.find_window_by_label(context::kMainWindowLabel);
  if (!main) return;
  bring_main_forward(app, *main);
  if (script) (void)app.run_page_script(*main, std::move(*script));
}

void on_main_page_load(shell::AppHandle& app, std::string_view title_bar_script,
                       const shell::WindowRef& webview, shell::PageLoadEvent event) {
  const auto queue = app.lookup_managed_state<MailtoQueue>();
  if (event == shell::PageLoadEvent::Started) {
    // A started load makes later URLs wait until the next non-started event for this window.
    if (queue) queue->mark_loading();
    return;
  }
  // The document that stays has its title bar; a new one gets it after its load.
  const std::string_view script = event == shell::PageLoadEvent::Kept ? kNavigationKeptScript : title_bar_script;
  (void)app.run_page_script(webview, std::string(script));
  if (!queue) return;
  // Every non-started event marks the page ready and flushes all queued URLs in one script. That
  // script runs after the title-bar or kept script.
  if (std::optional<std::string> script = queue->mark_loaded()) {
    (void)app.run_page_script(webview, std::move(*script));
  }
}

void on_deep_link_urls(shell::AppHandle& app, const std::string& payload) {
  const auto list = nlohmann::json::parse(payload, nullptr, /*allow_exceptions=*/false);
  // Text that fails to parse yields a discarded value, which is not an array, so it is ignored
  // like any non-list.
  if (!list.is_array()) return;
  std::vector<web::Url> urls;
  urls.reserve(list.size());
  for (const auto& entry : list) {
    // A single non-string or unparsable entry drops the whole list, so nothing is routed unless
    // every entry parses.
    if (!entry.is_string()) return;
    auto parsed = web::parse_url(entry.get_ref<const std::string&>());
    if (!parsed) return;
    urls.push_back(std::move(parsed).value());
  }
  for (const auto& url : urls) handle_app_url(app, url);
}

void on_second_instance(shell::AppHandle& app, const std::vector<std::string>& args, const std::string&) {
  if (const auto deep_links = app.lookup_managed_state<shell::DeepLinkService>()) {
    deep_links->handle_cli_arguments(args);
  }
  // The window is brought forward on every later launch, even one that carries no link or only
  // option-like arguments.
  if (const auto main = app.find_window_by_label(context::kMainWindowLabel)) bring_main_forward(app, *main);
  if (const auto mailto = mailto_from_joined_args(args)) handle_app_url(app, *mailto);
}

}  // namespace brenvo
