// Base64 throughput on 25 MiB, side by side with OpenSSL's block codec in the same run, and the
// JSON string body that carries an encoded file back to the page.
//
// Both sides produce a fresh output buffer per iteration, as a command answering a page does.
// After the runs the program prints our throughput and the ratio to OpenSSL's for each direction
// (a ratio above 1 means faster than OpenSSL).

#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include "formats/base64.h"
#include "formats/json.h"

namespace {

constexpr std::size_t kPayloadBytes = 25 * 1024 * 1024;

// The payload of the run: random bytes, `state.range(0)` of them.
const std::vector<std::uint8_t>& payload(std::size_t size = kPayloadBytes) {
  static std::map<std::size_t, std::vector<std::uint8_t>> payloads;
  auto& bytes = payloads[size];
  if (bytes.empty()) {
    bytes.resize(size);
    std::mt19937_64 random(42);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
  }
  return bytes;
}

const std::string& encoded_payload(std::size_t size = kPayloadBytes) {
  static std::map<std::size_t, std::string> texts;
  auto& text = texts[size];
  if (text.empty()) text = brenvo::formats::base64_encode(payload(size));
  return text;
}

void BM_Encode(benchmark::State& state) {
  const auto& data = payload(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    std::string text = brenvo::formats::base64_encode(data);
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.size()));
}

void BM_OpenSslEncode(benchmark::State& state) {
  const auto& data = payload(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    std::string text((data.size() + 2) / 3 * 4 + 1, '\0');
    const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), data.data(),
                                        static_cast<int>(data.size()));
    text.resize(static_cast<std::size_t>(written));
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.size()));
}

void BM_Decode(benchmark::State& state) {
  const auto& text = encoded_payload(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    auto bytes = brenvo::formats::base64_decode(text);
    if (!bytes) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(bytes->data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_OpenSslDecode(benchmark::State& state) {
  const auto& text = encoded_payload(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    std::vector<std::uint8_t> bytes(text.size() / 4 * 3);
    const int written = EVP_DecodeBlock(bytes.data(), reinterpret_cast<const unsigned char*>(text.data()),
                                        static_cast<int>(text.size()));
    if (written < 0) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(bytes.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

// A file's Base64 text made into the JSON body of its answer, as the file read answers it.
void BM_JsonStringBody(benchmark::State& state) {
  const auto& text = encoded_payload(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    std::string body = brenvo::formats::to_json_string(text);
    benchmark::DoNotOptimize(body.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

// 25 MiB is the largest file a page reads; 1 MiB shows the codec alone, without the cost of
// the fresh pages that a 33 MiB text takes from the system on every run.
// The fresh pages make single runs on 25 MiB vary by some 15 %, so each figure is the median of
// seven repetitions (each one reported, for the spread of the ratio).
#define BRENVO_BASE64_BENCH(name)     \
  BENCHMARK(name)                     \
      ->Arg(kPayloadBytes)            \
      ->Arg(1024 * 1024)              \
      ->Unit(benchmark::kMillisecond) \
      ->Repetitions(7)
BRENVO_BASE64_BENCH(BM_Encode);
BRENVO_BASE64_BENCH(BM_OpenSslEncode);
BRENVO_BASE64_BENCH(BM_Decode);
BRENVO_BASE64_BENCH(BM_OpenSslDecode);
BRENVO_BASE64_BENCH(BM_JsonStringBody);

// Keeps the console output and remembers each benchmark's median bytes per second for the summary.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  RatioReporter() : ConsoleReporter(OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& run : runs) {
      if (run.error_occurred || run.run_type != Run::RT_Aggregate || run.aggregate_name != "median") continue;
      const auto found = run.counters.find("bytes_per_second");
      if (found != run.counters.end())
        rates_[run.run_name.function_name][run.run_name.args] = found->second.value;
    }
  }

  void PrintSummary() const {
    std::printf("\n");
    for (const char* size : {"26214400", "1048576"}) {
      print_line("encode", size, "BM_Encode", "BM_OpenSslEncode", "input bytes");
      print_line("decode", size, "BM_Decode", "BM_OpenSslDecode", "input characters");
    }
  }

 private:
  double rate(const std::string& name, const std::string& args) const {
    const auto by_name = rates_.find(name);
    if (by_name == rates_.end()) return 0;
    const auto by_args = by_name->second.find(args);
    return by_args == by_name->second.end() ? 0 : by_args->second;
  }

  void print_line(const char* what, const std::string& size, const std::string& ours,
                  const std::string& theirs, const char* unit) const {
    const double a = rate(ours, size);
    const double b = rate(theirs, size);
    if (a <= 0 || b <= 0) return;
    std::printf("%s %s bytes: %.0f MiB/s of %s, OpenSSL %.0f MiB/s, ratio %.2f\n", what, size.c_str(),
                a / (1024 * 1024), unit, b / (1024 * 1024), a / b);
  }

  // Bytes per second by benchmark name, then by argument text.
  std::map<std::string, std::map<std::string, double>> rates_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintSummary();
  benchmark::Shutdown();
  return 0;
}
