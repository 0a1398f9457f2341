#pragma once
// The one place that asks the processor what it has beyond the build's
// baseline; each SIMD step chooses its variant by it.

struct ProcessorFeatures {
  bool ssse3 = false;   // byte shuffles (the ink bits of a row of bytes)
  bool popcnt = false;  // a population-count instruction (the matcher)
};

// Asked once; on processors other than x86 all false, but popcnt in WebAssembly.
const ProcessorFeatures& TheProcessorFeatures();
