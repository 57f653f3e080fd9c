// Files of the result graphics: configuration and geometry files, wind and
// concentration level files of the converters, and colour-scale files
// (".LUT"). Each input is opened in a graphics window (offscreen) as the
// window opens a result after the converter has run; the window paints the
// lowest level, steps one level up, paints again and is closed (which
// deletes the converter's files).
//
// Role byte r % 5: 0 a configuration opened as such, 1 the geometry file of a
// concentration result, 2 level file 0 of a wind result, 3 level file 0 of a
// concentration result, 4 a colour-scale file used for a concentration result.
#include <cstdint>
#include <exception>
#include <filesystem>
#include <memory>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include "graphics/graphun.h"
#include "graphics/lut.h"
#include "graphics/result_files.h"
#include "harness.h"
#include "shell/main_window.h"
#include "shell/scripted_dialogs.h"
#include "tools/cslice32.h"
#include "tools/wslice32.h"

namespace {

fuzz::Baseline g_base;

void paint(zephlo::TGraphDLG& w) {
    QImage image(640, 480, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    w.PaintBox1Paint(p);
}

// What ErgebnisOeffnen does after the converter has run, for a geometry file
// and level file 0 of base name `basis` (empty for a configuration).
bool open(zephlo::TGraphDLG& w, const std::string& file, const std::string& ext, const std::string& basis,
          const std::string* lut) {
    zephlo::TGraphDaten& d = w.Daten;
    d.Dateiname = fuzz::program_folder() + "/" + file;
    d.Erweiterung = ext;
    // The window names the converter's files before it reads them.
    if (ext == ".ZWU") w.BasisU = QString::fromStdString(basis);
    if (ext == ".ZWK") w.BasisK = QString::fromStdString(basis);
    const zephlo::KonfigurationGelesen r = zephlo::LiesKonfiguration(file, d);
    if (!r.fehler.empty()) return false;
    if (ext == ".ZWU") {
        zephlo::LiesWindfeld(zephlo::LevelDateiName(basis, 0), d, d.WMin, d.WMax);
        d.AktLUT = zephlo::WSkala(zephlo::DefaultLUT(), d.WMin, d.WMax);
        d.Dateiart = 2;
        d.WindDa = true;
        w.Anzeige.PfeileZeigen = true;
    } else if (ext == ".ZWK") {
        zephlo::LiesKonzentration(zephlo::LevelDateiName(basis, 0), d, d.WertMax);
        const zephlo::TLUT vorlage = lut ? zephlo::LoadLUTFile(*lut, "LUT") : zephlo::DefaultLUT();
        d.AktLUT = zephlo::KonzentrationsSkala(vorlage, d.WertMax);
        d.Dateiart = 3;
    } else {
        d.Dateiart = 1;
    }
    zephlo::NormiereKoordinaten(d);
    w.HheresLevel1->setEnabled(d.nz > 1);
    w.Einpassen();
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QApplication(*argc, *argv);
    zephlo::PrgDir = QString::fromStdString(fuzz::program_folder());
    zephlo::SetDialogs(std::make_unique<zephlo::ScriptedDialogs>());
    g_base.add("EIN/strasse.inp", fuzz::delivered("strasse.inp"));
    g_base.add("EIN/klein.inp", fuzz::small_configuration());
    // Geometry and level files of the converters for the small results.
    fuzz::make_small_results();
    fuzz::write_file("~CSLICEO.~IN", "AUS/klein.zwk\nkonz.~in\n.\nkonz\n-1\n");
    zephlo::tools::cslice32_main();
    fuzz::write_file("~WSLICEV.~IN", "AUS/klein.zwu\n.\nwind\n");
    zephlo::tools::wslice32_main();
    for (const auto& e : std::filesystem::directory_iterator(fuzz::program_folder())) {
        const std::string name = e.path().filename().string();
        if (name.rfind("konz.~", 0) == 0 || name.rfind("wind.~", 0) == 0) g_base.add(name, fuzz::read_file(name));
    }
    zephlo::TLUT lut = zephlo::DefaultLUT();
    zephlo::SaveLUTFile(fuzz::program_folder() + "/seed.lut", "LUT", lut, lut.AnzahlStufen);
    g_base.add("seed.lut", fuzz::read_file("seed.lut"));

    if (fuzz::seeds_wanted()) {
        fuzz::write_seed("configuration-strasse", 0, fuzz::delivered("strasse.inp"));
        fuzz::write_seed("configuration-quellen", 0, fuzz::delivered("quellen.inp"));
        fuzz::write_seed("geometry-concentration", 1, g_base.get("konz.~in"));
        fuzz::write_seed("geometry-wind", 1, g_base.get("wind.~in"));
        fuzz::write_seed("level-wind", 2, g_base.get("wind.~00"));
        fuzz::write_seed("level-wind-1", 2, g_base.get("wind.~01"));
        fuzz::write_seed("level-concentration", 3, g_base.get("konz.~00"));
        fuzz::write_seed("level-concentration-1", 3, g_base.get("konz.~01"));
        fuzz::write_seed("lut", 4, g_base.get("seed.lut"));
        fuzz::finish_seeds();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzz::Input in = fuzz::split_input(data, size, 5);
    g_base.restore();
    auto w = std::make_unique<zephlo::TGraphDLG>();
    w->resize(640, 480);
    try {
        bool opened = false;
        switch (in.role) {
            case 0:
                fuzz::write_file("fz.inp", in.file);
                opened = open(*w, "fz.inp", ".inp", "", nullptr);
                break;
            case 1:
                fuzz::write_file("konz.~in", in.file);
                opened = open(*w, "konz.~in", ".ZWK", "konz", nullptr);
                break;
            case 2:
                fuzz::write_file("wind.~00", in.file);
                opened = open(*w, "wind.~in", ".ZWU", "wind", nullptr);
                break;
            case 3:
                fuzz::write_file("konz.~00", in.file);
                opened = open(*w, "konz.~in", ".ZWK", "konz", nullptr);
                break;
            default: {
                fuzz::write_file("fz.lut", in.file);
                const std::string lut = "fz.lut";
                opened = open(*w, "konz.~in", ".ZWK", "konz", &lut);
                break;
            }
        }
        if (opened) {
            paint(*w);
            w->HheresLevel1Click();
            paint(*w);
        }
    } catch (const std::exception&) {
        // A refused file closes the window with its message.
    }
    return 0;
}
