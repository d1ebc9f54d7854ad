#include "web/url_pattern/tokenizer.h"

#include <unicode/uchar.h>

#include "base/utf8.h"

namespace brenvo::web::url_pattern {
namespace {

constexpr bool is_ascii(char32_t code_point) { return code_point < 0x80; }

// https://urlpattern.spec.whatwg.org/#tokenizer
// The tokenizer walks code points; every position it keeps is a byte offset into the input. The
// Standard's positions are code point indexes; every comparison is between two positions in the
// same input, so byte offsets give the same outcomes, and they make the token values views.
class Tokenizer {
 public:
  Tokenizer(std::string_view input, TokenizePolicy policy) : input_(input), policy_(policy) {}

  Result<std::vector<Token>> run();

 private:
  // "index equals the input's code point length - 1", for the code point just read.
  bool at_last_code_point() const { return next_index_ >= input_.size(); }
  // https://urlpattern.spec.whatwg.org/#get-the-next-code-point
  void get_next_code_point() {
    std::size_t pos = next_index_;
    code_point_ = next_code_point(input_, pos).value_or(U'\uFFFD');
    next_index_ = pos > next_index_ ? pos : next_index_ + 1;
  }
  // https://urlpattern.spec.whatwg.org/#seek-and-get-the-next-code-point
  void seek_and_get_next_code_point(std::size_t index) {
    next_index_ = index;
    get_next_code_point();
  }
  // https://urlpattern.spec.whatwg.org/#add-a-token
  void add_token(TokenType type, std::size_t next_position, std::size_t value_position,
                 std::size_t value_length) {
    tokens_.push_back({type, index_, input_.substr(value_position, value_length)});
    index_ = next_position;
  }
  // https://urlpattern.spec.whatwg.org/#add-a-token-with-default-length
  void add_token_with_default_length(TokenType type, std::size_t next_position, std::size_t value_position) {
    add_token(type, next_position, value_position, next_position - value_position);
  }
  // https://urlpattern.spec.whatwg.org/#add-a-token-with-default-position-and-length
  void add_token_with_default_position_and_length(TokenType type) {
    add_token_with_default_length(type, next_index_, index_);
  }
  // https://urlpattern.spec.whatwg.org/#process-a-tokenizing-error
  // Strict: the whole tokenization fails (false). Lenient: the offending text becomes an
  // invalid-char token.
  bool process_tokenizing_error(std::size_t next_position, std::size_t value_position) {
    if (policy_ == TokenizePolicy::kStrict) return false;
    add_token_with_default_length(TokenType::kInvalidChar, next_position, value_position);
    return true;
  }

  bool tokenize_name();
  bool tokenize_regexp();

  std::string_view input_;
  TokenizePolicy policy_;
  std::vector<Token> tokens_;
  std::size_t index_ = 0;
  std::size_t next_index_ = 0;
  char32_t code_point_ = 0;
  std::string error_;
};

// Step 4.7 of https://urlpattern.spec.whatwg.org/#tokenize: ":" and a name; false when the tokenization
// fails.
bool Tokenizer::tokenize_name() {
  const std::size_t name_start = next_index_;
  std::size_t name_position = name_start;
  while (name_position < input_.size()) {
    seek_and_get_next_code_point(name_position);
    if (!is_valid_name_code_point(code_point_, name_position == name_start)) break;
    name_position = next_index_;
  }
  if (name_position <= name_start) return process_tokenizing_error(name_start, index_);
  add_token_with_default_length(TokenType::kName, name_position, name_start);
  return true;
}

// Step 4.8 of https://urlpattern.spec.whatwg.org/#tokenize: "(" and a regexp up to its matching ")"; false
// when the tokenization fails. The Standard's error flag is the early return.
bool Tokenizer::tokenize_regexp() {
  int depth = 1;
  const std::size_t regexp_start = next_index_;
  std::size_t regexp_position = regexp_start;
  while (regexp_position < input_.size()) {
    seek_and_get_next_code_point(regexp_position);
    if (!is_ascii(code_point_)) return process_tokenizing_error(regexp_start, index_);
    if (regexp_position == regexp_start && code_point_ == '?')
      return process_tokenizing_error(regexp_start, index_);
    if (code_point_ == '\\') {
      if (at_last_code_point()) return process_tokenizing_error(regexp_start, index_);
      get_next_code_point();
      if (!is_ascii(code_point_)) return process_tokenizing_error(regexp_start, index_);
      regexp_position = next_index_;
      continue;
    }
    if (code_point_ == ')') {
      if (--depth == 0) {
        regexp_position = next_index_;
        break;
      }
    } else if (code_point_ == '(') {
      ++depth;
      // Only non-capturing groups ("(?") may nest.
      if (at_last_code_point()) return process_tokenizing_error(regexp_start, index_);
      const std::size_t temporary_position = next_index_;
      get_next_code_point();
      if (code_point_ != '?') return process_tokenizing_error(regexp_start, index_);
      next_index_ = temporary_position;
    }
    regexp_position = next_index_;
  }
  if (depth != 0) return process_tokenizing_error(regexp_start, index_);
  const std::size_t regexp_length = regexp_position - regexp_start - 1;
  if (regexp_length == 0) return process_tokenizing_error(regexp_start, index_);
  add_token(TokenType::kRegexp, regexp_position, regexp_start, regexp_length);
  return true;
}

// Steps 4 to 6 of https://urlpattern.spec.whatwg.org/#tokenize, one case per step of 4.2 to 4.9; steps 1 to 3
// are the constructor.
Result<std::vector<Token>> Tokenizer::run() {
  while (index_ < input_.size()) {
    seek_and_get_next_code_point(index_);
    bool ok = true;
    switch (code_point_) {
      case '*':
        add_token_with_default_position_and_length(TokenType::kAsterisk);
        break;
      case '+':
      case '?':
        add_token_with_default_position_and_length(TokenType::kOtherModifier);
        break;
      case '\\':
        if (at_last_code_point()) {
          ok = process_tokenizing_error(next_index_, index_);
        } else {
          const std::size_t escaped_index = next_index_;
          get_next_code_point();
          add_token_with_default_length(TokenType::kEscapedChar, next_index_, escaped_index);
        }
        break;
      case '{':
        add_token_with_default_position_and_length(TokenType::kOpen);
        break;
      case '}':
        add_token_with_default_position_and_length(TokenType::kClose);
        break;
      case ':':
        ok = tokenize_name();
        break;
      case '(':
        ok = tokenize_regexp();
        break;
      default:
        add_token_with_default_position_and_length(TokenType::kChar);
        break;
    }
    if (!ok) return fail("invalid pattern syntax at offset " + std::to_string(index_));
  }
  add_token_with_default_length(TokenType::kEnd, index_, index_);
  return std::move(tokens_);
}

}  // namespace

// https://urlpattern.spec.whatwg.org/#is-a-valid-name-code-point
bool is_valid_name_code_point(char32_t code_point, bool first) {
  if (code_point == '$' || code_point == '_') return true;
  if (first) return u_hasBinaryProperty(static_cast<UChar32>(code_point), UCHAR_ID_START);
  return code_point == 0x200C || code_point == 0x200D ||
         u_hasBinaryProperty(static_cast<UChar32>(code_point), UCHAR_ID_CONTINUE);
}

// https://urlpattern.spec.whatwg.org/#tokenize
Result<std::vector<Token>> tokenize(std::string_view input, TokenizePolicy policy) {
  return Tokenizer(input, policy).run();
}

}  // namespace brenvo::web::url_pattern
