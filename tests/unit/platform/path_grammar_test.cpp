/*
 * Tests the Windows path grammar on plain strings: splitting into prefix, root and named
 * components, absoluteness, last component and parent, and component-wise comparison. describe
 * renders the parts compactly, so each case states its expected split in one short string.
 */
#include "platform/windows/path_grammar.h"

#include <gtest/gtest.h>

namespace brenvo::platform::windows {
namespace {

using Kind = PathComponent::Kind;

// Prefix becomes P(text), root R, and the dot kinds . and ..; names appear as is, all
// space-separated. An empty list gives "".
std::string describe(const std::vector<PathComponent>& parts) {
  std::string out;
  for (const auto& part : parts) {
    if (!out.empty()) out += ' ';
    switch (part.kind) {
      case Kind::Prefix:
        out += "P(" + part.text + ")";
        break;
      case Kind::Root:
        out += "R";
        break;
      case Kind::CurDir:
        out += ".";
        break;
      case Kind::ParentDir:
        out += "..";
        break;
      case Kind::Normal:
        out += part.text;
        break;
    }
  }
  return out;
}

TEST(WindowsPathGrammar, Components) {
  const struct {
    std::string path;
    std::string parts;
  } cases[] = {
      {"C:\\", "P(C:) R"},
      {"C:\\Users\\A\\Docs", "P(C:) R Users A Docs"},
      {"C:/Users/A/Docs", "P(C:) R Users A Docs"},
      {"C:Docs", "P(C:) Docs"},
      {"C:", "P(C:)"},
      {"\\Docs", "R Docs"},
      {"Docs\\a.pdf", "Docs a.pdf"},
      {".\\a\\.\\b\\\\c\\", ". a b c"},
      {"a\\..\\b", "a .. b"},
      {"\\\\server\\share", "P(\\\\server\\share)"},
      {"\\\\server\\share\\", "P(\\\\server\\share) R"},
      {"//server/share/x", "P(//server/share) R x"},
      {"\\\\?\\C:\\", "P(\\\\?\\C:) R"},
      {"\\\\?\\C:\\a/b\\.\\c", "P(\\\\?\\C:) R a/b . c"},  // only "\" separates, "." stays
      {"\\\\?\\UNC\\server\\share\\x", "P(\\\\?\\UNC\\server\\share) R x"},
      {"\\\\?\\Volume{1}\\x", "P(\\\\?\\Volume{1}) R x"},
      {"\\\\.\\COM1", "P(\\\\.\\COM1)"},
      {"\\\\.\\pipe\\name", "P(\\\\.\\pipe) R name"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(describe(windows_split_path_components(c.path)), c.parts) << c.path;
}

// Absolute needs a full prefix. A drive must also have a root, while UNC and device prefixes are
// absolute without one. "1:\x" has no drive letter.
TEST(WindowsPathGrammar, AbsolutePaths) {
  for (const char* path : {"C:\\", "c:/Users/A/Docs", "\\\\server\\share", "\\\\server\\share\\",
                           "\\\\?\\C:\\", "\\\\?\\UNC\\server\\share", "\\\\.\\COM1", "//server/share"}) {
    EXPECT_TRUE(windows_is_absolute_path(path)) << path;
  }
  for (const char* path : {"C:Docs", "C:", "\\Docs", "/Docs", "Docs", "", "1:\\x"}) {
    EXPECT_FALSE(windows_is_absolute_path(path)) << path;
  }
}

// Roots alone and empty paths have no last component or parent. A final ".." gives no last
// component but still has a parent.
TEST(WindowsPathGrammar, LastComponentAndParent) {
  const struct {
    std::string path;
    std::optional<std::string> last;
    bool has_parent;
  } cases[] = {
      {"C:\\", std::nullopt, false},
      {"\\\\server\\share", std::nullopt, false},
      {"\\\\server\\share\\", std::nullopt, false},
      {"\\\\?\\C:\\", std::nullopt, false},
      {"C:\\Data", "Data", true},
      {"C:\\Data\\Invoices\\", "Invoices", true},
      {"C:\\Data\\..", std::nullopt, true},
      {"C:Docs", "Docs", true},
      {"", std::nullopt, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(windows_last_component(c.path), c.last) << c.path;
    EXPECT_EQ(windows_has_parent(c.path), c.has_parent) << c.path;
  }
}

// Drive letters compare without case, while names and server names keep case. Separators and a
// trailing separator do not matter, but verbatim and plain prefixes never match.
TEST(WindowsPathGrammar, SameComponents) {
  EXPECT_TRUE(windows_same_components("C:\\Users\\A", "c:/Users/A/"));
  EXPECT_FALSE(windows_same_components("C:\\Users\\A", "C:\\users\\A"));  // names keep their case
  EXPECT_TRUE(windows_same_components("\\\\?\\C:\\Users", "\\\\?\\c:\\Users"));
  EXPECT_FALSE(windows_same_components("\\\\?\\C:\\Users", "C:\\Users"));  // other prefix kinds
  EXPECT_FALSE(windows_same_components("\\\\Server\\share", "\\\\server\\share"));
  EXPECT_TRUE(windows_same_components("\\\\server\\share\\x", "//server/share/x"));
}

}  // namespace
}  // namespace brenvo::platform::windows
