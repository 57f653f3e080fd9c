/*
 * Reads and writes the front end's INI settings through IniFile. Reading starts from the defaults
 * for every absent key; writing changes only the pen width and the source colour.
 */
#include "shell/shell_settings.h"

#include "common/ini_file.h"

#include <filesystem>
#include <system_error>

namespace zephlo {

ShellSettings ReadShellSettings(const std::string& path) {
    ShellSettings s;
    const IniFile ini(path);
    s.LinienDicke = static_cast<int32_t>(ini.read_integer("KonfParameter", "PW", kDefaultLinienDicke));
    s.EmissionsFarbe = static_cast<int32_t>(ini.read_integer("KonfParameter", "EFarbe", kDefaultEmissionsFarbe));
    for (int k = 0; k < kHoehenFarbenAnzahl; ++k)
        s.HoehenFarben[k] = static_cast<int32_t>(
            ini.read_integer("Gebaeudehoehenfarben", "Level" + std::to_string(k + 1), kDefaultHoehenFarben[k]));
    return s;
}

void WriteShellSettings(const std::string& path, int32_t linienDicke, int32_t emissionsFarbe) {
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    std::error_code ec;
    // The error code is ignored here, so the write goes ahead even when creating the folder
    // failed.
    if (!folder.empty()) std::filesystem::create_directories(folder, ec);
    IniFile ini(path);
    ini.set_deferred(true);
    ini.write_integer("KonfParameter", "PW", linienDicke);
    ini.write_integer("KonfParameter", "EFarbe", emissionsFarbe);
    ini.update_file();
}

}  // namespace zephlo
