#pragma once

// Strict Base64 of RFC 4648, section 4: the standard alphabet, "=" padding, nothing skipped.
// Whole-text decoding, and a check that is followed by decoding in slices for a text too large
// to be decoded into one buffer at once. Pure functions; any thread. Failures are the decoder's
// texts.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace brenvo::formats {

// Decodes strictly; a failure carries the decoder's text ("Invalid symbol 32, offset 2.",
// "Invalid input length: 5", "Invalid padding", "Invalid last symbol 82, offset 1.").
Result<std::vector<std::uint8_t>> base64_decode(std::string_view text);

std::string base64_encode(std::span<const std::uint8_t> bytes);

// The length of the Base64 text of `bytes` bytes.
constexpr std::size_t base64_encoded_size(std::size_t bytes) { return (bytes + 2) / 3 * 4; }

// The Base64 text as a JSON string, its quotes included, made in one piece (Base64 needs no
// escapes): the body of a large answer without a copy of the text.
std::string base64_json_string(std::span<const std::uint8_t> bytes);

// A Base64 text that has passed base64_check: it decodes without a failure. It owns the text.
class CheckedBase64 {
 public:
  // Moved, never copied: the text can be as large as a whole file.
  CheckedBase64(CheckedBase64&&) = default;
  CheckedBase64& operator=(CheckedBase64&&) = default;
  CheckedBase64(const CheckedBase64&) = delete;
  CheckedBase64& operator=(const CheckedBase64&) = delete;

  const std::string& text() const { return text_; }
  // The number of bytes the text decodes to.
  std::size_t decoded_size() const { return body_end_ / 4 * 3 + final_size_; }

 private:
  friend Result<CheckedBase64> base64_check(std::string text);
  friend class Base64Slices;
  CheckedBase64(std::string text, std::size_t body_end, std::array<std::uint8_t, 3> final_bytes,
                std::size_t final_size)
      : text_(std::move(text)), body_end_(body_end), final_bytes_(final_bytes), final_size_(final_size) {}

  std::string text_;
  std::size_t body_end_;  // where the final group starts; every group before it is four symbols
  std::array<std::uint8_t, 3> final_bytes_;
  std::size_t final_size_;  // of final_bytes_, the ones the final group decodes to
};

// Checks the text by the decoder's rules without decoding it: fails exactly when base64_decode
// fails, with the same text.
Result<CheckedBase64> base64_check(std::string text);

// Decodes a checked text one slice after another into a buffer of its own, which stays in the
// cache while its bytes are used. The text must outlive the slices.
class Base64Slices {
 public:
  // A slice holds at most `slice_bytes` bytes: whole groups of three, at least one.
  Base64Slices(const CheckedBase64& text, std::size_t slice_bytes);

  // The next slice's bytes, valid until the next call; empty once every byte has been given.
  std::span<const std::uint8_t> next();

 private:
  const CheckedBase64* text_;
  std::size_t groups_per_slice_;
  std::size_t position_ = 0;  // in the text, of the next group to decode
  bool done_ = false;
  std::vector<std::uint8_t> buffer_;
};

}  // namespace brenvo::formats
