#pragma once
// A test whose glyph table cache lives in a scratch folder of its own, empty
// at the start: XDG_CACHE_HOME points there for the test and is put back after.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "tests/native/decoder_test_support.h"

class CacheHomeTest : public testing::Test {
 protected:
  void SetUp() override {
    if (const char* old = std::getenv("XDG_CACHE_HOME")) saved_ = old;
    setenv("XDG_CACHE_HOME", (scratch_.path() / "cache").c_str(), 1);
  }
  void TearDown() override {
    if (saved_) {
      setenv("XDG_CACHE_HOME", saved_->c_str(), 1);
    } else {
      unsetenv("XDG_CACHE_HOME");
    }
  }

  ScratchDirectory scratch_;

 private:
  std::optional<std::string> saved_;
};
