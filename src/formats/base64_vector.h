#pragma once

// The vector-unit passes of Base64 over long runs of symbols, for base64.cpp: the alphabet test
// (SSE2, or AVX2 when the processor has it) and the decoding of groups known to hold only
// symbols (AVX2). Each answers how far it got, so that the caller goes on one group or byte at a
// time from there; without the vector unit that is where it started. Pure functions; any thread.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace brenvo::formats {

// A position from `from` on before which every byte is a symbol, and which is at or before the
// first byte outside the alphabet: the start of the first whole block (of 128 or 64 bytes) that
// holds one, or of the rest too short for a block.
std::size_t skip_symbol_blocks(std::string_view text, std::size_t from);

// The bytes past its groups' output that decode_symbol_groups may write.
inline constexpr std::size_t kSymbolGroupsSpare = 8;

// Decodes groups of four symbols (each byte of them in the alphabet: a checked text's body) from
// `in` into three bytes each at `out`, in whole steps of eight groups; answers how many it
// decoded, at most `groups`.
std::size_t decode_symbol_groups(const unsigned char* in, std::size_t groups, std::uint8_t* out);

}  // namespace brenvo::formats
