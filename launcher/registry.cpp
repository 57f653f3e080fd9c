/*
 * Builds a map from case-folded key paths to their case-folded value names and string values. load
 * reads the file, converts UTF-16LE text to UTF-8 and passes the result to parse. parse walks the
 * text line by line, remembers the current "[key]" section, registers every ancestor of that key
 * and stores only quoted string values. Cursor holds a key path and appends subkeys, moving only
 * when the registry has the longer key.
 */
#include "launcher/registry.h"

#include "common/errors.h"
#include "common/paths.h"

#include <sstream>

namespace zephlo {

namespace {

// UTF-16LE (with byte-order mark) to UTF-8; other text is taken as it is.
std::string to_utf8(const std::string& raw) {
    // Without the FF FE byte-order mark the bytes are returned unchanged; with it, decoding starts
    // at byte 2, so the mark itself is skipped.
    if (raw.size() < 2 || static_cast<unsigned char>(raw[0]) != 0xFF || static_cast<unsigned char>(raw[1]) != 0xFE)
        return raw;
    std::string out;
    // An odd trailing byte is dropped.
    for (size_t p = 2; p + 1 < raw.size(); p += 2) {
        unsigned code = static_cast<unsigned char>(raw[p]) | (static_cast<unsigned char>(raw[p + 1]) << 8);
        // Example: D83D followed by DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A high
        // surrogate with no low surrogate after it is encoded as it stands.
        if (code >= 0xD800 && code <= 0xDBFF && p + 3 < raw.size()) {
            const unsigned low = static_cast<unsigned char>(raw[p + 2]) | (static_cast<unsigned char>(raw[p + 3]) << 8);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                p += 2;
            }
        }
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    return out;
}

// Reads a quoted .reg string starting at pos (on the opening quote); returns
// the unescaped text and moves pos behind the closing quote.
bool read_quoted(const std::string& line, size_t& pos, std::string& text) {
    if (pos >= line.size() || line[pos] != '"') return false;
    text.clear();
    for (++pos; pos < line.size(); ++pos) {
        const char c = line[pos];
        if (c == '\\' && pos + 1 < line.size()) {
            text += line[++pos];
        } else if (c == '"') {
            ++pos;
            return true;
        } else {
            text += c;
        }
    }
    // With no closing quote the result is false, and the caller skips the line.
    return false;
}

}  // namespace

// Lowercases only ASCII letters and strips trailing backslashes, so "A\B\" and "a\b" match.
std::string Registry::fold(const std::string& text) {
    std::string out = text;
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    while (!out.empty() && out.back() == '\\') out.pop_back();
    return out;
}

void Registry::add_key(const std::string& key) {
    // Every parent of a key exists as well.
    std::string path = fold(key);
    while (!path.empty()) {
        // operator[] inserts an empty value map if the key is missing and keeps any existing
        // values.
        keys_[path];
        const size_t cut = path.rfind('\\');
        if (cut == std::string::npos) break;
        // Example: "HKCU\Software\Adobe" registers "hkcu\software\adobe", then "hkcu\software",
        // then "hkcu".
        path.resize(cut);
    }
}

Registry Registry::load(const std::string& path) {
    // Through the programs' one reader, which refuses a FIFO, socket or
    // device at once instead of waiting for a writer.
    std::string text;
    try {
        text = read_file(path);
    } catch (const FileError&) {
        return Registry();
    }
    return parse(to_utf8(text));
}

Registry Registry::parse(const std::string& text) {
    Registry reg;
    std::istringstream in(text);
    std::string line, key;
    bool deleted = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
        if (line.empty() || line[0] == ';') continue;
        if (line[0] == '[') {
            const size_t end = line.rfind(']');
            // Without a closing ']', the rest of the line is taken as the key.
            key = line.substr(1, end == std::string::npos ? std::string::npos : end - 1);
            deleted = !key.empty() && key[0] == '-';  // "[-KEY]" removes a key: not a key here
            if (!deleted) reg.add_key(key);
            continue;
        }
        // Value lines that come before any key, or that sit under a "[-KEY]" section, are ignored.
        if (key.empty() || deleted) continue;
        std::string name;
        size_t pos = 0;
        // @ names the default value, which has the empty name.
        if (line[0] == '@') {
            pos = 1;
        } else if (!read_quoted(line, pos, name)) {
            continue;
        }
        while (pos < line.size() && line[pos] == ' ') ++pos;
        if (pos >= line.size() || line[pos] != '=') continue;
        ++pos;
        while (pos < line.size() && line[pos] == ' ') ++pos;
        std::string value;
        // Example: "Path"="C:\\x" stores the name path with the value C:\x. A dword or hex value
        // fails here and the line is skipped.
        if (!read_quoted(line, pos, value)) continue;  // only string values are read
        // If a name appears again, the later value overwrites the earlier one.
        reg.keys_[fold(key)][fold(name)] = value;
    }
    return reg;
}

bool Registry::key_exists(const std::string& key) const { return keys_.count(fold(key)) != 0; }

std::optional<std::string> Registry::value(const std::string& key, const std::string& name) const {
    const auto k = keys_.find(fold(key));
    if (k == keys_.end()) return std::nullopt;
    const auto v = k->second.find(fold(name));
    if (v == k->second.end()) return std::nullopt;
    return v->second;
}

bool Registry::Cursor::open_key(const std::string& subkey) {
    const std::string next = current_ + "\\" + subkey;
    // On failure current_ stays as it was, so the next open_key continues from the last key found.
    if (!registry_.key_exists(next)) return false;
    current_ = next;
    return true;
}

bool Registry::Cursor::key_exists(const std::string& subkey) const {
    return registry_.key_exists(current_ + "\\" + subkey);
}

// An empty name reads the default (@) value.
std::optional<std::string> Registry::Cursor::read_string(const std::string& name) const {
    return registry_.value(current_, name);
}

}  // namespace zephlo
