/*
 * Loads and stores the statistics dialog's settings in the ini section kSektion, with
 * TStatEinstellungen as the only carrier between dialog and file. LeseStatEinstellungen fills
 * every field from its key or a default. SchreibeStatEinstellungen writes the fields back, and
 * LeseRechneInGebaeuden reads the one key the writer leaves alone. Texts travel as Latin-1, and
 * the time-function numbers as fixed-point text with a point.
 */
#include "statistics/stat_einstellungen.h"

#include "common/ini_file.h"
#include "shell/platform.h"
#include "shell/zroutines.h"

#include <QDir>
#include <QFileInfo>

namespace zephlo::statistik {

namespace {
const char* const kSektion = "StKennDLG";

// Width 0 lets RealToText widen the field and the blanks go, so 25/168 is stored as "0.14881".
std::string Fest5(long double v) { return TrimBlanks(RealToText(0, 5, v)); }
}  // namespace

TStatEinstellungen LeseStatEinstellungen(const QString& datei, const QString& prgDir) {
    const IniFile ini(ToPath(datei));
    // Keys and values are Latin-1 in the file and are converted to QString both ways.
    auto text = [&ini](const char* key, const QString& def) { return L1(ini.read_string(kSektion, key, ToL1(def))); };
    auto zahl = [&ini](const std::string& key, long double def) {
        long double v = 0;
        // The default "x" is not a number, so a missing key and a value that does not read both
        // give def.
        return TextToReal(ini.read_string(kSektion, key, "x"), v) ? v : def;
    };
    TStatEinstellungen e;
    e.LOGEdit = text("LOGEdit", prgDir + QStringLiteral("/ein/stroem.log"));
    e.OUTEdit = text("OUTEdit", prgDir + QStringLiteral("/AUS/neu.skw"));
    e.IndexEdit = text("IndexEdit", prgDir + QStringLiteral("/EIN/neu.ind"));
    e.WndEdit = text("WndEdit", prgDir + QStringLiteral("/EIN/vdi-bsp.wnd"));
    e.Edit1 = text("Edit1", QStringLiteral("3.8"));
    e.Edit2 = text("Edit2", QStringLiteral("0.35"));
    e.Edit5 = text("Edit5", QStringLiteral("0"));
    e.Edit3 = text("Edit3", QStringLiteral("10"));
    e.Edit4 = text("Edit4", QStringLiteral("40"));
    for (int k = 0; k < kZeitscheiben; ++k) {
        auto& s = e.Zeit.s[static_cast<size_t>(k)];
        s.f = zahl("Konz" + std::to_string(k + 1), 1.0L);
        // Slices 1 to 4 default to 25/168, later slices to 68/168.
        s.h = zahl("Hfkt" + std::to_string(k + 1), k < 4 ? 25.0L / 168.0L : 68.0L / 168.0L);
    }
    e.Level = static_cast<int>(ini.read_integer(kSektion, "Level", 1));
    e.xmin = static_cast<int>(ini.read_integer(kSektion, "xmin", 1));
    e.xmax = static_cast<int>(ini.read_integer(kSektion, "xmax", 999));
    e.ymin = static_cast<int>(ini.read_integer(kSektion, "ymin", 1));
    e.ymax = static_cast<int>(ini.read_integer(kSektion, "ymax", 999));
    e.xalle = ini.read_bool(kSektion, "xalle", true);
    e.yalle = ini.read_bool(kSektion, "yalle", true);
    e.ausDatei = ini.read_bool(kSektion, "ausDatei", false);
    e.Perzentil = static_cast<int>(ini.read_integer(kSektion, "Perzentil", 98));
    return e;
}

void SchreibeStatEinstellungen(const QString& datei, const TStatEinstellungen& e) {
    // Creates the folder of the settings file first, so the file can be created where no folder
    // exists yet.
    QDir().mkpath(QFileInfo(datei).absolutePath());
    IniFile ini(ToPath(datei));
    // Switched on before the first write; the writes reach the file through update_file at the
    // end.
    ini.set_deferred(true);
    // The file names as the file's Latin-1 text, so that they read back as
    // entered (a name Latin-1 cannot hold is refused, not stored as "?").
    ini.write_string(kSektion, "LOGEdit", DateiText(e.LOGEdit));
    ini.write_string(kSektion, "OUTEdit", DateiText(e.OUTEdit));
    ini.write_string(kSektion, "IndexEdit", DateiText(e.IndexEdit));
    ini.write_string(kSektion, "WndEdit", DateiText(e.WndEdit));
    ini.write_string(kSektion, "Edit1", ToL1(e.Edit1));
    ini.write_string(kSektion, "Edit2", ToL1(e.Edit2));
    ini.write_string(kSektion, "Edit5", ToL1(e.Edit5));
    ini.write_string(kSektion, "Edit3", ToL1(e.Edit3));
    ini.write_string(kSektion, "Edit4", ToL1(e.Edit4));
    // Written with 5 decimals by Fest5 so that TextToReal in LeseStatEinstellungen reads them
    // back.
    for (int k = 0; k < kZeitscheiben; ++k)
        ini.write_string(kSektion, "Konz" + std::to_string(k + 1), Fest5(e.Zeit.s[static_cast<size_t>(k)].f));
    for (int k = 0; k < kZeitscheiben; ++k)
        ini.write_string(kSektion, "Hfkt" + std::to_string(k + 1), Fest5(e.Zeit.s[static_cast<size_t>(k)].h));
    ini.write_integer(kSektion, "Level", e.Level);
    ini.write_integer(kSektion, "xmin", e.xmin);
    ini.write_integer(kSektion, "xmax", e.xmax);
    ini.write_integer(kSektion, "ymin", e.ymin);
    ini.write_integer(kSektion, "ymax", e.ymax);
    ini.write_bool(kSektion, "xalle", e.xalle);
    ini.write_bool(kSektion, "yalle", e.yalle);
    ini.write_bool(kSektion, "ausDatei", e.ausDatei);
    ini.write_integer(kSektion, "Perzentil", e.Perzentil);
    // Written here but not read by LeseStatEinstellungen.
    ini.write_bool(kSektion, "VerkehrserzeuteTurbulenz", e.VerkehrserzeuteTurbulenz);
    ini.update_file();
}

bool LeseRechneInGebaeuden(const QString& datei) {
    // A separate read because SchreibeStatEinstellungen never writes this key; a missing key gives
    // false.
    return IniFile(ToPath(datei)).read_bool(kSektion, "RechneInGebaeuden", false);
}

}  // namespace zephlo::statistik
