// The folder scan beside `find` over the same tree, and the file read beside a bare read()
// plus Base64 of the same file.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "watch_folder/file_read.h"
#include "watch_folder/folder_scan.h"
#include "formats/base64.h"

// The process environment, passed to posix_spawnp so that find runs with the benchmark's
// environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// A temporary folder, removed at exit.
class BenchTree {
 public:
  // mkdtemp replaces the trailing XXXXXX in place, which is why the writable buffer of `pattern`
  // is passed. Any failure aborts the run. canonical() resolves links in the temporary path, so
  // root() is the real location.
  explicit BenchTree(const char* name) {
    std::string pattern = (fs::temp_directory_path() / (std::string(name) + "-XXXXXX")).string();
    if (!::mkdtemp(pattern.data())) std::abort();
    root_ = fs::canonical(pattern).string();
  }
  // The error_code overload keeps removal from throwing inside a destructor.
  ~BenchTree() {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  const std::string& root() const { return root_; }

 private:
  std::string root_;
};

// 5,000 entries: 50 folders of 99 documents each, over two levels, plus a few names the scan
// leaves out, as a folder of statements and scans looks.
const BenchTree& scan_tree() {
  // Built on the first call and shared by every benchmark that scans.
  static const BenchTree tree = [] {
    BenchTree t("brenvo-bench-scan");
    const char* kinds[] = {"pdf", "csv", "jpg", "txt", "xlsx", "md"};
    int entries = 0;
    for (int folder = 0; folder < 50; ++folder) {
      const fs::path dir = fs::path(t.root()) / ("year-" + std::to_string(2000 + folder % 10)) /
                           ("month-" + std::to_string(folder));
      fs::create_directories(dir);
      // The cap stops at 4940 files: 49 folders hold 99 each (4851), and the last holds 89. With
      // the 50 month folders and the 10 year folders that folder % 10 yields, the tree has 5000
      // entries.
      for (int file = 0; file < 99 && entries < 4940; ++file, ++entries) {
        std::ofstream(dir / ("statement-" + std::to_string(file) + "." + kinds[file % 6])) << "content";
      }
    }
    return t;
  }();
  return tree;
}

// 25 MiB, that is 26,214,400 bytes; used both for the file and for the byte counts reported.
constexpr std::size_t kReadSize = 25 * 1024 * 1024;

const BenchTree& read_tree() {
  static const BenchTree tree = [] {
    BenchTree t("brenvo-bench-read");
    std::vector<char> bytes(kReadSize);
    std::mt19937 random(7);
    // Fixed seed 7 makes the file's content the same on every run; each byte keeps the low bits of
    // one draw.
    for (auto& b : bytes) b = static_cast<char>(random());
    std::ofstream(t.root() + "/big.pdf", std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return t;
  }();
  return tree;
}

void BM_ScanWatchFolder(benchmark::State& state) {
  const std::string& root = scan_tree().root();
  std::size_t found = 0;
  for (auto _ : state) {
    auto entries = brenvo::watch_folder::scan_watch_root(root);
    const std::string json = brenvo::watch_folder::serialize_scan_entries(*entries);
    // Only the last iteration's count survives, and it is reported as the documents counter.
    found = entries->size();
    benchmark::DoNotOptimize(json.data());
  }
  state.counters["documents"] = static_cast<double>(found);
}
BENCHMARK(BM_ScanWatchFolder)->Unit(benchmark::kMillisecond);

// `find ROOT -printf '%s %T@ %p\n'` with its output thrown away, process start included.
void BM_FindPrintf(benchmark::State& state) {
  const std::string& root = scan_tree().root();
  // Standard output of each child goes to /dev/null, so find's printing costs only the write
  // calls.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  std::string format = "%s %T@ %p\n";
  // Built once outside the timed loop; argv needs char*, hence the mutable copy of the format and
  // the casts on literals.
  std::vector<char*> argv = {const_cast<char*>("find"), const_cast<char*>(root.c_str()),
                             const_cast<char*>("-printf"), format.data(), nullptr};
  for (auto _ : state) {
    pid_t pid;
    // Each iteration spawns find and waits for it to exit, so process start and the full walk are
    // timed.
    if (posix_spawnp(&pid, "find", &actions, nullptr, argv.data(), environ) != 0) {
      // After an error is reported, the loop must be left at once, hence the break.
      state.SkipWithError("find could not be started");
      break;
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
  }
  // Released only after the loop, because every spawn reuses the same actions.
  posix_spawn_file_actions_destroy(&actions);
}
BENCHMARK(BM_FindPrintf)->Unit(benchmark::kMillisecond);

void BM_ReadWatchFile(benchmark::State& state) {
  const std::string& root = read_tree().root();
  for (auto _ : state) {
    auto bytes = brenvo::watch_folder::read_watched_file(root, "big.pdf");
    std::string body = brenvo::watch_folder::json_base64_body(*bytes);
    benchmark::DoNotOptimize(body.data());
  }
  // Counts kReadSize bytes per iteration, so throughput is reported in bytes per second.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kReadSize));
}
BENCHMARK(BM_ReadWatchFile)->Unit(benchmark::kMillisecond);

void BM_ReadAndEncodeAlone(benchmark::State& state) {
  const std::string path = read_tree().root() + "/big.pdf";
  for (auto _ : state) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    // The buffer is allocated inside the loop, so its cost is timed as it is in BM_ReadWatchFile.
    std::vector<std::uint8_t> bytes(kReadSize);
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
      // Stops at end of file or on a read error; short reads continue from `done`.
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    std::string text = brenvo::formats::base64_encode(bytes);
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kReadSize));
}
BENCHMARK(BM_ReadAndEncodeAlone)->Unit(benchmark::kMillisecond);

// The parts of the read on their own: the checked read, and the encoding.
void BM_ReadOnly(benchmark::State& state) {
  const std::string& root = read_tree().root();
  for (auto _ : state) {
    auto bytes = brenvo::watch_folder::read_watched_file(root, "big.pdf");
    benchmark::DoNotOptimize(bytes->data());
  }
}
BENCHMARK(BM_ReadOnly)->Unit(benchmark::kMillisecond);
void BM_EncodeOnly(benchmark::State& state) {
  // Filled once outside the loop, so only the encoding is timed.
  std::vector<std::uint8_t> bytes(kReadSize, 7);
  for (auto _ : state) {
    std::string text = brenvo::formats::base64_encode(bytes);
    benchmark::DoNotOptimize(text.data());
  }
}
BENCHMARK(BM_EncodeOnly)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
