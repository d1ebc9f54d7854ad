// The context build, and one admission check of a remote page's call beside one parse of the
// same page's URL: the check should cost no more than the parse.

#include <benchmark/benchmark.h>

#include "context/app_context.h"
#include "main/own_command_names.h"

namespace {

using namespace brenvo;

// A page of the web application on a subdomain, and the application's own address.
constexpr std::string_view kPageUrl =
    "https://mail.brenvohq.com/app/inbox?folder=archive&page=2#message-4711";
constexpr std::string_view kAppUrl = "https://brenvohq.com/app/";

void BM_BuildAppContext(benchmark::State& state) {
  for (auto _ : state) {
    auto built = context::build_app_context(context::AssetTable(), kOwnCommandNames);
    benchmark::DoNotOptimize(built);
  }
}
BENCHMARK(BM_BuildAppContext)->Unit(benchmark::kMicrosecond);

void BM_ParsePageUrl(benchmark::State& state) {
  for (auto _ : state) {
    auto url = web::parse_url(kPageUrl);
    benchmark::DoNotOptimize(url);
  }
}
BENCHMARK(BM_ParsePageUrl);

void BM_ParseAppUrl(benchmark::State& state) {
  for (auto _ : state) {
    auto url = web::parse_url(kAppUrl);
    benchmark::DoNotOptimize(url);
  }
}
BENCHMARK(BM_ParseAppUrl);

const context::AppContext& app_context() {
  static const context::AppContext built =
      *context::build_app_context(context::AssetTable(), kOwnCommandNames);
  return built;
}

// An own command with one rule per origin (five rules, one passing).
void BM_AdmitRemoteCall(benchmark::State& state) {
  const auto& check = app_context().access_check;
  const web::Url url = *web::parse_url(kPageUrl);
  const auto origin = context::CallOrigin::remote(url);
  for (auto _ : state) {
    auto rules = check.admit("read_watch_file", "main", "main", origin);
    benchmark::DoNotOptimize(rules);
  }
}
BENCHMARK(BM_AdmitRemoteCall);

void BM_AdmitAppPageCall(benchmark::State& state) {
  const auto& check = app_context().access_check;
  const web::Url url = *web::parse_url(kAppUrl);
  const auto origin = context::CallOrigin::remote(url);
  for (auto _ : state) {
    auto rules = check.admit("read_watch_file", "main", "main", origin);
    benchmark::DoNotOptimize(rules);
  }
}
BENCHMARK(BM_AdmitAppPageCall);

// A key reached twice: ten rules over the same four patterns, two passing.
void BM_AdmitRemoteCallTenRules(benchmark::State& state) {
  const auto& check = app_context().access_check;
  const web::Url url = *web::parse_url(kPageUrl);
  const auto origin = context::CallOrigin::remote(url);
  for (auto _ : state) {
    auto rules = check.admit("plugin:window|is_maximized", "main", "main", origin);
    benchmark::DoNotOptimize(rules);
  }
}
BENCHMARK(BM_AdmitRemoteCallTenRules);

// The yes-or-no form, which collects no rules and so allocates nothing.
void BM_AdmitsRemoteCall(benchmark::State& state) {
  const auto& check = app_context().access_check;
  const web::Url url = *web::parse_url(kPageUrl);
  const auto origin = context::CallOrigin::remote(url);
  for (auto _ : state) benchmark::DoNotOptimize(check.admits("read_watch_file", "main", "main", origin));
}
BENCHMARK(BM_AdmitsRemoteCall);

// A refused call: an unknown name stops at the key lookup.
void BM_RefuseUnknownCommand(benchmark::State& state) {
  const auto& check = app_context().access_check;
  const web::Url url = *web::parse_url(kPageUrl);
  const auto origin = context::CallOrigin::remote(url);
  for (auto _ : state) {
    auto rules = check.admit("window_hide", "main", "main", origin);
    benchmark::DoNotOptimize(rules);
  }
}
BENCHMARK(BM_RefuseUnknownCommand);

}  // namespace

BENCHMARK_MAIN();
