#include "formats/base64.h"

#include <array>
#include <bit>
#include <cstring>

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

}  // namespace

Result<std::vector<std::uint8_t>> base64_decode(std::string_view text) {
  const std::size_t length = text.size();
  if (length == 0) return std::vector<std::uint8_t>{};

  // A lone character left over is checked before anything else.
  const std::size_t leftover = length % 4;
  if (leftover == 1 && text.back() != kPad && !is_symbol(text.back())) {
    return invalid_symbol(text.back(), length - 1);
  }

  // Every group but the final one: four symbols, three bytes. The buffer has room for the final
  // group's bytes and the spare byte that store_group writes.
  const std::size_t final_start = leftover == 0 ? length - 4 : length - leftover;
  const std::size_t body_bytes = final_start / 4 * 3;
  std::vector<std::uint8_t> out;
  resize_for_filling(out, body_bytes + 4);

  const auto* in = reinterpret_cast<const unsigned char*>(text.data());
  std::uint8_t* dest = out.data();
  for (std::size_t pos = 0; pos < final_start; pos += 4, dest += 3) {
    const std::uint32_t word = decode_group(in + pos);
    if (word & ~0x00FFFFFFu) [[unlikely]] {
      for (std::size_t i = pos;; ++i) {
        if (!is_symbol(text[i])) return invalid_symbol(text[i], i);
      }
    }
    store_group(dest, word);
  }

  // The final group, read in order: symbols, then only padding, never padding in the first two
  // places. A symbol after padding is reported at the group's first "=".
  const std::size_t final_length = length - final_start;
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
  if (leftover != 0) return fail(std::string("Invalid padding"));

  // Bits of the last symbol that no output byte takes must be zero.
  const std::size_t last = final_start + symbols - 1;
  if ((symbols == 2 && (values[1] & 0x0F) != 0) || (symbols == 3 && (values[2] & 0x03) != 0)) {
    return invalid_last_symbol(text[last], last);
  }

  const std::uint32_t bits = values[0] << 18 | values[1] << 12 | values[2] << 6 | values[3];
  dest[0] = static_cast<std::uint8_t>(bits >> 16);
  dest[1] = static_cast<std::uint8_t>(bits >> 8);
  dest[2] = static_cast<std::uint8_t>(bits);
  out.resize(body_bytes + symbols - 1);
  return out;
}

std::string base64_encode(std::span<const std::uint8_t> bytes) {
  const std::size_t size = bytes.size();
  std::string out;
  resize_for_filling(out, (size + 2) / 3 * 4);
  const std::uint8_t* in = bytes.data();
  char* dest = out.data();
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
  return out;
}

}  // namespace brenvo::formats
