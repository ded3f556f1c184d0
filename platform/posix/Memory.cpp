#include "platform/Memory.h"

#include <cstdlib>  // tells whether the C library is glibc

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace platform {

void PrepareMemoryForThreads() {
#if defined(__GLIBC__)
  // glibc grows an arena by what a request needs plus this pad (128 KB by default), with an
  // mprotect or brk each time, under the lock of the memory map.
  ::mallopt(M_TOP_PAD, 4 << 20);
#endif
}

}  // namespace platform
