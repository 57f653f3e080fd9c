#pragma once
// The front end's own settings file "Zephlo.ini": pen width and source colour
// of the configuration editor and the building colours by top level.
// Colours are stored as red + 256 * green + 65536 * blue.
#include <array>
#include <cstdint>
#include <string>

#include <QColor>

namespace zephlo {

constexpr int kHoehenFarbenAnzahl = 14;
constexpr std::array<int32_t, kHoehenFarbenAnzahl> kDefaultHoehenFarben = {
    255, 65280, 16711680, 32896, 32768, 8388608, 8421376,
    15531904, 8403200, 16646407, 16711820, 16711935, 4194432, 255};
constexpr int kDefaultLinienDicke = 1;
constexpr int32_t kDefaultEmissionsFarbe = 32768;

struct ShellSettings {
    int32_t LinienDicke = kDefaultLinienDicke;
    int32_t EmissionsFarbe = kDefaultEmissionsFarbe;
    std::array<int32_t, kHoehenFarbenAnzahl> HoehenFarben = kDefaultHoehenFarben;
};

// Reads the settings; a missing file or key gives the default.
ShellSettings ReadShellSettings(const std::string& path);
// Writes "PW" and "EFarbe" of "KonfParameter" (creating the file and its
// folder when needed); other lines of the file stay. Throws FileError.
void WriteShellSettings(const std::string& path, int32_t linienDicke, int32_t emissionsFarbe);

inline QColor ColorFromTColor(int32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
inline int32_t TColorFromColor(const QColor& c) { return c.red() + 256 * c.green() + 65536 * c.blue(); }

}  // namespace zephlo
