/*
 * Turns a pattern string into a part list, and turns a part list back into a normalised pattern
 * string. PatternParser tokenizes strictly, then reads tokens in the Standard's order: prefix
 * char, name, regexp or wildcard, modifier, or a braced group. Plain characters pile up in
 * pending_fixed_value_. That text is flushed through the encoding callback into a fixed-text part
 * whenever a non-text part or the end is reached. Every fixed text, prefix and suffix goes through
 * the callback, whose failure fails the parse. generate_pattern_string() looks at each part with
 * its neighbours, adding braces and backslashes where the compact form would parse back
 * differently.
 */
#include "web/url_pattern/parser.h"

#include "base/utf8.h"
#include "web/url_pattern/tokenizer.h"

namespace brenvo::web::url_pattern {
namespace {

// https://urlpattern.spec.whatwg.org/#full-wildcard-regexp-value
constexpr std::string_view kFullWildcardRegexp = ".*";

// https://urlpattern.spec.whatwg.org/#escape-a-regexp-string
std::string escape_regexp_string(std::string_view input) {
  std::string result;
  for (char c : input) {
    // Works on bytes; each special character is ASCII, so multibyte UTF-8 sequences pass through
    // unchanged. For example, "/" becomes "\/".
    if (std::string_view(".+*?^${}()[]|/\\").find(c) != std::string_view::npos) result.push_back('\\');
    result.push_back(c);
  }
  return result;
}

// https://urlpattern.spec.whatwg.org/#convert-a-modifier-to-a-string
std::string_view modifier_text(Modifier modifier) {
  switch (modifier) {
    case Modifier::kZeroOrMore:
      return "*";
    case Modifier::kOptional:
      return "?";
    case Modifier::kOneOrMore:
      return "+";
    case Modifier::kNone:
      break;
  }
  return "";
}

// Returns 0 for empty text or text that does not decode.
char32_t first_code_point(std::string_view text) {
  std::size_t pos = 0;
  return next_code_point(text, pos).value_or(0);
}

// Numbered names from next_numeric_name_ start with a digit; generate_pattern_string() uses this
// test to tell unnamed groups from custom names.
bool starts_with_ascii_digit(std::string_view text) {
  return !text.empty() && text[0] >= '0' && text[0] <= '9';
}

// https://urlpattern.spec.whatwg.org/#pattern-parser
class PatternParser {
 public:
  // The segment wildcard regexp is built once, so add_part() can compare regexp values against it.
  PatternParser(const PatternOptions& options, EncodingCallback encode)
      : options_(options), encode_(encode), segment_wildcard_regexp_(segment_wildcard_regexp(options)) {}

  Result<std::vector<Part>> run(std::string_view input);

 private:
  // https://urlpattern.spec.whatwg.org/#try-to-consume-a-token
  const Token* try_consume(TokenType type) {
    // Moves forward only when the type matches, so a failed attempt leaves index_ in place for the
    // next one.
    const Token& next = tokens_[index_];
    if (next.type != type) return nullptr;
    ++index_;
    return &next;
  }
  // https://urlpattern.spec.whatwg.org/#try-to-consume-a-modifier-token
  const Token* try_consume_modifier() {
    if (const Token* token = try_consume(TokenType::kOtherModifier)) return token;
    return try_consume(TokenType::kAsterisk);
  }
  // https://urlpattern.spec.whatwg.org/#try-to-consume-a-regexp-or-wildcard-token
  const Token* try_consume_regexp_or_wildcard(const Token* name_token) {
    const Token* token = try_consume(TokenType::kRegexp);
    // "*" counts as a wildcard only when no name came before it. After ":name", a "*" is left for
    // try_consume_modifier(), so ":id*" is a name with the zero-or-more modifier.
    if (name_token == nullptr && token == nullptr) token = try_consume(TokenType::kAsterisk);
    return token;
  }
  bool is_prefix_code_point(std::string_view text) const {
    // A prefix option of '\0' means no character is a prefix.
    return options_.prefix != '\0' && text.size() == 1 && text[0] == options_.prefix;
  }
  // https://urlpattern.spec.whatwg.org/#consume-a-required-token; false where the Standard throws.
  bool consume_required(TokenType type) { return try_consume(type) != nullptr; }
  // https://urlpattern.spec.whatwg.org/#consume-text
  std::string consume_text() {
    std::string result;
    while (true) {
      const Token* token = try_consume(TokenType::kChar);
      if (token == nullptr) token = try_consume(TokenType::kEscapedChar);
      if (token == nullptr) return result;
      result += token->value;
    }
  }
  // https://urlpattern.spec.whatwg.org/#is-a-duplicate-name
  bool is_duplicate_name(std::string_view name) const {
    for (const Part& part : parts_) {
      if (part.name == name) return true;
    }
    return false;
  }

  Status maybe_add_part_from_pending_fixed_value();
  Status add_part(std::string prefix, const Token* name_token, const Token* regexp_or_wildcard_token,
                  std::string suffix, const Token* modifier_token);

  PatternOptions options_;
  EncodingCallback encode_;
  std::string segment_wildcard_regexp_;
  std::vector<Token> tokens_;
  std::vector<Part> parts_;
  std::string pending_fixed_value_;
  std::size_t index_ = 0;
  int next_numeric_name_ = 0;
};

// https://urlpattern.spec.whatwg.org/#maybe-add-a-part-from-the-pending-fixed-value
Status PatternParser::maybe_add_part_from_pending_fixed_value() {
  // Empty pending text adds no part, so two groups in a row get no empty fixed-text part between
  // them.
  if (pending_fixed_value_.empty()) return {};
  BRENVO_TRY(std::string encoded, encode_(pending_fixed_value_));
  pending_fixed_value_.clear();
  parts_.push_back({PartType::kFixedText, std::move(encoded), Modifier::kNone, {}, {}, {}});
  return {};
}

// https://urlpattern.spec.whatwg.org/#add-a-part
Status PatternParser::add_part(std::string prefix, const Token* name_token,
                               const Token* regexp_or_wildcard_token, std::string suffix,
                               const Token* modifier_token) {
  Modifier modifier = Modifier::kNone;
  if (modifier_token != nullptr) {
    if (modifier_token->value == "?") modifier = Modifier::kOptional;
    if (modifier_token->value == "*") modifier = Modifier::kZeroOrMore;
    if (modifier_token->value == "+") modifier = Modifier::kOneOrMore;
  }
  // In "{abc}", consume_text() has already taken all of the group's text as the prefix, so the
  // suffix is empty here. The text is merged into the plain text around it.
  if (name_token == nullptr && regexp_or_wildcard_token == nullptr && modifier == Modifier::kNone) {
    // A "{text}" group without a modifier is plain text, joined to the text around it.
    pending_fixed_value_ += prefix;
    return {};
  }
  // Pending text is flushed before this part is added, so parts keep the order of the input.
  BRENVO_TRY_STATUS(maybe_add_part_from_pending_fixed_value());
  if (name_token == nullptr && regexp_or_wildcard_token == nullptr) {
    // "{text}?": fixed text with a modifier, a part of its own.
    if (prefix.empty()) return {};
    BRENVO_TRY(std::string encoded, encode_(prefix));
    parts_.push_back({PartType::kFixedText, std::move(encoded), modifier, {}, {}, {}});
    return {};
  }

  // A name alone, as in ":id", uses the segment wildcard; "*" uses ".*"; otherwise the regexp
  // token's own text is used.
  std::string regexp_value;
  if (regexp_or_wildcard_token == nullptr) {
    regexp_value = segment_wildcard_regexp_;
  } else if (regexp_or_wildcard_token->type == TokenType::kAsterisk) {
    regexp_value = kFullWildcardRegexp;
  } else {
    regexp_value = regexp_or_wildcard_token->value;
  }
  // A regexp that spells out a wildcard is that wildcard.
  PartType type = PartType::kRegexp;
  if (regexp_value == segment_wildcard_regexp_) {
    type = PartType::kSegmentWildcard;
    regexp_value.clear();
  } else if (regexp_value == kFullWildcardRegexp) {
    type = PartType::kFullWildcard;
    regexp_value.clear();
  }

  std::string name;
  if (name_token != nullptr) {
    name = name_token->value;
  } else {
    name = std::to_string(next_numeric_name_++);
  }
  if (is_duplicate_name(name)) return fail("duplicate group name \"" + name + "\" in pattern");

  BRENVO_TRY(std::string encoded_prefix, encode_(prefix));
  BRENVO_TRY(std::string encoded_suffix, encode_(suffix));
  parts_.push_back({type, std::move(regexp_value), modifier, std::move(name), std::move(encoded_prefix),
                    std::move(encoded_suffix)});
  return {};
}

// Steps 2 to 4 of https://urlpattern.spec.whatwg.org/#parse-a-pattern-string; step 1 is the constructor.
Result<std::vector<Part>> PatternParser::run(std::string_view input) {
  BRENVO_TRY(tokens_, tokenize(input, TokenizePolicy::kStrict));

  while (index_ < tokens_.size()) {
    // <prefix char><name><regexp or wildcard><modifier>, any of them absent.
    const Token* char_token = try_consume(TokenType::kChar);
    const Token* name_token = try_consume(TokenType::kName);
    const Token* regexp_or_wildcard_token = try_consume_regexp_or_wildcard(name_token);
    if (name_token != nullptr || regexp_or_wildcard_token != nullptr) {
      std::string prefix = char_token != nullptr ? std::string(char_token->value) : std::string();
      // With prefix option "/", "/:id" keeps "/" as the prefix of the name group. In "a:id", the
      // "a" is added to the plain text instead, and the group has no prefix.
      if (!prefix.empty() && !is_prefix_code_point(prefix)) {
        pending_fixed_value_ += prefix;
        prefix.clear();
      }
      BRENVO_TRY_STATUS(maybe_add_part_from_pending_fixed_value());
      const Token* modifier_token = try_consume_modifier();
      BRENVO_TRY_STATUS(
          add_part(std::move(prefix), name_token, regexp_or_wildcard_token, {}, modifier_token));
      continue;
    }
    // Plain text is gathered until something else comes.
    const Token* fixed_token = char_token;
    if (fixed_token == nullptr) fixed_token = try_consume(TokenType::kEscapedChar);
    if (fixed_token != nullptr) {
      pending_fixed_value_ += fixed_token->value;
      continue;
    }
    // {<prefix><name><regexp or wildcard><suffix>}<modifier>
    if (try_consume(TokenType::kOpen) != nullptr) {
      std::string prefix = consume_text();
      name_token = try_consume(TokenType::kName);
      regexp_or_wildcard_token = try_consume_regexp_or_wildcard(name_token);
      std::string suffix = consume_text();
      if (!consume_required(TokenType::kClose)) return fail("unclosed \"{\" group in pattern");
      const Token* modifier_token = try_consume_modifier();
      BRENVO_TRY_STATUS(add_part(std::move(prefix), name_token, regexp_or_wildcard_token, std::move(suffix),
                                 modifier_token));
      continue;
    }
    // Any other token must be the end. Pending text is flushed first, so trailing text becomes a
    // part; any other token fails with that token's text in the message.
    BRENVO_TRY_STATUS(maybe_add_part_from_pending_fixed_value());
    if (!consume_required(TokenType::kEnd)) {
      return fail("unexpected \"" + std::string(tokens_[index_].value) + "\" in pattern");
    }
  }
  return std::move(parts_);
}

}  // namespace

// https://urlpattern.spec.whatwg.org/#generate-a-segment-wildcard-regexp
std::string segment_wildcard_regexp(const PatternOptions& options) {
  // With delimiter "/", this gives "[^\/]+?". With delimiter '\0', the class holds nothing between
  // "[^" and "]".
  std::string result = "[^";
  if (options.delimiter != '\0') result += escape_regexp_string(std::string_view(&options.delimiter, 1));
  result += "]+?";
  return result;
}

// https://urlpattern.spec.whatwg.org/#parse-a-pattern-string. The pattern string is made valid UTF-8 first
// (invalid bytes become U+FFFD), as the Standard's input is a string of code points.
Result<std::vector<Part>> parse_pattern_string(std::string_view input, const PatternOptions& options,
                                               EncodingCallback encode) {
  std::string valid_input;
  if (!is_valid_utf8(input)) {
    valid_input = to_utf8_lossy(input);
    input = valid_input;
  }
  return PatternParser(options, encode).run(input);
}

// https://urlpattern.spec.whatwg.org/#escape-a-pattern-string
std::string escape_pattern_string(std::string_view input) {
  std::string result;
  for (char c : input) {
    // For example, "a:b" becomes "a\:b", so the text is not read back as a name.
    if (std::string_view("+*?:{}()\\").find(c) != std::string_view::npos) result.push_back('\\');
    result.push_back(c);
  }
  return result;
}

// https://urlpattern.spec.whatwg.org/#generate-a-pattern-string
std::string generate_pattern_string(const std::vector<Part>& parts, const PatternOptions& options) {
  std::string result;
  for (std::size_t index = 0; index < parts.size(); ++index) {
    const Part& part = parts[index];
    const Part* previous = index > 0 ? &parts[index - 1] : nullptr;
    const Part* next = index + 1 < parts.size() ? &parts[index + 1] : nullptr;
    // Fixed text with a modifier has to be braced, as in "{abc}?". Without the braces, the
    // modifier would apply only to the last character.
    if (part.type == PartType::kFixedText) {
      if (part.modifier == Modifier::kNone) {
        result += escape_pattern_string(part.value);
        continue;
      }
      result += '{';
      result += escape_pattern_string(part.value);
      result += '}';
      result += modifier_text(part.modifier);
      continue;
    }
    // Generated names start with a digit and are not written out; any other name is written as
    // ":name".
    const bool custom_name = !starts_with_ascii_digit(part.name);
    const bool prefix_is_option =
        options.prefix != '\0' && part.prefix.size() == 1 && part.prefix[0] == options.prefix;
    // A suffix, or a prefix other than the prefix option, can be written only inside braces.
    bool needs_grouping = !part.suffix.empty() || (!part.prefix.empty() && !prefix_is_option);
    // Parts ":id" followed by fixed text "x" would print as ":idx" and parse back as a single
    // name. Braces give "{:id}x" instead. An unnamed group right after would likewise run into the
    // name.
    if (!needs_grouping && custom_name && part.type == PartType::kSegmentWildcard &&
        part.modifier == Modifier::kNone && next != nullptr && next->prefix.empty() && next->suffix.empty()) {
      // Keep ":name" from running into the text or unnamed group after it.
      if (next->type == PartType::kFixedText) {
        needs_grouping = is_valid_name_code_point(first_code_point(next->value), false);
      } else {
        needs_grouping = starts_with_ascii_digit(next->name);
      }
    }
    // Fixed text "/" followed by a prefix-less ":id" would print as "/:id", and the "/" would
    // parse back as the group's prefix. Braces give "/{:id}" instead.
    if (!needs_grouping && part.prefix.empty() && previous != nullptr &&
        previous->type == PartType::kFixedText && !previous->value.empty() &&
        previous->value.back() == options.prefix && options.prefix != '\0') {
      needs_grouping = true;
    }
    if (needs_grouping) result += '{';
    result += escape_pattern_string(part.prefix);
    if (custom_name) {
      result += ':';
      result += part.name;
    }
    if (part.type == PartType::kRegexp) {
      result += '(';
      result += part.value;
      result += ')';
    } else if (part.type == PartType::kSegmentWildcard && !custom_name) {
      result += '(';
      result += segment_wildcard_regexp(options);
      result += ')';
    } else if (part.type == PartType::kFullWildcard) {
      // A bare "*" right after a name or regexp group with no modifier would parse back as that
      // group's modifier. In that case the wildcard is written as "(.*)".
      if (!custom_name && (previous == nullptr || previous->type == PartType::kFixedText ||
                           previous->modifier != Modifier::kNone || needs_grouping || !part.prefix.empty())) {
        result += '*';
      } else {
        result += '(';
        result += kFullWildcardRegexp;
        result += ')';
      }
    }
    // A suffix that starts with a name code point would extend ":name"; the backslash turns its
    // first character into an escaped char.
    if (part.type == PartType::kSegmentWildcard && custom_name && !part.suffix.empty() &&
        is_valid_name_code_point(first_code_point(part.suffix), false)) {
      result += '\\';
    }
    result += escape_pattern_string(part.suffix);
    if (needs_grouping) result += '}';
    // The modifier comes after the closing brace, so it applies to the whole group.
    result += modifier_text(part.modifier);
  }
  return result;
}

}  // namespace brenvo::web::url_pattern
