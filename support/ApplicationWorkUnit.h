#pragma once
// The maker's unit for what the windows of its programs share: the colour scheme, the
// per-user store of window placement and named settings, the version text of a program
// file and the coloured message dialog. This header needs no GUI headers, so that
// FileVersionText can be used by programs without a window.
#include <cstdint>
#include <string>

#include "toolkit/DialogTypes.h"

class TForm;

using TColorValue = std::uint32_t;  // same layout as TColor (0x00BBGGRR)

inline constexpr TColorValue SchemeColour = 0xDACCC6;
inline constexpr TColorValue SplitterColour = 0xB49587;

void ApplyColourScheme(TForm* form);
void DisableWindowGhosting();
void RestoreWindowPlacement(const std::string& exePath, TForm* form);
void SaveWindowPlacement(const std::string& exePath, TForm* form);
std::string ReadWindowSetting(const std::string& exePath, TForm* form, const std::string& name);
void WriteWindowSetting(const std::string& exePath, TForm* form, const std::string& name, const std::string& value);

// The FileVersion string under StringFileInfo\040904E4, "???" when the file has no
// version block (or does not exist), the empty text when that string table lacks it.
std::string FileVersionText(const std::string& path);

int ShowColouredMessage(const std::string& message, TMsgDlgType kind, TMsgDlgButtons buttons, TColorValue colour);
