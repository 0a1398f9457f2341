#pragma once
// The fixture of the decoder tests: both decoders registered as at start-up, a
// scratch directory, and loads that must print nothing.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

#include "imaging/decoder_registry.h"
#include "tests/native/decoder_test_support.h"

class DecoderTest : public testing::Test {
 protected:
  explicit DecoderTest(std::string file_name = "picture") : file_name_(std::move(file_name)) {}
  void SetUp() override { RegisterStandardDecoders(); }
  void TearDown() override { ResetImageDecoders(); }

  // Decodes with standard error captured: the libraries must never print.
  std::optional<DecodedPicture> Decode(const Bytes& file, const std::string& name = "") {
    const std::string shown = name.empty() ? file_name_ : name;
    const std::string path = scratch_.Write(shown, file);
    testing::internal::CaptureStderr();
    std::optional<DecodedPicture> picture = DecodeFile(path);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << shown;
    return picture;
  }

  ScratchDirectory scratch_;

 private:
  std::string file_name_;
};
