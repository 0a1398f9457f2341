/*
 * Fills the feature flags on the first call and returns that same stored answer afterwards.
 */
#include "engine/processor_features.h"

namespace {

ProcessorFeatures AskProcessor() {
  ProcessorFeatures features;
#if defined(__x86_64__) || defined(__i386__)
  // The queries below read what this sets up, which matters if a static initializer calls early.
  __builtin_cpu_init();
  features.ssse3 = __builtin_cpu_supports("ssse3");
  features.popcnt = __builtin_cpu_supports("popcnt");
#elif defined(__wasm__)
  features.popcnt = true;  // i64.popcnt is an instruction of every WebAssembly engine
#endif
  return features;
}

}  // namespace

const ProcessorFeatures& TheProcessorFeatures() {
  // Threads racing on the first call wait for one initialization.
  static const ProcessorFeatures features = AskProcessor();
  return features;
}
