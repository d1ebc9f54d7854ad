#pragma once

// Links from outside (the first launch's command line, later launches, the program's own URL
// scheme) routed to the page of window "main".

#include <string>
#include <vector>

#include "shell/app.h"
#include "web/url.h"

namespace brenvo {

// Unminimizes, shows and focuses the window, in this order; each request's failure is ignored.
void bring_main_forward(shell::AppHandle& app, const shell::WindowRef& main);

// A `brenvo:` URL whose host, or else whose first path segment, is exactly "oauth-complete".
bool is_oauth_completion(const web::Url& url);

// The one router: sign-in completions and mailto addresses reach the page; anything else is
// left alone.
void handle_app_url(shell::AppHandle& app, const web::Url& url);

// The page-load handler of window "main": the title-bar script after every load that made a new
// document, kNavigationKeptScript after a navigation that kept the document, then whatever mailto
// addresses waited for the page.
void on_main_page_load(shell::AppHandle& app, std::string_view title_bar_script,
                       const shell::WindowRef& webview, shell::PageLoadEvent event);

// The listener of "deep-link://new-url": a JSON list of URL texts, all or nothing.
void on_deep_link_urls(shell::AppHandle& app, const std::string& payload);

// A later launch handed over by the single-instance service. The working folder is not used.
void on_second_instance(shell::AppHandle& app, const std::vector<std::string>& args, const std::string& cwd);

}  // namespace brenvo
