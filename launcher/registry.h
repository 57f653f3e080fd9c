#pragma once
// A read-only registry: keys and values read from a text file in the format
// regedit exports (".reg", "REGEDIT4" or "Windows Registry Editor Version
// 5.00", ANSI/UTF-8 or UTF-16LE with byte-order mark). Key paths and value
// names are matched without regard to case, as in the Windows registry.
#include <map>
#include <optional>
#include <string>

namespace zephlo {

class Registry {
public:
    Registry() = default;
    // Loads a .reg file; a missing or unreadable file (a folder, a FIFO, a
    // socket or a device among them, refused without waiting) gives an empty
    // registry.
    static Registry load(const std::string& path);
    // Parses the text of a .reg file (UTF-8 after any conversion).
    static Registry parse(const std::string& text);

    // A key path below a root, e.g. "HKEY_CLASSES_ROOT\Software\Adobe".
    bool key_exists(const std::string& key) const;
    // Value of a key; the default value has the empty name.
    std::optional<std::string> value(const std::string& key, const std::string& name) const;

    // A cursor over the registry with the semantics of opening subkeys one by
    // one relative to the key opened before (without creating any).
    class Cursor {
    public:
        Cursor(const Registry& registry, std::string root) : registry_(registry), current_(std::move(root)) {}
        // Opens a subkey of the current key; on failure the current key stays.
        bool open_key(const std::string& subkey);
        bool key_exists(const std::string& subkey) const;
        std::optional<std::string> read_string(const std::string& name) const;

    private:
        const Registry& registry_;
        std::string current_;
    };

private:
    static std::string fold(const std::string& text);
    void add_key(const std::string& key);
    std::map<std::string, std::map<std::string, std::string>> keys_;  // folded key -> folded name -> value
};

}  // namespace zephlo
