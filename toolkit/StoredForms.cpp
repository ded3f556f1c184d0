/*
 * Writes a component's published properties as indented text and reads such text back. Writing
 * walks the meta class's property list and leaves out what is not stored or equals its declared
 * default. Reading works in two passes: lines are first parsed into deferred assignments, and
 * these run on the component only once the closing "end" has been found. Fonts take a path of
 * their own both ways, because one font property spreads over several lines.
 */
#include "toolkit/StoredForms.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <utility>
#include <vector>

#include "toolkit/Component.h"
#include "toolkit/GraphicsTypes.h"
#include "toolkit/Published.h"

namespace {

using published::Quote;
using published::Unquote;

constexpr std::pair<TFontStyleFlag, const char*> kFontStyles[] = {
    {fsBold, "fsBold"}, {fsItalic, "fsItalic"}, {fsUnderline, "fsUnderline"}, {fsStrikeOut, "fsStrikeOut"}};

// Carriage returns count as blanks here, so text with CRLF line ends reads like text with plain
// newlines.
std::string Trim(const std::string& s) {
  std::size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return {};
  std::size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

// A property named by NotStoredWhen is left out while the Boolean property it names is
// True (the font while the parent's font is used).
bool IsStored(const TMetaClass& meta, const std::string& name, const TComponent& control) {
  const std::string condition = meta.NotStoredWhen(name);
  if (condition.empty()) return true;
  const TPropertyInfo* p = meta.Find(condition);
  // A condition that names no known property, or one that is not Boolean, leaves the property
  // stored.
  return !(p && p->Kind == TPropertyKind::Boolean && p->Write(control) == "True");
}

std::string FontStyleText(TFontStyles styles) {
  std::string text;
  // Styles come out in table order: fsUnderline with fsBold gives "[fsBold, fsUnderline]", and no
  // style gives "[]".
  for (auto [flag, key] : kFontStyles)
    if (styles & flag) text += (text.empty() ? "" : ", ") + std::string(key);
  return "[" + text + "]";
}

TFontStyles ParseFontStyles(const std::string& text) {
  // The size test must come first, since front() and back() need a non-empty string.
  if (text.size() < 2 || text.front() != '[' || text.back() != ']')
    throw std::runtime_error("Invalid font style " + text);
  TFontStyles styles = 0;
  std::istringstream keys(text.substr(1, text.size() - 2));
  std::string key;
  while (std::getline(keys, key, ',')) {
    key = Trim(key);
    // Blank entries are passed over, so "[ ]" means no style and "[fsBold,,fsItalic]" reads as
    // two.
    if (key.empty()) continue;
    auto it = std::find_if(std::begin(kFontStyles), std::end(kFontStyles), [&](auto& s) { return key == s.second; });
    if (it == std::end(kFontStyles)) throw std::runtime_error("Invalid font style " + key);
    styles |= it->first;
  }
  return styles;
}

// A font is written as its parts, "Font.Color = clWindowText" and so on.
void WriteFont(std::ostream& out, const std::string& name, const TFont& f) {
  out << "  " << name << ".Color = " << ColorToString(f.Color) << "\n";
  out << "  " << name << ".Height = " << f.Height << "\n";
  out << "  " << name << ".Name = " << Quote(f.Name) << "\n";
  out << "  " << name << ".Style = " << FontStyleText(f.Style) << "\n";
}

void ReadFontPart(TFont& f, const std::string& part, const std::string& text) {
  if (part == "Color") {
    if (!StringToColor(text, f.Color)) throw std::runtime_error("Invalid colour " + text);
  } else if (part == "Height") {
    try {
      std::size_t used = 0;
      f.Height = std::stoi(text, &used);
      // stoi stops at the first character that is not part of the number, so "12px" would pass as
      // 12 without this test. The throw lands in the catch below with stoi's own errors, overflow
      // included, and gives the same message.
      if (used != text.size()) throw std::invalid_argument(text);
    } catch (const std::exception&) {
      throw std::runtime_error("Invalid integer " + text);
    }
  } else if (part == "Name") {
    f.Name = Unquote(text);
  } else if (part == "Style") {
    f.Style = ParseFontStyles(text);
  } else {
    throw std::runtime_error("Font property " + part + " does not exist");
  }
}

// The assignments of a stored form in the order its lines stand; the font parts of a
// property gather into one font, started from the control's font, set where its first
// part stands.
struct Assignments {
  struct Font {
    const TPropertyInfo* Property;
    std::size_t Index;  // of its place among the assignments
    TFont Value;
  };
  std::vector<TPropertyInfo::Assignment> Steps;
  std::vector<Font> Fonts;
};

void CollectAssignment(const std::string& line, const TComponent& control, Assignments& values) {
  std::size_t eq = line.find(" = ");
  if (eq == std::string::npos) throw std::runtime_error("Invalid property line: " + line);
  // The line splits at the first " = ", so the value may contain another. "Font.Color = clRed"
  // becomes prop "Font", part "Color" and text "clRed".
  std::string prop = line.substr(0, eq), text = Trim(line.substr(eq + 3)), part;
  if (std::size_t dot = prop.find('.'); dot != std::string::npos) {
    part = prop.substr(dot + 1);
    prop = prop.substr(0, dot);
  }
  const TPropertyInfo* p = control.MetaClass().Find(prop);
  if (!p) throw std::runtime_error("Property " + prop + " does not exist");
  if (part.empty()) {
    if (p->Kind == TPropertyKind::Font) throw std::runtime_error("Invalid property line: " + line);
    values.Steps.push_back(p->Parse(text));
    return;
  }
  if (p->Kind != TPropertyKind::Font) throw std::runtime_error("Property " + prop + " has no part " + part);
  auto it = std::find_if(values.Fonts.begin(), values.Fonts.end(), [&](auto& f) { return f.Property == p; });
  if (it == values.Fonts.end()) {
    // This blank step keeps the font's place in the order until ReadComponentText fills it in. The
    // place is kept as an index because Steps may reallocate as it grows. Starting from the
    // control's present font lets parts that the text doesn't mention keep their values.
    values.Steps.emplace_back();
    it = values.Fonts.insert(values.Fonts.end(), {p, values.Steps.size() - 1, p->ReadFont(control)});
  }
  ReadFontPart(it->Value, part, text);
}

}  // namespace

std::string ColorToString(unsigned color) { return published::ColourText(color); }

bool StringToColor(const std::string& text, unsigned& color) { return published::ParseColour(text, color); }

std::string WriteComponentText(TComponent* control) {
  const TMetaClass& meta = control->MetaClass();
  std::ostringstream out;
  // An unnamed component goes by its class name less the first letter: TziRKnob is written as
  // "ziRKnob".
  std::string name = control->Name().empty() ? meta.ClassName().substr(1) : control->Name();
  out << "object " << name << ": " << meta.ClassName() << "\n";
  for (const TPropertyInfo* p : meta.Properties()) {
    if (!IsStored(meta, p->Name, *control)) continue;
    if (p->Kind == TPropertyKind::Font) {
      // Fonts bypass the default check below: a stored font is written with all four parts.
      WriteFont(out, p->Name, p->ReadFont(*control));
      continue;
    }
    std::string value = p->Write(*control);
    std::string def = meta.DefaultOf(p->Name);
    if (!def.empty() && def == value) continue;
    out << "  " << p->Name << " = " << value << "\n";
  }
  out << "end\n";
  return out.str();
}

void ReadComponentText(const std::string& text, TComponent* control) {
  std::istringstream in(text);
  std::string line;
  const TMetaClass& meta = control->MetaClass();
  Assignments values;
  std::string name;
  bool begun = false, ended = false;
  // Reading stops at "end"; anything after it is ignored.
  while (!ended && std::getline(in, line)) {
    line = Trim(line);
    if (line.empty()) continue;
    if (!begun) {
      if (line.rfind("object ", 0) != 0) throw std::runtime_error("Not a stored component");
      std::size_t colon = line.find(':');
      if (colon == std::string::npos || Trim(line.substr(colon + 1)) != meta.ClassName())
        throw std::runtime_error("Stored component is not a " + meta.ClassName());
      // 7 is the length of "object ". In "object Knob1: TziRKnob" the colon is at 12, so five
      // characters, "Knob1", are taken. The prefix holds no colon, so the count cannot go
      // negative.
      name = Trim(line.substr(7, colon - 7));
      begun = true;
    } else if (line == "end") {
      ended = true;
    } else {
      CollectAssignment(line, *control, values);
    }
  }
  if (!begun || !ended) throw std::runtime_error("Stored component is incomplete");
  // Fonts can be turned into steps only now, since a later line may still have changed a part.
  for (const auto& font : values.Fonts) values.Steps[font.Index] = font.Property->AssignFont(font.Value);
  control->SetName(name);
  control->SetComponentState(csLoading, true);
  try {
    // If a step throws, csLoading is cleared and the error passed on without calling Loaded(). The
    // new name and the steps already run are not undone.
    for (const auto& step : values.Steps) step(*control);
  } catch (...) {
    control->SetComponentState(csLoading, false);
    throw;
  }
  control->Loaded();
}
