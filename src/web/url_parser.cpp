#include "web/url_parser.h"

#include <array>
#include <cstddef>
#include <cstring>
#include <utility>

#include "base/utf8.h"
#include "web/host_parser.h"
#include "web/percent_encode.h"
#include "web/url_scheme.h"

namespace brenvo::web {
namespace {

constexpr int kEof = -1;

constexpr bool is_ascii_alpha(int c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }
constexpr bool is_ascii_digit(int c) { return c >= '0' && c <= '9'; }
constexpr bool is_ascii_alphanumeric(int c) { return is_ascii_alpha(c) || is_ascii_digit(c); }
constexpr char to_ascii_lower(int c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c | 0x20 : c); }
constexpr bool is_c0_control_or_space(unsigned char c) { return c <= 0x20; }
constexpr bool is_tab_or_newline(unsigned char c) { return c == '\t' || c == '\n' || c == '\r'; }

// What a byte means to the scanning loops of the authority, host and path states.
enum ByteClass : std::uint8_t {
  kSlash = 1 << 0,
  kBackslash = 1 << 1,
  kQuestionMark = 1 << 2,
  kNumberSign = 1 << 3,
  kAtSign = 1 << 4,
  kColon = 1 << 5,
  kBracket = 1 << 6,
  kPathEncoded = 1 << 7,  // in the path percent-encode set
};

constexpr std::array<std::uint8_t, 256> build_byte_classes() {
  std::array<std::uint8_t, 256> table{};
  for (unsigned b = 0; b < 256; ++b) {
    std::uint8_t bits = in_encode_set(static_cast<unsigned char>(b), EncodeSet::kPath) ? kPathEncoded : 0;
    switch (b) {
      case '/':
        bits |= kSlash;
        break;
      case '\\':
        bits |= kBackslash;
        break;
      case '?':
        bits |= kQuestionMark;
        break;
      case '#':
        bits |= kNumberSign;
        break;
      case '@':
        bits |= kAtSign;
        break;
      case ':':
        bits |= kColon;
        break;
      case '[':
      case ']':
        bits |= kBracket;
        break;
      default:
        break;
    }
    table[b] = bits;
  }
  return table;
}

constexpr std::array<std::uint8_t, 256> kByteClasses = build_byte_classes();

// https://url.spec.whatwg.org/#windows-drive-letter
bool is_windows_drive_letter(std::string_view s) {
  return s.size() == 2 && is_ascii_alpha(static_cast<unsigned char>(s[0])) && (s[1] == ':' || s[1] == '|');
}

// https://url.spec.whatwg.org/#normalized-windows-drive-letter
bool is_normalized_windows_drive_letter(std::string_view s) {
  return is_windows_drive_letter(s) && s[1] == ':';
}

// https://url.spec.whatwg.org/#start-with-a-windows-drive-letter
bool starts_with_windows_drive_letter(std::string_view s) {
  if (s.size() < 2 || !is_windows_drive_letter(s.substr(0, 2))) return false;
  return s.size() == 2 || s[2] == '/' || s[2] == '\\' || s[2] == '?' || s[2] == '#';
}

bool equals_ignoring_ascii_case(std::string_view a, std::string_view lower) {
  if (a.size() != lower.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (to_ascii_lower(static_cast<unsigned char>(a[i])) != lower[i]) return false;
  }
  return true;
}

// Dot segments are at most six bytes and start with "." or "%"; most segments fail that at once.
bool may_be_dot_segment(std::string_view s) {
  return !s.empty() && s.size() <= 6 && (s[0] == '.' || s[0] == '%');
}

// https://url.spec.whatwg.org/#single-dot-path-segment
bool is_single_dot_segment(std::string_view s) { return s == "." || equals_ignoring_ascii_case(s, "%2e"); }

// https://url.spec.whatwg.org/#double-dot-path-segment
bool is_double_dot_segment(std::string_view s) {
  return s == ".." || equals_ignoring_ascii_case(s, ".%2e") || equals_ignoring_ascii_case(s, "%2e.") ||
         equals_ignoring_ascii_case(s, "%2e%2e");
}

// Looks for tabs and newlines and for bytes above 0x7F, eight bytes at a time: a word with no
// byte below 0x0E and none above 0x7F holds neither, and that is nearly every word of an address.
void scan_for_special_bytes(std::string_view input, bool& has_tab_or_newline, bool& has_non_ascii) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  constexpr std::uint64_t kHighBits = 0x8080808080808080ull;
  std::size_t i = 0;
  std::uint64_t high = 0;
  for (; i + 8 <= input.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, input.data() + i, 8);
    high |= word;
    // Sets a byte's high bit when that byte is below 0x0E (for bytes without the high bit).
    const std::uint64_t below_0e = (word - kOnes * 0x0E) & ~word & kHighBits;
    if (below_0e != 0) {
      for (std::size_t j = i; j < i + 8; ++j)
        has_tab_or_newline |= is_tab_or_newline(static_cast<unsigned char>(input[j]));
    }
  }
  for (; i < input.size(); ++i) {
    const auto c = static_cast<unsigned char>(input[i]);
    high |= c;
    has_tab_or_newline |= is_tab_or_newline(c);
  }
  has_non_ascii = (high & kHighBits) != 0;
}

// UTF-8 validity checked only where it can fail: a multi-byte sequence consists of bytes above
// 0x7F alone, so the text is valid exactly when every run of such bytes is.
bool is_valid_utf8_islands(std::string_view input) {
  std::size_t i = 0;
  while (i < input.size()) {
    if (i + 8 <= input.size()) {
      std::uint64_t word;
      std::memcpy(&word, input.data() + i, 8);
      if ((word & 0x8080808080808080ull) == 0) {
        i += 8;
        continue;
      }
    }
    if (static_cast<unsigned char>(input[i]) < 0x80) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < input.size() && static_cast<unsigned char>(input[end]) >= 0x80) ++end;
    if (!is_valid_utf8(input.substr(i, end - i))) return false;
    i = end;
  }
  return true;
}

// Steps 1 to 3 of the basic URL parser (https://url.spec.whatwg.org/#concept-basic-url-parser),
// after making the input the scalar value string the parser takes (invalid UTF-8 becomes
// U+FFFD): removes leading and trailing C0 controls and spaces (step 1, only for a fresh parse)
// and every tab and newline (step 3). The input is copied only when something has to change,
// which for most addresses is never.
std::string_view prepare_input(std::string_view input, bool trim, std::string& storage) {
  if (trim) {
    while (!input.empty() && is_c0_control_or_space(static_cast<unsigned char>(input.front())))
      input.remove_prefix(1);
    while (!input.empty() && is_c0_control_or_space(static_cast<unsigned char>(input.back())))
      input.remove_suffix(1);
  }
  bool has_tab_or_newline = false;
  bool has_non_ascii = false;
  scan_for_special_bytes(input, has_tab_or_newline, has_non_ascii);
  if (has_non_ascii && !is_valid_utf8_islands(input)) {
    storage = to_utf8_lossy(input);
    input = storage;
  }
  if (!has_tab_or_newline) return input;
  std::string cleaned;
  cleaned.reserve(input.size());
  for (unsigned char c : input) {
    if (!is_tab_or_newline(c)) cleaned.push_back(static_cast<char>(c));
  }
  storage = std::move(cleaned);
  return storage;
}

// The offsets of the record are 32 bits wide. An input within this cap stays well inside them
// even when every byte is percent-encoded and a base of the same size comes before it.
constexpr std::size_t kMaxInputSize = std::size_t{512} << 20;

std::optional<std::string> copy_of(std::optional<std::string_view> text) {
  return text ? std::optional<std::string>(*text) : std::nullopt;
}

}  // namespace

// One run of the basic URL parser from its step 4 on: the state machine of step 9, with one member
// function per state (https://url.spec.whatwg.org/#concept-basic-url-parser). Validation errors
// that do not return failure are not reported. The input is walked byte by byte: the input is valid UTF-8,
// every state that looks at a code point looks only at ASCII ones, and every non-ASCII byte is
// copied or percent-encoded on its own, so bytes and code points give the same result.
//
// The URL is written as it is parsed, straight into its serialisation: the states meet the
// components in the order they are serialised in, so each one is appended where it belongs. The
// few steps that go back (a query dropped again, a path shortened, a file URL's host replaced)
// work on the end of the text. The components before the path (scheme, host, port) are changed
// through the record's editing steps, which also work in the middle of the text, as a state
// override needs.
class UrlStateMachine {
 public:
  UrlStateMachine(std::string_view input, const Url* base, Url& url,
                  std::optional<UrlParserState> state_override)
      : input_(input),
        size_(static_cast<std::ptrdiff_t>(input.size())),
        base_(base),
        url_(url),
        out_(url.href_),
        state_override_(state_override),
        state_(state_override.value_or(UrlParserState::kSchemeStart)),
        special_(url.is_special()),
        file_(url.scheme() == "file") {}

  // A parse without a state override into `url`, a new Url, given the prepared input.
  static Status parse_new(std::string_view input, const Url* base, Url& url);
  // A run with a state override on `url`, given the prepared input; the URL stays whole whatever
  // the outcome.
  static Status parse_component(std::string_view input, Url& url, UrlParserState state_override);

 private:
  enum class Outcome { kContinue, kReturn, kFailure };

  Status run();

  int c() const {
    return pointer_ < size_ ? static_cast<unsigned char>(input_[static_cast<std::size_t>(pointer_)]) : kEof;
  }
  int at(std::ptrdiff_t index) const {
    return index >= 0 && index < size_ ? static_cast<unsigned char>(input_[static_cast<std::size_t>(index)])
                                       : kEof;
  }
  std::string_view slice(std::ptrdiff_t begin, std::ptrdiff_t end) const {
    return input_.substr(static_cast<std::size_t>(begin), static_cast<std::size_t>(end - begin));
  }
  // The input from the pointer on.
  std::string_view rest() const { return input_.substr(static_cast<std::size_t>(std::min(pointer_, size_))); }
  bool remaining_starts_with(char ch) const { return at(pointer_ + 1) == static_cast<unsigned char>(ch); }
  bool has_override() const { return state_override_.has_value(); }
  bool is_slash(int ch) const { return ch == '/' || (special_ && ch == '\\'); }
  // The bytes that end an authority or a host: "/", "?", "#", and "\\" in special URLs.
  std::uint8_t authority_end_classes() const {
    return kSlash | kQuestionMark | kNumberSign | (special_ ? kBackslash : 0);
  }
  std::uint8_t byte_class(std::ptrdiff_t index) const {
    return kByteClasses[static_cast<unsigned char>(input_[static_cast<std::size_t>(index)])];
  }

  // ---- writing the URL ----
  std::uint32_t written() const { return static_cast<std::uint32_t>(out_.size()); }
  std::uint32_t& offset(Url::Offset which) { return url_.offsets_[which]; }
  void truncate(std::uint32_t size) { out_.resize(size); }

  Outcome failure(std::string message) {
    error_ = std::move(message);
    return Outcome::kFailure;
  }
  // Parses `text` as this URL's host and stores it only when it parses, so that a failed host
  // setter leaves the URL as it was.
  Status set_host(std::string_view text);
  void set_scheme(std::string_view scheme) {
    url_.replace_scheme(scheme);
    special_ = is_special_scheme(scheme);
    file_ = scheme == "file";
  }
  // Sets the query to the empty string (an earlier one is dropped) and moves to the query state.
  void start_query() {
    if (offset(Url::kQueryBegin) != Url::kAbsent) {
      truncate(offset(Url::kQueryBegin));
    } else {
      offset(Url::kQueryBegin) = written();
    }
    out_.push_back('?');
    state_ = UrlParserState::kQuery;
  }
  void start_fragment() {
    if (offset(Url::kFragmentBegin) != Url::kAbsent) {
      truncate(offset(Url::kFragmentBegin));
    } else {
      offset(Url::kFragmentBegin) = written();
    }
    out_.push_back('#');
    state_ = UrlParserState::kFragment;
  }
  void drop_query() {
    if (offset(Url::kQueryBegin) == Url::kAbsent) return;
    truncate(offset(Url::kQueryBegin));
    offset(Url::kQueryBegin) = Url::kAbsent;
  }
  // The URL so far is its scheme, the base's scheme. The credentials, host and port come from the
  // base, written as the base has them.
  void copy_authority_from_base();
  // The same, with the base's path and query after them.
  void copy_through_query_from_base();
  void shorten_path();

  Outcome step();
  // Scheme.
  Outcome scheme_start_state();
  Outcome scheme_state();
  Outcome no_scheme_state();
  // Relative references and the slashes before an authority.
  Outcome special_relative_or_authority_state();
  Outcome path_or_authority_state();
  Outcome relative_state();
  Outcome relative_slash_state();
  Outcome special_authority_slashes_state();
  Outcome special_authority_ignore_slashes_state();
  // Authority.
  Outcome authority_state();
  Outcome host_state();
  Outcome port_state();
  // File URLs.
  Outcome file_state();
  Outcome file_slash_state();
  Outcome file_host_state();
  // Path, query and fragment.
  Outcome path_start_state();
  Outcome path_state();
  Outcome opaque_path_state();
  Outcome query_state();
  Outcome fragment_state();

  std::string_view input_;
  std::ptrdiff_t size_;
  std::ptrdiff_t pointer_ = 0;
  std::ptrdiff_t scheme_start_ = 0;
  const Url* base_;
  Url& url_;
  std::string& out_;  // the URL's serialisation, written as the states go
  std::optional<UrlParserState> state_override_;
  UrlParserState state_;
  bool special_;
  bool file_;
  std::string buffer_;
  bool inside_brackets_ = false;
  std::string error_;
};

Status UrlStateMachine::run() {
  while (true) {
    switch (step()) {
      case Outcome::kFailure:
        return fail(std::move(error_));
      case Outcome::kReturn:
        return {};
      case Outcome::kContinue:
        break;
    }
    if (pointer_ >= size_) return {};
    ++pointer_;
  }
}

UrlStateMachine::Outcome UrlStateMachine::step() {
  switch (state_) {
    case UrlParserState::kSchemeStart:
      return scheme_start_state();
    case UrlParserState::kScheme:
      return scheme_state();
    case UrlParserState::kNoScheme:
      return no_scheme_state();
    case UrlParserState::kSpecialRelativeOrAuthority:
      return special_relative_or_authority_state();
    case UrlParserState::kPathOrAuthority:
      return path_or_authority_state();
    case UrlParserState::kRelative:
      return relative_state();
    case UrlParserState::kRelativeSlash:
      return relative_slash_state();
    case UrlParserState::kSpecialAuthoritySlashes:
      return special_authority_slashes_state();
    case UrlParserState::kSpecialAuthorityIgnoreSlashes:
      return special_authority_ignore_slashes_state();
    case UrlParserState::kAuthority:
      return authority_state();
    case UrlParserState::kHost:
    case UrlParserState::kHostname:
      return host_state();
    case UrlParserState::kPort:
      return port_state();
    case UrlParserState::kFile:
      return file_state();
    case UrlParserState::kFileSlash:
      return file_slash_state();
    case UrlParserState::kFileHost:
      return file_host_state();
    case UrlParserState::kPathStart:
      return path_start_state();
    case UrlParserState::kPath:
      return path_state();
    case UrlParserState::kOpaquePath:
      return opaque_path_state();
    case UrlParserState::kQuery:
      return query_state();
    case UrlParserState::kFragment:
      return fragment_state();
  }
  return Outcome::kContinue;
}

Status UrlStateMachine::set_host(std::string_view text) {
  if (url_.has_host_ && offset(Url::kHostBegin) == written()) {
    // The host is the end of the URL so far, as in every parse without a state override: the
    // host parser writes it in place.
    const std::uint32_t begin = written();
    if (auto status = parse_host(text, !special_, out_); !status) {
      truncate(begin);
      return status;
    }
    offset(Url::kHostEnd) = offset(Url::kPathBegin) = written();
    return {};
  }
  std::string host;
  BRENVO_TRY_STATUS(parse_host(text, !special_, host));
  url_.replace_host(host);
  return {};
}

void UrlStateMachine::copy_authority_from_base() {
  if (!base_->has_host_) return;
  out_.append(base_->href_, written(), base_->at(Url::kPathBegin) - written());
  for (const auto which : {Url::kUsernameEnd, Url::kHostBegin, Url::kHostEnd, Url::kPathBegin}) {
    offset(which) = base_->at(which);
  }
  url_.has_host_ = true;
  url_.port_ = base_->port_;
}

void UrlStateMachine::copy_through_query_from_base() {
  // The same scheme puts every component at the base's offset.
  out_.assign(base_->href_, 0, base_->query_end());
  url_.offsets_ = base_->offsets_;
  offset(Url::kFragmentBegin) = Url::kAbsent;
  url_.has_host_ = base_->has_host_;
  url_.port_ = base_->port_;
  url_.has_opaque_path_ = base_->has_opaque_path_;
}

// https://url.spec.whatwg.org/#shorten-a-urls-path, on a path that ends the URL so far.
void UrlStateMachine::shorten_path() {
  const std::uint32_t path_begin = offset(Url::kPathBegin);
  const std::string_view path = std::string_view(out_).substr(path_begin);
  if (path.empty()) return;
  if (file_ && path.size() == 3 && is_normalized_windows_drive_letter(path.substr(1))) return;
  truncate(path_begin + static_cast<std::uint32_t>(path.rfind('/')));
}

// ---- scheme ----

// https://url.spec.whatwg.org/#scheme-start-state
UrlStateMachine::Outcome UrlStateMachine::scheme_start_state() {
  if (is_ascii_alpha(c())) {
    scheme_start_ = pointer_;
    state_ = UrlParserState::kScheme;
  } else if (!has_override()) {
    state_ = UrlParserState::kNoScheme;
    --pointer_;
  } else {
    return failure("invalid scheme");
  }
  return Outcome::kContinue;
}

// https://url.spec.whatwg.org/#scheme-state
UrlStateMachine::Outcome UrlStateMachine::scheme_state() {
  // Folds step 1 (append each scheme code point to the buffer) into one scan, then runs step 2
  // once on the ":", or steps 3 and 4 on anything else: the buffer is the scanned text, lowercased.
  while (is_ascii_alphanumeric(c()) || c() == '+' || c() == '-' || c() == '.') ++pointer_;
  if (c() != ':') {
    if (has_override()) return failure("invalid scheme");
    // Not a scheme after all: start over without one.
    state_ = UrlParserState::kNoScheme;
    pointer_ = -1;
    return Outcome::kContinue;
  }
  std::string scheme(slice(scheme_start_, pointer_));
  for (char& ch : scheme) ch = to_ascii_lower(static_cast<unsigned char>(ch));
  if (has_override()) {
    if (special_ != is_special_scheme(scheme)) return Outcome::kReturn;
    if ((!url_.username().empty() || !url_.password().empty() || url_.port_) && scheme == "file") {
      return Outcome::kReturn;
    }
    if (file_ && url_.host() == "") return Outcome::kReturn;
  }
  set_scheme(scheme);
  if (has_override()) {
    if (url_.port_ && url_.port_ == default_port(scheme)) url_.replace_port(std::nullopt);
    return Outcome::kReturn;
  }
  if (file_) {
    state_ = UrlParserState::kFile;
  } else if (special_ && base_ != nullptr && base_->scheme() == scheme) {
    state_ = UrlParserState::kSpecialRelativeOrAuthority;
  } else if (special_) {
    state_ = UrlParserState::kSpecialAuthoritySlashes;
  } else if (remaining_starts_with('/')) {
    state_ = UrlParserState::kPathOrAuthority;
    ++pointer_;
  } else {
    url_.has_opaque_path_ = true;
    state_ = UrlParserState::kOpaquePath;
  }
  return Outcome::kContinue;
}

// https://url.spec.whatwg.org/#no-scheme-state
UrlStateMachine::Outcome UrlStateMachine::no_scheme_state() {
  if (base_ == nullptr) return failure("relative URL without a base");
  if (base_->has_opaque_path_ && c() != '#') return failure("relative URL with a cannot-be-a-base base");
  if (base_->has_opaque_path_) {
    // The base's scheme, path and query.
    copy_through_query_from_base();
    special_ = base_->is_special();
    file_ = base_->scheme() == "file";
    start_fragment();
  } else if (base_->scheme() != "file") {
    state_ = UrlParserState::kRelative;
    --pointer_;
  } else {
    state_ = UrlParserState::kFile;
    --pointer_;
  }
  return Outcome::kContinue;
}

// ---- relative references and authority slashes ----

// https://url.spec.whatwg.org/#special-relative-or-authority-state
UrlStateMachine::Outcome UrlStateMachine::special_relative_or_authority_state() {
  if (c() == '/' && remaining_starts_with('/')) {
    state_ = UrlParserState::kSpecialAuthorityIgnoreSlashes;
    ++pointer_;
  } else {
    state_ = UrlParserState::kRelative;
    --pointer_;
  }
  return Outcome::kContinue;
}

// https://url.spec.whatwg.org/#path-or-authority-state
UrlStateMachine::Outcome UrlStateMachine::path_or_authority_state() {
  if (c() == '/') {
    state_ = UrlParserState::kAuthority;
  } else {
    state_ = UrlParserState::kPath;
    --pointer_;
  }
  return Outcome::kContinue;
}

// https://url.spec.whatwg.org/#relative-state
UrlStateMachine::Outcome UrlStateMachine::relative_state() {
  set_scheme(base_->scheme());
  if (is_slash(c())) {
    state_ = UrlParserState::kRelativeSlash;
    return Outcome::kContinue;
  }
  copy_through_query_from_base();
  if (c() == '?') {
    start_query();
  } else if (c() == '#') {
    start_fragment();
  } else if (c() != kEof) {
    drop_query();
    shorten_path();
    state_ = UrlParserState::kPath;
    --pointer_;
  }
  return Outcome::kContinue;
}

// https://url.spec.whatwg.org/#relative-slash-state
UrlStateMachine::Outcome UrlStateMachine::relative_slash_state() {
  if (special_ && (c() == '/' || c() == '\\')) {
    state_ = UrlParserState::kSpecialAuthorityIgnoreSlashes;
  } else if (c() == '/') {
    state_ = UrlParserState::kAuthority;
  } else {
    copy_authority_from_base();
    state_ = UrlParserState::kPath;
    --pointer_;
  }
  return Outcome::kContinue;
}

// https://url.spec.whatwg.org/#special-authority-slashes-state
UrlStateMachine::Outcome UrlStateMachine::special_authority_slashes_state() {
  state_ = UrlParserState::kSpecialAuthorityIgnoreSlashes;
  if (c() == '/' && remaining_starts_with('/')) {
    ++pointer_;
  } else {
    --pointer_;
  }
  return Outcome::kContinue;
}

// https://url.spec.whatwg.org/#special-authority-ignore-slashes-state
UrlStateMachine::Outcome UrlStateMachine::special_authority_ignore_slashes_state() {
  if (c() != '/' && c() != '\\') {
    state_ = UrlParserState::kAuthority;
    --pointer_;
  }
  return Outcome::kContinue;
}

// ---- authority ----

// https://url.spec.whatwg.org/#authority-state
UrlStateMachine::Outcome UrlStateMachine::authority_state() {
  // Folds steps 1 to 3 into one scan. The authority runs to the next separator (step 2), and its
  // credentials to the last "@" in it (step 1). Taking them in one piece gives what the
  // Standard's step-by-step buffer does: every "@" inside the credentials is percent-encoded, and
  // the first ":" splits the user name from the password. Step 2's rewind to the host state is
  // the pointer set just after the last "@".
  std::ptrdiff_t end = pointer_;
  std::ptrdiff_t last_at_sign = -1;
  const std::uint8_t end_classes = authority_end_classes();
  for (; end < size_; ++end) {
    const std::uint8_t classes = byte_class(end);
    if (classes & end_classes) break;
    if (classes & kAtSign) last_at_sign = end;
  }
  // The URL so far is "scheme:"; the authority follows its "//".
  out_.append("//");
  url_.has_host_ = true;
  offset(Url::kUsernameEnd) = offset(Url::kHostBegin) = offset(Url::kHostEnd) = offset(Url::kPathBegin) =
      written();
  if (last_at_sign >= 0) {
    const std::string_view credentials = slice(pointer_, last_at_sign);
    const std::size_t colon = credentials.find(':');
    const std::uint32_t username_begin = written();
    append_percent_encoded(out_, credentials.substr(0, colon), EncodeSet::kUserinfo);
    offset(Url::kUsernameEnd) = written();
    if (colon != std::string_view::npos && colon + 1 < credentials.size()) {
      out_.push_back(':');
      append_percent_encoded(out_, credentials.substr(colon + 1), EncodeSet::kUserinfo);
    }
    if (written() != username_begin) out_.push_back('@');
    offset(Url::kHostBegin) = offset(Url::kHostEnd) = offset(Url::kPathBegin) = written();
    if (last_at_sign + 1 == end) return failure("empty host");
    pointer_ = last_at_sign + 1;
  }
  state_ = UrlParserState::kHost;
  --pointer_;
  return Outcome::kContinue;
}

// https://url.spec.whatwg.org/#host-state and https://url.spec.whatwg.org/#hostname-state
UrlStateMachine::Outcome UrlStateMachine::host_state() {
  if (has_override() && file_) {
    --pointer_;
    state_ = UrlParserState::kFileHost;
    return Outcome::kContinue;
  }
  // Folds step 4 (append to the buffer, tracking brackets) into one scan that stops where
  // step 2 (a ":" outside brackets) or step 3 (a separator) would run; host_text is the buffer.
  std::ptrdiff_t end = pointer_;
  const std::uint8_t end_classes = authority_end_classes();
  for (; end < size_; ++end) {
    const std::uint8_t classes = byte_class(end);
    if ((classes & (end_classes | kColon | kBracket)) == 0) continue;
    if (classes & end_classes) break;
    if (classes & kColon) {
      if (!inside_brackets_) break;
    } else {
      inside_brackets_ = input_[static_cast<std::size_t>(end)] == '[';
    }
  }
  const std::string_view host_text = slice(pointer_, end);
  pointer_ = end;
  if (c() == ':') {
    if (host_text.empty()) return failure("empty host");
    if (state_override_ == UrlParserState::kHostname) return failure("invalid host");
    if (auto status = set_host(host_text); !status) return failure(std::move(status).error());
    state_ = UrlParserState::kPort;
    return Outcome::kContinue;
  }
  --pointer_;
  if (special_ && host_text.empty()) return failure("empty host");
  if (has_override() && host_text.empty() &&
      (!url_.username().empty() || !url_.password().empty() || url_.port_)) {
    return failure("empty host");
  }
  if (auto status = set_host(host_text); !status) return failure(std::move(status).error());
  state_ = UrlParserState::kPathStart;
  return has_override() ? Outcome::kReturn : Outcome::kContinue;
}

// https://url.spec.whatwg.org/#port-state
UrlStateMachine::Outcome UrlStateMachine::port_state() {
  // Step 1 for every digit in a row, then step 2 (or 3) once on the code point after them. The
  // buffer is the run of digits; its value stops growing once it is out of range.
  const std::ptrdiff_t digits_begin = pointer_;
  std::uint32_t port = 0;
  while (is_ascii_digit(c())) {
    if (port <= 0xFFFF) port = port * 10 + static_cast<std::uint32_t>(c() - '0');
    ++pointer_;
  }
  const int ch = c();
  if (ch != kEof && ch != '/' && ch != '?' && ch != '#' && !(special_ && ch == '\\') && !has_override()) {
    return failure("invalid port number");
  }
  if (pointer_ != digits_begin) {
    if (port > 0xFFFF) return failure("invalid port number");
    const auto value = static_cast<std::uint16_t>(port);
    url_.replace_port(value == default_port(url_.scheme()) ? std::nullopt
                                                           : std::optional<std::uint16_t>(value));
    if (has_override()) return Outcome::kReturn;
  }
  if (has_override()) return failure("invalid port number");
  state_ = UrlParserState::kPathStart;
  --pointer_;
  return Outcome::kContinue;
}

// ---- file URLs ----

// https://url.spec.whatwg.org/#file-state
UrlStateMachine::Outcome UrlStateMachine::file_state() {
  set_scheme("file");
  url_.replace_host("");
  if (c() == '/' || c() == '\\') {
    state_ = UrlParserState::kFileSlash;
    return Outcome::kContinue;
  }
  if (base_ == nullptr || base_->scheme() != "file") {
    state_ = UrlParserState::kPath;
    --pointer_;
    return Outcome::kContinue;
  }
  // The base's host, path and query.
  copy_through_query_from_base();
  if (c() == '?') {
    start_query();
  } else if (c() == '#') {
    start_fragment();
  } else if (c() != kEof) {
    drop_query();
    if (!starts_with_windows_drive_letter(rest())) {
      shorten_path();
    } else {
      truncate(offset(Url::kPathBegin));
    }
    state_ = UrlParserState::kPath;
    --pointer_;
  }
  return Outcome::kContinue;
}

// https://url.spec.whatwg.org/#file-slash-state
UrlStateMachine::Outcome UrlStateMachine::file_slash_state() {
  if (c() == '/' || c() == '\\') {
    state_ = UrlParserState::kFileHost;
    return Outcome::kContinue;
  }
  if (base_ != nullptr && base_->scheme() == "file") {
    url_.replace_host(base_->hostname());
    // The base's first segment when it is a drive letter ("/C:" or "/C:/...").
    const std::string_view base_path = base_->pathname();
    const std::string_view first_segment = base_path.substr(std::min<std::size_t>(1, base_path.size()), 2);
    if (!starts_with_windows_drive_letter(rest()) && is_normalized_windows_drive_letter(first_segment) &&
        (base_path.size() == 3 || base_path[3] == '/')) {
      out_.append(base_path.substr(0, 3));
    }
  }
  state_ = UrlParserState::kPath;
  --pointer_;
  return Outcome::kContinue;
}

// https://url.spec.whatwg.org/#file-host-state
UrlStateMachine::Outcome UrlStateMachine::file_host_state() {
  // Step 2 (append to the buffer) for each code point up to a separator, then step 1 once.
  while (true) {
    const int ch = c();
    if (ch != kEof && ch != '/' && ch != '\\' && ch != '?' && ch != '#') {
      buffer_.push_back(static_cast<char>(ch));
      ++pointer_;
      continue;
    }
    --pointer_;
    if (!has_override() && is_windows_drive_letter(buffer_)) {
      // A drive letter, not a host: the buffer becomes the first path segment.
      state_ = UrlParserState::kPath;
    } else if (buffer_.empty()) {
      url_.replace_host("");
      if (has_override()) return Outcome::kReturn;
      state_ = UrlParserState::kPathStart;
    } else {
      if (auto status = set_host(buffer_); !status) return failure(std::move(status).error());
      if (url_.host() == "localhost") url_.replace_host("");
      if (has_override()) return Outcome::kReturn;
      buffer_.clear();
      state_ = UrlParserState::kPathStart;
    }
    return Outcome::kContinue;
  }
}

// ---- path, query and fragment ----

// https://url.spec.whatwg.org/#path-start-state
UrlStateMachine::Outcome UrlStateMachine::path_start_state() {
  const int ch = c();
  if (special_) {
    state_ = UrlParserState::kPath;
    if (ch != '/' && ch != '\\') --pointer_;
  } else if (!has_override() && ch == '?') {
    start_query();
  } else if (!has_override() && ch == '#') {
    start_fragment();
  } else if (ch != kEof) {
    state_ = UrlParserState::kPath;
    if (ch != '/') --pointer_;
  } else if (has_override() && !url_.has_host_) {
    out_.push_back('/');  // an empty segment
  }
  return Outcome::kContinue;
}

// https://url.spec.whatwg.org/#path-state
UrlStateMachine::Outcome UrlStateMachine::path_state() {
  // Folds step 2 (percent-encode each code point into the buffer) into one scan up to where
  // step 1 runs. The segment is encoded straight onto the path, after its "/", and cut off again
  // if it turns out to be a dot segment; encoding byte by byte is the same as code point by code
  // point (every byte above 0x7F is in the path percent-encode set). A "/" that ends a segment
  // leaves the state where it is, so the next segment follows in the same call.
  const std::uint8_t end_classes =
      kSlash | (special_ ? kBackslash : 0) | (has_override() ? 0 : kQuestionMark | kNumberSign);
  const char* const input = input_.data();
  while (true) {
    const std::uint32_t segment_begin = written();  // the segment's "/"
    out_.push_back('/');
    if (!buffer_.empty()) {
      out_.append(buffer_);
      buffer_.clear();
    }
    // Find the segment's end and encode it in the same pass.
    std::ptrdiff_t run_start = pointer_;
    std::ptrdiff_t end = pointer_;
    for (; end < size_; ++end) {
      const std::uint8_t classes = kByteClasses[static_cast<unsigned char>(input[end])];
      if (classes == 0) continue;
      if (classes & end_classes) break;
      if (classes & kPathEncoded) {
        out_.append(input + run_start, static_cast<std::size_t>(end - run_start));
        append_percent_encoded_byte(out_, static_cast<unsigned char>(input[end]));
        run_start = end + 1;
      }
    }
    out_.append(input + run_start, static_cast<std::size_t>(end - run_start));
    pointer_ = end;
    const int ch = c();
    const std::string_view segment = std::string_view(out_).substr(segment_begin + 1);
    const bool dot_candidate = may_be_dot_segment(segment);
    if (dot_candidate && is_double_dot_segment(segment)) {
      truncate(segment_begin);
      shorten_path();
      if (!is_slash(ch)) out_.push_back('/');
    } else if (dot_candidate && is_single_dot_segment(segment)) {
      truncate(segment_begin);
      if (!is_slash(ch)) out_.push_back('/');
    } else if (file_ && segment_begin == offset(Url::kPathBegin) && is_windows_drive_letter(segment)) {
      out_[segment_begin + 2] = ':';
    }
    if (ch == '?') start_query();
    if (ch == '#') start_fragment();
    if (!is_slash(ch)) return Outcome::kContinue;
    ++pointer_;  // past the "/": the next segment
  }
}

// https://url.spec.whatwg.org/#cannot-be-a-base-url-path-state
UrlStateMachine::Outcome UrlStateMachine::opaque_path_state() {
  // Folds steps 3 and 4 (a space, any other code point) into one scan to the "?" or "#" that
  // steps 1 and 2 then handle: the run is C0-control percent-encoded, and only a space right
  // before the "?" or "#" needs step 3's "%20".
  std::ptrdiff_t end = pointer_;
  while (end < size_ && at(end) != '?' && at(end) != '#') ++end;
  const std::string_view text =
      input_.substr(static_cast<std::size_t>(pointer_), static_cast<std::size_t>(end - pointer_));
  append_percent_encoded(out_, text, EncodeSet::kC0Control);
  // A space right before the query or fragment is encoded, so that it survives a reparse.
  if (end < size_ && !text.empty() && text.back() == ' ') {
    out_.pop_back();
    out_ += "%20";
  }
  pointer_ = end;
  if (c() == '?') {
    start_query();
  } else if (c() == '#') {
    start_fragment();
  }
  return Outcome::kContinue;
}

// https://url.spec.whatwg.org/#query-state
UrlStateMachine::Outcome UrlStateMachine::query_state() {
  // Folds step 3 (append to the buffer) into one scan to the "#" or the end, then runs step 2
  // once. The encoding is always UTF-8, so step 1 has nothing to do and percent-encoding after
  // encoding is UTF-8 percent-encoding of the run.
  std::ptrdiff_t end = pointer_;
  if (has_override()) {
    end = std::max(end, size_);
  } else {
    while (end < size_ && at(end) != '#') ++end;
  }
  if (offset(Url::kQueryBegin) == Url::kAbsent) {
    offset(Url::kQueryBegin) = written();
    out_.push_back('?');
  }
  if (pointer_ < end) {
    append_percent_encoded(
        out_, input_.substr(static_cast<std::size_t>(pointer_), static_cast<std::size_t>(end - pointer_)),
        special_ ? EncodeSet::kSpecialQuery : EncodeSet::kQuery);
  }
  pointer_ = end;
  if (c() == '#') start_fragment();
  return Outcome::kContinue;
}

// https://url.spec.whatwg.org/#fragment-state
UrlStateMachine::Outcome UrlStateMachine::fragment_state() {
  // Step 1 for the rest of the input at once.
  if (offset(Url::kFragmentBegin) == Url::kAbsent) {
    offset(Url::kFragmentBegin) = written();
    out_.push_back('#');
  }
  if (pointer_ < size_) append_percent_encoded(out_, rest(), EncodeSet::kFragment);
  pointer_ = std::max(pointer_, size_);
  return Outcome::kContinue;
}

// ---- entry points ----

Status UrlStateMachine::parse_new(std::string_view input, const Url* base, Url& url) {
  // The text is written once, into room for the input and the base a relative reference takes
  // its start from.
  url.href_.reserve(input.size() + (base != nullptr ? base->href_.size() : 0) + 8);
  UrlStateMachine machine(input, base, url, std::nullopt);
  BRENVO_TRY_STATUS(machine.run());
  url.fix_path_prefix();
  return {};
}

Status UrlStateMachine::parse_component(std::string_view input, Url& url, UrlParserState state_override) {
  // The states append at the end of the serialisation: what follows the component they append to
  // is taken off for the run and put back after it.
  std::optional<std::string> detached_query;
  std::optional<std::string> detached_fragment;
  switch (state_override) {
    case UrlParserState::kSchemeStart:
    case UrlParserState::kScheme:
    case UrlParserState::kHost:
    case UrlParserState::kHostname:
    case UrlParserState::kPort:
    case UrlParserState::kFileHost:
    case UrlParserState::kFragment:
      break;
    case UrlParserState::kPathStart:
    case UrlParserState::kPath:
    case UrlParserState::kOpaquePath:
      detached_query = copy_of(url.query());
      detached_fragment = copy_of(url.fragment());
      break;
    case UrlParserState::kQuery:
      detached_fragment = copy_of(url.fragment());
      break;
    default:
      // The relative and authority states read a base or start a URL; no setter runs them.
      return fail("state override not supported");
  }
  if (detached_fragment) url.replace_fragment(std::nullopt);
  if (detached_query) url.replace_query(std::nullopt);
  UrlStateMachine machine(input, nullptr, url, state_override);
  auto status = machine.run();
  // A query or fragment the run wrote replaces the one taken off.
  if (detached_query && !url.query()) url.replace_query(*detached_query);
  if (detached_fragment && !url.fragment()) url.replace_fragment(*detached_fragment);
  url.fix_path_prefix();
  return status;
}

// https://url.spec.whatwg.org/#concept-basic-url-parser without a URL or a state override.
Result<Url> parse_url(std::string_view input, const Url* base) {
  if (input.size() > kMaxInputSize) return fail("URL too long");
  std::string storage;
  input = prepare_input(input, /*trim=*/true, storage);
  // The URL is built inside the result, so returning it moves nothing.
  Result<Url> result{Url()};
  BRENVO_TRY_STATUS(UrlStateMachine::parse_new(input, base, *result));
  return result;
}

// https://url.spec.whatwg.org/#concept-basic-url-parser given a URL and a state override.
Status parse_with_state_override(std::string_view input, Url& url, UrlParserState state_override) {
  if (input.size() > kMaxInputSize) return fail("URL too long");
  std::string storage;
  input = prepare_input(input, /*trim=*/false, storage);
  return UrlStateMachine::parse_component(input, url, state_override);
}

}  // namespace brenvo::web
