#pragma once
// The process's memory allocator.

namespace platform {

// Sets the allocator up for a program whose threads allocate side by side (the harvest
// of several folders at once): where the system's allocator grows its heaps a little at a
// time, each growth changes the process's memory map, which stops every thread that
// touches new memory meanwhile; larger steps (virtual room only, no more memory in use)
// keep that from happening on every few pages. Call it first in main.
void PrepareMemoryForThreads();

}  // namespace platform
