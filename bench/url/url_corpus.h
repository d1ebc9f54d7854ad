#pragma once

// Inputs for the URL benchmark.

#include <optional>
#include <string>
#include <vector>

namespace brenvo::bench {

struct UrlInput {
  std::string input;
  std::optional<std::string> base;
};

// Every entry of tests/data/urltestdata.json, with its base.
std::vector<UrlInput> wpt_inputs();

// `count` absolute addresses of the kinds the program meets: https pages with paths, queries and
// fragments, sub-domains, IDN hosts, IPv4 and IPv6 hosts, ports, credentials, percent-encoded and
// dot segments, mailto links. The same seed gives the same corpus.
std::vector<std::string> generated_corpus(std::size_t count, unsigned seed = 20261216);

// `count` https addresses whose hosts are all different internationalised domain names; they
// share six non-ASCII labels, so most label conversions can be remembered from an earlier address.
std::vector<std::string> distinct_idn_corpus(std::size_t count, unsigned seed = 20261216);

// `count` https addresses each with a non-ASCII label no other address has: names in Latin with
// accents, Cyrillic, Greek, CJK, kana, Hangul, Devanagari, Thai, Arabic and Hebrew (in the
// shares the weights of url_corpus.cpp give), under an ASCII top-level domain. No conversion
// can be remembered from an earlier address.
std::vector<std::string> distinct_label_idn_corpus(std::size_t count, unsigned seed = 20261216);

}  // namespace brenvo::bench
