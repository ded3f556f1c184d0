#include "toolkit/StoredForms.h"

#include <QMetaEnum>
#include <QMetaProperty>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <utility>
#include <vector>

#include "toolkit/Controls.h"

namespace {

struct NamedColour {
  unsigned Value;
  const char* Name;
};

constexpr NamedColour kColourNames[] = {
    {clBlack, "clBlack"},
    {clMaroon, "clMaroon"},
    {clGreen, "clGreen"},
    {clOlive, "clOlive"},
    {clNavy, "clNavy"},
    {clPurple, "clPurple"},
    {clTeal, "clTeal"},
    {clGray, "clGray"},
    {clSilver, "clSilver"},
    {clRed, "clRed"},
    {clLime, "clLime"},
    {clYellow, "clYellow"},
    {clBlue, "clBlue"},
    {clFuchsia, "clFuchsia"},
    {clAqua, "clAqua"},
    {clWhite, "clWhite"},
    {clNone, "clNone"},
    {clDefault, "clDefault"},
    {clBtnFace, "clBtnFace"},
    {clWindow, "clWindow"},
    {clWindowText, "clWindowText"},
    {clBtnShadow, "clBtnShadow"},
    {clBtnHighlight, "clBtnHighlight"},
    {clBtnText, "clBtnText"},
    {clHighlight, "clHighlight"},
    {clHighlightText, "clHighlightText"},
    {clInfoBk, "clInfoBk"},
    {clInfoText, "clInfoText"},
    {clGrayText, "clGrayText"},
    {clMenu, "clMenu"},
};

bool IsColourProperty(const QMetaProperty& p) {
  std::string name = p.name();
  int type = p.metaType().id();
  return (type == QMetaType::UInt || type == QMetaType::Int) && name.size() >= 5 &&
         name.compare(name.size() - 5, 5, "Color") == 0;
}

bool IsFontProperty(const QMetaProperty& p) { return p.metaType() == QMetaType::fromType<TFont>(); }

constexpr std::pair<TFontStyleFlag, const char*> kFontStyles[] = {
    {fsBold, "fsBold"}, {fsItalic, "fsItalic"}, {fsUnderline, "fsUnderline"}, {fsStrikeOut, "fsStrikeOut"}};

// The published properties: those declared from TControl down, the most derived
// declaration of a name in the place where it stands.
std::vector<QMetaProperty> PublishedProperties(const QMetaObject* mo) {
  std::vector<const QMetaObject*> chain;
  for (const QMetaObject* m = mo; m && m != &QWidget::staticMetaObject; m = m->superClass()) chain.push_back(m);
  std::vector<QMetaProperty> result;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    const QMetaObject* m = *it;
    for (int i = m->propertyOffset(); i < m->propertyCount(); ++i) {
      QMetaProperty p = m->property(i);
      for (auto r = result.begin(); r != result.end(); ++r)
        if (std::string(r->name()) == p.name()) {
          result.erase(r);
          break;
        }
      result.push_back(p);
    }
  }
  return result;
}

// Text in quotes, a quote doubled; control characters stand outside the quotes as #NN,
// so that a stored value stays on one line: 'one'#13#10'two'.
std::string Quote(const std::string& s) {
  std::string out;
  bool open = false;
  for (char c : s) {
    auto u = static_cast<unsigned char>(c);
    if (u < 32) {
      if (open) out += '\'';
      open = false;
      out += '#' + std::to_string(u);
      continue;
    }
    if (!open) out += '\'';
    open = true;
    out += c == '\'' ? "''" : std::string(1, c);
  }
  if (open) out += '\'';
  return out.empty() ? "''" : out;
}

std::string ValueText(const QMetaProperty& p, const QVariant& v) {
  if (p.isEnumType()) {
    QMetaEnum e = p.enumerator();
    int value = v.toInt();
    if (e.isFlag()) return "[" + std::string(e.valueToKeys(value).replace('|', ", ").constData()) + "]";
    const char* key = e.valueToKey(value);
    return key ? key : std::to_string(value);
  }
  if (IsColourProperty(p)) return ColorToString(v.toUInt());
  switch (v.metaType().id()) {
    case QMetaType::Bool:
      return v.toBool() ? "True" : "False";
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
      return v.toString().toStdString();
    case QMetaType::QString:
      return Quote(v.toString().toStdString());
    default:
      break;
  }
  if (v.metaType() == QMetaType::fromType<std::string>()) return Quote(v.value<std::string>());
  return Quote(v.toString().toStdString());
}

std::string Trim(const std::string& s) {
  std::size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return {};
  std::size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

std::string Unquote(const std::string& s) {
  auto invalid = [&] { return std::runtime_error("Invalid text value " + s); };
  std::string out;
  std::size_t i = 0;
  if (s.empty()) throw invalid();
  while (i < s.size()) {
    if (s[i] == '#') {
      std::size_t end = i + 1;
      while (end < s.size() && std::isdigit(static_cast<unsigned char>(s[end]))) ++end;
      if (end == i + 1 || end - i > 4) throw invalid();
      int code = std::stoi(s.substr(i + 1, end - i - 1));
      if (code > 255) throw invalid();
      out += static_cast<char>(code);
      i = end;
    } else if (s[i] == '\'') {
      for (++i;; ++i) {
        if (i >= s.size()) throw invalid();
        if (s[i] != '\'')
          out += s[i];
        else if (i + 1 < s.size() && s[i + 1] == '\'')
          out += s[i++];
        else
          break;
      }
      ++i;
    } else {
      throw invalid();
    }
  }
  return out;
}

QVariant ParseValue(const QMetaProperty& p, const std::string& text) {
  if (p.isEnumType()) {
    QMetaEnum e = p.enumerator();
    bool ok = false;
    int value;
    if (e.isFlag()) {
      std::string keys = text;
      if (keys.size() >= 2 && keys.front() == '[') keys = keys.substr(1, keys.size() - 2);
      std::string joined;
      for (char c : keys)
        if (c != ' ') joined += (c == ',' ? '|' : c);
      value = joined.empty() ? 0 : e.keysToValue(joined.c_str(), &ok);
      if (joined.empty()) ok = true;
    } else {
      value = e.keyToValue(text.c_str(), &ok);
    }
    if (!ok) throw std::runtime_error("Invalid property value " + text + " for " + p.name());
    return value;
  }
  if (IsColourProperty(p)) {
    unsigned c;
    if (!StringToColor(text, c)) throw std::runtime_error("Invalid colour " + text);
    return QVariant::fromValue(c);
  }
  QMetaType type = p.metaType();
  switch (type.id()) {
    case QMetaType::Bool:
      if (text == "True") return true;
      if (text == "False") return false;
      throw std::runtime_error("Invalid Boolean " + text);
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: {
      std::size_t used = 0;
      long long n = 0;
      try {
        n = std::stoll(text, &used);
      } catch (const std::exception&) {
        used = 0;
      }
      if (used != text.size() || text.empty()) throw std::runtime_error("Invalid integer " + text);
      QVariant v = n;
      v.convert(type);
      return v;
    }
    case QMetaType::QString:
      return QString::fromStdString(Unquote(text));
    default:
      break;
  }
  if (type == QMetaType::fromType<std::string>()) return QVariant::fromValue(Unquote(text));
  return QString::fromStdString(Unquote(text));
}

std::string ClassInfo(const QMetaObject* mo, const std::string& key) {
  int i = mo->indexOfClassInfo(key.c_str());
  return i >= 0 ? mo->classInfo(i).value() : std::string();
}

std::string DefaultOf(const QMetaObject* mo, const char* name) { return ClassInfo(mo, std::string("default:") + name); }

// A property named in Q_CLASSINFO("notStoredWhen:Name", "Other") is left out while the
// Boolean property Other is True (the font while the parent's font is used).
bool IsStored(const QMetaObject* mo, const char* name, const QObject* control) {
  std::string condition = ClassInfo(mo, std::string("notStoredWhen:") + name);
  return condition.empty() || !control->property(condition.c_str()).toBool();
}

std::string FontStyleText(TFontStyles styles) {
  std::string text;
  for (auto [flag, key] : kFontStyles)
    if (styles & flag) text += (text.empty() ? "" : ", ") + std::string(key);
  return "[" + text + "]";
}

TFontStyles ParseFontStyles(const std::string& text) {
  if (text.size() < 2 || text.front() != '[' || text.back() != ']')
    throw std::runtime_error("Invalid font style " + text);
  TFontStyles styles = 0;
  std::istringstream keys(text.substr(1, text.size() - 2));
  std::string key;
  while (std::getline(keys, key, ',')) {
    key = Trim(key);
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

// The property of a stored line and its value; a font part updates the font already
// collected for that property, or starts it from the control's font.
using Assignments = std::vector<std::pair<QMetaProperty, QVariant>>;

void CollectAssignment(const std::string& line, TControl* control, Assignments& values) {
  std::size_t eq = line.find(" = ");
  if (eq == std::string::npos) throw std::runtime_error("Invalid property line: " + line);
  std::string prop = line.substr(0, eq), text = Trim(line.substr(eq + 3)), part;
  if (std::size_t dot = prop.find('.'); dot != std::string::npos) {
    part = prop.substr(dot + 1);
    prop = prop.substr(0, dot);
  }
  const QMetaObject* mo = control->metaObject();
  int index = mo->indexOfProperty(prop.c_str());
  if (index < 0) throw std::runtime_error("Property " + prop + " does not exist");
  QMetaProperty p = mo->property(index);
  if (part.empty()) {
    values.emplace_back(p, ParseValue(p, text));
    return;
  }
  if (!IsFontProperty(p)) throw std::runtime_error("Property " + prop + " has no part " + part);
  auto it = std::find_if(values.begin(), values.end(), [&](auto& v) { return v.first.propertyIndex() == index; });
  if (it == values.end()) it = values.emplace(values.end(), p, p.read(control));
  TFont f = it->second.value<TFont>();
  ReadFontPart(f, part, text);
  it->second = QVariant::fromValue(f);
}

}  // namespace

std::string ColorToString(unsigned color) {
  for (const NamedColour& n : kColourNames)
    if (n.Value == color) return n.Name;
  char buf[16];
  std::snprintf(buf, sizeof buf, "$%08X", color);
  return buf;
}

bool StringToColor(const std::string& text, unsigned& color) {
  for (const NamedColour& n : kColourNames)
    if (text == n.Name) {
      color = n.Value;
      return true;
    }
  std::string digits = text;
  int base = 10;
  if (!digits.empty() && digits[0] == '$') {
    digits = digits.substr(1);
    base = 16;
  } else if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
    digits = digits.substr(2);
    base = 16;
  }
  if (digits.empty() || digits[0] == '-' || digits[0] == '+') return false;
  try {
    std::size_t used = 0;
    unsigned long long v = std::stoull(digits, &used, base);
    if (used != digits.size() || v > 0xFFFFFFFFull) return false;
    color = static_cast<unsigned>(v);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

std::string WriteComponentText(TControl* control) {
  const QMetaObject* mo = control->metaObject();
  std::ostringstream out;
  std::string name = control->Name().empty() ? std::string(mo->className()).substr(1) : control->Name();
  out << "object " << name << ": " << mo->className() << "\n";
  for (const QMetaProperty& p : PublishedProperties(mo)) {
    if (!p.isReadable() || !p.isWritable() || !IsStored(mo, p.name(), control)) continue;
    QVariant v = p.read(control);
    if (IsFontProperty(p)) {
      WriteFont(out, p.name(), v.value<TFont>());
      continue;
    }
    std::string value = ValueText(p, v);
    std::string def = DefaultOf(mo, p.name());
    if (!def.empty() && def == value) continue;
    out << "  " << p.name() << " = " << value << "\n";
  }
  out << "end\n";
  return out.str();
}

void ReadComponentText(const std::string& text, TControl* control) {
  std::istringstream in(text);
  std::string line;
  const QMetaObject* mo = control->metaObject();
  Assignments values;
  std::string name;
  bool begun = false, ended = false;
  while (!ended && std::getline(in, line)) {
    line = Trim(line);
    if (line.empty()) continue;
    if (!begun) {
      if (line.rfind("object ", 0) != 0) throw std::runtime_error("Not a stored component");
      std::size_t colon = line.find(':');
      if (colon == std::string::npos || Trim(line.substr(colon + 1)) != mo->className())
        throw std::runtime_error("Stored component is not a " + std::string(mo->className()));
      name = Trim(line.substr(7, colon - 7));
      begun = true;
    } else if (line == "end") {
      ended = true;
    } else {
      CollectAssignment(line, control, values);
    }
  }
  if (!begun || !ended) throw std::runtime_error("Stored component is incomplete");
  control->SetName(name);
  control->SetComponentState(csLoading, true);
  try {
    for (auto& [p, v] : values)
      if (!p.write(control, v)) throw std::runtime_error(std::string("Property ") + p.name() + " cannot be set");
  } catch (...) {
    control->SetComponentState(csLoading, false);
    throw;
  }
  control->Loaded();
}
