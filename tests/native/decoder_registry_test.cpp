/*
 * Checks the registry that offers a file to the registered decoders in turn until one takes it,
 * then decodes with that one or gives the load up. Fake decoders accept a file by its first byte
 * and log their calls in fake_log, from which the tests read which callbacks ran and in what
 * order. The fixture empties the registry around each test and compares counts of open
 * descriptors, so a stream left open fails the test. A load lasts from a successful
 * FindImageDecoder until a run, an abandon, a new search or a reset.
 */
#include "imaging/decoder_registry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/native/decoder_test_support.h"
#include "tests/support/whole_picture_decode.h"

namespace {

// Fake decoders that log what the registry asks of them. Each takes a file
// whose first byte is its letter.
struct FakeLog {
  std::vector<std::string> calls;
  std::vector<long> probe_positions;
  std::uint8_t* decoded_buffer = nullptr;
  std::size_t decoded_stride = 0;
  bool memory_for_bands = true;
};
// Global because the decoder callbacks take no context argument; SetUp starts it afresh for each
// test.
FakeLog fake_log;

template <char Letter>
bool FakeProbe(std::FILE* file, const DecodeReduction& /*reduction*/) {
  fake_log.calls.push_back(std::string("probe ") + Letter);
  // The position is noted before fgetc moves it, so it shows where the registry left the stream.
  fake_log.probe_positions.push_back(std::ftell(file));
  return std::fgetc(file) == Letter;
}
template <char Letter>
void FakeDecode(std::uint8_t* buffer, std::size_t stride) {
  fake_log.calls.push_back(std::string("decode ") + Letter);
  fake_log.decoded_buffer = buffer;
  fake_log.decoded_stride = stride;
}
template <char Letter>
bool FakeDecodeBands(const RowBand& band) {
  fake_log.calls.push_back(std::string("bands ") + Letter);
  fake_log.decoded_buffer = band.rows;
  fake_log.decoded_stride = band.stride;
  return fake_log.memory_for_bands;
}
template <char Letter>
void FakeRelease() {
  fake_log.calls.push_back(std::string("release ") + Letter);
}
std::uint32_t FakeSize() { return 7; }

// One object per letter, whose address serves as the decoder's identity in the comparisons below.
template <char Letter>
const ImageDecoder kFake{FakeProbe<Letter>, FakeDecode<Letter>,  FakeSize,
                         FakeSize,          FakeRelease<Letter>, FakeDecodeBands<Letter>};

int OpenDescriptors() {
  int count = 0;
  // The iterator's own descriptor is counted too, equally in each call, so differences between
  // counts stay right.
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
  return count;
}

class DecoderRegistryTest : public testing::Test {
 protected:
  void SetUp() override {
    ResetImageDecoders();
    fake_log = FakeLog{};
    descriptors_before_ = OpenDescriptors();
  }
  void TearDown() override {
    // The reset must come before the count: a test may end with a load in progress, and its stream
    // is closed here.
    ResetImageDecoders();
    EXPECT_EQ(OpenDescriptors(), descriptors_before_) << "a stream was left open";
  }
  std::string File(const std::string& content) {
    return scratch_.Write("picture" + std::to_string(files_++), Bytes(content.begin(), content.end()));
  }

  ScratchDirectory scratch_;
  int files_ = 0;
  int descriptors_before_ = 0;
};

TEST_F(DecoderRegistryTest, ProbesInRegistrationOrderEachFromTheFirstByte) {
  RegisterImageDecoder(kFake<'a'>);
  RegisterImageDecoder(kFake<'b'>);
  RegisterImageDecoder(kFake<'c'>);
  ASSERT_TRUE(FindImageDecoder(File("b-file").c_str()));
  EXPECT_EQ(fake_log.calls, (std::vector<std::string>{"probe a", "probe b"}));
  // The second 0 shows the stream back at its start, although probe a had already read a byte.
  EXPECT_EQ(fake_log.probe_positions, (std::vector<long>{0, 0}));
  EXPECT_EQ(CurrentImageDecoder(), &kFake<'b'>);

  std::uint8_t buffer[8];
  RunImageDecoder(buffer, 4);
  EXPECT_EQ(fake_log.calls.back(), "decode b");
  EXPECT_EQ(fake_log.decoded_buffer, buffer);
  EXPECT_EQ(fake_log.decoded_stride, 4u);
  EXPECT_EQ(CurrentImageDecoder(), nullptr);
}

TEST_F(DecoderRegistryTest, BandedRunClosesTheStreamAndReportsOnlyWantOfMemory) {
  RegisterImageDecoder(kFake<'a'>);
  std::uint8_t band_rows[8];
  for (const bool memory : {true, false}) {
    fake_log.memory_for_bands = memory;
    ASSERT_TRUE(FindImageDecoder(File("a-file").c_str()));
    EXPECT_EQ(RunImageDecoderInBands(RowBand{band_rows, 4, 2, {}}), memory);
    EXPECT_EQ(fake_log.calls.back(), "bands a");
    EXPECT_EQ(fake_log.decoded_buffer, band_rows);
    EXPECT_EQ(CurrentImageDecoder(), nullptr);
    EXPECT_EQ(OpenDescriptors(), descriptors_before_);
  }
  // False means want of memory only, so a run without a load reports success.
  EXPECT_TRUE(RunImageDecoderInBands(RowBand{band_rows, 4, 2, {}})) << "no load in progress: nothing to fail";
}

TEST_F(DecoderRegistryTest, FileNoDecoderTakesIsClosedAndNothingIsCurrent) {
  RegisterImageDecoder(kFake<'a'>);
  RegisterImageDecoder(kFake<'b'>);
  EXPECT_FALSE(FindImageDecoder(File("z-file").c_str()));
  EXPECT_EQ(fake_log.calls, (std::vector<std::string>{"probe a", "probe b"}));
  EXPECT_EQ(CurrentImageDecoder(), nullptr);
  EXPECT_EQ(OpenDescriptors(), descriptors_before_);
}

TEST_F(DecoderRegistryTest, MissingFileOrEmptyRegistryTakesNothing) {
  RegisterImageDecoder(kFake<'a'>);
  EXPECT_FALSE(FindImageDecoder((scratch_.path() / "missing").string().c_str()));
  // Asked before the directory is tried, as that search could add calls to the log.
  EXPECT_TRUE(fake_log.calls.empty()) << "nothing to probe";
  EXPECT_FALSE(FindImageDecoder(scratch_.path().string().c_str())) << "a directory";
  ResetImageDecoders();
  EXPECT_FALSE(FindImageDecoder(File("a-file").c_str()));
}

TEST_F(DecoderRegistryTest, AbandonedLoadReleasesTheDecoderAndClosesTheStream) {
  RegisterImageDecoder(kFake<'a'>);
  ASSERT_TRUE(FindImageDecoder(File("a-file").c_str()));
  EXPECT_EQ(OpenDescriptors(), descriptors_before_ + 1);
  AbandonImageDecoder();
  EXPECT_EQ(fake_log.calls, (std::vector<std::string>{"probe a", "release a"}));
  EXPECT_EQ(OpenDescriptors(), descriptors_before_);
  EXPECT_EQ(CurrentImageDecoder(), nullptr);
  AbandonImageDecoder();
  EXPECT_EQ(fake_log.calls.size(), 2u) << "a second abandon releases nothing";
}

TEST_F(DecoderRegistryTest, NewSearchGivesUpALoadLeftInProgress) {
  RegisterImageDecoder(kFake<'a'>);
  ASSERT_TRUE(FindImageDecoder(File("a-file").c_str()));
  ASSERT_TRUE(FindImageDecoder(File("a-file").c_str()));
  // The old load is released before the new probe, and the count below shows one open stream, not
  // two.
  EXPECT_EQ(fake_log.calls, (std::vector<std::string>{"probe a", "release a", "probe a"}));
  EXPECT_EQ(OpenDescriptors(), descriptors_before_ + 1);
}

TEST_F(DecoderRegistryTest, RegisteringTwiceRegistersOnceAndTheTableHasRoomForAHundred) {
  EXPECT_TRUE(RegisterImageDecoder(kFake<'a'>));
  EXPECT_FALSE(RegisterImageDecoder(kFake<'a'>));
  EXPECT_EQ(RegisteredImageDecoderCount(), 1);

  // These copies share the same callbacks yet are accepted, so a duplicate is known by its
  // address, not its content. One place is already taken by decoder a, which leaves
  // MAX_IMAGE_DECODERS - 1.
  std::vector<ImageDecoder> many(MAX_IMAGE_DECODERS, kFake<'x'>);
  int accepted = 0;
  for (const ImageDecoder& decoder : many) accepted += RegisterImageDecoder(decoder);
  EXPECT_EQ(accepted, MAX_IMAGE_DECODERS - 1);
  EXPECT_EQ(RegisteredImageDecoderCount(), MAX_IMAGE_DECODERS);
  EXPECT_EQ(RegisteredImageDecoder(0), &kFake<'a'>);
  EXPECT_EQ(RegisteredImageDecoder(MAX_IMAGE_DECODERS), nullptr);
  EXPECT_EQ(RegisteredImageDecoder(-1), nullptr);
}

}  // namespace
