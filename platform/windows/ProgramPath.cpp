/*
 * Gives the running program's path, doubling the buffer until the returned length is below its
 * size, since a cut-off path returns the full buffer size.
 */
#include "platform/ProgramPath.h"

#include <vector>

#include "platform/windows/Text.h"

namespace platform {

std::string ProgramPath() {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD length = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) windows::ThrowLastError("GetModuleFileName");
    if (length < buffer.size()) return windows::Utf8(std::wstring_view(buffer.data(), length));
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace platform
