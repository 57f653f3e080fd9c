#pragma once
// INI profile files with the semantics of the Windows profile services:
// sections and keys are matched without regard to case, values are kept
// exactly as written after the "=" (no quoting, no escaping, no trimming
// of the value beyond what the profile services do), and every other line
// of the file is kept when a key is written. Files are Latin-1 text.
#include <string>
#include <vector>

namespace zephlo {

class IniFile {
public:
    // Loads the file if it exists (any case); a missing file is empty.
    explicit IniFile(std::string path);

    std::string read_string(const std::string& section, const std::string& key,
                            const std::string& def) const;
    long read_integer(const std::string& section, const std::string& key, long def) const;
    bool read_bool(const std::string& section, const std::string& key, bool def) const;
    bool section_exists(const std::string& section) const;
    bool value_exists(const std::string& section, const std::string& key) const;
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

private:
    std::string path_;
    std::vector<std::string> lines_;
    bool deferred_ = false;
};

}  // namespace zephlo
