#pragma once

// Runs one command through the frame against the fake shell and waits for its answer.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "env_guard.h"
#include "fake_shell.h"
#include "shell/command.h"

namespace brenvo::shell {
// Answers compare and print in test failures (found by argument-dependent lookup).
inline bool operator==(const Answer& a, const Answer& b) { return a.ok == b.ok && a.body == b.body; }
inline std::ostream& operator<<(std::ostream& out, const Answer& a) {
  return out << (a.ok ? "ok " : "error ") << a.body;
}
}  // namespace brenvo::shell

namespace brenvo::commands::testing {

using brenvo::testing::CallProbe;
using brenvo::testing::FakeApp;

template <class Spawn>
shell::Answer run_command(FakeApp& app, Spawn spawn, const std::string& name, nlohmann::json args,
                          std::optional<shell::WindowRef> window = std::nullopt) {
  CallProbe probe;
  spawn(brenvo::testing::make_call(app, name, std::move(args), std::move(window), probe));
  auto answer = probe.wait();
  if (!answer) return shell::Answer{false, "<no answer>"};
  app.drain();  // every request the command posted has been carried out
  EXPECT_EQ(probe.answer_count(), 1u);
  EXPECT_TRUE(probe.answered_on_worker());
  return *answer;
}

// What the desktop API sends for a command that takes nothing from the page.
inline const nlohmann::json kNoArgs = nlohmann::json::object();

inline shell::Answer ok(std::string body) { return shell::Answer{true, std::move(body)}; }
inline shell::Answer error(std::string text) { return shell::Answer{false, std::move(text)}; }

// The whole content of a file a command wrote.
inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A fresh folder with HOME, XDG_CONFIG_HOME, XDG_RUNTIME_DIR and TMPDIR pointed into it; the
// environment is put back and the folder removed afterwards.
class ScopedHome {
 public:
  ScopedHome() {
    char pattern[] = "/tmp/brenvo-commands-test-XXXXXX";
    root_ = ::mkdtemp(pattern);
    std::filesystem::create_directories(home() / ".config");
    std::filesystem::create_directories(root_ / "tmp");
    env_.set("HOME", home().string());
    env_.set("TMPDIR", (root_ / "tmp").string());
    env_.unset("XDG_CONFIG_HOME");
    env_.unset("XDG_RUNTIME_DIR");
  }
  ~ScopedHome() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  const std::filesystem::path& root() const { return root_; }
  std::filesystem::path home() const { return root_ / "home"; }
  // The private temporary folder the print command writes into.
  std::filesystem::path temp_folder() const { return root_ / "tmp" / ("brenvo-" + std::to_string(getuid())); }

 private:
  brenvo::testing::EnvScope env_;
  std::filesystem::path root_;
};

// The set-up of the commands that write a file the page hands over: the fake shell in a fresh
// home folder, and the one command under test, called with the page's arguments.
class FileCommandTest : public ::testing::Test {
 protected:
  using Spawner = void (*)(shell::CommandCall);
  FileCommandTest(Spawner spawn, std::string name) : spawn_(spawn), name_(std::move(name)) {}

  shell::Answer call(const nlohmann::json& args) { return run_command(app_, spawn_, name_, args); }

  ScopedHome home_;
  FakeApp app_;

 private:
  Spawner spawn_;
  std::string name_;
};

// A shell without the dialog service: it is always installed, but should it ever be missing
// the flows that show a dialog still answer.
class AppWithoutDialogs : public shell::AppHandle {
 public:
  std::optional<shell::WindowRef> find_window_by_label(std::string_view) override { return std::nullopt; }
  Status post_window_request(const shell::WindowRef&, shell::WindowRequest) override { return {}; }
  Result<bool> query_window_maximized(const shell::WindowRef&) override { return false; }
  Result<shell::WindowRef> create_web_view_window(shell::WebViewWindowSpec) override { return fail("no"); }
  Status set_window_event_handler(const shell::WindowRef&, shell::WindowEventHandler) override { return {}; }
  Status run_page_script(const shell::WindowRef&, std::string) override { return {}; }
  void listen_app_event(std::string, shell::AppEventHandler) override {}
  void emit_app_event(const std::string&, const std::string&) override {}
  Status create_tray(shell::TraySpec) override { return {}; }
  bool system_tray_available() override { return true; }
  std::vector<std::string> process_args() override { return {}; }
  void request_exit(int) override {}
};

}  // namespace brenvo::commands::testing
