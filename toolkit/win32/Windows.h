#pragma once
// windows.h for the toolkit's Win32 backend. The system's headers declare kernel32's
// MulDiv and the colour macros RGB and Get?Value under names that the toolkit's own
// types use: windows.h sees its MulDiv renamed, and the macros go, so that the toolkit's
// functions (of the same meaning) stand in this backend's code.
#define MulDiv Win32MulDiv
#include <windows.h>
#undef MulDiv
#undef RGB
#undef GetRValue
#undef GetGValue
#undef GetBValue
