// Domain to ASCII against ICU's whole pass: the quick labels (idna_label.h), the label-by-label
// work and the remembered answers must give what one ICU pass over the domain gives, on every
// code point, the web-platform-tests hosts and a generated set of labels.

#include "web/idna.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "base/utf8.h"
#include "web/idna_label.h"
#include "wpt_data.h"

namespace brenvo::web {
namespace {

// The difference between the two answers for `domain`, or nothing.
std::string difference(const std::string& domain) {
  const auto ours = domain_to_ascii(domain);
  const auto icu = domain_to_ascii_whole_pass(domain);
  if (ours.ok() != icu.ok()) {
    return domain + ": " + (ours.ok() ? *ours : ours.error()) + " against ICU's " + (icu.ok() ? *icu : icu.error());
  }
  if (ours.ok() && *ours != *icu) return domain + ": " + *ours + " against ICU's " + *icu;
  if (!ours.ok() && ours.error() != icu.error()) return domain + ": " + ours.error() + " against " + icu.error();
  return {};
}

TEST(Idna, CommonLabelsTakeTheQuickWayAndTheRestGoToIcu) {
  const struct {
    const char* label;
    QuickLabel way;
    const char* ascii;  // for the quick ones
    bool right_to_left = false;
    bool meets_bidi_rule = true;
  } cases[] = {
      {"m\xC3\xBCnchen", QuickLabel::kConverted, "xn--mnchen-3ya"},
      {"M\xC3\xBCNCHEN", QuickLabel::kConverted, "xn--mnchen-3ya"},      // ASCII letters lowercased
      {"\xE4\xBE\x8B\xE3\x81\x88", QuickLabel::kConverted, "xn--r8jz45g"},  // CJK and kana
      {"stra\xC3\x9F" "e", QuickLabel::kConverted, "xn--strae-oqa"},  // a deviation stays (non-transitional)
      {"\xC3\x9C" "ber", QuickLabel::kNotQuick, ""},                   // mapped: U+00DC becomes U+00FC
      {"cafe\xCC\x81", QuickLabel::kNotQuick, ""},                     // not NFC
      {"\xCC\x81" "cafe", QuickLabel::kNotQuick, ""},                  // a combining mark first
      {"a\xE2\x80\x8D" "b", QuickLabel::kNotQuick, ""},                // a joiner
      {"a\xC2\xAD" "b", QuickLabel::kNotQuick, ""},                    // ignored: the soft hyphen
      {"\xEF\xBD\x81\xC3\xBC", QuickLabel::kNotQuick, ""},             // full-width a
      {"xn--\xC3\xBC", QuickLabel::kNotQuick, ""},                     // "xn--" is decoded by ICU
      {"a_\xC3\xBC", QuickLabel::kNotQuick, ""},                       // ASCII beyond letters, digits, "-"
      {"\xD7\x90\xD7\x91", QuickLabel::kConverted, "xn--4dbc", true},          // Hebrew
      {"\xD7\x90" "1", QuickLabel::kConverted, "xn--1-zhc", true},             // ends in a number
      {"1\xD7\x90", QuickLabel::kConverted, "xn--1-0hc", true, false},         // starts with one
      {"\xD9\xA1", QuickLabel::kConverted, "xn--9hb", true, false},            // an Arabic-Indic digit alone
      {"a\xD7\x90", QuickLabel::kConverted, "xn--a-0hc", true, false},         // left-to-right first
      {"\xC3\xBC" "1", QuickLabel::kConverted, "xn--1-dha"},                   // left-to-right, ends in EN
  };
  for (const auto& c : cases) {
    std::string out = "keep.";
    LabelDirection direction;
    EXPECT_EQ(quick_label_to_ascii(c.label, out, direction), c.way) << c.label;
    EXPECT_EQ(out, c.way == QuickLabel::kConverted ? std::string("keep.") + c.ascii : "keep.") << c.label;
    if (c.way == QuickLabel::kConverted) {
      EXPECT_EQ(direction.right_to_left, c.right_to_left) << c.label;
      EXPECT_EQ(direction.meets_bidi_rule, c.meets_bidi_rule) << c.label;
    }
    // Alone, and in a domain whose other labels must then meet the rule too.
    for (const std::string& domain : {std::string(c.label), std::string(c.label) + ".com", "www." + std::string(c.label),
                                      std::string(c.label) + ".1com", std::string(c.label) + ".\xD7\x90\xD7\x91"}) {
      EXPECT_EQ(difference(domain), "");
    }
  }
}

// Each code point alone, after an ASCII letter and before a combining mark: wherever the quick way
// takes a label, ICU's pass gives the same label. The rest goes to ICU anyway.
TEST(Idna, EveryCodePointTheQuickWayTakesAgreesWithIcu) {
  int quick = 0;
  for (char32_t c = 0x80; c <= 0x10FFFF; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    for (int form = 0; form < 3; ++form) {
      std::string label = form == 1 ? "a" : "";
      append_utf8(label, c);
      if (form == 2) append_utf8(label, 0x301);
      std::string out;
      LabelDirection direction;
      if (quick_label_to_ascii(label, out, direction) != QuickLabel::kConverted) continue;
      // A right-to-left label alone is a Bidi domain: the whole answer depends on the rule.
      if (direction.right_to_left && !direction.meets_bidi_rule) {
        ASSERT_FALSE(domain_to_ascii_whole_pass(label).ok()) << "U+" << std::hex << static_cast<unsigned>(c);
        continue;
      }
      ++quick;
      const auto icu = domain_to_ascii_whole_pass(label);
      ASSERT_TRUE(icu.ok()) << "U+" << std::hex << static_cast<unsigned>(c) << " form " << form << ": " << icu.error();
      ASSERT_EQ(out, *icu) << "U+" << std::hex << static_cast<unsigned>(c) << " form " << form;
    }
  }
  // Most of the assigned letters of the world's scripts, CJK first.
  EXPECT_GT(quick, 200000);
}

TEST(Idna, TheWebPlatformTestsHostsAgreeWithIcu) {
  std::vector<std::string> domains;
  for (const auto& entry : testing::load_wpt_json("IdnaTestV2.json")) {
    if (entry.is_object()) domains.push_back(entry.at("input").get<std::string>());
  }
  for (const auto& entry : testing::load_wpt_json("urltestdata.json")) {
    if (!entry.is_object() || !entry.contains("hostname") || !entry.at("hostname").is_string()) continue;
    domains.push_back(entry.at("hostname").get<std::string>());
    // The input's host as written, before the parser's own steps.
    const std::string input = entry.at("input").get<std::string>();
    const std::size_t start = input.find("://");
    if (start == std::string::npos) continue;
    const std::size_t end = input.find_first_of("/?#:", start + 3);
    domains.push_back(input.substr(start + 3, end == std::string::npos ? std::string::npos : end - start - 3));
  }
  ASSERT_GT(domains.size(), 3000u);
  for (const std::string& domain : domains) {
    if (domain.empty()) continue;
    EXPECT_EQ(difference(domain), "");
  }
}

// Labels of code points that meet in the corners: letters with and without their marks, Hangul
// jamo that compose, deviations, joiners, right-to-left letters and digits, mapped, ignored and
// disallowed code points, and dots that are not ASCII; in domains of up to three labels.
TEST(Idna, AGeneratedSetOfLabelsAgreesWithIcu) {
  const char32_t pool[] = {
      'a',    'e',    'o',    'z',    'A',    '-',    '1',    0x00E9, 0x00FC, 0x00DC, 0x0301, 0x0308, 0x0323,
      0x0327, 0x1100, 0x1161, 0x11A8, 0xAC00, 0x03B1, 0x03C2, 0x00DF, 0x200C, 0x200D, 0x05D0, 0x0627, 0x0661,
      0x06F1, 0x0030, 0x4E2D, 0x3042, 0x3099, 0x309A, 0x0915, 0x094D, 0x093C, 0x0E01, 0x0E31, 0xFF21, 0x2160,
      0x00AD, 0x1E9E, 0x0130, 0x0345, 0x0F73, 0x1F600, 0xFB01, 0x2488, 0x3002, 0xFF0E, 0xFFFD, 0x0378, 0x0640,
  };
  std::mt19937 random(35);
  int converted = 0;
  for (int round = 0; round < 60000; ++round) {
    std::string domain;
    const int labels = 1 + static_cast<int>(random() % 3);
    for (int l = 0; l < labels; ++l) {
      if (l > 0) domain += '.';
      const int length = 1 + static_cast<int>(random() % 6);
      for (int i = 0; i < length; ++i) append_utf8(domain, pool[random() % std::size(pool)]);
    }
    ASSERT_EQ(difference(domain), "");
    converted += domain_to_ascii(domain).ok() ? 1 : 0;
  }
  // Both answers occur often.
  EXPECT_GT(converted, 5000);
  EXPECT_LT(converted, 55000);
}

}  // namespace
}  // namespace brenvo::web
