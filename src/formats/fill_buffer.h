#pragma once

// Sizing a large output buffer that is about to be written from end to end (a file's Base64
// text, its decoded bytes). On Linux a buffer of several MiB is given huge pages before its first
// write, so filling it costs a few dozen page faults instead of thousands: with a file of tens of
// MiB, those faults took longer than the encoding itself. Elsewhere, and for small buffers, it
// is a plain resize. Any thread.

#include <cstddef>

namespace brenvo::formats {

// Asks the system for huge pages over the whole 2 MiB blocks of [data, data + size), when size
// is large enough to hold some; advice only: nothing changes when it is refused.
void advise_huge_pages(void* data, std::size_t size);

// `buffer` (a std::string or std::vector of bytes) gets `size` elements, its storage advised
// before they are written.
template <class Buffer>
void resize_for_filling(Buffer& buffer, std::size_t size) {
  buffer.reserve(size);
  advise_huge_pages(buffer.data(), size);
  buffer.resize(size);
}

}  // namespace brenvo::formats
