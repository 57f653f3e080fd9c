#pragma once
// INI profile files with the semantics of the Windows profile services:
// sections and keys are matched without regard to case, values are kept
// exactly as written after the "=" (no quoting, no escaping, no trimming
// of the value beyond what the profile services do), and every other line
// of the file is kept when a key is written. Files are Latin-1 text.
//
// Details: a section line starts with "[" (after blanks) and names the text up
// to "]"; a key line is any other line with an "=" that does not start with
// ";"; key and value are the texts before and after the first "=", blanks at
// both ends trimmed. The first section and the first key of a name count. A
// new key goes after the last non-empty line of its section, a new section to
// the end of the file. CR LF, LF and a lone CR are read as line ends; written
// lines end as the first line of the file read (CR LF for a new file).
// Bytes pass through unchanged. A file that exists but cannot be read (a
// folder of that name included) reads as empty and is never overwritten:
// writing it throws FileError; read_error() tells why it could not be read.
#include <string>
#include <vector>

namespace zephlo {

class IniFile {
public:
    // Loads the file if it exists (any case); a missing file is empty.
    explicit IniFile(std::string path);

    std::string read_string(const std::string& section, const std::string& key,
                            const std::string& def) const;
    // A leading integer of the value (decimal, or hexadecimal after "0x"),
    // otherwise def.
    long read_integer(const std::string& section, const std::string& key, long def) const;
    // read_integer(..., def ? 1 : 0) != 0: "0" is false, other integers true.
    bool read_bool(const std::string& section, const std::string& key, bool def) const;
    // True when the section holds at least one key.
    bool section_exists(const std::string& section) const;
    bool value_exists(const std::string& section, const std::string& key) const;
    // The 1-based line of the file that holds the key (the one read_string
    // reads), 0 when there is none.
    int key_line_number(const std::string& section, const std::string& key) const;
    // When the file exists but could not be read: the German message of the
    // read error ("Die Datei ... kann nicht gelesen werden: <Grund>."), as
    // read_file gives it; empty when it was read or does not exist.
    const std::string& read_error() const { return load_error_german_; }
    std::vector<std::string> read_section(const std::string& section) const;  // key names
    std::vector<std::string> read_sections() const;

    // Each write changes the file on disk at once (atomically), as the profile
    // services do; throws FileError when it cannot be written.
    void write_string(const std::string& section, const std::string& key, const std::string& value);
    void write_integer(const std::string& section, const std::string& key, long value);
    void write_bool(const std::string& section, const std::string& key, bool value);
    void erase_section(const std::string& section);
    void delete_key(const std::string& section, const std::string& key);

    // Writes the file atomically; throws FileError.
    void update_file();
    // With deferred writing, writes only change memory until update_file().
    void set_deferred(bool deferred) { deferred_ = deferred; }
    const std::string& path() const { return path_; }
    // Reads the file again, dropping changes not yet written.
    void reload();

private:
    std::string path_;
    std::vector<std::string> lines_;
    bool deferred_ = false;
    bool load_failed_ = false;
    std::string load_error_;
    std::string load_error_german_;
    std::string eol_ = "\r\n";
    int find_section(const std::string& section) const;  // header line or -1
    int section_end(int header) const;                    // line after the section
    int find_key(int header, const std::string& key) const;
    void changed();
};

}  // namespace zephlo
