#include "web/percent_encode.h"

namespace brenvo::web {

// https://url.spec.whatwg.org/#percent-encode
void append_percent_encoded_byte(std::string& out, unsigned char byte) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  const char encoded[3] = {'%', kHex[byte >> 4], kHex[byte & 0xF]};
  out.append(encoded, 3);
}

// https://url.spec.whatwg.org/#string-utf-8-percent-encode: UTF-8 percent-encoding a string is the same as
// encoding its UTF-8 bytes one by one, as every byte above 0x7F is in every set.
void append_percent_encoded(std::string& out, std::string_view bytes, EncodeSet set) {
  // Copy runs that need no encoding in one append; most URL text is one such run.
  std::size_t run_start = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (!in_encode_set(c, set)) continue;
    out.append(bytes.data() + run_start, i - run_start);
    append_percent_encoded_byte(out, c);
    run_start = i + 1;
  }
  out.append(bytes.data() + run_start, bytes.size() - run_start);
}

// https://url.spec.whatwg.org/#percent-decode
std::string percent_decode(std::string_view input) {
  std::string output;
  output.reserve(input.size());
  for (std::size_t i = 0; i < input.size(); ++i) {
    const auto c = static_cast<unsigned char>(input[i]);
    if (c == '%' && i + 2 < input.size() && is_ascii_hex_digit(static_cast<unsigned char>(input[i + 1])) &&
        is_ascii_hex_digit(static_cast<unsigned char>(input[i + 2]))) {
      const int value = hex_digit_value(static_cast<unsigned char>(input[i + 1])) * 16 +
                        hex_digit_value(static_cast<unsigned char>(input[i + 2]));
      output.push_back(static_cast<char>(value));
      i += 2;
    } else {
      output.push_back(static_cast<char>(c));
    }
  }
  return output;
}

}  // namespace brenvo::web
