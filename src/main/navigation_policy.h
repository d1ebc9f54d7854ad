#pragma once

// What may load inside window "main": the maker's hosts, the two OAuth sign-in providers, the
// bot-check widget's frame host and two "about:" pages. Everything else goes to the system's
// default handler, and no page ever gets a window of its own.

#include <string_view>

#include "shell/app.h"
#include "web/url.h"

namespace brenvo {

// True for the maker's two domains and their sub-domains (at least one character before the dot).
bool is_maker_host(std::string_view host);

// True for "about:blank", "about:srcdoc" and URLs whose host is on the allow-list.
bool is_allowed_in_app(const web::Url& url);

// The navigation filter of window "main": true lets the navigation load. A refused URL other
// than a file address is handed to the system's default handler. (The page of a refused
// navigation stays; the window's page-load handler hears that the navigation kept it.)
bool on_main_navigation(const web::Url& url);

// The new-window handler of window "main". Web addresses go to the system browser, mailto
// addresses to the page as a "brenvo:mailto" event; the web view never opens a window.
void on_main_new_window(shell::AppHandle& app, const web::Url& url);

}  // namespace brenvo
