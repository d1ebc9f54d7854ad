#include "shell/qt/window/shell_page.h"

#include <algorithm>

#include "web/url.h"

namespace brenvo::shell::qt {
namespace {

// More refused navigations than this in flight at once are not expected; older ones are dropped
// so that a navigation whose signals never came cannot hide a later real load forever.
constexpr std::size_t kRefusedKept = 16;

bool take(std::deque<QUrl>& urls, const QUrl& url) {
  const auto it = std::find(urls.begin(), urls.end(), url);
  if (it == urls.end()) return false;
  urls.erase(it);
  return true;
}

void remember(std::deque<QUrl>& urls, const QUrl& url) {
  urls.push_back(url);
  if (urls.size() > kRefusedKept) urls.pop_front();
}

}  // namespace

ShellPage::ShellPage(QWebEngineProfile* profile, QObject* parent, NavigationHandler on_navigation,
                     DocumentLoadHandler on_document_load)
    : QWebEnginePage(profile, parent),
      on_navigation_(std::move(on_navigation)),
      on_document_load_(std::move(on_document_load)) {
  connect(this, &QWebEnginePage::loadingChanged, this, &ShellPage::on_loading_changed);
}

bool ShellPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool is_main_frame) {
  // Frames inside the page are the page's own matter; the filter governs the window's document.
  if (!is_main_frame) return true;
  if (shell_load_pending_ && type == NavigationTypeTyped) {
    shell_load_pending_ = false;
    return true;
  }
  if (!on_navigation_) return true;
  bool accepted = false;
  auto parsed = web::parse_url(url.toString(QUrl::FullyEncoded).toStdString());
  if (parsed) accepted = on_navigation_(*parsed);
  if (!accepted) remember(refused_, url);
  return accepted;
}

void ShellPage::on_loading_changed(const QWebEngineLoadingInfo& info) {
  const QUrl& url = info.url();
  if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus) {
    if (take(refused_, url)) {
      remember(refused_in_flight_, url);
      return;
    }
    if (on_document_load_) on_document_load_(PageLoadEvent::Started, url);
    return;
  }
  if (take(refused_in_flight_, url)) return;
  if (on_document_load_) on_document_load_(PageLoadEvent::Finished, url);
}

}  // namespace brenvo::shell::qt
