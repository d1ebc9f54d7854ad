#pragma once

// The URL host parser and host serialiser: domains, IPv4 and IPv6 addresses, opaque hosts. Safe
// from any thread.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace brenvo::web {

using Ipv6Address = std::array<std::uint16_t, 8>;

// Parses `input` (valid UTF-8) as the host of a special URL (`is_opaque` false) or of another URL
// (`is_opaque` true) and appends the host serialised to `out`: "example.com", "192.0.2.1",
// "[2001:db8::1]", an opaque host with its bytes percent-encoded, or nothing for the empty host.
// On failure what was appended to `out` is meaningless; the caller cuts it off.
Status parse_host(std::string_view input, bool is_opaque, std::string& out);

// The address, or nothing when `input` (without brackets) is not a valid IPv6 address.
std::optional<Ipv6Address> parse_ipv6(std::string_view input);
// Nothing when `input` is not a valid IPv4 address; an ASCII domain that ends in a number.
std::optional<std::uint32_t> parse_ipv4(std::string_view input);
// True when the last label of an ASCII domain is a number, so the domain must be an IPv4 address.
bool ends_in_a_number(std::string_view ascii_domain);

void append_ipv4(std::string& out, std::uint32_t address);
void append_ipv6(std::string& out, const Ipv6Address& address);  // without brackets

}  // namespace brenvo::web
