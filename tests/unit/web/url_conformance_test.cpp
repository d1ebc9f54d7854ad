// Conformance with the web-platform-tests URL data: every entry of urltestdata.json and the host
// cases of IdnaTestV2.json.

#include <gtest/gtest.h>

#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "web/url.h"
#include "wpt_data.h"

namespace brenvo::web {
namespace {

using nlohmann::json;

// Entries this build cannot pass, by input, with the reason. Empty when everything passes.
const std::set<std::string>& known_url_mismatches() {
  static const std::set<std::string> inputs = {};
  return inputs;
}

// Why an IdnaTestV2 entry cannot pass with the ICU that Debian 12 ships (ICU 72, Unicode 15.0):
// the data comes from a newer Unicode version's IDNA tables.
enum IdnaVersionGap {
  // U+1E9E maps to "\u00DF" since Unicode 15.1; Unicode 15.0 maps it to "ss".
  kSharpS,
  // Holds a code point that Unicode 15.0's IDNA mapping table disallows and a later version maps,
  // ignores or allows (Georgian capitals, Hangul fillers, Khmer inherent vowels, new ideographs).
  kDisallowedInIcu72,
};

// IdnaTestV2 inputs that fail for the reason given, by input.
const std::map<std::string, IdnaVersionGap>& idna_entries_newer_than_icu() {
  static const std::map<std::string, IdnaVersionGap> entries = {
      {"FA\u1E9E.de", kSharpS},
      {"FA\u1E9E.DE", kSharpS},
      {"\uF951\U0002F868\U0002F874\U0002F91F\U0002F95F\U0002F9BF", kDisallowedInIcu72},
      {"=\u0338\u1899>\u0338.\u1109\u1169\u11BE-\u1874\u10A0", kDisallowedInIcu72},
      {"\u2260\u1899\u226F.\uC1A3-\u1874\u10A0", kDisallowedInIcu72},
      {"\U0001E925\U000E016E\uFF0E\u1844\u10AE", kDisallowedInIcu72},
      {"\U0001E925\U000E016E.\u1844\u10AE", kDisallowedInIcu72},
      {"\U0001E903\U000E016E.\u1844\u10AE", kDisallowedInIcu72},
      {"\U0001E903.\u1844\u10AE", kDisallowedInIcu72},
      {"\U0001E903\U000E016E\uFF0E\u1844\u10AE", kDisallowedInIcu72},
      {"\U0001E925.\u1844\u10AE", kDisallowedInIcu72},
      {"\u00DF\uFF61\U000102F3\u10AC\u0FB8", kDisallowedInIcu72},
      {"\u00DF\u3002\U000102F3\u10AC\u0FB8", kDisallowedInIcu72},
      {"SS\u3002\U000102F3\u10AC\u0FB8", kDisallowedInIcu72},
      {"Ss\u3002\U000102F3\u10AC\u0FB8", kDisallowedInIcu72},
      {"SS.\U000102F3\u10AC\u0FB8", kDisallowedInIcu72},
      {"Ss.\U000102F3\u10AC\u0FB8", kDisallowedInIcu72},
      {"SS\uFF61\U000102F3\u10AC\u0FB8", kDisallowedInIcu72},
      {"Ss\uFF61\U000102F3\u10AC\u0FB8", kDisallowedInIcu72},
      {"\u10BA\U000102F8\U000E0104\u3002\U0001D7DD\uD7F6\u103A", kDisallowedInIcu72},
      {"\u10BA\U000102F8\U000E0104\u30025\uD7F6\u103A", kDisallowedInIcu72},
      {"\u10BA\U000102F8.5\uD7F6\u103A", kDisallowedInIcu72},
      {"\uA846\u3002\u2183\u0FB5\uB1AE-", kDisallowedInIcu72},
      {"\uA846\u3002\u2183\u0FB5\u1102\u116A\u11C1-", kDisallowedInIcu72},
      {"\u2132\u17D2.=\u0338", kDisallowedInIcu72},
      {"\u2132\u17D2.\u2260", kDisallowedInIcu72},
      {"\uA9D0\u04C0\u1BAA\u08F6\uFF0E\uB235", kDisallowedInIcu72},
      {"\uA9D0\u04C0\u1BAA\u08F6\uFF0E\u1102\u116F\u11BC", kDisallowedInIcu72},
      {"\uA9D0\u04C0\u1BAA\u08F6.\uB235", kDisallowedInIcu72},
      {"\uA9D0\u04C0\u1BAA\u08F6.\u1102\u116F\u11BC", kDisallowedInIcu72},
      {"\u3002\u3002\u10A3\u226F", kDisallowedInIcu72},
      {"\u3002\u3002\u10A3>\u0338", kDisallowedInIcu72},
      {"\u06B9\uFF0E\u1873\u115F", kDisallowedInIcu72},
      {"\u06B9.\u1873\u115F", kDisallowedInIcu72},
      {"SS\uAAF6\u18A5.\u22B6\u10C1\u10B6", kDisallowedInIcu72},
      {"Ss\uAAF6\u18A5.\u22B6\u10C1\u2D16", kDisallowedInIcu72},
      {"\u10BA.\u03A3", kDisallowedInIcu72},
      {"\u10BA.\u03C2", kDisallowedInIcu72},
      {"\u10BA.\u03C3", kDisallowedInIcu72},
      {"\u10A1\u755D.<\u0338", kDisallowedInIcu72},
      {"\u10A1\u755D.\u226E", kDisallowedInIcu72},
      {"\U0001F57C\uFF0E\uFFA0", kDisallowedInIcu72},
      {"\U0001F57C.\u1160", kDisallowedInIcu72},
      {"\u03C2\u10C5\u3002\u075A", kDisallowedInIcu72},
      {"\u03A3\u10C5\u3002\u075A", kDisallowedInIcu72},
      {"\u03A3\u10C5.\u075A", kDisallowedInIcu72},
      {"\U00010A57.\u10A9\u10B5", kDisallowedInIcu72},
      {"\U00010A57.\u10A9\u2D15", kDisallowedInIcu72},
      {"\U0003293120.\u97F3.\uA8661.", kDisallowedInIcu72},
      {"\u10B5\u3002\u06F0\u226E\u00DF\u0745", kDisallowedInIcu72},
      {"\u10B5\u3002\u06F0<\u0338\u00DF\u0745", kDisallowedInIcu72},
      {"\u10B5\u3002\u06F0\u226ESS\u0745", kDisallowedInIcu72},
      {"\u10B5\u3002\u06F0<\u0338SS\u0745", kDisallowedInIcu72},
      {"\u10B5\u3002\u06F0\u226ESs\u0745", kDisallowedInIcu72},
      {"\u10B5\u3002\u06F0<\u0338Ss\u0745", kDisallowedInIcu72},
      {"\u10B5.\u06F0<\u0338SS\u0745", kDisallowedInIcu72},
      {"\u10B5.\u06F0\u226ESS\u0745", kDisallowedInIcu72},
      {"\u10B5.\u06F0\u226ESs\u0745", kDisallowedInIcu72},
      {"\u10B5.\u06F0<\u0338Ss\u0745", kDisallowedInIcu72},
      {"\U00032B9A9\uA369\u17D3.ss", kDisallowedInIcu72},
      {"\U00032B9A9\uA369\u17D3.SS", kDisallowedInIcu72},
      {"\u10B6\u0366.", kDisallowedInIcu72},
      {"\u08BB.\u10A3\U0001E012", kDisallowedInIcu72},
      {"\u650C\uABED.\u1896-\u10B8", kDisallowedInIcu72},
      {"\U0001F0B4\u10AB.\u226E", kDisallowedInIcu72},
      {"\U0001F0B4\u10AB.<\u0338", kDisallowedInIcu72},
      {"\U0001D175\u30029\U0001E008\u4B3A1.", kDisallowedInIcu72},
      {"\u17B4.\uCB87-", kDisallowedInIcu72},
      {"\u17B4.\u110D\u1170\u11AE-", kDisallowedInIcu72},
      {"\u10C1\u10B16\u0318\u3002\u00DF\u1B03", kDisallowedInIcu72},
      {"\u10C1\u10B16\u0318\u3002SS\u1B03", kDisallowedInIcu72},
      {"\u10C1\u2D116\u0318\u3002Ss\u1B03", kDisallowedInIcu72},
      {"\u10C1\u10B16\u0318.SS\u1B03", kDisallowedInIcu72},
      {"\u10C1\u2D116\u0318.Ss\u1B03", kDisallowedInIcu72},
  };
  return entries;
}

// Compares one urltestdata entry; returns "" when it passes, else what differs.
std::string check_url_entry(const json& entry) {
  const std::string input = entry.at("input").get<std::string>();
  std::optional<Url> base;
  if (entry.at("base").is_string()) {
    auto parsed_base = parse_url(entry.at("base").get<std::string>());
    if (!parsed_base) return entry.contains("failure") ? "" : "base does not parse: " + parsed_base.error();
    base = std::move(*parsed_base);
  }
  const auto result = parse_url(input, base ? &*base : nullptr);
  if (entry.contains("failure")) return result ? "parsed as " + result->href() + ", expected failure" : "";
  if (!result) return "failed with \"" + result.error() + "\"";

  std::string differences;
  const auto compare = [&](const char* key, std::string_view actual) {
    if (!entry.contains(key)) return;
    const std::string expected = entry.at(key).get<std::string>();
    if (actual != expected)
      differences +=
          std::string(" ") + key + "=\"" + std::string(actual) + "\" (expected \"" + expected + "\")";
  };
  const Url& url = *result;
  compare("href", url.href());
  compare("protocol", url.protocol());
  compare("username", url.username());
  compare("password", url.password());
  compare("host", url.host_and_port());
  compare("hostname", url.hostname());
  compare("port", url.port_text());
  compare("pathname", url.pathname());
  compare("search", url.search());
  compare("hash", url.hash());
  compare("origin", url.origin());
  return differences;
}

TEST(UrlConformance, EveryUrlTestDataEntry) {
  const json data = testing::load_wpt_json("urltestdata.json");
  int total = 0, passed = 0;
  for (const json& entry : data) {
    if (!entry.is_object()) continue;  // a comment
    ++total;
    const std::string input = entry.at("input").get<std::string>();
    const std::string difference = check_url_entry(entry);
    const bool known = known_url_mismatches().count(input) != 0;
    if (difference.empty()) {
      ++passed;
      EXPECT_FALSE(known) << "listed as a known mismatch but passes: " << input;
    } else {
      EXPECT_TRUE(known) << "input \"" << input << "\" base " << entry.at("base") << ":" << difference;
    }
  }
  std::cout << "urltestdata: " << passed << "/" << total << " entries pass\n";
  EXPECT_GT(total, 800);
}

TEST(UrlConformance, EveryIdnaTestV2Host) {
  const json data = testing::load_wpt_json("IdnaTestV2.json");
  int total = 0, passed = 0;
  for (const json& entry : data) {
    if (!entry.is_object()) continue;
    const std::string input = entry.at("input").get<std::string>();
    if (input.empty()) continue;  // an empty host cannot be written into a URL
    ++total;
    const auto result = parse_url("https://" + input + "/x");
    std::string difference;
    if (entry.at("output").is_null()) {
      if (result)
        difference = "parsed with host " + std::string(result->host_and_port()) + ", expected failure";
    } else {
      const std::string expected = entry.at("output").get<std::string>();
      if (!result) {
        difference = "failed with \"" + result.error() + "\", expected " + expected;
      } else if (result->host_and_port() != expected || result->hostname() != expected ||
                 result->pathname() != "/x" || result->href() != "https://" + expected + "/x") {
        difference = "host " + std::string(result->host_and_port()) + ", expected " + expected;
      }
    }
    const bool known = idna_entries_newer_than_icu().count(input) != 0;
    if (difference.empty()) {
      ++passed;
      EXPECT_FALSE(known) << "listed as a known mismatch but passes: " << input;
    } else {
      EXPECT_TRUE(known) << "input \"" << input << "\": " << difference;
    }
  }
  std::cout << "IdnaTestV2: " << passed << "/" << total << " entries pass\n";
  EXPECT_GT(total, 2000);
}

}  // namespace
}  // namespace brenvo::web
