/*
 * Table-driven checks of three name helpers: path_extension takes the extension from a path's last
 * component, with both slash kinds and a drive prefix as separators; sanitize_file_name turns each
 * disallowed character, and each ill-formed UTF-8 piece, into one underscore; to_upper_case
 * applies full Unicode upper-casing. Each failing row prints its input.
 */
#include "commands/file_names.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace brenvo::commands {
namespace {

TEST(PathExtension, WindowsRules) {
  // Both separators end a component, so a dot in a folder name never counts. A trailing dot, a
  // lone leading dot and names made only of dots give no extension, though "..x" gives "x". A
  // trailing "/" or "/." still yields the last real component's extension. A bare share name after
  // a double backslash gives none. An ill-formed byte in the extension comes back replaced rather
  // than dropped.
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"report.pdf", "pdf"},
      {"archive.tar.gz", "gz"},
      {"Photo.JPG", "JPG"},
      {"a/b/c.pdf", "pdf"},
      {"a\\b\\c.docx", "docx"},
      {"dir.v2/README", std::nullopt},
      {"dir.v2\\README", std::nullopt},
      {"report.", std::nullopt},
      {".profile", std::nullopt},
      {"..", std::nullopt},
      {"a/..", std::nullopt},
      {"...", std::nullopt},
      {"..x", "x"},
      {"", std::nullopt},
      {"/", std::nullopt},
      {"\\", std::nullopt},
      {"C:", std::nullopt},
      {"C:\\", std::nullopt},
      {"C:x.txt", "txt"},
      {"C:.profile", std::nullopt},
      {"\\\\server\\share.x", std::nullopt},
      {"//server/share.x/file.csv", "csv"},
      {"notes.txt/", "txt"},
      {"notes.txt/.", "txt"},
      {".", std::nullopt},
      {"r\xC3\xA9sum\xC3\xA9.m\xC3\xA4p", "m\xC3\xA4p"},
      {"x.\xFF", "\xEF\xBF\xBD"},
  };
  for (const auto& [name, extension] : cases) EXPECT_EQ(path_extension(name), extension) << name;
}

TEST(SanitizeFileName, OneUnderscorePerCharacter) {
  // Letters, digits, '-', '_' and '.' are kept, which is why "../x" keeps its dots. Everything
  // else becomes one underscore per character, not per byte: a two-byte or four-byte letter gives
  // one, a combining mark gives its own, each ill-formed byte gives one, a truncated sequence
  // gives one in total, and an embedded NUL gives one.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Invoice 2024/05.pdf", "Invoice_2024_05.pdf"},
      {"a-b_c.D9", "a-b_c.D9"},
      {"r\xC3\xA9sum\xC3\xA9", "r_sum_"},  // precomposed letters
      {"re\xCC\x81", "re_"},               // a combining accent is a character of its own
      {"\xF0\x9F\x98\x80", "_"},           // outside the Basic Multilingual Plane
      {"C:\\x\t:*?\"<>|", "C__x________"},
      {"../x", ".._x"},
      {"\xFF\xFE", "__"},  // two ill-formed bytes
      {"\xE2\x82", "_"},   // one truncated sequence
      {"\xE2\x82z", "_z"},
      {"\xED\xA0\x80", "___"},  // an encoded surrogate is three ill-formed bytes
      {std::string("a\0b", 3), "a_b"},
      {"", ""},
  };
  for (const auto& [name, cleaned] : cases) EXPECT_EQ(sanitize_file_name(name), cleaned) << name;
}

TEST(ToUpperCase, FullUnicodeMapping) {
  EXPECT_EQ(to_upper_case("pdf"), "PDF");
  EXPECT_EQ(to_upper_case("\xC3\x9F"), "SS");  // ß
  EXPECT_EQ(to_upper_case("i"), "I");          // root locale, no dotted capital I
  EXPECT_EQ(to_upper_case("\xC3\xA9t\xC3\xA9"), "\xC3\x89T\xC3\x89");
  EXPECT_EQ(to_upper_case("\xEF\xAC\x81"), "FI");  // the ligature fi
}

}  // namespace
}  // namespace brenvo::commands
