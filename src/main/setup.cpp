#include "main/setup.h"

#include <memory>
#include <utility>

#include "context/config.h"
#include "main/engine_requests.h"
#include "main/launch_args.h"
#include "main/link_routing.h"
#include "main/mailto_queue.h"
#include "main/navigation_policy.h"
#include "main/tray.h"
#include "main/window_requests.h"
#include "shell/put_away.h"
#include "shell/runtime.h"

namespace brenvo {
namespace {

// Once the first page has loaded, on a worker: the registration reads the desktop's lists and may
// write a file and start a program, none of which the first page needs. A failed registration
// does not stop the program.
void register_link_schemes(shell::AppHandle& app) {
  if (auto deep_links = app.lookup_managed_state<shell::DeepLinkService>()) {
    shell::spawn_task([deep_links = std::move(deep_links)] { (void)deep_links->register_schemes(); });
  }
}

shell::WebViewWindowSpec main_window_spec(shell::AppHandle& app, const web::Url& address,
                                          const SetupCapture& capture) {
  shell::WebViewWindowSpec spec;
  spec.label = context::kMainWindowLabel;
  spec.url = address.href();
  spec.title = context::kProductName;
  spec.inner_size = {1280, 800};
  spec.min_inner_size = shell::LogicalSize{800, 600};
  spec.decorations = false;       // the page draws its own title bar
  spec.native_drag_drop = false;  // files dropped on the window go to the page
  spec.background_color = "#0e1013";  // the app's own dark colour, so the first paint is not white
  spec.initialization_script = capture.bridge_script;
  spec.on_navigation = on_main_navigation;
  spec.on_new_window = [&app](const web::Url& url) { on_main_new_window(app, url); };
  spec.on_download = [&app](const shell::WindowRef& main, const shell::EngineDownload& download) {
    return on_main_download(app, main, download);
  };
  spec.on_print = [&app](const shell::WindowRef& main) { return on_main_print(app, main); };
  auto title_bar = std::make_shared<const std::string>(capture.title_bar_script);
  auto first_load_done = std::make_shared<bool>(false);
  spec.on_page_load = [&app, title_bar, first_load_done](const shell::WindowRef& webview,
                                                         shell::PageLoadEvent event, const std::string&) {
    on_main_page_load(app, *title_bar, webview, event);
    if (event == shell::PageLoadEvent::Finished && !std::exchange(*first_load_done, true)) {
      register_link_schemes(app);
    }
  };
  return spec;
}

// The URLs this launch brought: the deep-link service's mailto URLs, then a single mailto
// argument. `brenvo:` URLs of the first launch are not routed here.
void route_launch_urls(shell::AppHandle& app) {
  if (const auto deep_links = app.lookup_managed_state<shell::DeepLinkService>()) {
    auto current = deep_links->current_urls();
    if (current && current->has_value()) {
      for (const auto& text : **current) {
        auto url = web::parse_url(text);
        if (url && url->scheme() == "mailto") handle_app_url(app, *url);
      }
    }
  }
  if (const auto mailto = mailto_from_args(collect_args(app.process_args()))) handle_app_url(app, *mailto);
}

}  // namespace

Status setup_app(shell::AppHandle& app, const SetupCapture& capture, const FatalStop& fatal) {
  app.managed_state().manage(std::make_shared<MailtoQueue>());

  auto address = web::parse_url(capture.app_address);
  if (!address) {
    const std::string text = "Invalid BRENVO_URL: " + address.error();
    fatal(text);
    return fail(text);
  }

  BRENVO_TRY_STATUS(app.create_web_view_window(main_window_spec(app, *address, capture)));

  const auto main = app.find_window_by_label(context::kMainWindowLabel);
  if (!main) {
    constexpr std::string_view kMissing = "window \"main\" is missing right after it was built";
    fatal(kMissing);
    return fail(std::string(kMissing));
  }
  BRENVO_TRY_STATUS(app.set_window_event_handler(
      *main, [&app](shell::WindowEvent& event) { on_main_window_event(app, event); }));

  BRENVO_TRY_STATUS(build_tray(app));

  app.listen_app_event(shell::kDeepLinkEvent,
                       [&app](const std::string& payload) { on_deep_link_urls(app, payload); });
  route_launch_urls(app);

  return {};
}

void on_main_window_event(shell::AppHandle& app, shell::WindowEvent& event) {
  if (event.kind != shell::WindowEventKind::CloseRequested) return;
  event.prevent_close();
  if (const auto main = app.find_window_by_label(context::kMainWindowLabel)) {
    post_and_forget(app, *main, shell::put_away_request(app));
  }
}

}  // namespace brenvo
