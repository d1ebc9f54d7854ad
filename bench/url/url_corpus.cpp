#include "url_corpus.h"

#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

namespace brenvo::bench {

std::vector<UrlInput> wpt_inputs() {
  const std::string path = std::string(BRENVO_TEST_DATA_DIR) + "/urltestdata.json";
  std::ifstream file(path, std::ios::binary);
  if (!file) throw std::runtime_error("cannot open " + path);
  std::stringstream text;
  text << file.rdbuf();
  std::vector<UrlInput> inputs;
  for (const auto& entry : nlohmann::json::parse(text.str())) {
    if (!entry.is_object()) continue;
    UrlInput input{entry.at("input").get<std::string>(), std::nullopt};
    if (entry.at("base").is_string()) input.base = entry.at("base").get<std::string>();
    inputs.push_back(std::move(input));
  }
  return inputs;
}

std::vector<std::string> generated_corpus(std::size_t count, unsigned seed) {
  std::mt19937 random(seed);
  const auto pick = [&](const auto& list) -> const auto& {
    return list[std::uniform_int_distribution<std::size_t>(0, std::size(list) - 1)(random)];
  };
  const auto chance = [&](int percent) {
    return std::uniform_int_distribution<int>(0, 99)(random) < percent;
  };
  const char* const domains[] = {"brenvohq.com",         "brenvo.app",        "example.com",
                                 "accounts.example.org", "mail.provider.net", "cdn.static-files.io",
                                 "shop.example.co.uk"};
  const char* const subdomains[] = {"www", "app", "api", "mail", "eu-west-1.storage", "login", "m"};
  const char* const idn_hosts[] = {"m\xC3\xBCnchen.example",
                                   "b\xC3\xBC"
                                   "cher.de",
                                   "\xE4\xBE\x8B\xE3\x81\x88.jp",
                                   "\xD0\xBF\xD1\x80\xD0\xB8\xD0\xBC\xD0\xB5\xD1\x80.\xD1\x80\xD1\x84",
                                   "caf\xC3\xA9.example.fr",
                                   "xn--mnchen-3ya.example"};
  const char* const ipv6_hosts[] = {"[2001:db8::1]", "[::1]", "[2001:0db8:85a3:0000:0000:8a2e:0370:7334]",
                                    "[fe80::1:2:3:4]", "[::ffff:192.0.2.128]"};
  const char* const segments[] = {"app",         "invoices", "2026",      "inbox",           "settings",
                                  "api",         "v2",       "documents", "reports",         "q3",
                                  "attachments", "view",     "edit",      "index.html",      "a%20b",
                                  "caf\xC3\xA9", ".",        "..",        "search%20results"};
  const char* const keys[] = {"id", "page", "q", "utm_source", "sort", "lang", "token", "folder"};
  const char* const values[] = {"42",          "2",  "brenvo+desktop",       "newsletter",
                                "date-desc",   "de", "eyJhbGciOiJIUzI1NiJ9", "inbox%2Farchive",
                                "\xE2\x82\xAC"};

  std::vector<std::string> corpus;
  corpus.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    std::string url;
    const int kind = std::uniform_int_distribution<int>(0, 99)(random);
    if (kind < 4) {
      url = std::string("mailto:") + pick(keys) + "@" + pick(domains) +
            (chance(50) ? "?subject=Invoice%20due" : "");
      corpus.push_back(std::move(url));
      continue;
    }
    url = chance(85) ? "https://" : "http://";
    if (chance(5)) url += "user:secret@";
    if (kind < 12) {
      url += pick(idn_hosts);
    } else if (kind < 17) {
      url += pick(ipv6_hosts);
    } else if (kind < 21) {
      url += std::to_string(random() % 223 + 1) + "." + std::to_string(random() % 256) + ".0." +
             std::to_string(random() % 254 + 1);
    } else {
      if (chance(60)) url += std::string(pick(subdomains)) + ".";
      url += pick(domains);
    }
    if (chance(10)) url += ":" + std::to_string(1024 + random() % 60000);
    const int depth = std::uniform_int_distribution<int>(0, 5)(random);
    for (int d = 0; d < depth; ++d) url += std::string("/") + pick(segments);
    if (depth == 0 || chance(30)) url += "/";
    if (chance(45)) {
      const int params = std::uniform_int_distribution<int>(1, 4)(random);
      for (int p = 0; p < params; ++p)
        url += std::string(p == 0 ? "?" : "&") + pick(keys) + "=" + pick(values);
    }
    if (chance(15)) url += std::string("#") + pick(segments);
    corpus.push_back(std::move(url));
  }
  return corpus;
}

std::vector<std::string> distinct_idn_corpus(std::size_t count, unsigned seed) {
  std::mt19937 random(seed);
  const char* const bases[] = {"m\xC3\xBCnchen.example",
                               "b\xC3\xBC"
                               "cher.de",
                               "\xE4\xBE\x8B\xE3\x81\x88.jp",
                               "\xD0\xBF\xD1\x80\xD0\xB8\xD0\xBC\xD0\xB5\xD1\x80.\xD1\x80\xD1\x84",
                               "caf\xC3\xA9.example.fr"};
  std::vector<std::string> corpus;
  corpus.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    corpus.push_back("https://shop" + std::to_string(i) + "." + bases[random() % std::size(bases)] +
                     "/app/item/" + std::to_string(random() % 100000) + "?ref=mail");
  }
  return corpus;
}

}  // namespace brenvo::bench
