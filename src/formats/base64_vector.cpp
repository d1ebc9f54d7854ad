#include "formats/base64_vector.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define BRENVO_BASE64_AVX2 1
#endif

namespace brenvo::formats {
namespace {

#if defined(__SSE2__)
// A lane of all ones for each of the 16 bytes that is a symbol. A range test is one subtraction
// and one signed compare: c - low wraps below 0x80 exactly when low <= c < low + size.
__m128i symbol_lanes(__m128i c) {
  const auto in_range = [](__m128i bytes, char low, int size) {
    const __m128i shifted = _mm_sub_epi8(bytes, _mm_set1_epi8(static_cast<char>(low + 0x80)));
    return _mm_cmplt_epi8(shifted, _mm_set1_epi8(static_cast<char>(size - 0x80)));
  };
  // Setting bit 5 folds the capital letters onto the small ones and nothing else onto them.
  const __m128i letter = in_range(_mm_or_si128(c, _mm_set1_epi8(0x20)), 'a', 26);
  const __m128i slash_or_digit = in_range(c, '/', 11);
  const __m128i plus = _mm_cmpeq_epi8(c, _mm_set1_epi8('+'));
  return _mm_or_si128(_mm_or_si128(letter, slash_or_digit), plus);
}
#endif

#if defined(BRENVO_BASE64_AVX2)
bool has_avx2() {
  static const bool present = __builtin_cpu_supports("avx2");
  return present;
}

// As symbol_lanes, for 32 bytes.
__attribute__((target("avx2"))) inline __m256i symbol_lanes_avx2(__m256i c) {
  const __m256i letter = _mm256_cmpgt_epi8(_mm256_set1_epi8(26 - 0x80),
                                           _mm256_sub_epi8(_mm256_or_si256(c, _mm256_set1_epi8(0x20)),
                                                           _mm256_set1_epi8(static_cast<char>('a' + 0x80))));
  const __m256i slash_or_digit = _mm256_cmpgt_epi8(
      _mm256_set1_epi8(11 - 0x80), _mm256_sub_epi8(c, _mm256_set1_epi8(static_cast<char>('/' + 0x80))));
  const __m256i plus = _mm256_cmpeq_epi8(c, _mm256_set1_epi8('+'));
  return _mm256_or_si256(_mm256_or_si256(letter, slash_or_digit), plus);
}

__attribute__((target("avx2"))) std::size_t skip_symbol_blocks_avx2(std::string_view text, std::size_t from) {
  constexpr std::size_t kBlock = 128;
  std::size_t pos = from;
  for (; pos + kBlock <= text.size(); pos += kBlock) {
    const auto* block = reinterpret_cast<const __m256i*>(text.data() + pos);
    const __m256i all = _mm256_and_si256(_mm256_and_si256(symbol_lanes_avx2(_mm256_loadu_si256(block)),
                                                          symbol_lanes_avx2(_mm256_loadu_si256(block + 1))),
                                         _mm256_and_si256(symbol_lanes_avx2(_mm256_loadu_si256(block + 2)),
                                                          symbol_lanes_avx2(_mm256_loadu_si256(block + 3))));
    if (_mm256_movemask_epi8(all) != -1) break;
  }
  return pos;
}

// Eight groups per step. A symbol's value is the symbol plus an amount that its high four bits
// choose ("+" and "/" share theirs, so "/" is corrected), then each group's four six-bit values
// are multiplied and added into one 24-bit word, whose three bytes are gathered in order.
__attribute__((target("avx2"))) std::size_t decode_groups_avx2(const unsigned char* in, std::size_t groups,
                                                               std::uint8_t* out) {
  const __m256i amounts = _mm256_setr_epi8(0, 0, 19, 4, -65, -65, -71, -71, 0, 0, 0, 0, 0, 0, 0, 0,  //
                                           0, 0, 19, 4, -65, -65, -71, -71, 0, 0, 0, 0, 0, 0, 0, 0);
  const __m256i word_bytes = _mm256_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1,  //
                                              2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
  // The twelve bytes of each half, side by side.
  const __m256i halves_joined = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 3, 7);
  std::size_t done = 0;
  for (; done + 8 <= groups; done += 8, in += 32, out += 24) {
    const __m256i symbols = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in));
    const __m256i high = _mm256_and_si256(_mm256_srli_epi32(symbols, 4), _mm256_set1_epi8(0x0F));
    const __m256i slash_fix =
        _mm256_and_si256(_mm256_cmpeq_epi8(symbols, _mm256_set1_epi8('/')), _mm256_set1_epi8(-3));
    const __m256i values =
        _mm256_add_epi8(_mm256_add_epi8(symbols, _mm256_shuffle_epi8(amounts, high)), slash_fix);
    // a·64 + b in each 16 bits, then ab·4096 + cd in each 32 bits.
    const __m256i pairs = _mm256_maddubs_epi16(values, _mm256_set1_epi32(0x01400140));
    const __m256i words = _mm256_madd_epi16(pairs, _mm256_set1_epi32(0x00011000));
    const __m256i bytes = _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(words, word_bytes), halves_joined);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), bytes);  // 24 bytes and 8 spare
  }
  return done;
}

#endif

}  // namespace

std::size_t skip_symbol_blocks(std::string_view text, std::size_t from) {
  std::size_t pos = from;
#if defined(BRENVO_BASE64_AVX2)
  if (has_avx2()) pos = skip_symbol_blocks_avx2(text, pos);
#endif
#if defined(__SSE2__)
  constexpr std::size_t kBlock = 64;
  for (; pos + kBlock <= text.size(); pos += kBlock) {
    const auto* block = reinterpret_cast<const __m128i*>(text.data() + pos);
    const __m128i all = _mm_and_si128(
        _mm_and_si128(symbol_lanes(_mm_loadu_si128(block)), symbol_lanes(_mm_loadu_si128(block + 1))),
        _mm_and_si128(symbol_lanes(_mm_loadu_si128(block + 2)), symbol_lanes(_mm_loadu_si128(block + 3))));
    if (_mm_movemask_epi8(all) != 0xFFFF) break;
  }
#else
  (void)text;
#endif
  return pos;
}

std::size_t decode_symbol_groups([[maybe_unused]] const unsigned char* in,
                                 [[maybe_unused]] std::size_t groups, [[maybe_unused]] std::uint8_t* out) {
#if defined(BRENVO_BASE64_AVX2)
  if (has_avx2()) return decode_groups_avx2(in, groups, out);
#endif
  return 0;
}

}  // namespace brenvo::formats
