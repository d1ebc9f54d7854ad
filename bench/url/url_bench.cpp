// parse_url against ada (the reference WHATWG parser, compiled into this benchmark only), QUrl
// (strict mode) and libcurl's curl_url on the same inputs, plus the cost of one compiled URL
// pattern test, and of adversarial patterns against short and 100,000-character addresses. Prints
// nanoseconds per URL and the ratios after the run.
//
// Each library parses every input into a fresh result object (a Url, an ada::url_aggregator, a
// QUrl, a CURLU handle), since that is what one parse of one address costs a caller. Bases are
// parsed beforehand. ada's runs also count the inputs whose result differs from parse_url's
// ("mismatches": a refusal on one side only, or another serialisation).

#include <ada.h>
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <QString>
#include <QUrl>

#include <cstdint>
#include <cstdio>
#include <iterator>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "context/page_pattern.h"
#include "url_corpus.h"
#include "web/url.h"
#include "web/url_pattern/url_pattern.h"

namespace {

using brenvo::bench::UrlInput;
using brenvo::web::parse_url;
using brenvo::web::Url;
using brenvo::web::UrlPattern;

// The generated corpus has 100,000 addresses. Both IDN corpora have a tenth of that, 10,000.
constexpr std::size_t kCorpusSize = 100000;

// The inputs are built once and shared by all four libraries, so every library parses the same
// list in the same order. An input may carry a base.
const std::vector<UrlInput>& wpt() {
  static const std::vector<UrlInput> inputs = brenvo::bench::wpt_inputs();
  return inputs;
}

const std::vector<std::string>& corpus() {
  static const std::vector<std::string> inputs = brenvo::bench::generated_corpus(kCorpusSize);
  return inputs;
}

const std::vector<std::string>& idn_corpus() {
  static const std::vector<std::string> inputs = brenvo::bench::distinct_idn_corpus(kCorpusSize / 10);
  return inputs;
}

const std::vector<std::string>& distinct_label_corpus() {
  static const std::vector<std::string> inputs = brenvo::bench::distinct_label_idn_corpus(kCorpusSize / 10);
  return inputs;
}

// The "urls" counter is what RatioReporter divides by to get a time per URL. Items processed
// becomes URLs per second in the table.
void set_url_count(benchmark::State& state, std::size_t count, std::size_t rejected = 0) {
  state.counters["urls"] = static_cast<double>(count);
  state.counters["rejected"] = static_cast<double>(rejected);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * count));
}

// ---- WPT inputs, relative ones against their base ----

void BM_Wpt_Brenvo(benchmark::State& state) {
  // Bases are parsed before the timed loop. An input without a base, or whose base is refused,
  // keeps an empty slot and is parsed with no base.
  std::vector<std::optional<Url>> bases;
  for (const auto& input : wpt()) {
    auto base = input.base ? parse_url(*input.base) : brenvo::Result<Url>(brenvo::fail("none"));
    bases.push_back(base ? std::optional<Url>(std::move(*base)) : std::nullopt);
  }
  for (auto _ : state) {
    for (std::size_t i = 0; i < wpt().size(); ++i) {
      // bases[i] lines up with wpt()[i] because both were filled in the same order.
      auto url = parse_url(wpt()[i].input, bases[i] ? &*bases[i] : nullptr);
      benchmark::DoNotOptimize(url);
    }
  }
  set_url_count(state, wpt().size());
}

// The inputs whose ada result differs from parse_url's: a refusal on one side only, or another href.
std::size_t count_mismatches(std::string_view input, const Url* base, const ada::url_aggregator* ada_base) {
  // Parses once with each library. Returns 1 when only one side refuses the input, or when both
  // accept it but the serialised hrefs differ, and 0 otherwise.
  const auto ours = parse_url(input, base);
  const auto theirs = ada::parse<ada::url_aggregator>(input, ada_base);
  if (bool(ours) != bool(theirs)) return 1;
  return ours && ours->href() != theirs->get_href() ? 1 : 0;
}

void BM_Wpt_Ada(benchmark::State& state) {
  std::vector<std::optional<ada::url_aggregator>> bases;
  std::size_t mismatches = 0;
  for (const auto& input : wpt()) {
    // A default-constructed result stands for an input that has no base.
    auto base = input.base ? ada::parse<ada::url_aggregator>(*input.base) : ada::result<ada::url_aggregator>();
    bases.push_back(input.base && base ? std::optional<ada::url_aggregator>(std::move(*base)) : std::nullopt);
    // A base that neither side can parse makes the input one that is not run at all.
    const auto our_base = input.base ? parse_url(*input.base) : brenvo::Result<Url>(brenvo::fail("none"));
    // A base that one library accepts and the other refuses counts as one mismatch by itself.
    if (input.base && (bool(our_base) != bases.back().has_value())) ++mismatches;
    if (input.base && !our_base) continue;
    // Mismatches are counted once, outside the timed loop. When ada refused a base that parse_url
    // accepted, ada parses the input with no base.
    mismatches += count_mismatches(input.input, input.base ? &*our_base : nullptr,
                                   bases.back() ? &*bases.back() : nullptr);
  }
  for (auto _ : state) {
    for (std::size_t i = 0; i < wpt().size(); ++i) {
      auto url = ada::parse<ada::url_aggregator>(wpt()[i].input, bases[i] ? &*bases[i] : nullptr);
      benchmark::DoNotOptimize(url);
    }
  }
  set_url_count(state, wpt().size());
  state.counters["mismatches"] = static_cast<double>(mismatches);
}

void BM_Wpt_QUrl(benchmark::State& state) {
  std::vector<std::optional<QUrl>> bases;
  std::vector<QString> inputs;
  for (const auto& input : wpt()) {
    // Bases are parsed in strict mode before timing. In the loop, each input is parsed and then
    // resolved against its base.
    bases.push_back(input.base
                        ? std::optional<QUrl>(QUrl(QString::fromStdString(*input.base), QUrl::StrictMode))
                        : std::nullopt);
  }
  for (auto _ : state) {
    for (std::size_t i = 0; i < wpt().size(); ++i) {
      // fromUtf8 is given an explicit length, so the conversion does not have to look for a
      // terminator.
      QUrl url(QString::fromUtf8(wpt()[i].input.data(), static_cast<qsizetype>(wpt()[i].input.size())),
               QUrl::StrictMode);
      if (bases[i]) url = bases[i]->resolved(url);
      benchmark::DoNotOptimize(url.isValid());
    }
  }
  set_url_count(state, wpt().size());
}

void BM_Wpt_Curl(benchmark::State& state) {
  std::vector<CURLU*> bases;
  for (const auto& input : wpt()) {
    CURLU* base = nullptr;
    if (input.base) {
      base = curl_url();
      // CURLU_NON_SUPPORT_SCHEME lets curl accept schemes it cannot fetch, so such inputs are not
      // refused for that reason alone. A base curl refuses leaves a null slot.
      if (curl_url_set(base, CURLUPART_URL, input.base->c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) {
        curl_url_cleanup(base);
        base = nullptr;
      }
    }
    bases.push_back(base);
  }
  for (auto _ : state) {
    for (std::size_t i = 0; i < wpt().size(); ++i) {
      // Setting a URL on a duplicate of the base handle makes libcurl resolve the input against
      // the base. The duplication itself is timed.
      CURLU* url = bases[i] ? curl_url_dup(bases[i]) : curl_url();
      benchmark::DoNotOptimize(
          curl_url_set(url, CURLUPART_URL, wpt()[i].input.c_str(), CURLU_NON_SUPPORT_SCHEME));
      curl_url_cleanup(url);
    }
  }
  // The base handles are freed only after every iteration has finished with them.
  for (CURLU* base : bases) curl_url_cleanup(base);
  set_url_count(state, wpt().size());
}

// ---- the generated corpora of absolute addresses ----

using Corpus = const std::vector<std::string>& (*)();

// The corpus accessor is a template argument, so one body serves all three corpora. Rejections are
// counted once, before timing.
template <Corpus inputs>
void parse_all_brenvo(benchmark::State& state) {
  std::size_t rejected = 0;
  for (const auto& input : inputs()) rejected += parse_url(input) ? 0 : 1;
  for (auto _ : state) {
    for (const auto& input : inputs()) {
      auto url = parse_url(input);
      benchmark::DoNotOptimize(url);
    }
  }
  set_url_count(state, inputs().size(), rejected);
}

template <Corpus inputs>
void parse_all_ada(benchmark::State& state) {
  std::size_t rejected = 0;
  std::size_t mismatches = 0;
  for (const auto& input : inputs()) {
    rejected += ada::parse<ada::url_aggregator>(input) ? 0 : 1;
    // Mismatches are counted without bases, because the corpora hold only absolute addresses.
    mismatches += count_mismatches(input, nullptr, nullptr);
  }
  for (auto _ : state) {
    for (const auto& input : inputs()) {
      auto url = ada::parse<ada::url_aggregator>(input);
      benchmark::DoNotOptimize(url);
    }
  }
  set_url_count(state, inputs().size(), rejected);
  state.counters["mismatches"] = static_cast<double>(mismatches);
}

template <Corpus inputs>
void parse_all_qurl(benchmark::State& state) {
  std::size_t rejected = 0;
  for (const auto& input : inputs()) {
    // For QUrl, a rejection is an invalid result in strict mode.
    rejected += QUrl(QString::fromStdString(input), QUrl::StrictMode).isValid() ? 0 : 1;
  }
  for (auto _ : state) {
    for (const auto& input : inputs()) {
      QUrl url(QString::fromUtf8(input.data(), static_cast<qsizetype>(input.size())), QUrl::StrictMode);
      benchmark::DoNotOptimize(url.isValid());
    }
  }
  set_url_count(state, inputs().size(), rejected);
}

template <Corpus inputs>
void parse_all_curl(benchmark::State& state) {
  std::size_t rejected = 0;
  for (const auto& input : inputs()) {
    CURLU* url = curl_url();
    // For curl, a rejection is any result of setting the URL other than CURLUE_OK.
    rejected +=
        curl_url_set(url, CURLUPART_URL, input.c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK ? 0 : 1;
    curl_url_cleanup(url);
  }
  for (auto _ : state) {
    for (const auto& input : inputs()) {
      CURLU* url = curl_url();
      benchmark::DoNotOptimize(curl_url_set(url, CURLUPART_URL, input.c_str(), CURLU_NON_SUPPORT_SCHEME));
      curl_url_cleanup(url);
    }
  }
  set_url_count(state, inputs().size(), rejected);
}

// These names follow BM_<set>_<library>, the pattern print_summary rebuilds to find each row. A
// renamed benchmark drops out of the summary.
void BM_Corpus_Brenvo(benchmark::State& state) { parse_all_brenvo<corpus>(state); }
void BM_Corpus_Ada(benchmark::State& state) { parse_all_ada<corpus>(state); }
void BM_Corpus_QUrl(benchmark::State& state) { parse_all_qurl<corpus>(state); }
void BM_Corpus_Curl(benchmark::State& state) { parse_all_curl<corpus>(state); }
void BM_DistinctIdn_Brenvo(benchmark::State& state) { parse_all_brenvo<idn_corpus>(state); }
void BM_DistinctIdn_Ada(benchmark::State& state) { parse_all_ada<idn_corpus>(state); }
void BM_DistinctIdn_QUrl(benchmark::State& state) { parse_all_qurl<idn_corpus>(state); }
void BM_DistinctIdn_Curl(benchmark::State& state) { parse_all_curl<idn_corpus>(state); }
void BM_DistinctLabelIdn_Brenvo(benchmark::State& state) { parse_all_brenvo<distinct_label_corpus>(state); }
void BM_DistinctLabelIdn_Ada(benchmark::State& state) { parse_all_ada<distinct_label_corpus>(state); }
void BM_DistinctLabelIdn_QUrl(benchmark::State& state) { parse_all_qurl<distinct_label_corpus>(state); }
void BM_DistinctLabelIdn_Curl(benchmark::State& state) { parse_all_curl<distinct_label_corpus>(state); }

// ---- one page-pattern test per parsed URL of the corpus (the access check's URL work) ----

void BM_Corpus_PagePatternTest(benchmark::State& state) {
  std::vector<UrlPattern> patterns;
  for (const char* text : {"https://brenvohq.com/*", "https://*.brenvohq.com/*", "https://brenvo.app/*",
                           "https://*.brenvo.app/*"}) {
    // Each pattern is expected to compile: the result is dereferenced without a check.
    patterns.push_back(std::move(*brenvo::context::compile_page_pattern(text)));
  }
  std::vector<Url> urls;
  for (const auto& input : corpus()) {
    // Only addresses parse_url accepts are kept, so every test runs on a parsed Url.
    if (auto url = parse_url(input)) urls.push_back(std::move(*url));
  }
  std::size_t admitted = 0;
  for (auto _ : state) {
    for (const Url& url : urls) {
      for (const UrlPattern& pattern : patterns) admitted += pattern.test(url) ? 1 : 0;
    }
  }
  benchmark::DoNotOptimize(admitted);
  // Here the count is tests, URLs times four patterns, so the summary's time per URL reads as the
  // time per pattern test.
  set_url_count(state, urls.size() * patterns.size());
}

// ---- adversarial patterns: runs of wildcards against texts that almost match ----

std::string repeated(std::string_view piece, std::size_t times) {
  std::string out;
  // Returns the piece joined `times` times. A count of zero gives an empty string.
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

// Each pattern fails on its address only at the address's end, after a backtracking match would
// have tried every way to share the path among its wildcards. The time is that of one test.
void BM_Adversarial_PatternTest(benchmark::State& state) {
  struct Case {
    std::string pattern, url;
  };
  // Case 0, for example, has twelve "*a" pairs then "b" against sixty a's. No b is present, so the
  // test can only fail once every split of the a's has been excluded.
  const Case cases[] = {
      {"https://example.com/" + repeated("*a", 12) + "b", "https://example.com/" + repeated("a", 60)},
      {"https://example.com/" + repeated("*", 7) + "b", "https://example.com/" + repeated("a", 40)},
      {"https://example.com/" + repeated("*a", 7) + "b", "https://example.com/" + repeated("a", 400)},
      {"https://example.com/:a:b:c:d:e:f:g{x}", "https://example.com/" + repeated("a", 400)},
      {"https://example.com/x{/*}+" + repeated("{a*}?", 5) + "b", "https://example.com/x" + repeated("/a", 200)},
  };
  // range(0) runs from 0 to 4 because of the DenseRange below. It must stay within the five cases.
  const Case& chosen = cases[static_cast<std::size_t>(state.range(0))];
  const UrlPattern pattern = std::move(*UrlPattern::compile(chosen.pattern));
  const Url url = std::move(*parse_url(chosen.url));
  std::size_t admitted = 0;
  for (auto _ : state) admitted += pattern.test(url) ? 1 : 0;
  benchmark::DoNotOptimize(admitted);
  // The label shows the first 48 characters of the pattern, to tell the cases apart in the table.
  state.SetLabel(chosen.pattern.substr(0, 48));
}

BENCHMARK(BM_Adversarial_PatternTest)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

// ---- adversarial patterns against addresses of about 100,000 characters ----

// Repeated groups with a prefix (a round per segment), runs of wildcards that must each find
// where the next one starts, and segment groups sharing one host label. Each case is a pattern
// and an address built from a head, a piece repeated to about 100,000 characters and a tail;
// most of them fail only at the very end. range(1) is 0 for test(), 1 for exec().
struct LongCase {
  const char* pattern;
  const char* head;
  const char* piece;
  const char* tail;
};
constexpr std::size_t kLongText = 100000;
const LongCase kLongCases[] = {
    {"https://example.com/:seg+", "https://example.com", "/a", ""},
    {"https://example.com/:seg*", "https://example.com", "/a", ""},
    {"https://example.com/p{/([^\\/]+?)}+", "https://example.com/p", "/a", ""},
    {"https://example.com/:a+/:b+", "https://example.com", "/a", "/"},
    {"https://example.com/*/*/z", "https://example.com", "/a", ""},
    {"https://example.com/*/*/*/z", "https://example.com", "/a", ""},
    {"https://example.com/p{/*}+/z", "https://example.com/p", "/a", ""},
    {"https://example.com/*a*a*a*a*a*a*a*a*a*a*a*ab", "https://example.com/", "a", ""},
    {"https://example.com/*/*/*/*/*/*/*/*/*/*/*/*/z", "https://example.com", "/a", ""},
    {"https://:a:b:c:d:e:f.example.com/*", "https://", "a", ".example.org/"},
};

void BM_LongInput_Pattern(benchmark::State& state) {
  const LongCase& chosen = kLongCases[static_cast<std::size_t>(state.range(0))];
  const bool exec = state.range(1) != 0;
  const UrlPattern pattern = std::move(*UrlPattern::compile(chosen.pattern));
  const std::string piece = chosen.piece;
  const Url url = std::move(*parse_url(chosen.head + repeated(piece, kLongText / piece.size()) + chosen.tail));
  std::size_t admitted = 0;
  for (auto _ : state) {
    if (exec) {
      admitted += pattern.exec(url).has_value() ? 1 : 0;
    } else {
      admitted += pattern.test(url) ? 1 : 0;
    }
  }
  benchmark::DoNotOptimize(admitted);
  // "matched" is 1 if any iteration matched. All iterations test the same URL, so they agree.
  state.counters["matched"] = admitted != 0 ? 1 : 0;
  state.counters["chars"] = static_cast<double>(url.href().size());
  state.SetLabel(std::string(chosen.pattern).substr(std::string_view("https://").size(), 40));
}

// The product of ten cases and {0, 1} gives twenty runs, each case once through test() and once
// through exec().
BENCHMARK(BM_LongInput_Pattern)
    ->ArgsProduct({benchmark::CreateDenseRange(0, static_cast<std::int64_t>(std::size(kLongCases)) - 1, 1), {0, 1}})
    ->Unit(benchmark::kMillisecond);

// Five repetitions each. The reporter keeps the fastest of them.
BENCHMARK(BM_Wpt_Brenvo)->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(BM_Wpt_Ada)->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(BM_Wpt_QUrl)->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(BM_Wpt_Curl)->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(BM_Corpus_Brenvo)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_Corpus_Ada)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_Corpus_QUrl)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_Corpus_Curl)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_DistinctIdn_Brenvo)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_DistinctIdn_Ada)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_DistinctIdn_QUrl)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_DistinctIdn_Curl)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_DistinctLabelIdn_Brenvo)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_DistinctLabelIdn_Ada)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_DistinctLabelIdn_QUrl)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_DistinctLabelIdn_Curl)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_Corpus_PagePatternTest)->Unit(benchmark::kMillisecond)->Repetitions(5);

// Prints the usual table, then nanoseconds per URL and each library's time over parse_url's.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      // Only per-repetition runs are read, not the mean, median or spread aggregates. Runs without
      // a "urls" counter, such as the adversarial ones, are left out of the summary.
      if (run.iterations == 0 || run.run_type != Run::RT_Iteration) continue;
      const auto urls = run.counters.find("urls");
      if (urls == run.counters.end() || urls->second.value == 0) continue;
      // CPU time, and the best of the repetitions: the machine may be busy with other work.
      const double ns =
          run.cpu_accumulated_time * 1e9 / static_cast<double>(run.iterations) / urls->second.value;
      const std::string name = run.run_name.function_name;
      const auto known = ns_per_url_.find(name);
      if (known == ns_per_url_.end() || ns < known->second) ns_per_url_[name] = ns;
      if (const auto rejected = run.counters.find("rejected"); rejected != run.counters.end()) {
        // Rejections are counted before the timed loop, so every repetition gives the same number
        // and the last one kept is enough.
        rejected_[name] = static_cast<long>(rejected->second.value);
      }
    }
  }

  void print_summary() const {
    std::printf("\n%-28s %12s %10s  (CPU time, best of the repetitions)\n", "benchmark", "ns per URL",
                "vs brenvo");
    for (const char* set : {"Wpt", "Corpus", "DistinctIdn", "DistinctLabelIdn"}) {
      const std::string ours = std::string("BM_") + set + "_Brenvo";
      const auto base = ns_per_url_.find(ours);
      for (const char* library : {"Brenvo", "Ada", "QUrl", "Curl"}) {
        const auto entry = ns_per_url_.find(std::string("BM_") + set + "_" + library);
        if (entry == ns_per_url_.end()) continue;
        // The ratio is this library's time over parse_url's: 300 ns against 150 ns prints 2.00x,
        // twice as slow. With no parse_url row, the ratio prints as 0.
        const double ratio = base == ns_per_url_.end() ? 0 : entry->second / base->second;
        const auto rejected = rejected_.find(entry->first);
        std::printf("%-28s %12.1f %9.2fx", entry->first.c_str(), entry->second, ratio);
        // The WPT benchmarks never pass a rejection count, so their rows leave the rejects column
        // out.
        if (set != std::string("Wpt") && rejected != rejected_.end())
          std::printf("   rejects %ld", rejected->second);
        std::printf("\n");
      }
    }
    if (const auto test = ns_per_url_.find("BM_Corpus_PagePatternTest"); test != ns_per_url_.end()) {
      // This figure is per pattern test, because its "urls" counter held the number of tests.
      std::printf("%-28s %12.1f  (per pattern test)\n", test->first.c_str(), test->second);
    }
  }

 private:
  // Best nanoseconds per URL, and the rejection count, each keyed by benchmark function name.
  std::map<std::string, double> ns_per_url_;
  std::map<std::string, long> rejected_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // libcurl's global setup runs before any benchmark creates a handle. It is undone only after all
  // runs and the summary have finished.
  curl_global_init(CURL_GLOBAL_DEFAULT);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.print_summary();
  benchmark::Shutdown();
  curl_global_cleanup();
  return 0;
}
