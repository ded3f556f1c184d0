#pragma once
// Published properties: what a class shows to the stored forms. Each class that publishes
// properties describes itself in a TMetaClass (its name, its base's meta class, its
// properties in declaration order with their defaults); the stored forms read and write a
// control through it. Enumerations name their values with an EnumNamesOf overload beside
// them, and a set of an enumeration's flags is a TFlags.
#include <functional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "toolkit/GraphicsTypes.h"
#include "toolkit/Types.h"

// The names of an enumeration's values, in declaration order.
struct TEnumNames {
  std::vector<std::pair<int, const char*>> Values;
  const char* NameOf(int value) const;  // nullptr when the value has no name
  bool ValueOf(const std::string& name, int& value) const;
};

// A set of flags of one enumeration (the enumerators are bits).
template <class E>
class TFlags {
 public:
  constexpr TFlags() = default;
  constexpr TFlags(E flag) : bits_(static_cast<unsigned>(flag)) {}
  constexpr explicit TFlags(unsigned bits) : bits_(bits) {}
  constexpr unsigned Bits() const { return bits_; }
  constexpr explicit operator bool() const { return bits_ != 0; }
  friend constexpr TFlags operator|(TFlags a, TFlags b) { return TFlags(a.bits_ | b.bits_); }
  friend constexpr TFlags operator&(TFlags a, TFlags b) { return TFlags(a.bits_ & b.bits_); }
  friend constexpr bool operator==(TFlags a, TFlags b) { return a.bits_ == b.bits_; }

 private:
  unsigned bits_ = 0;
};

template <class T>
struct IsFlags : std::false_type {};
template <class E>
struct IsFlags<TFlags<E>> : std::true_type {
  using Enum = E;
};

enum class TPropertyKind { Boolean, Integer, Colour, Enumeration, Set, Text, Font };

// One published property. Parse checks a stored value and gives the assignment that sets
// it, so that a whole form is checked before anything changes.
struct TPropertyInfo {
  using Assignment = std::function<void(TObject&)>;
  std::string Name;
  TPropertyKind Kind = TPropertyKind::Integer;
  const TEnumNames* Names = nullptr;  // of an enumeration or a set
  std::function<std::string(const TObject&)> Write;
  std::function<Assignment(const std::string& text)> Parse;
  std::function<TFont(const TObject&)> ReadFont;  // a font property
  std::function<Assignment(const TFont&)> AssignFont;
};

// Value texts of the stored forms.
namespace published {
std::string Quote(const std::string& s);
std::string Unquote(const std::string& s);  // throws std::runtime_error
std::string ColourText(TColor c);
bool ParseColour(const std::string& text, TColor& c);
std::string SetText(unsigned bits, const TEnumNames& names);
unsigned ParseSet(const std::string& text, const TEnumNames& names, const std::string& property);
long long ParseInteger(const std::string& text);
bool ParseBoolean(const std::string& text);
int ParseEnumeration(const std::string& text, const TEnumNames& names, const std::string& property);
}  // namespace published

class TMetaClass {
 public:
  TMetaClass(std::string className, const TMetaClass* parent) : name_(std::move(className)), parent_(parent) {}

  const std::string& ClassName() const { return name_; }
  const TMetaClass* Parent() const { return parent_; }
  // The published properties from the first base down, each class's in declaration
  // order; a property declared again stands where the most derived class declares it.
  std::vector<const TPropertyInfo*> Properties() const;
  // The most derived declaration of a name; nullptr when there is none.
  const TPropertyInfo* Find(const std::string& name) const;
  // The declared default of a property as stored text ("" when none), by the most
  // derived class that declares one.
  std::string DefaultOf(const std::string& name) const;
  // The Boolean property whose True leaves this one out of a stored form ("" when none).
  std::string NotStoredWhen(const std::string& name) const;

  template <class G, class R, class S, class P>
  TMetaClass& Property(const char* name, R (G::*get)() const, void (S::*set)(P)) {
    using V = std::remove_cv_t<std::remove_reference_t<R>>;
    TPropertyInfo p;
    p.Name = name;
    auto value = [get](const TObject& o) -> V { return (dynamic_cast<const G&>(o).*get)(); };
    auto assign = [set](V v) { return [set, v](TObject& o) { (dynamic_cast<S&>(o).*set)(v); }; };
    const std::string propertyName = name;
    if constexpr (std::is_same_v<V, bool>) {
      p.Kind = TPropertyKind::Boolean;
      p.Write = [value](const TObject& o) { return std::string(value(o) ? "True" : "False"); };
      p.Parse = [assign](const std::string& t) { return assign(published::ParseBoolean(t)); };
    } else if constexpr (std::is_same_v<V, TFont>) {
      p.Kind = TPropertyKind::Font;
      p.ReadFont = value;
      p.AssignFont = assign;
    } else if constexpr (std::is_same_v<V, std::string>) {
      p.Kind = TPropertyKind::Text;
      p.Write = [value](const TObject& o) { return published::Quote(value(o)); };
      p.Parse = [assign](const std::string& t) { return assign(published::Unquote(t)); };
    } else if constexpr (std::is_enum_v<V>) {
      p.Kind = TPropertyKind::Enumeration;
      const TEnumNames* names = &EnumNamesOf(V{});
      p.Names = names;
      p.Write = [value, names](const TObject& o) {
        const int v = static_cast<int>(value(o));
        const char* key = names->NameOf(v);
        return key ? std::string(key) : std::to_string(v);
      };
      p.Parse = [assign, names, propertyName](const std::string& t) {
        return assign(static_cast<V>(published::ParseEnumeration(t, *names, propertyName)));
      };
    } else if constexpr (IsFlags<V>::value) {
      p.Kind = TPropertyKind::Set;
      const TEnumNames* names = &EnumNamesOf(typename IsFlags<V>::Enum{});
      p.Names = names;
      p.Write = [value, names](const TObject& o) { return published::SetText(value(o).Bits(), *names); };
      p.Parse = [assign, names, propertyName](const std::string& t) {
        return assign(V(published::ParseSet(t, *names, propertyName)));
      };
    } else {
      static_assert(std::is_integral_v<V>, "a published property is a Boolean, number, text, font, enum or set");
      // A number whose name ends in "Color" is a colour, written by name where it has one.
      const bool colour = propertyName.size() >= 5 && propertyName.compare(propertyName.size() - 5, 5, "Color") == 0;
      p.Kind = colour ? TPropertyKind::Colour : TPropertyKind::Integer;
      if (colour) {
        p.Write = [value](const TObject& o) { return published::ColourText(static_cast<TColor>(value(o))); };
        p.Parse = [assign](const std::string& t) {
          TColor c;
          if (!published::ParseColour(t, c)) throw std::runtime_error("Invalid colour " + t);
          return assign(static_cast<V>(c));
        };
      } else {
        p.Write = [value](const TObject& o) { return std::to_string(value(o)); };
        p.Parse = [assign](const std::string& t) { return assign(static_cast<V>(published::ParseInteger(t))); };
      }
    }
    own_.push_back(std::move(p));
    return *this;
  }
  TMetaClass& Default(const char* name, const char* text) {
    defaults_.emplace_back(name, text);
    return *this;
  }
  TMetaClass& NotStoredWhen(const char* name, const char* condition) {
    notStoredWhen_.emplace_back(name, condition);
    return *this;
  }

 private:
  std::string name_;
  const TMetaClass* parent_;
  std::vector<TPropertyInfo> own_;
  std::vector<std::pair<std::string, std::string>> defaults_, notStoredWhen_;
};
