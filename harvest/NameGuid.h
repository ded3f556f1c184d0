#pragma once
// Name-based GUIDs (version 5: SHA-1 of a namespace GUID and a name), which come out the
// same for the same namespace and name on every run and every machine.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Guid.h"

// The SHA-1 digest of the bytes.
std::array<std::uint8_t, 20> Sha1(std::string_view bytes);

// The version 5 GUID of the name (its UTF-8 bytes) in the namespace.
platform::Guid NameBasedGuid(const platform::Guid& space, std::string_view name);

// The GUID that a GUID text names: 32 hexadecimal digits in the 8-4-4-4-12 form, with or
// without braces, of either case, blanks around it ignored; none for anything else.
std::optional<platform::Guid> ParseGuid(std::string_view text);

// The UpgradeCode attribute of the project's <Product> element: the raw value, or none
// when the project text holds no Product with one.
std::optional<std::string> ProductUpgradeCode(std::string_view projectText);
