#pragma once
// What a fragment file can state: XML 1.0 text in UTF-8. Names that are not valid UTF-8, or
// that hold control characters other than tab, LF and CR, cannot stand in a fragment (the
// file would name nothing, or would not be well-formed XML).
#include <cstddef>
#include <string>
#include <string_view>

// The index of the first byte that a fragment cannot state: a byte that is not part of a
// valid UTF-8 sequence, a control character other than tab, LF and CR, or U+FFFE / U+FFFF.
// npos when every byte can stand.
std::size_t UnstatableAt(std::string_view text);

// The text for a message: control characters (C0, DEL and C1) and bytes that are not valid
// UTF-8 written as "\xNN", one per byte; everything else as it stands.
std::string PrintableText(std::string_view text);
