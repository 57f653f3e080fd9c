/*
 * Converts between text and numbers and splits texts into words and file names into folder, name
 * and extension. The two readers report success by their return value and, on failure, put the
 * 1-based position of the refused character into value instead of a number. The formatter rounds
 * half away from zero on exact decimal digits and pads on the left. The word and file-name
 * routines are templates written once and instantiated for std::string and for the UTF-32 form of
 * a QString, which the QString overloads convert to and back.
 */
#include "shell/zroutines.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>
#include <type_traits>

#include <QString>

namespace zephlo {

// Indexed through unsigned char, so bytes above 127 land in 128 to 255 and not at a negative
// index.
CharSet MakeCharSet(std::string_view chars) {
    CharSet set;
    for (char c : chars) set.set(static_cast<unsigned char>(c));
    return set;
}

// On failure value is 0 for empty text, 1 for all-blank text, else the 1-based position of the bad
// character in the text with trailing blanks removed (leading blanks counted).
bool TextToLong(const std::string& text, int32_t& value) {
    if (text.empty()) {
        value = 0;
        return false;
    }
    std::string s = text;
    while (!s.empty() && s.back() == ' ') s.pop_back();
    size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    if (i == s.size()) {
        value = 1;
        return false;
    }
    auto fail = [&value](size_t index) {
        value = static_cast<int32_t>(index + 1);
        return false;
    };
    int64_t acc = 0;
    // A leading '$' reads hexadecimal without a sign: "$FF" gives 255, and "$" alone fails with
    // value 2.
    if (s[i] == '$') {
        ++i;
        if (i == s.size()) return fail(i);
        for (; i < s.size(); ++i) {
            const char c = s[i];
            int digit;
            if (c >= '0' && c <= '9') digit = c - '0';
            else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
            else return fail(i);
            acc = acc * 16 + digit;
            // acc is 64-bit, so the check sees the overflow before it wraps: "$80000000" fails at
            // its last digit, value 9.
            if (acc > INT32_MAX) return fail(i);
        }
        value = static_cast<int32_t>(acc);
        return true;
    }
    bool negative = false;
    if (s[i] == '+' || s[i] == '-') {
        negative = s[i] == '-';
        ++i;
    }
    if (i == s.size()) return fail(i);
    // One more is allowed for a minus sign, so "-2147483648" reads while "2147483648" fails.
    const int64_t limit = negative ? int64_t{INT32_MAX} + 1 : int64_t{INT32_MAX};
    for (; i < s.size(); ++i) {
        const char c = s[i];
        if (c < '0' || c > '9') return fail(i);
        acc = acc * 10 + (c - '0');
        if (acc > limit) return fail(i);
    }
    // For acc 2147483648 the negation is exactly INT32_MIN, so the cast keeps it.
    value = static_cast<int32_t>(negative ? -acc : acc);
    return true;
}

// Leading blanks are skipped but any trailing character, a blank too, fails. Digits may stand on
// either side of the dot (".5" and "5." read, "." does not). Example: " 1.5e3x" stops at index 6,
// so value becomes 7.
bool TextToReal(const std::string& text, long double& value) {
    const size_t n = text.size();
    auto fail = [&value](size_t index) {
        value = static_cast<long double>(index + 1);
        return false;
    };
    if (n == 0) return fail(0);
    auto digit = [&](size_t k) { return k < n && text[k] >= '0' && text[k] <= '9'; };
    size_t i = 0;
    while (i < n && text[i] == ' ') ++i;
    const size_t start = i;
    if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
    size_t digits = 0;
    while (digit(i)) { ++i; ++digits; }
    if (i < n && text[i] == '.') {
        ++i;
        while (digit(i)) { ++i; ++digits; }
    }
    // No digit before the exponent: "e5" and "-" fail here.
    if (digits == 0) return fail(i);
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
        if (!digit(i)) return fail(i);
        while (digit(i)) ++i;
    }
    if (i != n) return fail(i);
    // from_chars takes no leading "+".
    const char* first = text.data() + start;
    if (*first == '+') ++first;
    long double parsed = 0;
    auto [ptr, ec] = std::from_chars(first, text.data() + n, parsed, std::chars_format::general);
    // The grammar was already checked, so this fails mainly when from_chars reports the number out
    // of range; value is then the position of the number's first character.
    if (ec != std::errc() || ptr != text.data() + n) return fail(start);
    value = parsed;
    return true;
}

std::string LongToText(int32_t value) { return std::to_string(value); }

// width and decimals are clamped to 0 to 255; width only pads with blanks on the left and never
// cuts a longer result.
std::string RealToText(int width, int decimals, long double value) {
    width = std::clamp(width, 0, 255);
    decimals = std::clamp(decimals, 0, 255);
    std::string text;
    if (std::isnan(value)) {
        text = "NAN";
    } else if (std::isinf(value)) {
        text = value < 0 ? "-INF" : "+INF";
    } else {
        const bool negative = std::signbit(value);
        const long double magnitude = std::fabs(value);
        // Enough fractional digits for the exact binary value, so that the
        // rounding below sees the true digits (long double has 64 mantissa bits).
        int exponent = 0;
        std::frexp(magnitude, &exponent);
        // A long double is a 64-bit mantissa times 2 to the power (exponent minus 64), so 64 minus
        // exponent fractional digits print it exactly; precision keeps at least one digit past
        // decimals for the rounding test.
        const int exact_digits = std::max(0, 64 - exponent);
        const int precision = std::max(decimals + 1, exact_digits);
        // The 5000 extra characters hold the integer digits, which reach 4933 for the largest long
        // double.
        std::string digits(static_cast<size_t>(precision) + 5000, '\0');
        auto [end, ec] = std::to_chars(digits.data(), digits.data() + digits.size(), magnitude,
                                       std::chars_format::fixed, precision);
        digits.resize(ec == std::errc() ? static_cast<size_t>(end - digits.data()) : 0);
        const size_t dot = digits.find('.');
        std::string int_part = digits.substr(0, dot);
        std::string frac_part = dot == std::string::npos ? std::string() : digits.substr(dot + 1);
        // Rounds half away from zero on the exact digits: 0.25 with one decimal has frac "25…",
        // digit '5' at index 1, giving all "02" then "03" and the text "0.3".
        const bool round_up = frac_part.size() > static_cast<size_t>(decimals) &&
                              frac_part[static_cast<size_t>(decimals)] >= '5';
        frac_part.resize(static_cast<size_t>(decimals), '0');
        std::string all = int_part + frac_part;
        // The carry runs left through nines: 9.96 with one decimal gives all "99", then "00", then
        // "100" after the inserted 1, so the text is "10.0".
        if (round_up) {
            size_t k = all.size();
            while (k > 0) {
                --k;
                if (all[k] == '9') {
                    all[k] = '0';
                } else {
                    ++all[k];
                    break;
                }
                if (k == 0) {
                    all.insert(all.begin(), '1');
                    break;
                }
            }
        }
        const size_t int_len = all.size() - static_cast<size_t>(decimals);
        text = all.substr(0, int_len);
        if (decimals > 0) text += "." + all.substr(int_len);
        // A value that prints as all zeros gets no minus sign: -0.04 with one decimal gives "0.0".
        const bool all_zero = all.find_first_not_of('0') == std::string::npos;
        if (negative && !all_zero) text.insert(text.begin(), '-');
    }
    if (text.size() < static_cast<size_t>(width)) text.insert(0, static_cast<size_t>(width) - text.size(), ' ');
    return text;
}

namespace {

// The word and file-name routines work alike on 8-bit texts and on the
// UTF-32 form of a QString.
template <class S>
bool in_set(const CharSet& set, typename S::value_type c) {
    // Characters above 255, which only the UTF-32 form can hold, are never members of a set.
    const auto code = static_cast<uint32_t>(static_cast<std::make_unsigned_t<typename S::value_type>>(c));
    return code < 256 && set.test(code);
}

// Removes every character below code 33 at both ends, control characters and line ends as well as
// blanks.
template <class S>
S trim_blanks_t(const S& text) {
    size_t end = text.size();
    while (end > 0 && static_cast<uint32_t>(static_cast<std::make_unsigned_t<typename S::value_type>>(text[end - 1])) < 33) --end;
    size_t begin = 0;
    while (begin < end && static_cast<uint32_t>(static_cast<std::make_unsigned_t<typename S::value_type>>(text[begin])) < 33) ++begin;
    return text.substr(begin, end - begin);
}

// Runs of delimiters count as one separator and delimiters at either end give no empty word:
// "a,,b," with ',' as delimiter gives 2.
template <class S>
int count_words_t(const S& text, const CharSet& delims) {
    int count = 0;
    size_t i = 0;
    const size_t n = text.size();
    while (i < n) {
        while (i < n && in_set<S>(delims, text[i])) ++i;
        if (i < n) {
            ++count;
            while (i < n && !in_set<S>(delims, text[i])) ++i;
        }
    }
    return count;
}

// n counts from 1; n of 0 or less, or beyond the word count, gives an empty result.
template <class S>
S nth_word_t(int n, const S& text, const CharSet& delims) {
    if (n <= 0) return {};
    int count = 0;
    size_t i = 0;
    const size_t len = text.size();
    while (i < len) {
        while (i < len && in_set<S>(delims, text[i])) ++i;
        if (i < len) {
            ++count;
            const size_t begin = i;
            while (i < len && !in_set<S>(delims, text[i])) ++i;
            if (count == n) return text.substr(begin, i - begin);
        }
    }
    return {};
}

// The colon of a drive name and a NUL character also end a folder part.
template <class C>
bool is_path_delimiter(C c) { return c == C('\\') || c == C('/') || c == C(':') || c == C(0); }
template <class C>
bool is_folder_separator(C c) { return c == C('\\') || c == C('/'); }

template <class S>
size_t last_delimiter(const S& path) {
    for (size_t k = path.size(); k > 0; --k)
        if (is_path_delimiter(path[k - 1])) return k - 1;
    return S::npos;
}

// position is the index just past the last dot. A folder separator within 64 characters after that
// dot means the dot belongs to a folder name: "dir.d/file" gives false, with position still set.
template <class S>
bool find_ext_dot_t(const S& name, uint16_t& position) {
    using C = typename S::value_type;
    const size_t dot = name.rfind(C('.'));
    if (dot == S::npos) {
        position = 0;
        return false;
    }
    position = static_cast<uint16_t>(dot + 1);
    const size_t end = std::min(name.size(), dot + 1 + 64);
    for (size_t k = dot + 1; k < end; ++k)
        if (is_folder_separator(name[k])) return false;
    return true;
}

// ext is given without its dot: "a.txt" with "ini" gives "a.ini", and "dir.d/file" gives
// "dir.d/file.ini".
template <class S>
S change_ext_t(const S& name, const S& ext) {
    using C = typename S::value_type;
    uint16_t pos = 0;
    if (find_ext_dot_t(name, pos)) return name.substr(0, pos) + ext;
    return name + S(1, C('.')) + ext;
}

template <class S>
S get_ext_t(const S& name) {
    uint16_t pos = 0;
    // At most three characters are returned: "x.html" gives "htm".
    if (find_ext_dot_t(name, pos)) return name.substr(pos, 3);
    return {};
}

template <class S>
S strip_ext_t(const S& name) {
    uint16_t pos = 0;
    if (find_ext_dot_t(name, pos)) return name.substr(0, pos - 1u);
    return name;
}

template <class S>
S file_part_t(const S& path) {
    const size_t p = last_delimiter(path);
    if (p == S::npos) return path.substr(0, 64);
    return path.substr(p + 1, 64);
}

// A root separator is kept ("/x" gives "/"), and so is a drive's colon or the separator after it
// ("C:x" gives "C:", "C:\x" gives "C:\"); any other folder part loses its trailing separator
// ("a/b/c" gives "a/b").
template <class S>
S dir_part_t(const S& path) {
    using C = typename S::value_type;
    const size_t p = last_delimiter(path);
    if (p == S::npos) return {};
    if (p == 0) return path.substr(0, 1);
    if (path[p] == C(':')) return path.substr(0, p + 1);
    if (is_folder_separator(path[p]) && path[p - 1] == C(':')) return path.substr(0, p + 1);
    return path.substr(0, p);
}

// Through this form the QString routines count code points, so the 64 and 3 character limits and
// FindExtDot's position count code points and not UTF-16 units.
std::u32string u32(const QString& s) { return s.toStdU32String(); }
QString qs(const std::u32string& s) { return QString::fromStdU32String(s); }

}  // namespace

std::string TrimBlanks(const std::string& text) { return trim_blanks_t(text); }
int CountWords(const std::string& text, const CharSet& delims) { return count_words_t(text, delims); }
std::string NthWord(int n, const std::string& text, const CharSet& delims) { return nth_word_t(n, text, delims); }
bool FindExtDot(const std::string& name, uint16_t& position) { return find_ext_dot_t(name, position); }
std::string ChangeExt(const std::string& name, const std::string& ext) { return change_ext_t(name, ext); }
std::string GetExt(const std::string& name) { return get_ext_t(name); }
std::string StripExt(const std::string& name) { return strip_ext_t(name); }
std::string FilePart(const std::string& path) { return file_part_t(path); }
std::string DirPart(const std::string& path) { return dir_part_t(path); }

// The text passes through toLatin1, which turns a character outside Latin-1 into '?', so such a
// text fails to read.
bool TextToLong(const QString& text, int32_t& value) { return TextToLong(text.toLatin1().toStdString(), value); }
bool TextToReal(const QString& text, long double& value) { return TextToReal(text.toLatin1().toStdString(), value); }
QString QRealToText(int width, int decimals, long double value) {
    return QString::fromLatin1(RealToText(width, decimals, value));
}
QString TrimBlanks(const QString& text) { return qs(trim_blanks_t(u32(text))); }
int CountWords(const QString& text, const CharSet& delims) { return count_words_t(u32(text), delims); }
QString NthWord(int n, const QString& text, const CharSet& delims) { return qs(nth_word_t(n, u32(text), delims)); }
bool FindExtDot(const QString& name, uint16_t& position) { return find_ext_dot_t(u32(name), position); }
QString ChangeExt(const QString& name, const QString& ext) { return qs(change_ext_t(u32(name), u32(ext))); }
QString GetExt(const QString& name) { return qs(get_ext_t(u32(name))); }
QString StripExt(const QString& name) { return qs(strip_ext_t(u32(name))); }
QString FilePart(const QString& path) { return qs(file_part_t(u32(path))); }
QString DirPart(const QString& path) { return qs(dir_part_t(u32(path))); }

}  // namespace zephlo
