/*
 * Advises huge pages for the whole 2 MiB blocks inside a large buffer on Linux. Elsewhere, or
 * without MADV_HUGEPAGE, the call does nothing.
 */
#include "formats/fill_buffer.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace brenvo::formats {

void advise_huge_pages([[maybe_unused]] void* data, [[maybe_unused]] std::size_t size) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  constexpr std::uintptr_t kHugePage = 2u * 1024 * 1024;
  constexpr std::size_t kWorthIt = 4 * kHugePage;  // below this the faults cost little
  if (size < kWorthIt) return;
  const auto begin = reinterpret_cast<std::uintptr_t>(data);
  // Rounds the start up and the end down to 2 MiB: begin 0x1F0000 with size 8 MiB gives first
  // 0x200000 and last 0x800000, so 6 MiB are advised.
  const std::uintptr_t first = (begin + kHugePage - 1) & ~(kHugePage - 1);
  const std::uintptr_t last = (begin + size) & ~(kHugePage - 1);
  if (last > first) (void)::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#endif
}

}  // namespace brenvo::formats
