#pragma once
// Windows-1252 text routines under the original's names. Positions count from 1.
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/variant/variant.h"

namespace plat {

// Remove characters <= blank (blanks and control characters).
std::string Trim(std::string_view s);
std::string TrimLeft(std::string_view s);
std::string TrimRight(std::string_view s);

// ASCII letters only.
std::string UpperCase(std::string_view s);
std::string LowerCase(std::string_view s);
// Also the accented letters of Windows-1252.
std::string AnsiUpperCase(std::string_view s);
std::string AnsiLowerCase(std::string_view s);

bool SameText(std::string_view a, std::string_view b);      // ASCII case-insensitive
bool AnsiSameText(std::string_view a, std::string_view b);  // accented letters too
// <0, 0, >0.
int CompareStr(std::string_view a, std::string_view b);
int CompareText(std::string_view a, std::string_view b);
int AnsiCompareText(std::string_view a, std::string_view b);
bool StartsText(std::string_view sub, std::string_view s);
bool EndsText(std::string_view sub, std::string_view s);
// False for an empty sub, like Pos.
bool ContainsText(std::string_view s, std::string_view sub);
bool StartsStr(std::string_view sub, std::string_view s);
bool EndsStr(std::string_view sub, std::string_view s);
bool ContainsStr(std::string_view s, std::string_view sub);

// 1-based position, 0 when absent (or when sub is empty).
int Pos(std::string_view sub, std::string_view s);
int PosEx(std::string_view sub, std::string_view s, int from = 1);

// An index below 1 counts from 1; a count past the end stops at the end.
std::string Copy(std::string_view s, int index, int count);
void Delete(std::string& s, int index, int count);
void Insert(std::string_view sub, std::string& s, int index);

enum ReplaceFlag { rfReplaceAll = 1, rfIgnoreCase = 2 };
std::string StringReplace(std::string_view s, std::string_view from, std::string_view to,
                          int flags = 0);
std::string ReplaceAll(std::string_view s, std::string_view from, std::string_view to);

std::string StringOfChar(char c, int count);
std::string LeftStr(std::string_view s, int count);
std::string RightStr(std::string_view s, int count);
// Fill to `width` characters; a longer text is kept whole.
std::string PadLeft(std::string_view s, int width, char fill = ' ');
std::string PadRight(std::string_view s, int width, char fill = ' ');

// 'text' with inner quotes doubled.
std::string QuotedStr(std::string_view s);

// Splits at any of the delimiter characters, keeping empty pieces; nothing for an empty text.
std::vector<std::string> SplitString(std::string_view s, std::string_view delimiters);
// CR LF, LF or CR end a line; a last line without an end counts, a final line end adds nothing.
std::vector<std::string> SplitLines(std::string_view s);
std::string JoinLines(const std::vector<std::string>& lines, std::string_view separator = "\r\n");

// True when non-empty and every character is 0-9.
bool IsDigits(std::string_view s);
std::string OnlyDigits(std::string_view s);

// The original's Format: %s %d %u %x %f %n %e %g %m %%, with [-][width][.precision] and the
// current number settings. Raises EConvertError "Format 'x' invalid or incompatible with argument".
std::string Format(std::string_view format, std::initializer_list<Variant> args);
std::string Format(std::string_view format, const std::vector<Variant>& args);

// Windows-1252 <-> UTF-8. A character without a Windows-1252 form, and any invalid UTF-8 byte,
// becomes "?".
std::string Cp1252ToUtf8(std::string_view s);
std::string Utf8ToCp1252(std::string_view s);
// For text printers; a character without a code page 850 form becomes "?".
std::string Cp1252ToCp850(std::string_view s);

} // namespace plat
