/*
 * Keeps an INI file in memory as its list of lines, read once on construction and again by reload.
 * Every lookup scans those lines for section headers and key lines, comparing trimmed names
 * without regard to case and taking the first match. Each edit changes the lines and then calls
 * changed(), which rewrites the whole file through write_file_atomic with the file's first line
 * end, unless deferred_ holds the writing back. A file that existed but could not be read keeps
 * its error, and every later write throws instead of replacing it.
 */
#include "common/ini_file.h"

#include <climits>

#include "common/errors.h"
#include "common/paths.h"
#include "common/text.h"

namespace zephlo {

namespace {

// Tab and CR count as blanks too, so a CR left at a line's end is trimmed away.
bool blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

size_t first_non_blank(const std::string& line) {
    size_t i = 0;
    while (i < line.size() && blank(line[i])) ++i;
    return i;
}

// A header without a closing "]" still counts; its name is the rest of the line, trimmed: "[ Abc "
// gives "Abc".
bool section_line(const std::string& line, std::string& name) {
    size_t i = first_non_blank(line);
    if (i >= line.size() || line[i] != '[') return false;
    size_t close = line.find(']', i + 1);
    name = trim_blanks(std::string_view(line).substr(i + 1, (close == std::string::npos ? line.size() : close) - i - 1));
    return true;
}

// The value is everything after the first "=", trimmed: "a = b=c" gives key "a" and value "b=c".
// Comment lines (";"), headers and lines without "=" or without a key are not key lines.
bool key_line(const std::string& line, std::string& key, std::string* value) {
    size_t i = first_non_blank(line);
    if (i >= line.size() || line[i] == '[' || line[i] == ';') return false;
    size_t eq = line.find('=', i);
    if (eq == std::string::npos) return false;
    key = trim_blanks(std::string_view(line).substr(i, eq - i));
    if (key.empty()) return false;
    if (value) *value = trim_blanks(std::string_view(line).substr(eq + 1));
    return true;
}

// Values and keys are single lines: line breaks would split them.
std::string one_line(std::string text) {
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    return text;
}

}  // namespace

IniFile::IniFile(std::string path) : path_(std::move(path)) { reload(); }

// A missing file is no error: it leaves no lines and CR LF as the line end for writing.
void IniFile::reload() {
    lines_.clear();
    load_failed_ = false;
    load_error_.clear();
    load_error_german_.clear();
    eol_ = "\r\n";
    // A folder of that name is a file that cannot be read (read_file says so).
    if (!file_exists(path_) && !directory_exists(path_)) return;
    std::string content;
    // A read failure is kept in English and German so that update_file can refuse to overwrite the
    // file.
    try {
        content = read_file(path_);
    } catch (const FileError& e) {
        load_failed_ = true;
        load_error_ = e.what();
        load_error_german_ = german_message(e);
        return;
    }
    // CR LF, LF and a lone CR all end a line; the first line end of the file
    // is the one that written lines get.
    size_t first = content.find_first_of("\r\n");
    // "a\r\nb" has its first end at the CR followed by LF, so written lines get "\r\n".
    if (first != std::string::npos) {
        if (content[first] == '\n') eol_ = "\n";
        else eol_ = (first + 1 < content.size() && content[first + 1] == '\n') ? "\r\n" : "\r";
    }
    // A final line end adds no empty line: "a\n" gives one line, while "a\n\nb" gives "a", "",
    // "b".
    size_t pos = 0;
    while (pos < content.size()) {
        const size_t end = content.find_first_of("\r\n", pos);
        if (end == std::string::npos) {
            lines_.emplace_back(content, pos);
            break;
        }
        lines_.emplace_back(content, pos, end - pos);
        pos = end + 1;
        // CR LF is one line end; without this step it would yield an extra empty line.
        if (content[end] == '\r' && pos < content.size() && content[pos] == '\n') ++pos;
    }
}

int IniFile::find_section(const std::string& section) const {
    std::string name;
    for (size_t i = 0; i < lines_.size(); ++i)
        if (section_line(lines_[i], name) && equals_nocase(name, trim_blanks(section)))
            return static_cast<int>(i);
    return -1;
}

// The index of the next header, or the line count when the section runs to the end of the file.
int IniFile::section_end(int header) const {
    std::string name;
    size_t i = static_cast<size_t>(header) + 1;
    while (i < lines_.size() && !section_line(lines_[i], name)) ++i;
    return static_cast<int>(i);
}

// A header of -1 gives -1, so callers can pass find_section's result straight on.
int IniFile::find_key(int header, const std::string& key) const {
    if (header < 0) return -1;
    std::string k;
    const std::string wanted = trim_blanks(key);
    int end = section_end(header);
    for (int i = header + 1; i < end; ++i)
        if (key_line(lines_[static_cast<size_t>(i)], k, nullptr) && equals_nocase(k, wanted)) return i;
    return -1;
}

// A key that is present with an empty value gives "", not def.
std::string IniFile::read_string(const std::string& section, const std::string& key,
                                 const std::string& def) const {
    int line = find_key(find_section(section), key);
    if (line < 0) return def;
    std::string k, v;
    key_line(lines_[static_cast<size_t>(line)], k, &v);
    return v;
}

// Reads an optional sign, an optional "0x", then digits up to the first other character, so
// "12abc" gives 12. No digits or overflow gives def.
long IniFile::read_integer(const std::string& section, const std::string& key, long def) const {
    int line = find_key(find_section(section), key);
    if (line < 0) return def;
    std::string k, s;
    key_line(lines_[static_cast<size_t>(line)], k, &s);
    size_t i = 0;
    bool neg = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) neg = s[i++] == '-';
    unsigned base = 10;
    // The "0x" prefix needs a character after it; "0x" alone reads the digit 0 and stops at "x",
    // giving 0.
    if (i + 2 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    unsigned long long acc = 0;
    size_t digits = 0;
    for (; i < s.size(); ++i, ++digits) {
        char c = s[i];
        unsigned d;
        if (c >= '0' && c <= '9') d = static_cast<unsigned>(c - '0');
        else if (base == 16 && c >= 'a' && c <= 'f') d = static_cast<unsigned>(c - 'a' + 10);
        else if (base == 16 && c >= 'A' && c <= 'F') d = static_cast<unsigned>(c - 'A' + 10);
        else break;
        // Magnitudes up to LONG_MAX + 1 are allowed so that LONG_MIN can be read when negative.
        if (acc > (static_cast<unsigned long long>(LONG_MAX) + 1ull) / base) return def;
        acc = acc * base + d;
        if (acc > static_cast<unsigned long long>(LONG_MAX) + 1ull) return def;
    }
    if (digits == 0) return def;
    // A positive LONG_MAX + 1 does not fit in long, so it gives def.
    if (!neg && acc > static_cast<unsigned long long>(LONG_MAX)) return def;
    return neg ? static_cast<long>(-static_cast<long long>(acc)) : static_cast<long>(acc);
}

// Any nonzero integer is true; text without digits, such as "yes", gives def.
bool IniFile::read_bool(const std::string& section, const std::string& key, bool def) const {
    return read_integer(section, key, def ? 1 : 0) != 0;
}

// A section that holds no key lines counts as absent.
bool IniFile::section_exists(const std::string& section) const {
    return !read_section(section).empty();
}

bool IniFile::value_exists(const std::string& section, const std::string& key) const {
    return find_key(find_section(section), key) >= 0;
}

// The line number counts from 1; 0 when the key is missing.
int IniFile::key_line_number(const std::string& section, const std::string& key) const {
    return find_key(find_section(section), key) + 1;
}

std::vector<std::string> IniFile::read_section(const std::string& section) const {
    std::vector<std::string> keys;
    int header = find_section(section);
    if (header < 0) return keys;
    int end = section_end(header);
    std::string k;
    for (int i = header + 1; i < end; ++i)
        if (key_line(lines_[static_cast<size_t>(i)], k, nullptr)) keys.push_back(k);
    return keys;
}

// Repeated sections are listed once, in the spelling of their first header.
std::vector<std::string> IniFile::read_sections() const {
    std::vector<std::string> names;
    std::string name;
    for (const std::string& line : lines_) {
        if (!section_line(line, name)) continue;
        bool seen = false;
        for (const std::string& n : names)
            if (equals_nocase(n, name)) seen = true;
        if (!seen) names.push_back(name);
    }
    return names;
}

// A missing section is appended at the end of the file with the key. An existing key keeps its old
// spelling and gets the new value.
void IniFile::write_string(const std::string& section, const std::string& key, const std::string& value) {
    const std::string sec = one_line(trim_blanks(section));
    const std::string k = one_line(trim_blanks(key));
    const std::string v = one_line(value);
    int header = find_section(sec);
    if (header < 0) {
        lines_.push_back("[" + sec + "]");
        lines_.push_back(k + "=" + v);
    } else {
        int line = find_key(header, k);
        if (line >= 0) {
            std::string old_key;
            key_line(lines_[static_cast<size_t>(line)], old_key, nullptr);
            lines_[static_cast<size_t>(line)] = old_key + "=" + v;
        } else {
            int end = section_end(header);
            // The new key goes after the section's last non-blank line, so blank lines that
            // separate it from the next section stay below it.
            int last = end - 1;  // after the last non-empty line of the section
            while (last > header && trim_blanks(lines_[static_cast<size_t>(last)]).empty()) --last;
            lines_.insert(lines_.begin() + last + 1, k + "=" + v);
        }
    }
    changed();
}

void IniFile::write_integer(const std::string& section, const std::string& key, long value) {
    write_string(section, key, std::to_string(value));
}

void IniFile::write_bool(const std::string& section, const std::string& key, bool value) {
    write_string(section, key, value ? "1" : "0");
}

void IniFile::erase_section(const std::string& section) {
    bool any = false;
    // find_section finds only the first header, so the loop repeats until every section of that
    // name is gone.
    for (int header = find_section(section); header >= 0; header = find_section(section)) {
        int end = section_end(header);
        lines_.erase(lines_.begin() + header, lines_.begin() + end);
        any = true;
    }
    if (any) changed();
}

// Only the first matching key in the first matching section is removed.
void IniFile::delete_key(const std::string& section, const std::string& key) {
    int line = find_key(find_section(section), key);
    if (line < 0) return;
    lines_.erase(lines_.begin() + line);
    changed();
}

// While deferred_ is set, edits stay in memory and the file is left unchanged.
void IniFile::changed() {
    if (!deferred_) update_file();
}

// Every line, the last included, ends with the line end taken from the file, and the file is
// replaced as a whole.
void IniFile::update_file() {
    if (load_failed_)
        throw FileError(load_error_ + " (the file is not overwritten)",
                        load_error_german_ + " Die Datei wird nicht überschrieben.");
    std::string content;
    for (const std::string& line : lines_) {
        content += line;
        content += eol_;
    }
    write_file_atomic(path_, content);
}

}  // namespace zephlo
