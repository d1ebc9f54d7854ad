// Helper programs on Linux, through GLib's spawning (which never runs a shell).

#include <glib.h>

#include "platform/process.h"

namespace brenvo::platform {
namespace {

Failure<std::string> failure(GError* error, const char* otherwise) {
  std::string message = error && error->message ? error->message : otherwise;
  if (error) g_error_free(error);
  return fail(std::move(message));
}

// The command as GLib takes it; the texts stay owned by `command`.
std::vector<gchar*> argument_vector(const std::vector<std::string>& command) {
  std::vector<gchar*> argv;
  for (const std::string& part : command) argv.push_back(const_cast<gchar*>(part.c_str()));
  argv.push_back(nullptr);
  return argv;
}

}  // namespace

Status start_detached(const std::vector<std::string>& command) {
  if (command.empty() || command.front().empty()) return fail("no program to start");
  std::vector<gchar*> argv = argument_vector(command);
  GError* error = nullptr;
  // Without G_SPAWN_DO_NOT_REAP_CHILD the program runs as the child of a short-lived
  // intermediate process, so nothing is left for us to reap; a failed exec is reported here.
  if (!g_spawn_async(nullptr, argv.data(), nullptr, static_cast<GSpawnFlags>(0), nullptr, nullptr, nullptr,
                     &error)) {
    return failure(error, "the program could not be started");
  }
  return {};
}

Result<std::string> run_for_output(const std::vector<std::string>& command) {
  if (command.empty() || command.front().empty() || command.front().front() != '/') {
    return fail("no program to run");
  }
  std::vector<gchar*> argv = argument_vector(command);
  gchar* output = nullptr;
  gint status = 0;
  GError* error = nullptr;
  const auto flags = static_cast<GSpawnFlags>(G_SPAWN_STDIN_FROM_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL);
  if (!g_spawn_sync(nullptr, argv.data(), nullptr, flags, nullptr, nullptr, &output, nullptr, &status,
                    &error)) {
    return failure(error, "the program could not be started");
  }
  std::string text = output ? output : "";
  g_free(output);
  if (!g_spawn_check_wait_status(status, &error)) return failure(error, "the program failed");
  return text;
}

}  // namespace brenvo::platform
