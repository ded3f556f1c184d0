// FileVersionText of ApplicationWorkUnit: the version text of a program file.
#include "platform/VersionResource.h"
#include "support/ApplicationWorkUnit.h"

std::string FileVersionText(const std::string& path) {
  const std::optional<platform::VersionBlock> block = platform::ReadVersionBlock(path);
  if (!block) return "???";
  return platform::QueryVersionText(*block, "\\StringFileInfo\\040904E4\\FileVersion").value_or("");
}
