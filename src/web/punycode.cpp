#include "web/punycode.h"

#include <algorithm>
#include <cstdint>

namespace brenvo::web {
namespace {

// The parameters of RFC 3492 section 5.
constexpr std::uint32_t kBase = 36;
constexpr std::uint32_t kTMin = 1;
constexpr std::uint32_t kTMax = 26;
constexpr std::uint32_t kSkew = 38;
constexpr std::uint32_t kDamp = 700;
constexpr std::uint32_t kInitialBias = 72;
constexpr std::uint32_t kInitialN = 0x80;
constexpr std::uint32_t kMaxCodePoint = 0x10FFFF;
constexpr std::uint32_t kMaxValue = UINT32_MAX;

// The digit value of a byte, or kBase when it is not a digit.
std::uint32_t digit_value(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0' + 26;
  if (c >= 'a' && c <= 'z') return c - 'a';
  if (c >= 'A' && c <= 'Z') return c - 'A';
  return kBase;
}

// RFC 3492 section 6.1.
std::uint32_t adapt(std::uint32_t delta, std::uint32_t points, bool first_time) {
  delta = first_time ? delta / kDamp : delta / 2;
  delta += delta / points;
  std::uint32_t k = 0;
  while (delta > ((kBase - kTMin) * kTMax) / 2) {
    delta /= kBase - kTMin;
    k += kBase;
  }
  return k + (kBase - kTMin + 1) * delta / (delta + kSkew);
}

char digit_text(std::uint32_t digit) {
  return static_cast<char>(digit < 26 ? 'a' + digit : '0' + (digit - 26));
}

}  // namespace

// RFC 3492 section 6.3, with its overflow checks; the digits in lower case.
bool punycode_encode(std::u32string_view input, std::string& out) {
  const std::size_t start = out.size();
  for (const char32_t c : input) {
    if (c < kInitialN) out.push_back(static_cast<char>(c));
  }
  const auto basic = static_cast<std::uint32_t>(out.size() - start);
  if (input.size() > kMaxValue - 1) return false;
  if (basic > 0) out.push_back('-');
  std::uint32_t n = kInitialN;
  std::uint32_t delta = 0;
  std::uint32_t bias = kInitialBias;
  std::uint32_t handled = basic;
  const auto length = static_cast<std::uint32_t>(input.size());
  // The loops over the label are written without branches on its code points where they can be:
  // an international label's letters come in no order a branch predictor could learn.
  while (handled < length) {
    std::uint32_t next = kMaxValue;
    for (const char32_t c : input) next = std::min<std::uint32_t>(next, c >= n ? c : kMaxValue);
    if (next - n > (kMaxValue - delta) / (handled + 1)) return false;
    delta += (next - n) * (handled + 1);
    n = next;
    // A pass adds at most `length` to delta: a delta that near the limit counts as overflowing.
    if (delta > kMaxValue - length) return false;
    for (const char32_t c : input) {
      delta += c < n ? 1 : 0;
      if (c != n) continue;
      std::uint32_t q = delta;
      for (std::uint32_t k = kBase;; k += kBase) {
        const std::uint32_t t = k <= bias ? kTMin : k >= bias + kTMax ? kTMax : k - bias;
        if (q < t) break;
        out.push_back(digit_text(t + (q - t) % (kBase - t)));
        q = (q - t) / (kBase - t);
      }
      out.push_back(digit_text(q));
      bias = adapt(delta, handled + 1, handled == basic);
      delta = 0;
      ++handled;
    }
    ++delta;
    ++n;
  }
  return true;
}

// RFC 3492 section 6.2, with its overflow checks.
std::optional<std::u32string> punycode_decode(std::string_view encoded) {
  std::u32string output;
  const std::size_t delimiter = encoded.rfind('-');
  std::size_t in = 0;
  if (delimiter != std::string_view::npos) {
    for (std::size_t j = 0; j < delimiter; ++j) {
      const auto c = static_cast<unsigned char>(encoded[j]);
      if (c >= 0x80) return std::nullopt;
      output.push_back(c);
    }
    in = delimiter + 1;
  }
  std::uint32_t n = kInitialN;
  std::uint32_t i = 0;
  std::uint32_t bias = kInitialBias;
  while (in < encoded.size()) {
    const std::uint32_t old_i = i;
    std::uint32_t w = 1;
    for (std::uint32_t k = kBase;; k += kBase) {
      if (in >= encoded.size()) return std::nullopt;
      const std::uint32_t digit = digit_value(static_cast<unsigned char>(encoded[in++]));
      if (digit >= kBase || digit > (kMaxValue - i) / w) return std::nullopt;
      i += digit * w;
      const std::uint32_t t = k <= bias ? kTMin : k >= bias + kTMax ? kTMax : k - bias;
      if (digit < t) break;
      if (w > kMaxValue / (kBase - t)) return std::nullopt;
      w *= kBase - t;
    }
    const auto points = static_cast<std::uint32_t>(output.size() + 1);
    bias = adapt(i - old_i, points, old_i == 0);
    if (i / points > kMaxCodePoint - n) return std::nullopt;
    n += i / points;
    i %= points;
    if (n > kMaxCodePoint) return std::nullopt;
    output.insert(output.begin() + i, static_cast<char32_t>(n));
    ++i;
  }
  return output;
}

}  // namespace brenvo::web
