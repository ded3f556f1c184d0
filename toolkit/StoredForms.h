#pragma once
// Stored forms: a component's published properties (see Published.h: from the first base
// down, in declaration order) written as readable text and read back.
//
//   object Knob1: TziRKnob
//     Left = 8
//     Color = clSilver
//     MarkStyle = msLine
//   end
//
// A class names a property's declared default in its meta class (Default("Name", "text"));
// a property at its declared default is not written. Colours (properties whose name ends
// in "Color") are written by name where they have one, else as $00BBGGRR.
#include <string>

class TComponent;

std::string WriteComponentText(TComponent* control);
// Reads the text into an existing component: csLoading is set while the properties are
// assigned in the order they stand, then Loaded() is called. Throws std::runtime_error
// for text that is not a stored component or names an unknown property; then nothing
// has been assigned.
void ReadComponentText(const std::string& text, TComponent* control);

std::string ColorToString(unsigned color);
bool StringToColor(const std::string& text, unsigned& color);
