#include "web/url_pattern/constructor_string_parser.h"

#include <vector>

#include "base/utf8.h"
#include "web/url_pattern/canonicalize.h"
#include "web/url_pattern/component.h"
#include "web/url_pattern/parser.h"
#include "web/url_pattern/tokenizer.h"

namespace brenvo::web::url_pattern {
namespace {

// https://urlpattern.spec.whatwg.org/#constructor-string-parser-state
enum class State {
  kInit,
  kProtocol,
  kAuthority,
  kUsername,
  kPassword,
  kHostname,
  kPort,
  kPathname,
  kSearch,
  kHash,
  kDone
};

// https://urlpattern.spec.whatwg.org/#constructor-string-parser
// Works on lenient tokens, so pattern syntax ("{...}", ":name", "(...)") is never mistaken for a
// component separator; the components are cut out of the input as they stand.
class ConstructorStringParser {
 public:
  explicit ConstructorStringParser(std::string_view input) : input_(input) {}

  Result<UrlPatternInit> run();

 private:
  // Maps a state to the UrlPatternInit field it fills. kInit, kAuthority and kDone have no field,
  // so change_state() writes nothing when it leaves them.
  std::optional<std::string>* component(State state) {
    switch (state) {
      case State::kProtocol:
        return &result_.protocol;
      case State::kUsername:
        return &result_.username;
      case State::kPassword:
        return &result_.password;
      case State::kHostname:
        return &result_.hostname;
      case State::kPort:
        return &result_.port;
      case State::kPathname:
        return &result_.pathname;
      case State::kSearch:
        return &result_.search;
      case State::kHash:
        return &result_.hash;
      default:
        return nullptr;
    }
  }
  // https://urlpattern.spec.whatwg.org/#get-a-safe-token
  const Token& safe_token(std::size_t index) const {
    // An index past the token list reads the last token, so lookahead such as token_index_ + 2
    // near the end of the input stays in range.
    return index < tokens_.size() ? tokens_[index] : tokens_.back();
  }
  // https://urlpattern.spec.whatwg.org/#is-a-non-special-pattern-char
  bool is_non_special_pattern_char(std::size_t index, char value) const {
    const Token& token = safe_token(index);
    // Only single-character tokens of the char, escaped-char or invalid-char types count as
    // separators, so a "?" modifier token or a "*" wildcard token is never taken for one.
    if (token.value.size() != 1 || token.value[0] != value) return false;
    return token.type == TokenType::kChar || token.type == TokenType::kEscapedChar ||
           token.type == TokenType::kInvalidChar;
  }
  // https://urlpattern.spec.whatwg.org/#is-a-protocol-suffix and the checks after it, each named as in the
  // Standard.
  bool is_protocol_suffix() const { return is_non_special_pattern_char(token_index_, ':'); }
  bool next_is_authority_slashes() const {
    return is_non_special_pattern_char(token_index_ + 1, '/') &&
           is_non_special_pattern_char(token_index_ + 2, '/');
  }
  bool is_identity_terminator() const { return is_non_special_pattern_char(token_index_, '@'); }
  bool is_password_prefix() const { return is_non_special_pattern_char(token_index_, ':'); }
  bool is_port_prefix() const { return is_non_special_pattern_char(token_index_, ':'); }
  bool is_pathname_start() const { return is_non_special_pattern_char(token_index_, '/'); }
  bool is_hash_prefix() const { return is_non_special_pattern_char(token_index_, '#'); }
  bool is_ipv6_open() const { return is_non_special_pattern_char(token_index_, '['); }
  bool is_ipv6_close() const { return is_non_special_pattern_char(token_index_, ']'); }
  bool is_group_open() const { return tokens_[token_index_].type == TokenType::kOpen; }
  bool is_group_close() const { return tokens_[token_index_].type == TokenType::kClose; }
  bool is_search_prefix() const;

  // https://urlpattern.spec.whatwg.org/#make-a-component-string
  std::string make_component_string() const {
    const std::size_t start = safe_token(component_start_).index;
    return std::string(input_.substr(start, tokens_[token_index_].index - start));
  }
  void change_state(State new_state, std::size_t skip);
  // https://urlpattern.spec.whatwg.org/#rewind
  void rewind() {
    // A token_increment_ of 0 keeps run() from stepping past component_start_, so the same tokens
    // are scanned again under the new state.
    token_index_ = component_start_;
    token_increment_ = 0;
  }
  // https://urlpattern.spec.whatwg.org/#rewind-and-set-state
  void rewind_and_set_state(State state) {
    rewind();
    state_ = state;
  }
  Status compute_protocol_matches_special_scheme();
  Status step();

  std::string_view input_;
  std::vector<Token> tokens_;
  UrlPatternInit result_;
  std::size_t component_start_ = 0;
  std::size_t token_index_ = 0;
  std::size_t token_increment_ = 1;
  int group_depth_ = 0;
  int hostname_ipv6_bracket_depth_ = 0;
  bool protocol_matches_special_scheme_ = false;
  State state_ = State::kInit;
};

// https://urlpattern.spec.whatwg.org/#is-a-search-prefix
bool ConstructorStringParser::is_search_prefix() const {
  // A char-type "?" is always a search prefix. A "?" of another token type counts only at the very
  // start, or when the previous token is not one a modifier could follow.
  if (is_non_special_pattern_char(token_index_, '?')) return true;
  if (tokens_[token_index_].value != "?") return false;
  if (token_index_ == 0) return true;
  // A "?" right after a group is that group's modifier, not the start of the search.
  const TokenType previous = safe_token(token_index_ - 1).type;
  return previous != TokenType::kName && previous != TokenType::kRegexp && previous != TokenType::kClose &&
         previous != TokenType::kAsterisk;
}

// https://urlpattern.spec.whatwg.org/#change-state
void ConstructorStringParser::change_state(State new_state, std::size_t skip) {
  // The finished component is stored before the state changes, because make_component_string()
  // reads component_start_ and token_index_, which are reset below.
  if (auto* field = component(state_)) *field = make_component_string();
  if (state_ != State::kInit && new_state != State::kDone) {
    const bool before_hostname = state_ == State::kProtocol || state_ == State::kAuthority ||
                                 state_ == State::kUsername || state_ == State::kPassword;
    const bool before_pathname = before_hostname || state_ == State::kHostname || state_ == State::kPort;
    // Components between the last one written and the next are there, but empty; a special
    // scheme's pathname is "/".
    if (before_hostname &&
        (new_state == State::kPort || new_state == State::kPathname || new_state == State::kSearch ||
         new_state == State::kHash) &&
        !result_.hostname) {
      result_.hostname.emplace();
    }
    if (before_pathname && (new_state == State::kSearch || new_state == State::kHash) && !result_.pathname) {
      result_.pathname = protocol_matches_special_scheme_ ? "/" : "";
    }
    if ((before_pathname || state_ == State::kPathname) && new_state == State::kHash && !result_.search) {
      result_.search.emplace();
    }
  }
  state_ = new_state;
  // skip jumps over the separator tokens: 1 for ":", "@", "?" or "#", 3 for "://", and 0 for "/",
  // which belongs to the pathname. token_increment_ is set to 0 so run() does not advance a second
  // time.
  token_index_ += skip;
  component_start_ = token_index_;
  token_increment_ = 0;
}

// https://urlpattern.spec.whatwg.org/#compute-protocol-matches-a-special-scheme-flag
Status ConstructorStringParser::compute_protocol_matches_special_scheme() {
  // The protocol text is compiled as a pattern, so, for example, "http{s}?" matches both "http"
  // and "https" and counts as special.
  BRENVO_TRY(const Component protocol,
             compile_component(make_component_string(), canonicalize_protocol, kDefaultOptions));
  protocol_matches_special_scheme_ = matches_a_special_scheme(protocol.matcher);
  return {};
}

// Step 2.5 of https://urlpattern.spec.whatwg.org/#parse-a-constructor-string: the switch on the state.
Status ConstructorStringParser::step() {
  switch (state_) {
    case State::kInit:
      if (is_protocol_suffix()) rewind_and_set_state(State::kProtocol);
      break;
    case State::kProtocol:
      if (is_protocol_suffix()) {
        BRENVO_TRY_STATUS(compute_protocol_matches_special_scheme());
        // By default the text after "scheme:" is the pathname, e.g. "data:text/plain". With "//"
        // the parser skips three tokens and goes to the authority. A special scheme goes to the
        // authority even without "//", as in "https:example.com".
        State next_state = State::kPathname;
        std::size_t skip = 1;
        if (next_is_authority_slashes()) {
          next_state = State::kAuthority;
          skip = 3;
        } else if (protocol_matches_special_scheme_) {
          next_state = State::kAuthority;
        }
        change_state(next_state, skip);
      }
      break;
    case State::kAuthority:
      // The authority is scanned ahead: an "@" before any "/", "?" or "#" means there are
      // credentials, so the parser rewinds and reads a username from the authority's start.
      // Otherwise it rewinds to read a hostname.
      if (is_identity_terminator()) {
        rewind_and_set_state(State::kUsername);
      } else if (is_pathname_start() || is_search_prefix() || is_hash_prefix()) {
        rewind_and_set_state(State::kHostname);
      }
      break;
    case State::kUsername:
      if (is_password_prefix()) {
        change_state(State::kPassword, 1);
      } else if (is_identity_terminator()) {
        change_state(State::kHostname, 1);
      }
      break;
    case State::kPassword:
      if (is_identity_terminator()) change_state(State::kHostname, 1);
      break;
    case State::kHostname:
      // The bracket depth keeps the colons inside "[::1]" from being read as the port prefix.
      if (is_ipv6_open()) {
        ++hostname_ipv6_bracket_depth_;
      } else if (is_ipv6_close()) {
        --hostname_ipv6_bracket_depth_;
      } else if (is_port_prefix() && hostname_ipv6_bracket_depth_ == 0) {
        change_state(State::kPort, 1);
      } else if (is_pathname_start()) {
        change_state(State::kPathname, 0);
      } else if (is_search_prefix()) {
        change_state(State::kSearch, 1);
      } else if (is_hash_prefix()) {
        change_state(State::kHash, 1);
      }
      break;
    case State::kPort:
      if (is_pathname_start()) {
        change_state(State::kPathname, 0);
      } else if (is_search_prefix()) {
        change_state(State::kSearch, 1);
      } else if (is_hash_prefix()) {
        change_state(State::kHash, 1);
      }
      break;
    case State::kPathname:
      if (is_search_prefix()) {
        change_state(State::kSearch, 1);
      } else if (is_hash_prefix()) {
        change_state(State::kHash, 1);
      }
      break;
    case State::kSearch:
      if (is_hash_prefix()) change_state(State::kHash, 1);
      break;
    case State::kHash:
    case State::kDone:
      break;
  }
  return {};
}

// Steps 1 to 4 of https://urlpattern.spec.whatwg.org/#parse-a-constructor-string in order; step 2.5 is
// step().
Result<UrlPatternInit> ConstructorStringParser::run() {
  BRENVO_TRY(tokens_, tokenize(input_, TokenizePolicy::kLenient));

  while (token_index_ < tokens_.size()) {
    // Each token advances by one unless a state change or rewind sets token_increment_ to 0.
    token_increment_ = 1;
    if (tokens_[token_index_].type == TokenType::kEnd) {
      // Reaching the end while still in kInit means no protocol ":" was found. The parser rewinds
      // to the first token and picks the component by it: "#a" is a hash, "?q" a search, and
      // anything else, such as "/foo?x", a pathname.
      if (state_ == State::kInit) {
        // No protocol: a relative pattern, starting with the pathname, search or hash.
        rewind();
        if (is_hash_prefix()) {
          change_state(State::kHash, 1);
        } else if (is_search_prefix()) {
          change_state(State::kSearch, 1);
        } else {
          change_state(State::kPathname, 0);
        }
        token_index_ += token_increment_;
        continue;
      }
      if (state_ == State::kAuthority) {
        // No "@": there are no credentials.
        rewind_and_set_state(State::kHostname);
        token_index_ += token_increment_;
        continue;
      }
      // In every other state, reaching the end stores the last component. Moving to kDone skips
      // the filling of empty components.
      change_state(State::kDone, 0);
      break;
    }
    // Component boundaries never fall inside a "{...}" group.
    if (is_group_open()) {
      ++group_depth_;
      token_index_ += token_increment_;
      continue;
    }
    if (group_depth_ > 0) {
      if (is_group_close()) {
        --group_depth_;
      } else {
        token_index_ += token_increment_;
        continue;
      }
    }
    BRENVO_TRY_STATUS(step());
    token_index_ += token_increment_;
  }
  // A host without a port means the default port.
  if (result_.hostname && !result_.port) result_.port.emplace();
  return std::move(result_);
}

}  // namespace

// https://urlpattern.spec.whatwg.org/#parse-a-constructor-string
Result<UrlPatternInit> parse_constructor_string(std::string_view input) {
  // valid_input owns the repaired text and must outlive the parser, which holds only a view of the
  // input.
  std::string valid_input;
  if (!is_valid_utf8(input)) {
    valid_input = to_utf8_lossy(input);
    input = valid_input;
  }
  return ConstructorStringParser(input).run();
}

}  // namespace brenvo::web::url_pattern
