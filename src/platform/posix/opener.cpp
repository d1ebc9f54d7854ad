// The system opener on Linux: GIO's launch of the default handler for a URI. The target goes to
// the handler as one argument; no command interpreter sees it.

#include <gio/gio.h>

#include <atomic>
#include <string>

#include "platform/opener.h"

namespace brenvo::platform {
namespace {

class GioOpener : public SystemOpener {
 public:
  Status open(std::string_view target) override {
    const std::string text(target);
    std::string uri = text;
    // A file path becomes a file:// URI; anything else is handed over as the URI it is.
    const bool is_path = !text.empty() && text.front() == '/';
    if (is_path) {
      GError* error = nullptr;
      gchar* file_uri = g_filename_to_uri(text.c_str(), nullptr, &error);
      if (!file_uri) return failure(error);
      uri = file_uri;
      g_free(file_uri);
    }
    GError* error = nullptr;
    if (!g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error)) {
      if (!is_path && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_NOT_SUPPORTED)) {
        return no_application_for_scheme(uri, error);
      }
      return failure(error);
    }
    return {};
  }

 private:
  // GIO says "Operation not supported" when no application handles an address's scheme: the
  // user learns what is missing instead.
  static Status no_application_for_scheme(const std::string& uri, GError* error) {
    g_error_free(error);
    gchar* scheme = g_uri_parse_scheme(uri.c_str());
    std::string message = scheme ? "No application is set to open " + std::string(scheme) + " addresses"
                                 : "No application is set to open this address";
    g_free(scheme);
    return fail(std::move(message));
  }

  static Status failure(GError* error) {
    std::string message = error && error->message ? error->message : "the system could not open the target";
    if (error) g_error_free(error);
    return fail(std::move(message));
  }
};

GioOpener& gio_opener() {
  static GioOpener opener;
  return opener;
}

std::atomic<SystemOpener*> installed{nullptr};

}  // namespace

SystemOpener& system_opener() {
  SystemOpener* opener = installed.load();
  return opener ? *opener : gio_opener();
}

SystemOpener* install_system_opener(SystemOpener* opener) { return installed.exchange(opener); }

}  // namespace brenvo::platform
