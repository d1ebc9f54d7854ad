#include "web/url.h"

#include <charconv>

#include "web/url_parser.h"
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

void Url::reserialize() {
  std::size_t estimate = scheme_.size() + 1 + username_.size() + password_.size() + 16 + opaque_path_.size();
  if (host_) estimate += host_->size();
  for (const auto& segment : path_) estimate += segment.size() + 1;
  if (query_) estimate += query_->size() + 1;
  if (fragment_) estimate += fragment_->size() + 1;
  href_.clear();
  href_.reserve(estimate);

  href_ += scheme_;
  href_ += ':';
  port_begin_ = 0;
  if (host_) {
    href_ += "//";
    if (!username_.empty() || !password_.empty()) {
      href_ += username_;
      if (!password_.empty()) {
        href_ += ':';
        href_ += password_;
      }
      href_ += '@';
    }
    href_ += *host_;
    if (port_) {
      href_ += ':';
      port_begin_ = static_cast<std::uint32_t>(href_.size());
      append_port(href_, *port_);
    }
  } else if (!has_opaque_path_ && path_.size() > 1 && path_[0].empty()) {
    // Keeps "web+demo:/.//not-a-host/" from reading back as a URL with a host.
    href_ += "/.";
  }
  path_begin_ = static_cast<std::uint32_t>(href_.size());
  if (has_opaque_path_) {
    href_ += opaque_path_;
  } else {
    for (const auto& segment : path_) {
      href_ += '/';
      href_ += segment;
    }
  }
  path_end_ = static_cast<std::uint32_t>(href_.size());
  if (query_) {
    href_ += '?';
    href_ += *query_;
  }
  if (fragment_) {
    href_ += '#';
    href_ += *fragment_;
  }
}

std::string Url::protocol() const { return scheme_ + ":"; }

std::string Url::host_and_port() const {
  if (!host_) return {};
  std::string out = *host_;
  if (port_) {
    out += ':';
    append_port(out, *port_);
  }
  return out;
}

std::string Url::hostname() const { return host_.value_or(std::string()); }

std::string Url::port_text() const { return std::string(port_view()); }

std::string_view Url::port_view() const {
  if (!port_) return {};
  // The port runs from just after its ":" to the start of the path (a "/." prefix needs no host,
  // so it never follows a port).
  return std::string_view(href_).substr(port_begin_, path_begin_ - port_begin_);
}

std::string Url::pathname() const { return std::string(pathname_view()); }

std::string_view Url::pathname_view() const {
  return std::string_view(href_).substr(path_begin_, path_end_ - path_begin_);
}

std::string Url::search() const {
  if (!query_ || query_->empty()) return {};
  return "?" + *query_;
}

std::string Url::hash() const {
  if (!fragment_ || fragment_->empty()) return {};
  return "#" + *fragment_;
}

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

Result<Url> parse_url(std::string_view input, const Url* base) { return UrlParser::parse(input, base); }

Result<Url> parse_url(std::string_view input, std::string_view base) {
  auto parsed_base = UrlParser::parse(base, nullptr);
  if (!parsed_base) return fail(std::move(parsed_base).error());
  return UrlParser::parse(input, &*parsed_base);
}

}  // namespace brenvo::web
