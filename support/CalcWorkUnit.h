#pragma once
// The maker's text helpers: stateless functions over 8-bit text, compared by byte.
// Positions and field numbers count from 1.
#include <string>
#include <string_view>

// Fixes the program-wide short/long date and time formats and their separators.
void SetStandardDateTimeFormats();

// The program-wide date and time settings and the one routine that formats with them.
struct TFormatSettings {
  std::string ShortDateFormat = "dd/mm/yyyy";
  char DateSeparator = '/';
  std::string ShortTimeFormat = "hh:nn";
  char TimeSeparator = ':';
  std::string LongTimeFormat = "hh:nn:ss";
  std::string LongDateFormat = "dddd, d mmmm yyyy";
};
TFormatSettings& FormatSettings();
// Formats a local date and time with a pattern (yyyy mm dd hh nn ss, '/' and ':' become
// the separators), as the platform's formatting does with the program-wide settings.
std::string FormatDateTime(std::string_view pattern, int year, int month, int day, int hour, int minute, int second);
// The short date and the long time of a moment, with the program-wide settings.
std::string DateTimeToStr(int year, int month, int day, int hour, int minute, int second);

std::string ChooseValue(bool flag, const std::string& first, const std::string& second);
std::string ReplaceAll(std::string_view text, std::string_view search, std::string_view replacement);
std::string StripFolderPart(std::string_view path);
std::string CsvField(std::string_view line, int fieldNumber);
std::string DelimitedField(std::string_view line, std::string_view delimiter, int fieldNumber);
std::string IdentifierCharsOnly(std::string_view text);
std::string AttributeValue(std::string_view name, std::string_view line);
// The same as a view of the line.
std::string_view AttributeValueView(std::string_view name, std::string_view line);
