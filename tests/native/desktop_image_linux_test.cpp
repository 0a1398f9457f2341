// The desktop image library allocates what some fields of a damaged file say
// before it checks them; such files must be refused before it reads them. The
// allocation itself is what shows the fault (the library would refuse most of
// them afterwards, or lazily map the memory and read a tiny picture), so under
// AddressSanitizer the largest allocation of each load is watched.
#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "imaging/desktop_image_linux.h"
#include "imaging/icon_file_linux.h"
#include "tests/native/decoder_test_support.h"

#if defined(__SANITIZE_ADDRESS__)
#define GW_WATCH_ALLOCATIONS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GW_WATCH_ALLOCATIONS 1
#endif
#endif

#ifdef GW_WATCH_ALLOCATIONS
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, std::size_t),
                                                         void (*free_hook)(const volatile void*));
#endif

namespace {

std::atomic<std::size_t> largest_allocation{0};

[[maybe_unused]] void NoteAllocation(const volatile void*, std::size_t size) {
  std::size_t seen = largest_allocation.load(std::memory_order_relaxed);
  while (size > seen && !largest_allocation.compare_exchange_weak(seen, size, std::memory_order_relaxed)) {
  }
}
[[maybe_unused]] void NoteFree(const volatile void*) {}

// The largest single allocation made while `load` runs; nothing without the
// sanitizer's allocator.
template <typename Load>
std::optional<std::size_t> LargestAllocationOf(const Load& load) {
#ifdef GW_WATCH_ALLOCATIONS
  static const bool installed = __sanitizer_install_malloc_and_free_hooks(NoteAllocation, NoteFree) != 0;
  if (!installed) return std::nullopt;
  largest_allocation = 0;
  load();
  return largest_allocation.load();
#else
  (void)load;
  return std::nullopt;
#endif
}

// A bottom-up 24-bit bitmap of grey pixels.
Bytes GreyBitmap(std::uint32_t width, std::uint32_t height) {
  const std::uint32_t row = (3 * width + 3) / 4 * 4;
  Bytes file = {'B', 'M'};
  const auto put = [&file](std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) file.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
  };
  put(54 + row * height, 4);
  put(0, 4);
  put(54, 4);
  put(40, 4);
  put(width, 4);
  put(height, 4);
  put(1, 2);
  put(24, 2);
  file.resize(54, 0);
  file.resize(54 + std::size_t{row} * height, 0x80);
  return file;
}

constexpr std::size_t kMostForASmallFile = std::size_t{16} << 20;

TEST(DesktopImageTest, DamagedLayoutsAreRefusedBeforeTheLibraryAllocatesWhatTheyDeclare) {
  // The files the fuzzer found or the library's sources showed (robustness.md).
  // Icons go to the library one chosen image at a time (icon_file_linux.h).
  const char* const files[] = {
      "bitmap-1bit-colours-ffffffff.bmp", "bitmap-24bit-pixels-4gb-in.bmp", "bitmap-header-size-ffffff28.bmp",
      "icon-image-2gb-in.ico",           "icon-colours-2gb.ico",           "gif-frame-20000x20000.gif",
  };
  for (const std::string name : files) {
    const std::string path = std::string(GW_TEST_DATA_DIR) + "/fuzz/desktop/" + name;
    ASSERT_TRUE(std::filesystem::is_regular_file(path)) << path;
    std::optional<LoadedPicture> picture;
    const std::optional<std::size_t> largest = LargestAllocationOf([&] {
      picture = name.ends_with(".ico") ? LoadIconFile(path) : LoadDesktopImage(path, Transparency::kOnWhite);
    });
    EXPECT_FALSE(picture) << name;
    if (largest) {
      EXPECT_LT(*largest, kMostForASmallFile) << name;
    }
  }
}

TEST(DesktopImageTest, TheWatchSeesTheLibrarysAllocations) {
  ScratchDirectory scratch;
  const std::string path = scratch.Write("grey.bmp", GreyBitmap(1000, 100));
  std::optional<LoadedPicture> picture;
  const std::optional<std::size_t> largest = LargestAllocationOf([&] {
    picture = LoadDesktopImage(path, Transparency::kIgnored);
  });
  if (!largest) GTEST_SKIP() << "allocations are watched under AddressSanitizer only";
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->width, 1000);
  EXPECT_GE(*largest, std::size_t{3} * 1000 * 100) << "the library's picture of 3 bytes a pixel";
}

}  // namespace
