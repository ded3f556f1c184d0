/*
 * Cuts fields and attribute values out of text lines, edits strings, and formats dates and times.
 * CsvField and DelimitedField both go through FieldOf, while AttributeValueView does its own
 * search and AttributeValue copies its result. The date functions share the one settings object
 * behind FormatSettings: SetStandardDateTimeFormats overwrites part of it, and FormatDateTime and
 * DateTimeToStr read it on each call. The standard formats must therefore be set before the first
 * text that relies on them. Lookups that find nothing give empty text instead of an error.
 */
#include "support/CalcWorkUnit.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>

#include "platform/Paths.h"

namespace {

// Control characters count as blanks too. The cast keeps bytes from 128 up, as in UTF-8 text, from
// turning negative where char is signed and being trimmed.
constexpr bool IsTrimmed(char c) { return static_cast<unsigned char>(c) <= 32; }

std::string Trim(std::string_view text) {
  std::size_t first = 0, last = text.size();
  while (first < last && IsTrimmed(text[first])) ++first;
  while (last > first && IsTrimmed(text[last - 1])) --last;
  return std::string(text.substr(first, last - first));
}

// The field walk shared by CsvField and DelimitedField: the line is wrapped in the
// delimiter, a delimiter outside quotes starts the next field, a double quote flips the
// quote state and is dropped. The delimiter test comes first, so a double-quote delimiter
// never groups. A delimiter text that is not one character matches nothing.
std::string FieldOf(std::string_view line, std::string_view delimiter, int fieldNumber) {
  if (delimiter == "\"") {
    // A double quote is always a delimiter, so nothing groups: the field is the text between
    // the delimiters before and after it, found without copying the line.
    if (fieldNumber < 1) return {};
    std::size_t from = 0;
    // Steps over fieldNumber - 1 delimiters; too few of them means the field does not exist. For
    // a"b"c and field 2, from ends at 2 and the result is b.
    for (int field = 1; field < fieldNumber; ++field) {
      from = line.find('"', from);
      if (from == std::string_view::npos) return {};
      ++from;
    }
    // min turns npos into the line's length, so a last field without a closing delimiter runs to
    // the end.
    return Trim(line.substr(from, std::min(line.find('"', from), line.size()) - from));
  }
  std::string wrapped;
  wrapped.reserve(line.size() + 2 * delimiter.size());
  wrapped.append(delimiter).append(line).append(delimiter);
  // With a delimiter of any other length field stays 0, so field 1 and above come back empty.
  const bool singleChar = delimiter.size() == 1;
  // The leading delimiter raises this to 1 before the first character of the line. For the line
  // a,"b,c",d and field 2, the comma between the quotes is kept as text and the result is b,c.
  int field = 0;
  bool inQuotes = false;
  std::string result;
  for (char c : wrapped) {
    if (singleChar && c == delimiter[0]) {
      if (!inQuotes)
        ++field;
      else if (field == fieldNumber)
        result += c;
    } else if (c == '"') {
      inQuotes = !inQuotes;
    } else if (field == fieldNumber) {
      result += c;
    }
  }
  return Trim(result);
}

constexpr std::array<const char*, 12> MonthNames = {"January",   "February", "March",    "April",
                                                    "May",       "June",     "July",     "August",
                                                    "September", "October",  "November", "December"};
constexpr std::array<const char*, 7> DayNames = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                 "Thursday", "Friday", "Saturday"};

// Pads but never cuts: 7 gives 07 and 123 stays 123.
std::string TwoDigits(int value) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%02d", value);
  return buffer;
}

std::string FourDigits(int value) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%04d", value);
  return buffer;
}

// Length of the run of c starting at pattern[i].
std::size_t RunLength(std::string_view pattern, std::size_t i) {
  std::size_t n = 1;
  while (i + n < pattern.size() && pattern[i + n] == pattern[i]) ++n;
  return n;
}

}  // namespace

// Built on first use with the header's defaults. The reference is to the shared object, so a
// change through it affects later formatting everywhere.
TFormatSettings& FormatSettings() {
  static TFormatSettings settings;
  return settings;
}

// LongDateFormat keeps whatever value it has.
void SetStandardDateTimeFormats() {
  TFormatSettings& s = FormatSettings();
  s.ShortDateFormat = "yyyy/mm/dd";
  s.DateSeparator = '/';
  s.ShortTimeFormat = "hh:nn:ss";
  s.TimeSeparator = ':';
  s.LongTimeFormat = "hh:nn:ss";
}

std::string FormatDateTime(std::string_view pattern, int year, int month, int day, int hour, int minute, int second) {
  const TFormatSettings& s = FormatSettings();
  const std::chrono::year_month_day date{std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
                                         std::chrono::day(static_cast<unsigned>(day))};
  const bool validMonth = date.month().ok();
  // 7 marks a date that does not exist, such as 30 February; the conversion to sys_days is made
  // for valid dates only, and the day name is then left out.
  const unsigned weekday = date.ok() ? std::chrono::weekday(std::chrono::sys_days(date)).c_encoding() : 7;
  std::string out;
  for (std::size_t i = 0; i < pattern.size();) {
    const char c = pattern[i];
    // Runs are compared by exact character, so "Yy" is two runs of one although either case
    // selects the same branch.
    const std::size_t run = RunLength(pattern, i);
    std::size_t used = run;
    switch (c | 0x20) {  // letters of a pattern count in either case
      case 'y':
        // The double remainder keeps the two digits non-negative for years below zero: -5 gives
        // 95.
        out += run >= 3 ? FourDigits(year) : TwoDigits(((year % 100) + 100) % 100);
        break;
      case 'm':
        // At most four letters are used at once; a fifth m starts a new item on the next pass.
        // Minutes are written n, because m is the month wherever it stands.
        used = run > 4 ? 4 : run;
        if (used >= 3)
          out += validMonth ? (used == 4 ? std::string(MonthNames[month - 1]) : std::string(MonthNames[month - 1], 3))
                            : "";
        else
          out += used == 2 ? TwoDigits(month) : std::to_string(month);
        break;
      case 'd':
        used = run > 4 ? 4 : run;
        if (used >= 3)
          out += weekday < 7 ? (used == 4 ? std::string(DayNames[weekday]) : std::string(DayNames[weekday], 3)) : "";
        else
          out += used == 2 ? TwoDigits(day) : std::to_string(day);
        break;
      case 'h':
        out += run >= 2 ? TwoDigits(hour) : std::to_string(hour);
        break;
      case 'n':
        out += run >= 2 ? TwoDigits(minute) : std::to_string(minute);
        break;
      case 's':
        out += run >= 2 ? TwoDigits(second) : std::to_string(second);
        break;
      default:
        // Takes one character at a time, so a run such as "//" gives two separators.
        used = 1;
        if (c == '/')
          out += s.DateSeparator;
        else if (c == ':')
          out += s.TimeSeparator;
        else
          out += c;
    }
    i += used;
  }
  return out;
}

// After SetStandardDateTimeFormats, 5 March 2024 at 9:07:02 gives "2024/03/05 09:07:02".
std::string DateTimeToStr(int year, int month, int day, int hour, int minute, int second) {
  const TFormatSettings& s = FormatSettings();
  return FormatDateTime(s.ShortDateFormat, year, month, day, hour, minute, second) + " " +
         FormatDateTime(s.LongTimeFormat, year, month, day, hour, minute, second);
}

// Both texts are evaluated before the call, whichever is chosen, so neither may depend on flag
// being right for it.
std::string ChooseValue(bool flag, const std::string& first, const std::string& second) {
  return flag ? first : second;
}

std::string ReplaceAll(std::string_view text, std::string_view search, std::string_view replacement) {
  // An empty search text would match at the same place forever, as from would not advance.
  if (search.empty()) return std::string(text);
  std::string out;
  std::size_t from = 0;
  // The search resumes behind the match in the source text, so inserted replacements are not
  // searched again: "aaa" with "aa" replaced by "b" gives "ba".
  for (std::size_t at; (at = text.find(search, from)) != std::string_view::npos; from = at + search.size())
    out.append(text.substr(from, at - from)).append(replacement);
  out.append(text.substr(from));
  return out;
}

std::string StripFolderPart(std::string_view path) {
  const std::size_t split = platform::LastPathSplit(path);
  // A split at a character other than PathDelim leaves the path whole.
  if (split == std::string_view::npos || path[split] != platform::PathDelim) return std::string(path);
  return std::string(path.substr(split + 1));
}

std::string CsvField(std::string_view line, int fieldNumber) { return FieldOf(line, ",", fieldNumber); }

std::string DelimitedField(std::string_view line, std::string_view delimiter, int fieldNumber) {
  return FieldOf(line, delimiter, fieldNumber);
}

// Bytes outside ASCII are dropped as well. "R&D 2" gives "RD2", and the result can be empty or
// start with a digit.
std::string IdentifierCharsOnly(std::string_view text) {
  std::string out;
  for (char c : text)
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_') out += c;
  return out;
}

std::string AttributeValue(std::string_view name, std::string_view line) {
  return std::string(AttributeValueView(name, line));
}

// The text between the first two double quotes after the first "name=", blanks trimmed:
// DelimitedField(line after the "n" of that "name=" (at most 9999 characters), "\"", 2).
std::string_view AttributeValueView(std::string_view name, std::string_view line) {
  // Skips places where the name is not directly followed by "="; substr at the very end of the
  // line gives an empty view, which also counts as no match.
  std::size_t at = line.find(name);
  while (at != std::string_view::npos && line.substr(at + name.size(), 1) != "=") at = line.find(name, at + 1);
  if (at == std::string_view::npos) return {};
  constexpr std::size_t window = 9999;
  const std::string_view field = line.substr(at + 1, window);
  std::size_t from = field.find('"');
  if (from == std::string_view::npos) return {};
  ++from;
  // Without a closing quote the value runs to the end of the window.
  std::size_t to = std::min(field.find('"', from), field.size());
  while (from < to && IsTrimmed(field[from])) ++from;
  while (to > from && IsTrimmed(field[to - 1])) --to;
  return field.substr(from, to - from);
}
