#include "platform/Memory.h"

namespace platform {

// The Windows heap commits its segments in large steps already.
void PrepareMemoryForThreads() {}

}  // namespace platform
