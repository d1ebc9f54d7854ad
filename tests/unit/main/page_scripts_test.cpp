// The fixed scripts the native side runs in window "main", and the string literals that carry
// outside text inside them.

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "js_string_reader.h"
#include "main/js_literal.h"
#include "main/link_scripts.h"
#include "main/page_script_texts.h"
#include "product/product.h"

namespace brenvo {
namespace {

using testing::read_js_string_literal;

// Texts that would end a literal or a script element if written raw.
const std::vector<std::string> kHostileTexts = {
    "plain",
    "",
    "it's",
    "say \"hi\"",
    "back\\slash",
    "\\'",
    "\\\"",
    "line\nbreak\rreturn",
    "sep\xE2\x80\xA8line\xE2\x80\xA9para",
    "</script><script>alert(1)</script>",
    "</SCRIPT>",
    "<!--",
    std::string("nul\0byte", 8),
    "tab\tand\x1f",
    "mailto:a@b.example?subject=caf\xC3\xA9 \xF0\x9F\x98\x80",
};

// Lowercases a copy and looks for "</script" or "<!--", either of which would end or disturb a
// script element. The cast to unsigned char keeps tolower defined for bytes above 0x7F.
bool contains_script_end(std::string_view script) {
  std::string lower(script);
  for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower.find("</script") != std::string::npos || lower.find("<!--") != std::string::npos;
}

// The joined texts: the title-bar script is the same bytes as its part of the bridge script, and
// the product constants are filled in everywhere they stand.
TEST(PageScriptTexts, AreJoinedWithTheProductConstants) {
  // The title-bar script must appear byte for byte inside the bridge, and no "@BRENVO_"
  // placeholder or "// @prelude" marker may be left after joining.
  const std::string_view bridge = bridge_script();
  const std::string_view title_bar = title_bar_script();
  EXPECT_NE(bridge.find(title_bar), std::string_view::npos);
  EXPECT_EQ(bridge.find("@BRENVO_"), std::string_view::npos);
  EXPECT_EQ(bridge.find("// @prelude"), std::string_view::npos);
  const std::string version(product::kVersion);
  const std::string feed(product::kUpdateFeedUrl);
  // Each constant line must occur at least twice, so the second search starts one byte past the
  // first match.
  for (const std::string& line :
       {"var CURRENT_VERSION = '" + version + "';", "var FEED_URL = '" + feed + "';"}) {
    // The about dialog and the start-up check each hold the line.
    const auto first = bridge.find(line);
    ASSERT_NE(first, std::string_view::npos) << line;
    EXPECT_NE(bridge.find(line, first + 1), std::string_view::npos) << line;
  }
  // The version is also written into the about dialog's markup, not only into the script variable.
  EXPECT_NE(bridge.find("Version " + version + "</div>"), std::string_view::npos);
}

TEST(JsStringLiteral, EveryHostileTextReadsBackWhole) {
  // For both quote styles, each text must read back exactly, with the literal consumed up to its
  // last byte and no script-ending sequence inside it.
  for (const JsQuote quote : {JsQuote::Double, JsQuote::Single}) {
    for (const auto& text : kHostileTexts) {
      SCOPED_TRACE(text);
      const std::string literal = js_string_literal(text, quote);
      const auto read = read_js_string_literal(literal, 0);
      ASSERT_TRUE(read.has_value());
      EXPECT_EQ(read->end, literal.size()) << literal;
      EXPECT_EQ(read->value, text);
      EXPECT_FALSE(contains_script_end(literal)) << literal;
    }
  }
}

TEST(JsStringLiteral, DoubleQuotedIsAlsoAJsonString) {
  for (const auto& text : kHostileTexts) {
    SCOPED_TRACE(text);
    // With the quote argument left out, the literal must parse as a JSON string, given no callback
    // and no exceptions, and yield the same bytes, the NUL byte included.
    const auto parsed = nlohmann::json::parse(js_string_literal(text), nullptr, false);
    ASSERT_TRUE(parsed.is_string());
    EXPECT_EQ(parsed.get<std::string>(), text);
  }
}

TEST(JsStringLiteral, SingleQuotedKeepsTheTwoBasicRules) {
  // Backslashes doubled, then quotes escaped: "\'" becomes "\\\'".
  EXPECT_EQ(js_string_literal("a\\'b", JsQuote::Single), "'a\\\\\\'b'");
  // Only the chosen quote is escaped: a double quote inside single quotes, and a single quote
  // inside double quotes, are written raw.
  EXPECT_EQ(js_string_literal("\"", JsQuote::Single), "'\"'");
  EXPECT_EQ(js_string_literal("'", JsQuote::Double), "\"'\"");
}

TEST(JsStringLiteral, IllFormedUtf8IsWrittenLossily) {
  // An ill-formed byte is not kept and does not fail the call; the literal reads back with a
  // three-byte replacement sequence in its place.
  const auto read = read_js_string_literal(js_string_literal("a\xFF"), 0);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->value, "a\xEF\xBF\xBD");
}

TEST(LinkScripts, MailtoEventCarriesTheUrlAsItsDetail) {
  // The event script wraps the address as a double-quoted literal in the detail of a
  // 'brenvo:mailto' CustomEvent.
  EXPECT_EQ(build_mailto_event_script("mailto:a@b.example"),
            "window.dispatchEvent(new CustomEvent('brenvo:mailto', { detail: \"mailto:a@b.example\" }));");
}

TEST(LinkScripts, QueueScriptHasTheFixedTextAndACompactArray) {
  // The fixed prefix appends each address to window.__brenvoMailtoQueue, creating it if it is
  // missing, and then dispatches 'brenvo:mailto-queued'. The array that follows is compact JSON
  // with no spaces.
  const std::string prefix =
      "(function(us){var q=window.__brenvoMailtoQueue=window.__brenvoMailtoQueue||[];for(var i=0;i<us.length;"
      "i++){q.push(us[i]);}window.dispatchEvent(new Event('brenvo:mailto-queued'));})(";
  EXPECT_EQ(build_mailto_queue_script({"mailto:a@x.example", "mailto:b@x.example"}),
            prefix + "[\"mailto:a@x.example\",\"mailto:b@x.example\"]);");
  EXPECT_EQ(build_mailto_queue_script({}), prefix + "[]);");
  // A list that cannot be written as JSON is delivered empty.
  EXPECT_EQ(build_mailto_queue_script({"mailto:ok@x.example", "mailto:\xFF"}), prefix + "[]);");
}

TEST(LinkScripts, OutsideTextStaysInsideEveryScript) {
  const std::string event_prefix = "window.dispatchEvent(new CustomEvent('brenvo:mailto', { detail: ";
  const std::string hand_back_prefix = "window.location.href = '";
  for (const auto& text : kHostileTexts) {
    SCOPED_TRACE(text);
    const std::string event = build_mailto_event_script(text);
    ASSERT_TRUE(event.starts_with(event_prefix));
    // The event literal starts right after its prefix.
    auto read = read_js_string_literal(event, event_prefix.size());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->value, text);
    // Only the fixed tail may follow the literal, so no part of the text can run on into code.
    EXPECT_EQ(event.substr(read->end), " }));");
    EXPECT_FALSE(contains_script_end(event));

    const std::string hand_back = build_oauth_hand_back_script(text);
    ASSERT_TRUE(hand_back.starts_with(hand_back_prefix));
    // The hand-back prefix ends with the opening quote, so reading starts one byte earlier, at
    // that quote.
    read = read_js_string_literal(hand_back, hand_back_prefix.size() - 1);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->value, text);
    EXPECT_EQ(hand_back.substr(read->end), ";");
    EXPECT_FALSE(contains_script_end(hand_back));

    const std::string queue = build_mailto_queue_script({text, "second"});
    // The array begins after the last "})(" and the trailing two bytes ");" are cut off before
    // parsing, leaving just the JSON array.
    const auto open = queue.rfind("})(") + 3;
    const auto array = nlohmann::json::parse(queue.substr(open, queue.size() - open - 2), nullptr, false);
    ASSERT_TRUE(array.is_array());
    EXPECT_EQ(array, nlohmann::json::array({text, "second"}));
    EXPECT_TRUE(queue.ends_with("]);"));
    // Only the array part is scanned here because that is where outside text lands.
    EXPECT_FALSE(contains_script_end(queue.substr(open)));
  }
}

TEST(LinkScripts, HandBackOfACallbackWithQuoteAndBackslash) {
  // In the single-quoted hand-back, the apostrophe is escaped and the backslash is doubled.
  EXPECT_EQ(build_oauth_hand_back_script("https://brenvohq.com/cb?x=it's\\ok"),
            "window.location.href = 'https://brenvohq.com/cb?x=it\\'s\\\\ok';");
}

TEST(LinkScripts, SignInCompletionScript) {
  // The exact text and its 57-byte length are both pinned, so any change to the completion script
  // shows up here.
  EXPECT_EQ(kOAuthCompleteScript, "window.dispatchEvent(new Event('brenvo:oauth-complete'));");
  EXPECT_EQ(kOAuthCompleteScript.size(), 57u);
}

// The README's "## The program's page scripts" section, as one text.
std::string readme_page_scripts_section() {
  // README.md is looked for two directories above the test data directory.
  std::ifstream readme(BRENVO_TEST_DATA_DIR "/../../README.md");
  // A missing file is a non-fatal failure here, and the empty result then fails the caller's
  // assertion.
  EXPECT_TRUE(readme) << "README.md not found";
  std::string section;
  bool in_section = false;
  for (std::string line; std::getline(readme, line);) {
    // Each "## " heading switches collection on or off, so lines are gathered from the named
    // heading up to the next heading of that level. Deeper headings such as "### " do not match
    // "## " and stay in the section.
    if (line.starts_with("## ")) in_section = line == "## The program's page scripts";
    if (in_section) section.append(line).append("\n");
  }
  return section;
}

// Every match of `pattern`'s first group in `text`, once each.
std::set<std::string> matches(const std::string& text, const std::regex& pattern) {
  std::set<std::string> found;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern); it != std::sregex_iterator();
       ++it) {
    // Keeps capture group 1 of each match; the set drops repeats and sorts the names.
    found.insert((*it)[1].str());
  }
  return found;
}

// What the program's scripts give the page — the globals they set on window, the members of the
// desktop API object and the events they and the native side dispatch — is each named in the
// README's reference of them.
TEST(PageScriptTexts, TheReadmeNamesEveryGlobalMemberAndEventThePageIsGiven) {
  const std::string bridge(bridge_script());
  // The scripts the native side injects are searched together with the bridge, so their globals
  // and events must be documented too.
  const std::string native = std::string(kNavigationKeptScript) + std::string(kOAuthCompleteScript) +
                             build_mailto_event_script("mailto:a@b.example") +
                             build_mailto_queue_script({"mailto:a@b.example"});
  const std::string readme = readme_page_scripts_section();
  ASSERT_FALSE(readme.empty()) << "README has no section ## The program's page scripts";

  // Matches "window.X =" assignments; the [^=] after '=' excludes "==" comparisons.
  const std::set<std::string> globals = matches(bridge + native, std::regex(R"(window\.(\w+)\s*=[^=])"));
  const auto api_begins = bridge.find("var desktopAPI = {");
  ASSERT_NE(api_begins, std::string::npos);
  // The API object is taken from its declaration up to the first "\n  };" after it, so the
  // two-space closing indent decides where the member search stops.
  const std::string api = bridge.substr(api_begins, bridge.find("\n  };", api_begins) - api_begins);
  // Members are words at the start of an indented line followed by a colon.
  const std::set<std::string> members = matches(api, std::regex(R"(\n\s+(\w+):)"));
  // Events are "brenvo:" names in single or double quotes.
  const std::set<std::string> events = matches(bridge + native, std::regex(R"(['"](brenvo:[\w-]+)['"])"));
  // These known names show that the three patterns really matched something before the README is
  // checked.
  EXPECT_TRUE(globals.contains("__desktopDownload") && globals.contains("electronAPI"));
  EXPECT_TRUE(members.contains("readWatchFile") && members.contains("mailtoHandler"));
  EXPECT_TRUE(events.contains("brenvo:mailto") && events.contains("brenvo:navigation-kept"));

  for (const std::set<std::string>* names :
       std::initializer_list<const std::set<std::string>*>{&globals, &members}) {
    for (const std::string& name : *names) {
      // A global or member counts as named when it appears in backticks as `name`, as `name(`, or
      // as `window.name`.
      const bool named = readme.find("`" + name + "`") != std::string::npos ||
                         readme.find("`" + name + "(") != std::string::npos ||
                         readme.find("`window." + name + "`") != std::string::npos;
      EXPECT_TRUE(named) << "the README's page scripts section does not name " << name;
    }
  }
  for (const std::string& event : events) {
    // An event must appear inside double quotes in the section.
    EXPECT_NE(readme.find("\"" + event + "\""), std::string::npos)
        << "the README's page scripts section does not name the event " << event;
  }
}

}  // namespace
}  // namespace brenvo
