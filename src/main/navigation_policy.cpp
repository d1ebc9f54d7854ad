#include "main/navigation_policy.h"

#include <string>

#include "context/config.h"
#include "main/link_scripts.h"
#include "platform/opener.h"

namespace brenvo {
namespace {

// `host` is `domain` itself or ends with "." + `domain` with something before the dot.
bool is_domain_or_subdomain(std::string_view host, std::string_view domain) {
  if (host == domain) return true;
  return host.size() > domain.size() + 1 && host.ends_with(domain) &&
         host[host.size() - domain.size() - 1] == '.';
}

// Nobody waits for the outcome of a link the page follows, and the program keeps no log: a
// failure of the hand-over is dropped, as a window request's is.
void open_with_system(const web::Url& url) { (void)platform::system_open(url.href()); }

}  // namespace

bool is_maker_host(std::string_view host) {
  return is_domain_or_subdomain(host, context::kMakerFirstDomain) ||
         is_domain_or_subdomain(host, context::kMakerSecondDomain);
}

bool is_allowed_in_app(const web::Url& url) {
  if (url.scheme() == "about" && url.has_opaque_path() &&
      (url.opaque_path() == "blank" || url.opaque_path() == "srcdoc")) {
    return true;
  }
  const auto& host = url.host();
  if (!host || host->empty()) return false;
  for (std::string_view exact : context::EXACT_ALLOWED_HOSTS) {
    if (*host == exact) return true;
  }
  if (is_maker_host(*host)) return true;
  for (std::string_view provider : context::kOAuthProviderHosts) {
    if (is_domain_or_subdomain(*host, provider)) return true;
  }
  return false;
}

bool on_main_navigation(const web::Url& url) {
  const bool is_file = url.scheme() == "file";
  if (!is_file && is_allowed_in_app(url)) return true;
  if (!is_file) open_with_system(url);
  return false;
}

void on_main_new_window(shell::AppHandle& app, const web::Url& url) {
  if (url.scheme() == "https" || url.scheme() == "http") {
    open_with_system(url);
  } else if (url.scheme() == "mailto") {
    if (auto main = app.find_window_by_label(context::kMainWindowLabel)) {
      (void)app.run_page_script(*main, build_mailto_event_script(url.href()));
    }
  }
}

}  // namespace brenvo
