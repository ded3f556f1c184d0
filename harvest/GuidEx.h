#pragma once
// GUIDs and their registry text form ("{8-4-4-4-12}", upper-case hexadecimal digits).
#include <string>

#include "platform/Guid.h"

class TGuidEx {
 public:
  TGuidEx() = delete;  // used only through its class operations

  // A new GUID from the system's generator.
  static platform::Guid NewGuid();
  // The 38-character text of a GUID, with braces.
  static std::string GuidToText(const platform::Guid& guid);
  // The same into text, in its room.
  static void AssignGuidText(std::string& text, const platform::Guid& guid);
};

// GuidToText of a new GUID.
std::string NewGuidText();
