// save_to_downloads of a 25 MiB file (Base64 check, dialog, the whole-file write while the text is
// decoded slice by slice, answer) beside the plain whole-file write of the same bytes, and the
// Base64 passes alone. The dialog answers at once with a fixed path.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "commands/commands.h"
#include "platform/fs.h"
#include "shell/app.h"
#include "shell/command.h"
#include "formats/base64.h"

namespace {

using namespace brenvo;

// Every benchmark in this file counts this many bytes per iteration, which is the size of the
// decoded file. The Base64 benchmarks count it too, although their input text is longer:
// 26,214,400 bytes encode to 34,952,536 characters, about 33.3 MiB.
constexpr std::size_t kFileSize = 25 * 1024 * 1024;

// Answers the save dialog at once with the path given at construction. Any folder pick is
// cancelled, so the benchmark never waits on a person.
class ImmediateDialogs : public shell::DialogService {
 public:
  explicit ImmediateDialogs(std::string path) : path_(std::move(path)) {}
  shell::DialogOutcome save_file_dialog(const shell::DialogRequest&) override {
    return shell::DialogPath{path_};
  }
  shell::DialogOutcome pick_folder_dialog(const shell::DialogRequest&) override {
    return shell::DialogCancelled{};
  }

 private:
  std::string path_;
};

// Only what save_to_downloads touches: the managed dialog service.
class BenchApp : public shell::AppHandle {
 public:
  // Each override either does nothing, reports no window or fails, so no window or tray is ever
  // created during the run.
  std::optional<shell::WindowRef> find_window_by_label(std::string_view) override { return std::nullopt; }
  Status post_window_request(const shell::WindowRef&, shell::WindowRequest) override { return {}; }
  Result<bool> query_window_maximized(const shell::WindowRef&) override { return false; }
  Result<shell::WindowRef> create_web_view_window(shell::WebViewWindowSpec) override { return fail("none"); }
  Status set_window_event_handler(const shell::WindowRef&, shell::WindowEventHandler) override { return {}; }
  Status run_page_script(const shell::WindowRef&, std::string) override { return {}; }
  void listen_app_event(std::string, shell::AppEventHandler) override {}
  void emit_app_event(const std::string&, const std::string&) override {}
  Status create_tray(shell::TraySpec) override { return {}; }
  bool system_tray_available() override { return true; }
  std::vector<std::string> process_args() override { return {}; }
  void request_exit(int) override {}
};

struct Fixture {
  std::filesystem::path folder;
  std::vector<std::uint8_t> bytes;
  nlohmann::json args;

  Fixture() {
    // mkdtemp replaces the trailing XXXXXX in place, so the pattern has to be a writable array and
    // not a string literal.
    char pattern[] = "/tmp/brenvo-save-bench-XXXXXX";
    folder = ::mkdtemp(pattern);
    bytes.resize(kFileSize);
    // A fixed seed gives the same 25 MiB, and so the same Base64 text, on every run.
    std::mt19937_64 random(42);
    for (auto& byte : bytes) byte = static_cast<std::uint8_t>(random());
    args = {{"filename", "statement.pdf"}, {"dataB64", formats::base64_encode(bytes)}};
  }
  ~Fixture() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
};

Fixture& fixture() {
  // The fixture is built once, on the first call. That call comes before a benchmark's timed loop,
  // so the random bytes and their encoding are never timed. All four benchmarks share the result.
  static Fixture instance;
  return instance;
}

void BM_SaveToDownloads(benchmark::State& state) {
  auto& f = fixture();
  BenchApp app;
  // The dialog service is registered in the app's managed state, which is where save_to_downloads
  // looks for it.
  app.managed_state().manage<shell::DialogService>(
      std::make_shared<ImmediateDialogs>((f.folder / "saved.pdf").string()));

  for (auto _ : state) {
    // Building the call is left out of the timing, above all the 33 MiB copy of the arguments.
    state.PauseTiming();
    std::mutex mutex;
    std::condition_variable answered;
    std::optional<shell::Answer> answer;
    shell::CommandCall call;
    call.name = "save_to_downloads";
    call.args = f.args;  // the bridge's copy of the page's arguments, not part of the command
    call.app = &app;
    // The responder stores the answer under the mutex and wakes the waiting benchmark thread.
    call.responder = shell::Responder([&](shell::Answer a) {
      std::lock_guard lock(mutex);
      answer = std::move(a);
      answered.notify_one();
    });
    state.ResumeTiming();

    commands::spawn_save_to_downloads(std::move(call));
    std::unique_lock lock(mutex);
    // The predicate also covers an answer that arrives before the wait begins, and any spurious
    // wakeup.
    answered.wait(lock, [&] { return answer.has_value(); });
    if (!answer->ok) state.SkipWithError(answer->body.c_str());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kFileSize));
}
// Wall-clock time is used because the benchmark thread spends most of each iteration waiting for
// the answer.
BENCHMARK(BM_SaveToDownloads)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlainWrite(benchmark::State& state) {
  auto& f = fixture();
  const std::string path = (f.folder / "plain.pdf").string();
  for (auto _ : state) {
    // Each iteration overwrites the same file with the same bytes.
    auto written = platform::write_whole_file(path, f.bytes);
    if (!written) state.SkipWithError(written.error().message.c_str());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kFileSize));
}
BENCHMARK(BM_PlainWrite)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Base64DecodeOnly(benchmark::State& state) {
  const std::string& text = fixture().args["dataB64"].get_ref<const std::string&>();
  for (auto _ : state) {
    auto decoded = formats::base64_decode(text);
    benchmark::DoNotOptimize(decoded);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kFileSize));
}
BENCHMARK(BM_Base64DecodeOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

// The check that comes before the dialog, alone: the copy of the text it takes and the release
// of that copy are not timed.
void BM_Base64CheckOnly(benchmark::State& state) {
  const std::string& text = fixture().args["dataB64"].get_ref<const std::string&>();
  for (auto _ : state) {
    // base64_check takes its text by value and consumes it, so every iteration needs a fresh copy.
    std::string copy = text;
    const auto start = std::chrono::steady_clock::now();
    auto checked = formats::base64_check(std::move(copy));
    // Only the check is inside this window. The copy before it, and the release of the result when
    // the iteration ends, are outside it.
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    if (!checked) state.SkipWithError(checked.error().c_str());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kFileSize));
}
// With manual time, the figures reported are the ones passed to SetIterationTime.
BENCHMARK(BM_Base64CheckOnly)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
