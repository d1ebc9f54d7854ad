#include "formats/base64.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "formats/base64_vector.h"
#include "formats/fill_buffer.h"

namespace brenvo::formats {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kPad = '=';

// The value of each byte in the alphabet, or kNotASymbol.
constexpr std::uint8_t kNotASymbol = 0xFF;
constexpr std::array<std::uint8_t, 256> kSymbolValues = [] {
  std::array<std::uint8_t, 256> values{};
  values.fill(kNotASymbol);
  for (std::uint8_t i = 0; i < 64; ++i) values[static_cast<unsigned char>(kAlphabet[i])] = i;
  return values;
}();

bool is_symbol(char c) { return kSymbolValues[static_cast<unsigned char>(c)] != kNotASymbol; }
std::uint32_t symbol_value(char c) { return kSymbolValues[static_cast<unsigned char>(c)]; }

// Decoding tables, one per place in a group of four. Each entry holds the symbol's six bits
// already moved to where they land in the group's three output bytes, laid out as the bytes of a
// little-endian word (byte 0 first). Bytes outside the alphabet map to kBadGroup, whose bit 24
// survives the OR of a group's four entries: one test per group validates all four symbols.
constexpr std::uint32_t kBadGroup = 0x01FFFFFF;

template <int kPlace>
constexpr std::array<std::uint32_t, 256> make_place_table() {
  std::array<std::uint32_t, 256> table{};
  for (int c = 0; c < 256; ++c) {
    const std::uint32_t v = kSymbolValues[c];
    if (v == kNotASymbol) {
      table[c] = kBadGroup;
    } else if constexpr (kPlace == 0) {
      table[c] = v << 2;
    } else if constexpr (kPlace == 1) {
      table[c] = (v >> 4) | ((v & 0x0F) << 12);
    } else if constexpr (kPlace == 2) {
      table[c] = ((v >> 2) << 8) | ((v & 0x03) << 22);
    } else {
      table[c] = v << 16;
    }
  }
  return table;
}

constexpr auto kPlace0 = make_place_table<0>();
constexpr auto kPlace1 = make_place_table<1>();
constexpr auto kPlace2 = make_place_table<2>();
constexpr auto kPlace3 = make_place_table<3>();

// Every 12-bit value as its two alphabet characters: three input bytes become two look-ups.
constexpr std::array<char, 8192> kSymbolPairs = [] {
  std::array<char, 8192> pairs{};
  for (int i = 0; i < 4096; ++i) {
    pairs[2 * i] = kAlphabet[i >> 6];
    pairs[2 * i + 1] = kAlphabet[i & 0x3F];
  }
  return pairs;
}();

// The two characters of the low 12 bits of `bits`, in memory order.
std::uint16_t symbol_pair(std::uint64_t bits) {
  std::uint16_t pair;
  std::memcpy(&pair, &kSymbolPairs[2 * (bits & 0xFFF)], 2);
  return pair;
}

std::uint64_t load_big_endian64(const std::uint8_t* in) {
#if defined(__GNUC__)
  std::uint64_t value;
  std::memcpy(&value, in, 8);
  return std::endian::native == std::endian::little ? __builtin_bswap64(value) : value;
#else
  std::uint64_t value = 0;
  for (int i = 0; i < 8; ++i) value = value << 8 | in[i];
  return value;
#endif
}

// The eight characters of the top 48 bits of `bits`, as a word to store on a little-endian
// machine.
std::uint64_t encode_six_bytes(std::uint64_t bits) {
  return std::uint64_t{symbol_pair(bits >> 52)} | std::uint64_t{symbol_pair(bits >> 40)} << 16 |
         std::uint64_t{symbol_pair(bits >> 28)} << 32 | std::uint64_t{symbol_pair(bits >> 16)} << 48;
}

Failure<std::string> invalid_symbol(char byte, std::size_t offset) {
  return fail("Invalid symbol " + std::to_string(static_cast<unsigned char>(byte)) + ", offset " +
              std::to_string(offset) + ".");
}

Failure<std::string> invalid_last_symbol(char byte, std::size_t offset) {
  return fail("Invalid last symbol " + std::to_string(static_cast<unsigned char>(byte)) + ", offset " +
              std::to_string(offset) + ".");
}

std::uint32_t decode_group(const unsigned char* in) {
  return kPlace0[in[0]] | kPlace1[in[1]] | kPlace2[in[2]] | kPlace3[in[3]];
}

void store_group(std::uint8_t* out, std::uint32_t word) {
  if constexpr (std::endian::native == std::endian::little) {
    // Writes a fourth byte too; the caller leaves room for it and the next group overwrites it.
    std::memcpy(out, &word, 4);
  } else {
    out[0] = static_cast<std::uint8_t>(word);
    out[1] = static_cast<std::uint8_t>(word >> 8);
    out[2] = static_cast<std::uint8_t>(word >> 16);
  }
}

// Decodes `groups` groups of four symbols into three bytes each, and a spare byte after them.
// Answers how many groups came before the first that holds a byte outside the alphabet: all of
// them when every byte is a symbol.
std::size_t decode_groups(const unsigned char* in, std::size_t groups, std::uint8_t* out) {
  for (std::size_t group = 0; group < groups; ++group, in += 4, out += 3) {
    const std::uint32_t word = decode_group(in);
    if (word & ~0x00FFFFFFu) [[unlikely]] {
      return group;
    }
    store_group(out, word);
  }
  return groups;
}

// The offset of the first byte from `from` on that is outside the alphabet, or the text's size.
// Whole blocks go by in the vector unit; the exact byte is then found one byte at a time.
std::size_t first_non_symbol(std::string_view text, std::size_t from) {
  std::size_t pos = skip_symbol_blocks(text, from);
  while (pos < text.size() && is_symbol(text[pos])) ++pos;
  return pos;
}

// The rules, in the order the decoder applies them; an earlier rule's failure wins. A text is
// laid out as its body, groups of four symbols each, and a final group: the last four
// characters, or the one to three left over.

std::size_t final_group_start(std::size_t length) {
  const std::size_t leftover = length % 4;
  return leftover == 0 ? length - 4 : length - leftover;
}

// 1. A lone character left over is checked before anything else.
Status check_lone_leftover(std::string_view text) {
  if (text.size() % 4 == 1 && text.back() != kPad && !is_symbol(text.back())) {
    return invalid_symbol(text.back(), text.size() - 1);
  }
  return {};
}

// 2. Every byte of the body from `from` on is a symbol.
Status check_body(std::string_view text, std::size_t from, std::size_t body_end) {
  const std::size_t bad = first_non_symbol(text.substr(0, body_end), from);
  if (bad != body_end) return invalid_symbol(text[bad], bad);
  return {};
}

// The bytes of a final group that passed.
struct FinalGroup {
  std::array<std::uint8_t, 3> bytes;
  std::size_t size;
};

// 3. to 6. The final group, read in order: symbols, then only padding, never padding in the
// first two places; a symbol after padding is reported at the group's first "=". Then its
// length, its padding and the unused bits of its last symbol.
Result<FinalGroup> read_final_group(std::string_view text, std::size_t final_start) {
  const std::size_t final_length = text.size() - final_start;
  std::uint32_t values[4] = {};
  std::size_t symbols = 0;
  std::size_t first_pad = 0;
  bool padded = false;
  for (std::size_t i = 0; i < final_length; ++i) {
    const std::size_t offset = final_start + i;
    const char c = text[offset];
    if (c == kPad) {
      if (i < 2) return invalid_symbol(c, offset);
      if (!padded) first_pad = offset;
      padded = true;
    } else if (padded) {
      return invalid_symbol(kPad, first_pad);
    } else if (!is_symbol(c)) {
      return invalid_symbol(c, offset);
    } else {
      values[symbols++] = symbol_value(c);
    }
  }
  if (symbols == 1) return fail("Invalid input length: " + std::to_string(final_start + 1));
  if (final_length != 4) return fail(std::string("Invalid padding"));

  // Bits of the last symbol that no output byte takes must be zero.
  const std::size_t last = final_start + symbols - 1;
  if ((symbols == 2 && (values[1] & 0x0F) != 0) || (symbols == 3 && (values[2] & 0x03) != 0)) {
    return invalid_last_symbol(text[last], last);
  }

  const std::uint32_t bits = values[0] << 18 | values[1] << 12 | values[2] << 6 | values[3];
  return FinalGroup{{static_cast<std::uint8_t>(bits >> 16), static_cast<std::uint8_t>(bits >> 8),
                     static_cast<std::uint8_t>(bits)},
                    symbols - 1};
}

}  // namespace

Result<std::vector<std::uint8_t>> base64_decode(std::string_view text) {
  if (text.empty()) return std::vector<std::uint8_t>{};
  BRENVO_TRY_STATUS(check_lone_leftover(text));

  // The buffer has room for the final group's bytes and the spare byte that store_group writes.
  const std::size_t body_end = final_group_start(text.size());
  const std::size_t groups = body_end / 4;
  std::vector<std::uint8_t> out;
  resize_for_filling(out, groups * 3 + 4);
  const auto* in = reinterpret_cast<const unsigned char*>(text.data());
  if (const std::size_t good = decode_groups(in, groups, out.data()); good != groups) {
    return Failure{check_body(text, good * 4, body_end).error()};
  }

  BRENVO_TRY(const FinalGroup final_group, read_final_group(text, body_end));
  std::memcpy(out.data() + groups * 3, final_group.bytes.data(), final_group.bytes.size());
  out.resize(groups * 3 + final_group.size);
  return out;
}

Result<CheckedBase64> base64_check(std::string text) {
  if (text.empty()) return CheckedBase64(std::move(text), 0, {}, 0);
  BRENVO_TRY_STATUS(check_lone_leftover(text));
  const std::size_t body_end = final_group_start(text.size());
  BRENVO_TRY_STATUS(check_body(text, 0, body_end));
  BRENVO_TRY(const FinalGroup final_group, read_final_group(text, body_end));
  return CheckedBase64(std::move(text), body_end, final_group.bytes, final_group.size);
}

Base64Slices::Base64Slices(const CheckedBase64& text, std::size_t slice_bytes)
    : text_(&text), groups_per_slice_(std::max<std::size_t>(slice_bytes / 3, 1)) {
  // Room for the spare bytes written after the last group.
  buffer_.resize(std::min(groups_per_slice_, text.body_end_ / 4) * 3 +
                 std::max<std::size_t>(kSymbolGroupsSpare, 4));
}

std::span<const std::uint8_t> Base64Slices::next() {
  if (done_) return {};
  const std::size_t body_end = text_->body_end_;
  const std::size_t groups = std::min(groups_per_slice_, (body_end - position_) / 4);
  const auto* in = reinterpret_cast<const unsigned char*>(text_->text_.data()) + position_;
  // The text was checked: every group decodes, most of them in the vector unit.
  const std::size_t vectorised = decode_symbol_groups(in, groups, buffer_.data());
  decode_groups(in + vectorised * 4, groups - vectorised, buffer_.data() + vectorised * 3);
  position_ += groups * 4;
  std::size_t size = groups * 3;
  // The final group's bytes join the body's last slice when they fit, else they come alone.
  if (position_ == body_end && size + text_->final_size_ <= groups_per_slice_ * 3) {
    std::memcpy(buffer_.data() + size, text_->final_bytes_.data(), text_->final_size_);
    size += text_->final_size_;
    done_ = true;
  }
  return std::span(buffer_.data(), size);
}

namespace {

// Writes the Base64 text of `bytes`, base64_encoded_size(bytes.size()) characters, at `dest`.
void encode_into(std::span<const std::uint8_t> bytes, char* dest) {
  const std::size_t size = bytes.size();
  const std::uint8_t* in = bytes.data();
  std::size_t pos = 0;

  if constexpr (std::endian::native == std::endian::little) {
    // Twelve bytes per step: two overlapping eight-byte loads of which six bytes each are used,
    // and two eight-character stores, so that no store makes the compiler reload the input.
    for (; pos + 14 <= size; pos += 12, dest += 16) {
      const std::uint64_t first = encode_six_bytes(load_big_endian64(in + pos));
      const std::uint64_t second = encode_six_bytes(load_big_endian64(in + pos + 6));
      std::memcpy(dest, &first, 8);
      std::memcpy(dest + 8, &second, 8);
    }
  }
  for (; pos + 3 <= size; pos += 3, dest += 4) {
    const std::uint32_t bits = std::uint32_t{in[pos]} << 16 | std::uint32_t{in[pos + 1]} << 8 | in[pos + 2];
    std::memcpy(dest, &kSymbolPairs[2 * (bits >> 12)], 2);
    std::memcpy(dest + 2, &kSymbolPairs[2 * (bits & 0xFFF)], 2);
  }

  const std::size_t rest = size - pos;
  if (rest != 0) {
    const std::uint32_t bits =
        std::uint32_t{in[pos]} << 16 | (rest == 2 ? std::uint32_t{in[pos + 1]} << 8 : 0);
    dest[0] = kAlphabet[bits >> 18];
    dest[1] = kAlphabet[(bits >> 12) & 0x3F];
    dest[2] = rest == 2 ? kAlphabet[(bits >> 6) & 0x3F] : kPad;
    dest[3] = kPad;
  }
}

}  // namespace

std::string base64_encode(std::span<const std::uint8_t> bytes) {
  std::string out;
  resize_for_filling(out, base64_encoded_size(bytes.size()));
  encode_into(bytes, out.data());
  return out;
}

std::string base64_json_string(std::span<const std::uint8_t> bytes) {
  std::string out;
  resize_for_filling(out, base64_encoded_size(bytes.size()) + 2);
  out.front() = '"';
  encode_into(bytes, out.data() + 1);
  out.back() = '"';
  return out;
}

}  // namespace brenvo::formats
