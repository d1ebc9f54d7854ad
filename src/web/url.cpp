#include "web/url.h"

#include <charconv>
#include <cstring>

#include "web/url_scheme.h"

namespace brenvo::web {
namespace {

void append_port(std::string& out, std::uint16_t port) {
  char digits[8];
  const auto result = std::to_chars(digits, digits + sizeof digits, port);
  out.append(digits, static_cast<std::size_t>(result.ptr - digits));
}

}  // namespace

bool Url::is_special() const { return is_special_scheme(scheme_); }

// https://url.spec.whatwg.org/#concept-url-serializer, with the URL path serializer
// (https://url.spec.whatwg.org/#url-path-serializer) inlined.
void Url::reserialize() {
  // The exact length first, so the text is written in place with one allocation at most.
  char port_digits[8];
  std::size_t port_length = 0;
  if (host_ && port_) {
    port_length = static_cast<std::size_t>(
        std::to_chars(port_digits, port_digits + sizeof port_digits, *port_).ptr - port_digits);
  }
  const bool credentials = host_ && (!username_.empty() || !password_.empty());
  const bool dot_prefix = !host_ && !has_opaque_path_ && path_.size() > 1 && path_[0].empty();
  std::size_t length = scheme_.size() + 1;
  if (host_) {
    length += 2 + host_->size() + (port_ ? 1 + port_length : 0);
    if (credentials) length += username_.size() + (password_.empty() ? 0 : 1 + password_.size()) + 1;
  }
  if (dot_prefix) length += 2;
  if (has_opaque_path_) {
    length += opaque_path_.size();
  } else {
    for (const auto& segment : path_) length += 1 + segment.size();
  }
  if (query_) length += 1 + query_->size();
  if (fragment_) length += 1 + fragment_->size();

  href_.resize(length);
  char* out = href_.data();
  const auto put = [&out](std::string_view text) {
    std::memcpy(out, text.data(), text.size());
    out += text.size();
  };
  const auto put_char = [&out](char c) { *out++ = c; };

  put(scheme_);
  put_char(':');
  port_begin_ = 0;
  if (host_) {
    put("//");
    if (credentials) {
      put(username_);
      if (!password_.empty()) {
        put_char(':');
        put(password_);
      }
      put_char('@');
    }
    put(*host_);
    if (port_) {
      put_char(':');
      port_begin_ = static_cast<std::uint32_t>(out - href_.data());
      put(std::string_view(port_digits, port_length));
    }
  } else if (dot_prefix) {
    // Keeps "web+demo:/.//not-a-host/" from reading back as a URL with a host.
    put("/.");
  }
  path_begin_ = static_cast<std::uint32_t>(out - href_.data());
  if (has_opaque_path_) {
    put(opaque_path_);
  } else {
    for (const auto& segment : path_) {
      put_char('/');
      put(segment);
    }
  }
  path_end_ = static_cast<std::uint32_t>(out - href_.data());
  if (query_) {
    put_char('?');
    put(*query_);
  }
  if (fragment_) {
    put_char('#');
    put(*fragment_);
  }
}

// https://url.spec.whatwg.org/#dom-url-protocol
std::string Url::protocol() const { return scheme_ + ":"; }

// https://url.spec.whatwg.org/#dom-url-host
std::string Url::host_and_port() const {
  if (!host_) return {};
  std::string out = *host_;
  if (port_) {
    out += ':';
    append_port(out, *port_);
  }
  return out;
}

// https://url.spec.whatwg.org/#dom-url-hostname
std::string Url::hostname() const { return host_.value_or(std::string()); }

// https://url.spec.whatwg.org/#dom-url-port
std::string Url::port_text() const { return std::string(port_view()); }

std::string_view Url::port_view() const {
  if (!port_) return {};
  // The port runs from just after its ":" to the start of the path (a "/." prefix needs no host,
  // so it never follows a port).
  return std::string_view(href_).substr(port_begin_, path_begin_ - port_begin_);
}

// https://url.spec.whatwg.org/#dom-url-pathname
std::string Url::pathname() const { return std::string(pathname_view()); }

std::string_view Url::pathname_view() const {
  return std::string_view(href_).substr(path_begin_, path_end_ - path_begin_);
}

// https://url.spec.whatwg.org/#dom-url-search
std::string Url::search() const {
  if (!query_ || query_->empty()) return {};
  return "?" + *query_;
}

// https://url.spec.whatwg.org/#dom-url-hash
std::string Url::hash() const {
  if (!fragment_ || fragment_->empty()) return {};
  return "#" + *fragment_;
}

// https://url.spec.whatwg.org/#concept-url-origin, serialised as the origin getter gives it
// (https://url.spec.whatwg.org/#dom-url-origin).
std::string Url::origin() const {
  if (scheme_ == "blob") {
    // The origin of the URL the blob URL wraps, for the web schemes.
    const auto inner = parse_url(pathname_view());
    if (inner && (inner->scheme_ == "http" || inner->scheme_ == "https" || inner->scheme_ == "file")) {
      return inner->origin();
    }
    return "null";
  }
  if (scheme_ == "file" || !is_special() || !host_) return "null";
  std::string out = scheme_ + "://" + *host_;
  if (port_) {
    out += ':';
    append_port(out, *port_);
  }
  return out;
}

// https://url.spec.whatwg.org/#api-url-parser: the base is parsed first, and a base that fails is the
// failure.
Result<Url> parse_url(std::string_view input, std::string_view base) {
  BRENVO_TRY(const Url parsed_base, parse_url(base, nullptr));
  return parse_url(input, &parsed_base);
}

}  // namespace brenvo::web
