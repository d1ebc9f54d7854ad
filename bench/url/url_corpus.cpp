/*
 * Builds the URL benchmark's inputs: the web-platform test cases read from a JSON file, and three
 * generators of absolute URL strings driven by an mt19937 seeded from the argument. A seed and
 * count give the same list with the same standard library. The output depends on the exact order
 * in which values are drawn, so adding, removing or reordering a draw changes every later URL. The
 * generators vary host kind and URL parts by percentage rolls, by a numbered ASCII label, or by
 * weighted writing systems with duplicate labels rejected.
 */
#include "url_corpus.h"

#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "base/utf8.h"

namespace brenvo::bench {

std::vector<UrlInput> wpt_inputs() {
  const std::string path = std::string(BRENVO_TEST_DATA_DIR) + "/urltestdata.json";
  std::ifstream file(path, std::ios::binary);
  if (!file) throw std::runtime_error("cannot open " + path);
  std::stringstream text;
  text << file.rdbuf();
  std::vector<UrlInput> inputs;
  // The whole file is read into memory and parsed as one JSON value. Malformed text makes nlohmann
  // throw, as does at() on an object without an "input" or "base" key.
  for (const auto& entry : nlohmann::json::parse(text.str())) {
    // Entries that are not objects are skipped rather than treated as errors.
    if (!entry.is_object()) continue;
    UrlInput input{entry.at("input").get<std::string>(), std::nullopt};
    // A base that is not a string, such as null, leaves the optional empty.
    if (entry.at("base").is_string()) input.base = entry.at("base").get<std::string>();
    inputs.push_back(std::move(input));
  }
  return inputs;
}

std::vector<std::string> generated_corpus(std::size_t count, unsigned seed) {
  std::mt19937 random(seed);
  // Returns the element at a uniform index from 0 to size-1; each call draws once from the shared
  // generator.
  const auto pick = [&](const auto& list) -> const auto& {
    return list[std::uniform_int_distribution<std::size_t>(0, std::size(list) - 1)(random)];
  };
  // True when a draw in 0..99 falls below `percent`, so chance(85) holds for 85 of the 100 values.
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
    // One roll picks the URL kind: 0-3 mailto, 4-11 IDN host, 12-16 IPv6, 17-20 IPv4, 21-99 named
    // host, that is 4, 8, 5, 4 and 79 percent.
    const int kind = std::uniform_int_distribution<int>(0, 99)(random);
    if (kind < 4) {
      // A mailto URL takes none of the scheme, credential, port, path, query or fragment rolls
      // below.
      url = std::string("mailto:") + pick(keys) + "@" + pick(domains) +
            (chance(50) ? "?subject=Invoice%20due" : "");
      corpus.push_back(std::move(url));
      continue;
    }
    url = chance(85) ? "https://" : "http://";
    // Credentials go in before the host, in 5 percent of the http(s) URLs.
    if (chance(5)) url += "user:secret@";
    if (kind < 12) {
      url += pick(idn_hosts);
    } else if (kind < 17) {
      url += pick(ipv6_hosts);
    } else if (kind < 21) {
      // Takes raw generator output modulo each range: the first octet is 1..223, the second
      // 0..255, the third always 0 and the last 1..254.
      url += std::to_string(random() % 223 + 1) + "." + std::to_string(random() % 256) + ".0." +
             std::to_string(random() % 254 + 1);
    } else {
      if (chance(60)) url += std::string(pick(subdomains)) + ".";
      url += pick(domains);
    }
    // Ports fall in 1024..61023.
    if (chance(10)) url += ":" + std::to_string(1024 + random() % 60000);
    const int depth = std::uniform_int_distribution<int>(0, 5)(random);
    for (int d = 0; d < depth; ++d) url += std::string("/") + pick(segments);
    // A URL with no segments always gets "/", so every http(s) URL has a path; a deeper path ends
    // in "/" 30 percent of the time.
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

// Hosts differ only through the ASCII label "shop<i>", whose number counts up with the index. The
// non-ASCII labels come from the five bases, picked by raw generator output modulo five.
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

namespace {

// The letters a label of one writing system is made of: lower-case or caseless letters as
// names are written (in NFC), and for some the marks that follow a letter.
struct Script {
  int weight;  // out of the sum of all weights
  std::u32string letters;
  std::u32string marks;  // each may follow a letter
  bool with_ascii;       // mixed with ASCII letters, as Latin names with accents are
};

// Built once, on first call. The entries at positions 3 and 5 have no letters;
// distinct_label_idn_corpus fills them from code point ranges by position, so entries must keep
// their order. The weights sum to 100.
const std::vector<Script>& scripts() {
  static const std::vector<Script> all = {
      // Latin with accents among ASCII letters
      {30, U"àáâãäåæçèéêëìíîï"
           U"ñòóôõöøùúûüýÿćčđ"
           U"ęěłńňőřśšţťůűźżžß",
       U"", true},
      // Cyrillic
      {15, U"абвгдежзийклмноп"
           U"рстуфхцчшщъыьэюя"
           U"ёіїє",
       U"", false},
      // Greek
      {5, U"αβγδεζηθικλμνξοπ"
          U"ρστυφχψωάέήίόύώς",
       U"", false},
      // CJK ideographs (a common range), kana, Hangul syllables
      {15, U"", U"", false},
      {10, U"あいうえおかきくけこさしすせそた"
           U"アイウエオカキクケコサシスセソー",
       U"", false},
      {5, U"", U"", false},
      // Devanagari and Thai: letters with the vowel signs that follow them
      {4, U"कखगघचजटडतदनपबमयर"
          U"लवशसह",
       U"ािीुेो", false},
      {4, U"กขคงจชดตทนบปพมยร"
          U"ลวสหอ",
       U"ัิีุ", false},
      // Arabic and Hebrew: right-to-left labels
      {7, U"ابتثجحخدذرزسشصضط"
          U"ظعغفقكلمنهوي",
       U"", false},
      {5, U"אבגדהוזחטיכלמנסע"
          U"פצקרשת",
       U"", false},
  };
  return all;
}

}  // namespace

std::vector<std::string> distinct_label_idn_corpus(std::size_t count, unsigned seed) {
  std::mt19937 random(seed);
  // Uniform in 0..limit-1, so `limit` must be at least 1.
  const auto below = [&](std::size_t limit) { return std::uniform_int_distribution<std::size_t>(0, limit - 1)(random); };
  int total_weight = 0;
  for (const Script& script : scripts()) total_weight += script.weight;
  const char* const tlds[] = {"com", "de", "jp", "ru", "fr", "cn", "kr", "in", "eg", "il", "org", "net"};
  const char* const ascii_letters = "abcdefghijklmnopqrstuvwxyz";
  std::set<std::string> labels;
  std::vector<std::string> corpus;
  corpus.reserve(count);
  while (corpus.size() < count) {
    // Walks the weights until the roll fits. With pick 47, 47 >= 30 leaves 17 and moves to entry
    // 1; 17 >= 15 leaves 2 and moves to entry 2; 2 < 5 stops there, choosing Greek.
    int pick = static_cast<int>(below(static_cast<std::size_t>(total_weight)));
    std::size_t chosen = 0;
    while (pick >= scripts()[chosen].weight) pick -= scripts()[chosen++].weight;
    const Script& script = scripts()[chosen];
    // Between 3 and 10 positions; marks come on top of these.
    const std::size_t length = 3 + below(8);
    std::string label;
    bool beyond_ascii = false;
    for (std::size_t i = 0; i < length; ++i) {
      // In a script mixed with ASCII, each position is an ASCII letter two times in three.
      if (script.with_ascii && below(3) != 0) {
        label += ascii_letters[below(26)];
        continue;
      }
      beyond_ascii = true;
      // Entries 3 and 5 carry no letter list, so their characters are drawn from the ranges given
      // here.
      if (chosen == 3) {
        append_utf8(label, static_cast<char32_t>(0x4E00 + below(0x9FA5 - 0x4E00)));  // CJK ideographs
      } else if (chosen == 5) {
        append_utf8(label, static_cast<char32_t>(0xAC00 + below(11172)));  // Hangul syllables
      } else {
        append_utf8(label, script.letters[below(script.letters.size())]);
        // Half the time a mark follows the letter, so a label may hold more code points than
        // `length`.
        if (!script.marks.empty() && below(2) == 0) append_utf8(label, script.marks[below(script.marks.size())]);
      }
    }
    // A label that is all ASCII, possible only for a with_ascii script, or that was already used
    // is dropped and the loop draws again. The result therefore always has exactly `count` URLs,
    // but the number of attempts varies. The set remembers every label for the whole call.
    if (!beyond_ascii || !labels.insert(label).second) continue;
    std::string url = "https://";
    if (below(4) == 0) url += "www.";
    // The top-level domain and item number are drawn independently of the label, so only the label
    // makes the URL unique.
    url += label + "." + tlds[below(std::size(tlds))] + "/app/item/" + std::to_string(below(100000));
    if (below(2) == 0) url += "?ref=mail";
    corpus.push_back(std::move(url));
  }
  return corpus;
}

}  // namespace brenvo::bench
