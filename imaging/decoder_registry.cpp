/*
 * Offers an open stream to the registered decoders in turn and remembers, per thread, the one that
 * accepted it together with the stream. A load begins with a successful probe and ends either by
 * decoding, which only drops the record, or by being abandoned, which first has the decoder
 * release its state. Starting another search on the same thread abandons the load before it. The
 * decoder table is shared by all threads without a lock, so it must be filled before they search
 * it.
 */
#include "imaging/decoder_registry.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "imaging/file_handle.h"

namespace {

// Filled at start-up, read-only afterwards.
struct DecoderRegistry {
  // Borrowed pointers, the first `count` of them in use; a decoder must outlive its registration.
  std::array<const ImageDecoder*, MAX_IMAGE_DECODERS> table{};
  int count = 0;
};

// The load in progress: one per thread, as the decoders keep theirs.
struct DecoderLoad {
  const ImageDecoder* current = nullptr;
  FileHandle open_file;
};

DecoderRegistry& Registry() {
  // Built on the first call, so registration works even from another file's static initializer.
  static DecoderRegistry registry;
  return registry;
}

DecoderLoad& Load() {
  thread_local DecoderLoad load;
  return load;
}

}  // namespace

void ResetImageDecoders() {
  AbandonImageDecoder();
  DecoderRegistry& registry = Registry();
  registry.table.fill(nullptr);
  registry.count = 0;
}

bool RegisterImageDecoder(const ImageDecoder& decoder) {
  DecoderRegistry& registry = Registry();
  const auto registered = registry.table.begin() + registry.count;
  // Compares addresses within the filled part only; reaching its end means the decoder is new.
  if (std::find(registry.table.begin(), registered, &decoder) != registered) return false;
  if (registry.count == MAX_IMAGE_DECODERS) return false;
  registry.table[registry.count++] = &decoder;
  return true;
}

int RegisteredImageDecoderCount() { return Registry().count; }

const ImageDecoder* RegisteredImageDecoder(int index) {
  const DecoderRegistry& registry = Registry();
  return index >= 0 && index < registry.count ? registry.table[index] : nullptr;
}

bool FindImageDecoder(const char* path, const DecodeReduction& reduction) {
  AbandonImageDecoder();
  return FindImageDecoderIn(FileHandle(std::fopen(path, "rb")), reduction);
}

bool FindImageDecoderIn(FileHandle file, const DecodeReduction& reduction) {
  AbandonImageDecoder();
  const DecoderRegistry& registry = Registry();
  if (!file) return false;
  for (int i = 0; i < registry.count; ++i) {
    const ImageDecoder* decoder = registry.table[i];
    // An earlier probe may have moved the position, so each decoder gets the stream rewound.
    if (std::fseek(file.get(), 0, SEEK_SET) != 0) return false;
    if (decoder->ProbeFile(file.get(), reduction)) {
      DecoderLoad& load = Load();
      load.current = decoder;
      load.open_file = std::move(file);
      return true;
    }
  }
  return false;
}

const ImageDecoder* CurrentImageDecoder() { return Load().current; }

bool RunImageDecoderInBands(const RowBand& band) {
  DecoderLoad& load = Load();
  const bool decoded = !load.current || load.current->DecodeRowBands(band);
  // Ends the load after a failed decode too, so a picture can be run only once per search.
  EndImageDecoderLoad();
  return decoded;
}

void EndImageDecoderLoad() { Load() = DecoderLoad{}; }

void AbandonImageDecoder() {
  DecoderLoad& load = Load();
  // Must come before the reset below, which forgets the decoder and closes its stream.
  if (load.current) load.current->ReleaseState();
  load = DecoderLoad{};
}
