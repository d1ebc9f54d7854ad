#pragma once

// The shell's own URL scheme for its local pages: the embedded asset table served as
// "shell-local://localhost/<path>". A call from such a page has the local origin.

#include <string_view>

#include <QWebEngineUrlSchemeHandler>

namespace brenvo::context {
class AssetSource;
}

namespace brenvo::shell::qt {

inline constexpr std::string_view kLocalScheme = "shell-local";

// Declares the scheme to the web engine. Must run before the QApplication exists.
void register_local_scheme();

// True for a URL of the shell's local scheme (scheme compared as the web engine gives it).
bool is_local_page_url(const QUrl& url);

// Answers each request with the asset at the URL's path (text/html), or "not found".
class LocalSchemeHandler final : public QWebEngineUrlSchemeHandler {
 public:
  explicit LocalSchemeHandler(const context::AssetSource* assets, QObject* parent = nullptr)
      : QWebEngineUrlSchemeHandler(parent), assets_(assets) {}
  void requestStarted(QWebEngineUrlRequestJob* job) override;

 private:
  const context::AssetSource* assets_;
};

}  // namespace brenvo::shell::qt
