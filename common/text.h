#pragma once
// Text helpers shared by the front end and the tools. Files of the system are
// Latin-1 bytes; the desktop and the file system use UTF-8.
#include <string>
#include <string_view>

namespace zephlo {

// Latin-1 bytes to UTF-8.
std::string latin1_to_utf8(std::string_view text);
// UTF-8 to Latin-1 bytes; characters outside Latin-1 and malformed sequences
// become '?'.
std::string utf8_to_latin1(std::string_view text);

// True when the bytes are well-formed UTF-8 (no overlong forms, no
// surrogates, nothing above U+10FFFF). Plain ASCII is valid UTF-8.
bool is_valid_utf8(std::string_view text);

// True when every character of the UTF-8 text lies in Latin-1 (and the text
// is well-formed).
bool fits_latin1(std::string_view utf8);

// Names inside files are Latin-1 text; names on disk are UTF-8. Every name
// read from a file becomes a path through path_from_file_text, and every path
// written into a file goes through file_text_from_path, which fails (returns
// false and leaves `out` alone) when the path holds a character Latin-1
// cannot carry or is not well-formed UTF-8.
std::string path_from_file_text(std::string_view latin1);
bool file_text_from_path(std::string_view utf8_path, std::string& out);

// Hand-edited lists (job lists): the bytes are taken as UTF-8 when they are
// valid UTF-8, otherwise as Latin-1. The result is UTF-8.
std::string list_bytes_to_utf8(std::string_view bytes);

// Case folding of Latin-1 bytes: A-Z and the accented capitals (except the
// multiplication sign) map to their small letters; other bytes stay.
char latin1_lower(char c);
char latin1_upper(char c);
std::string to_lower_latin1(std::string_view text);
std::string to_upper_latin1(std::string_view text);

// Compares Latin-1 texts without regard to case: <0, 0 or >0.
int compare_nocase(std::string_view a, std::string_view b);
bool equals_nocase(std::string_view a, std::string_view b);

// Compares UTF-8 texts (file names) without regard to case: ASCII letters
// and the letters of the Latin-1 range are folded.
bool equals_nocase_utf8(std::string_view a, std::string_view b);

// A text read from a file (Latin-1) quoted for a message: at most 40
// characters in single quotes, "..." after a cut, as UTF-8; control bytes
// (C0 with NUL, DEL, C1) are shown as \xNN, so that the message holds no NUL
// that would cut it where it is passed on as a C string (what()).
std::string quote_found(std::string_view latin1);

// Text for the console and for messages: well-formed UTF-8 passes; control
// characters (C0, DEL, C1) and bytes that are not part of well-formed UTF-8
// are shown as \xNN, so a name never prints raw control bytes.
std::string console_text(std::string_view text);

// A single-precision number as message text: the shortest form that reads
// back to the same value ("0.1", "-0", "1e+38"); "NaN", "Infinity" and
// "-Infinity" for values that are not finite.
std::string float_text(float value);

// A name that a file carries in a field of its own, such as the
// configuration name of a result: without control bytes (0x00 to 0x1f: NUL,
// BEL, tab, line feed, CR, ESC, ...), which would cut a message or log line
// that shows the name (NUL) or steer the terminal it is printed on. Blanks,
// DEL and bytes from 0x80 up (Latin-1 letters, 0xff the letter y with
// diaeresis) may be part of it: a configuration prefix holds whatever the
// control file carries from the blank up. The empty name passes.
bool is_name_text(std::string_view latin1);

// A name that a file carries as one word, such as a substance name: not
// empty, name text (is_name_text), and without blanks and DEL (0x7f). The
// readers of the result graphics split lines at blanks and every byte below
// them, so such a name stays one field of its line. Bytes from 0x80 up
// (Latin-1 letters) may be part of it.
bool is_single_word(std::string_view latin1);

// The decimal number a single-precision value was read from, with its point
// moved `shift` places (times 10^shift), as the nearest double: the shortest
// decimal that reads back as `value`, which is the text itself for every
// decimal of up to 6 significant digits. Moving the point in the decimal
// rounds nowhere, so decimal_value(0.104f, 2) == decimal_value(10.4f, 0)
// (0.01f * 10.4f lies below 0.104f), and decimals that differ give doubles
// that differ, in the same order. Not finite: value as it is.
double decimal_value(float value, int shift = 0);
// Text of that number in its shortest form, e.g. "0.104" for 10.4f moved by
// -2 places; float_text for values that are not finite.
std::string decimal_text(float value, int shift = 0);

// True when the decimal number `high` was read from lies at least the decimal
// of `step` above that of `low` (each the shortest decimal, as decimal_value
// takes it), computed exactly in decimal: the decimals 0.002 and 0.003 lie
// 0.001 apart, though 0.003f - 0.002f is below 0.001f. False when a value is
// not finite.
bool decimal_difference_at_least(float low, float high, float step);

// Strips blanks and tabs (and a CR) at both ends.
std::string trim_blanks(std::string_view text);

}  // namespace zephlo
