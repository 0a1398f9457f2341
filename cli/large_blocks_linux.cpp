// By default glibc gives each large block (from 128 KB, a bound it raises as
// such blocks are freed) a mapping of its own, whose pages the kernel supplies
// 4 KB at a time, a page fault at each first touch: 9,000 for the coefficients
// of a 12-megapixel progressive JPEG, which cost more CPU time than the
// decoding itself. Here blocks smaller than 32 MB come from the heap instead,
// which takes a reserve of address space at its end once, at start-up, marked
// for transparent huge pages: 2 MB a fault where the kernel gives them on
// request (its `madvise` mode) or always, 4 KB ones otherwise. Pages are taken
// as they are touched; freed ones stay with the process, which converts and
// ends. Later growth of the heap is neither padded nor marked, and threads'
// own heaps are left as glibc makes them.
#include "cli/large_blocks.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

namespace {

// The largest bound glibc takes on 64-bit systems; 32-bit ones refuse it,
// and keep their defaults.
constexpr int kLargestFromHeap = 32 << 20;
// Enough for the blocks of a 16-megapixel progressive picture (48 MB) and the
// rest of a conversion.
constexpr int kReserve = 96 << 20;
constexpr int kDefaultTopPad = 128 << 10;  // glibc's own
constexpr std::uintptr_t kHugePage = 2 << 20;

}  // namespace

void PrepareForLargeBlocks() {
  // Refused (by a sanitizer's allocator, for one): the defaults stay.
  if (mallopt(M_MMAP_THRESHOLD, kLargestFromHeap) == 0) return;
  // Freed blocks at the heap's end would otherwise give the reserve back.
  mallopt(M_TRIM_THRESHOLD, 2 * kReserve);
  // A block past the heap's free end makes the heap grow now, by the reserve
  // too; then growth takes only what it needs again.
  mallopt(M_TOP_PAD, kReserve);
  void* const block = std::malloc(kHugePage);
  mallopt(M_TOP_PAD, kDefaultTopPad);
  if (block == nullptr) return;
  // The reserve lies between the block and the heap's new end.
  const std::uintptr_t first = (reinterpret_cast<std::uintptr_t>(block) + 2 * kHugePage - 1) & ~(kHugePage - 1);
  const std::uintptr_t end = reinterpret_cast<std::uintptr_t>(sbrk(0)) & ~(kHugePage - 1);
  // Refused where the kernel has no huge pages: 4 KB pages, as before.
  if (end > first) madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
  std::free(block);
}
