// By default glibc gives each block of 128 KB and more a mapping of its own,
// whose pages the kernel supplies 4 KB at a time, a page fault at each first
// touch: 9,000 for the coefficients of a 12-megapixel progressive JPEG, which
// cost more CPU time than the decoding itself. Here such blocks (up to 32 MB,
// glibc's largest threshold) come from the heap instead, which keeps a reserve
// of address space at its end, marked for transparent huge pages: 2 MB a fault
// where the system gives them on request (its default), 4 KB ones elsewhere.
// The reserve is address space only: memory is taken as it is touched.
#include "cli/large_blocks.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

namespace {

constexpr std::size_t kLargestFromHeap = 32 << 20;
// Enough for the blocks of a 16-megapixel progressive picture (48 MB) and the
// rest of a conversion.
constexpr std::size_t kReserve = 96 << 20;
constexpr std::uintptr_t kHugePage = 2 << 20;

}  // namespace

void PrepareForLargeBlocks() {
  // Refused (by a sanitizer's allocator, for one): the defaults stay.
  if (mallopt(M_MMAP_THRESHOLD, kLargestFromHeap) == 0 || mallopt(M_TOP_PAD, kReserve) == 0) return;
  // A block past the heap's free end makes the heap grow, by the reserve too;
  // the reserve lies between the block and the heap's new end.
  void* const block = std::malloc(kHugePage);
  if (block == nullptr) return;
  const std::uintptr_t first = (reinterpret_cast<std::uintptr_t>(block) + 2 * kHugePage - 1) & ~(kHugePage - 1);
  const std::uintptr_t end = reinterpret_cast<std::uintptr_t>(sbrk(0)) & ~(kHugePage - 1);
  // Refused where the kernel has no huge pages: 4 KB pages, as before.
  if (end > first) madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
  std::free(block);
}
