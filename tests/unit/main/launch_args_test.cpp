// mailto addresses on the command line of the first launch and of later launches.

#include <gtest/gtest.h>

#include "main/launch_args.h"

namespace brenvo {
namespace {

using Args = std::vector<std::string>;

// One row per argument list: a name for the trace, the arguments with the program name first, and
// the expected URL text, or none when no URL may come back.
struct ArgsCase {
  const char* name;
  Args args;
  std::optional<std::string> expected;  // the URL's text
};

// Compared by href, so a failure shows the URL text; no URL stays nothing.
std::optional<std::string> href_of(const std::optional<web::Url>& url) {
  if (!url) return std::nullopt;
  return url->href();
}

TEST(MailtoFromArgs, FirstLaunchTakesOneMailtoArgument) {
  // The first launch takes exactly one argument after the program name. It must begin with mailto:
  // in any letter case, with nothing before it. The scheme comes back lowercased and the rest
  // unchanged.
  const std::vector<ArgsCase> cases = {
      {"one address", {"brenvo", "mailto:a@b.example"}, "mailto:a@b.example"},
      {"scheme in capitals", {"brenvo", "MAILTO:a@b.example"}, "mailto:a@b.example"},
      {"mixed case", {"brenvo", "MaIlTo:x@y.example?subject=Hi"}, "mailto:x@y.example?subject=Hi"},
      {"bare scheme", {"brenvo", "mailto:"}, "mailto:"},
      {"two arguments", {"brenvo", "mailto:a@b.example", "more"}, std::nullopt},
      {"no argument", {"brenvo"}, std::nullopt},
      {"nothing at all", {}, std::nullopt},
      {"too short", {"brenvo", "mailto"}, std::nullopt},
      {"other scheme", {"brenvo", "brenvo://oauth-complete"}, std::nullopt},
      {"blank before the scheme", {"brenvo", " mailto:a@b.example"}, std::nullopt},
      {"a word", {"brenvo", "--hidden"}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(href_of(mailto_from_args(c.args)), c.expected);
  }
}

TEST(MailtoFromJoinedArgs, LaterLaunchJoinsItsArguments) {
  // A later launch joins the arguments after the program name with | into one address, and an
  // empty argument still adds its separator. Any argument starting with - or / refuses the whole
  // list, wherever it stands.
  const std::vector<ArgsCase> cases = {
      {"one address", {"brenvo", "mailto:a@b.example"}, "mailto:a@b.example"},
      {"capitals", {"brenvo", "Mailto:a@b.example"}, "mailto:a@b.example"},
      {"address and a word",
       {"brenvo", "mailto:a@b.example?subject=Hello", "World"},
       "mailto:a@b.example?subject=Hello|World"},
      {"three parts", {"brenvo", "mailto:a@b.example?body=x", "y", "z"}, "mailto:a@b.example?body=x|y|z"},
      {"empty later argument", {"brenvo", "mailto:a@b.example", ""}, "mailto:a@b.example|"},
      {"option after the address", {"brenvo", "mailto:a@b.example", "-flag"}, std::nullopt},
      {"slash option after the address", {"brenvo", "mailto:a@b.example", "/min"}, std::nullopt},
      {"option before the address", {"brenvo", "--new", "mailto:a@b.example"}, std::nullopt},
      {"first argument may look like an option", {"brenvo", "-mailto:x"}, std::nullopt},
      {"program name only", {"brenvo"}, std::nullopt},
      {"plain word", {"brenvo", "hello"}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(href_of(mailto_from_joined_args(c.args)), c.expected);
  }
}

TEST(CollectArgs, KeepsOrderAndReplacesIllFormedUtf8) {
  // The arguments keep their order; \xC0 is never valid in UTF-8 and becomes U+FFFD, the bytes EF
  // BF BD.
  EXPECT_EQ(collect_args({"brenvo", "mailto:caf\xC3\xA9", "bad\xC0"}),
            (Args{"brenvo", "mailto:caf\xC3\xA9", "bad\xEF\xBF\xBD"}));
}

}  // namespace
}  // namespace brenvo
