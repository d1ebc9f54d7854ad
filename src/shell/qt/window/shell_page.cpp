#include "shell/qt/window/shell_page.h"

#include <QStringList>
#include <QWebEngineUrlScheme>

#include <algorithm>

#include <QWebEngineHistory>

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

// Whether a navigation to `url` can end in a document: the engine shows web, file, data, blob,
// about and resource addresses and those of the schemes registered with it. Any other address
// (mailto:, tel:) goes to the desktop's handler, and the page that asked for it stays.
bool can_become_document(const QUrl& url) {
  static const QStringList kShown{"http", "https", "file", "data", "blob", "about", "qrc"};
  const QString scheme = url.scheme();
  return kShown.contains(scheme) || !QWebEngineUrlScheme::schemeByName(scheme.toUtf8()).name().isEmpty();
}

}  // namespace

ShellPage::ShellPage(QWebEngineProfile* profile, QObject* parent, NavigationHandler on_navigation,
                     NavigationStepHandler on_step)
    : QWebEnginePage(profile, parent), on_navigation_(std::move(on_navigation)), on_step_(std::move(on_step)) {
  connect(this, &QWebEnginePage::loadingChanged, this, &ShellPage::on_loading_changed);
}

std::string ShellPage::committed_entry() {
  QWebEngineHistory* entries = history();
  const QWebEngineHistoryItem entry = entries->currentItem();
  return std::to_string(entries->count()) + ' ' + std::to_string(entries->currentItemIndex()) + ' ' +
         std::to_string(entry.lastVisited().toMSecsSinceEpoch()) + ' ' +
         entry.url().toString(QUrl::FullyEncoded).toStdString();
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

// Qt 6.4 reports a navigation's end as succeeded (the page loaded), failed with an error page of
// the engine's, failed without one (an HTTP error page of the server's commits a document of its
// own, the rest do not) or stopped (net::ERR_ABORTED: a download, a 204, window.stop(), a refused
// or superseded navigation). A new navigation's start comes after the end of the one before.
void ShellPage::on_loading_changed(const QWebEngineLoadingInfo& info) {
  if (!on_step_) return;
  const QUrl& url = info.url();
  if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus) {
    // A link to another scheme reports its start before it is put to the filter, or without
    // being put to it at all (the engine drops one that no user gesture asked for).
    if (take(refused_, url) || !can_become_document(url)) {
      remember(refused_in_flight_, url);
      return;
    }
    on_step_(NavigationStep::Started, url);
    return;
  }
  if (take(refused_in_flight_, url)) {
    on_step_(NavigationStep::Refused, url);
    return;
  }
  const bool loaded = info.status() == QWebEngineLoadingInfo::LoadSucceededStatus || info.isErrorPage();
  on_step_(loaded ? NavigationStep::Loaded : NavigationStep::Ended, url);
}

}  // namespace brenvo::shell::qt
