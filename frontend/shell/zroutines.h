#pragma once
// Text, number and file-name routines shared by every part of the front end.
// Texts are 8-bit strings (Latin-1); positions are 1-based. Nothing here
// depends on the locale: the decimal separator is always the point.
#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>

#include <QString>

namespace zephlo {

// A set of delimiter characters for the word routines.
using CharSet = std::bitset<256>;
CharSet MakeCharSet(std::string_view chars);

// True when the text is a 32-bit integer (decimal with optional sign, or "$"
// and hexadecimal digits; leading and trailing blanks allowed). On failure the
// value is the 1-based position where reading stopped (0 for the empty text).
bool TextToLong(const std::string& text, int32_t& value);

// True when the whole text is a real number (leading blanks, optional sign,
// digits, optional "." and digits, optional exponent). On failure the value is
// the 1-based position of the offending character (1 for the empty text).
bool TextToReal(const std::string& text, long double& value);

std::string LongToText(int32_t value);

// Fixed-point text with the given decimals, halves rounded away from zero,
// right-aligned in a field of the given width (widened when too small).
std::string RealToText(int width, int decimals, long double value);

// Drops characters below code 33 at the end, then at the start.
std::string TrimBlanks(const std::string& text);

int CountWords(const std::string& text, const CharSet& delims);
// The n-th word (1-based), or empty when there are fewer words or n is 0.
std::string NthWord(int n, const std::string& text, const CharSet& delims);

// File-name parts. Delimiters are "\", "/", ":" and NUL.
bool FindExtDot(const std::string& name, uint16_t& position);
std::string ChangeExt(const std::string& name, const std::string& ext);
std::string GetExt(const std::string& name);
std::string StripExt(const std::string& name);
std::string FilePart(const std::string& path);
std::string DirPart(const std::string& path);

// The same routines on QString (texts of widgets, file names of the file
// system). The numbers read Latin-1 text; the file-name routines count
// characters, not bytes.
bool TextToLong(const QString& text, int32_t& value);
bool TextToReal(const QString& text, long double& value);
QString QRealToText(int width, int decimals, long double value);
QString TrimBlanks(const QString& text);
int CountWords(const QString& text, const CharSet& delims);
QString NthWord(int n, const QString& text, const CharSet& delims);
bool FindExtDot(const QString& name, uint16_t& position);
QString ChangeExt(const QString& name, const QString& ext);
QString GetExt(const QString& name);
QString StripExt(const QString& name);
QString FilePart(const QString& path);
QString DirPart(const QString& path);

}  // namespace zephlo
