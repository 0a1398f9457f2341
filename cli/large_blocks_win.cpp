#include "cli/large_blocks.h"

// The Windows heap is left as it is: the release build is 32-bit, whose
// address space has no room to spare for a reserve.
void PrepareForLargeBlocks() {}
