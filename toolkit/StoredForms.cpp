#include "toolkit/StoredForms.h"

#include <QMetaEnum>
#include <QMetaProperty>

#include <cstdio>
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
    {clBlack, "clBlack"},   {clMaroon, "clMaroon"},     {clGreen, "clGreen"},       {clOlive, "clOlive"},
    {clNavy, "clNavy"},     {clPurple, "clPurple"},     {clTeal, "clTeal"},         {clGray, "clGray"},
    {clSilver, "clSilver"}, {clRed, "clRed"},           {clLime, "clLime"},         {clYellow, "clYellow"},
    {clBlue, "clBlue"},     {clFuchsia, "clFuchsia"},   {clAqua, "clAqua"},         {clWhite, "clWhite"},
    {clNone, "clNone"},     {clDefault, "clDefault"},   {clBtnFace, "clBtnFace"},   {clWindow, "clWindow"},
    {clWindowText, "clWindowText"}, {clBtnShadow, "clBtnShadow"}, {clBtnHighlight, "clBtnHighlight"},
    {clBtnText, "clBtnText"}, {clHighlight, "clHighlight"}, {clHighlightText, "clHighlightText"},
    {clInfoBk, "clInfoBk"}, {clInfoText, "clInfoText"}, {clGrayText, "clGrayText"}, {clMenu, "clMenu"},
};

bool IsColourProperty(const QMetaProperty& p) {
  std::string name = p.name();
  return name.size() >= 5 && name.compare(name.size() - 5, 5, "Color") == 0;
}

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

std::string Quote(const std::string& s) {
  std::string out = "'";
  for (char c : s) {
    if (c == '\'') out += "''";
    else out += c;
  }
  return out + "'";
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
    case QMetaType::Bool: return v.toBool() ? "True" : "False";
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
      return v.toString().toStdString();
    case QMetaType::QString: return Quote(v.toString().toStdString());
    default: break;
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
  if (s.size() < 2 || s.front() != '\'' || s.back() != '\'') throw std::runtime_error("Invalid text value " + s);
  std::string out;
  for (std::size_t i = 1; i + 1 < s.size(); ++i) {
    out += s[i];
    if (s[i] == '\'' && i + 2 < s.size() && s[i + 1] == '\'') ++i;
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
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong: {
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
    case QMetaType::QString: return QString::fromStdString(Unquote(text));
    default: break;
  }
  if (type == QMetaType::fromType<std::string>()) return QVariant::fromValue(Unquote(text));
  return QString::fromStdString(Unquote(text));
}

std::string DefaultOf(const QMetaObject* mo, const char* name) {
  std::string key = std::string("default:") + name;
  int i = mo->indexOfClassInfo(key.c_str());
  return i >= 0 ? mo->classInfo(i).value() : std::string();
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
  if (digits.empty()) return false;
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
    if (!p.isReadable() || !p.isWritable()) continue;
    std::string value = ValueText(p, p.read(control));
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
  std::vector<std::pair<QMetaProperty, QVariant>> values;
  bool begun = false, ended = false;
  while (std::getline(in, line)) {
    line = Trim(line);
    if (line.empty()) continue;
    if (!begun) {
      if (line.rfind("object ", 0) != 0) throw std::runtime_error("Not a stored component");
      std::size_t colon = line.find(':');
      if (colon == std::string::npos || Trim(line.substr(colon + 1)) != mo->className())
        throw std::runtime_error("Stored component is not a " + std::string(mo->className()));
      control->SetName(Trim(line.substr(7, colon - 7)));
      begun = true;
      continue;
    }
    if (line == "end") {
      ended = true;
      break;
    }
    std::size_t eq = line.find(" = ");
    if (eq == std::string::npos) throw std::runtime_error("Invalid property line: " + line);
    std::string prop = line.substr(0, eq);
    int index = mo->indexOfProperty(prop.c_str());
    if (index < 0) throw std::runtime_error("Property " + prop + " does not exist");
    QMetaProperty p = mo->property(index);
    values.emplace_back(p, ParseValue(p, Trim(line.substr(eq + 3))));
  }
  if (!begun || !ended) throw std::runtime_error("Stored component is incomplete");
  control->SetComponentState(csLoading, true);
  for (auto& [p, v] : values) p.write(control, v);
  control->Loaded();
}
