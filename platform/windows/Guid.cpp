/*
 * Makes a new GUID with CoCreateGuid and copies it field by field into the platform's Guid; a
 * failure throws std::system_error with the HRESULT as its code.
 */
#include "platform/Guid.h"

#include <cstring>
#include <system_error>

#include "platform/windows/Text.h"

#include <objbase.h>  // after windows.h

namespace platform {

Guid NewGuid() {
  GUID made;
  const HRESULT result = ::CoCreateGuid(&made);
  if (FAILED(result)) throw std::system_error(static_cast<int>(result), windows::ErrorCategory(), "CoCreateGuid");
  Guid g;
  g.Data1 = made.Data1;
  g.Data2 = made.Data2;
  g.Data3 = made.Data3;
  std::memcpy(g.Data4, made.Data4, sizeof g.Data4);
  return g;
}

}  // namespace platform
