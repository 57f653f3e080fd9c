// Editor files as the configuration window reads them: configuration
// (".inp"), reference file (".REF"), building cadastre (".bln"), gridder
// form (".cux"), control points (".psg") and the gridder's answer
// ("~GEBKATA.INP"). Every input is opened in a configuration window
// (offscreen), which is then painted. A configuration that was read is saved
// and must open again; a ".cux" that was read is exported and must read back.
//
// Role byte r: r % 6 is the file (0 ".inp", 1 ".REF" of "strasse", 2 ".bln",
// 3 ".cux", 4 ".psg", 5 gridder answer; 1 to 5 with "strasse.inp" open);
// (r / 6) % 2 answers the question whether the cadastre's grid is taken
// (0 No, 1 Yes).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include "common/errors.h"
#include "editor/konf_file.h"
#include "editor/konf_georef.h"
#include "editor/konf_kataster.h"
#include "editor/konfdlg.h"
#include "harness.h"
#include "shell/main_window.h"
#include "shell/scripted_dialogs.h"

namespace {

fuzz::Baseline g_base;
zephlo::ScriptedDialogs* g_dialogs = nullptr;

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "==fuzz== %s\n", what.c_str());
    std::fflush(stderr);
    std::abort();
}

void paint(zephlo::TKonfDLG& w) {
    QImage image(640, 480, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    w.PaintTo(p);
}

std::unique_ptr<zephlo::TKonfDLG> window() {
    auto w = std::make_unique<zephlo::TKonfDLG>();
    w->resize(640, 480);
    return w;
}

QString in_folder(const char* name) { return QString::fromStdString(fuzz::program_folder() + "/" + name); }

// Saves the configuration of w and opens the saved file in a new window.
void save_and_reopen(zephlo::TKonfDLG& w) {
    const QString saved = in_folder("EIN/gesichert.inp");
    try {
        w.WriteKonfFile(saved);
    } catch (const std::exception&) {
        return;  // refusing to save is allowed
    }
    auto again = window();
    try {
        again->LoadKonf(saved);
    } catch (const std::exception& e) {
        fail(std::string("a saved configuration cannot be opened again: ") + e.what());
    }
}

// Exports the cadastre of w in the gridder's form and reads it back into a copy.
void export_and_reread(zephlo::TKonfDLG& w) {
    const QString exported = in_folder("EIN/export.cux");
    try {
        w.WriteKataster(2, exported);
    } catch (const std::exception&) {
        return;
    }
    zephlo::KonfDaten copy = w.K;
    zephlo::KatasterFragen fragen;
    fragen.gitterUebernehmen = [] { return zephlo::GitterAntwort::Ja; };
    fragen.keineHoehen = [] {};
    std::string detail;
    const int rc = zephlo::ReadKatasterText("export.cux", fuzz::read_file("EIN/export.cux"), 2, copy, fragen, &detail);
    if (rc < 0) fail("an exported cadastre cannot be read back: RC=" + std::to_string(rc) + " " + detail);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QApplication(*argc, *argv);
    zephlo::PrgDir = QString::fromStdString(fuzz::program_folder());
    auto dialogs = std::make_unique<zephlo::ScriptedDialogs>();
    g_dialogs = dialogs.get();
    zephlo::SetDialogs(std::move(dialogs));
    g_base.add("EIN/strasse.inp", fuzz::delivered("strasse.inp"));
    g_base.add("EIN/quellen.inp", fuzz::delivered("quellen.inp"));

    if (fuzz::seeds_wanted()) {
        g_base.restore();
        fuzz::write_seed("inp-strasse", 0, fuzz::delivered("strasse.inp"));
        fuzz::write_seed("inp-quellen", 0, fuzz::delivered("quellen.inp"));
        auto w = window();
        w->LoadKonf(in_folder("EIN/strasse.inp"));
        zephlo::KonfDaten& k = w->K;
        fuzz::write_seed("ref", 1, zephlo::ReferenzText(k, "strasse.inp"));
        // Two digitised buildings inside the grid.
        const double x0 = k.XLinien[0].Modell, y0 = k.YLinien[0].Modell;
        for (int b = 0; b < 2; ++b) {
            zephlo::TGebaeude g;
            g.Hoehe = 12 + 6 * b;
            g.Kennung = "Geb_" + std::to_string(b + 1);
            const double x = x0 + 20 + 50 * b, y = y0 + 20;
            g.Punkte = {{x, y}, {x + 30, y}, {x + 30, y + 25}, {x, y + 25}};
            k.Gebaeude.push_back(g);
        }
        fuzz::write_seed("bln", 2, zephlo::KatasterText(k, 1, "14.12.2026 12:00:00"));
        fuzz::write_seed("cux", 3, zephlo::KatasterText(k, 2, "14.12.2026 12:00:00"));
        fuzz::write_seed("cux-grid", 9, zephlo::KatasterText(k, 2, "14.12.2026 12:00:00"));
        std::array<zephlo::TPasspunkt, 3> punkte = k.Passpunkte;
        zephlo::WritePassung(fuzz::program_folder() + "/EIN/seed.psg", punkte);
        fuzz::write_seed("psg", 4, fuzz::read_file("EIN/seed.psg"));
        std::string answer = "CUBIX\n\n\n\n";
        for (int j = 0; j < k.ny; ++j) {
            for (int i = 0; i < k.nx; ++i) answer += (i > 3 && i < 8 && j > 2 && j < 6) ? " 3" : " 0";
            answer += "\n";
        }
        fuzz::write_seed("gridder-answer", 5, answer);
        fuzz::finish_seeds();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzz::Input in = fuzz::split_input(data, size, 12);
    const unsigned role = in.role % 6;
    const bool take_grid = in.role / 6 == 1;
    g_base.restore();
    auto dialogs = std::make_unique<zephlo::ScriptedDialogs>();  // no answer left from an earlier input
    g_dialogs = dialogs.get();
    zephlo::SetDialogs(std::move(dialogs));
    auto w = window();
    try {
        if (role == 0) {
            fuzz::write_file("EIN/fz.inp", in.file);
            w->LoadKonf(in_folder("EIN/fz.inp"));
        } else {
            if (role == 1) fuzz::write_file("EIN/strasse.REF", in.file);
            w->LoadKonf(in_folder("EIN/strasse.inp"));
        }
    } catch (const std::exception&) {
        return 0;  // refused with a message
    }
    if (role == 1) std::remove("EIN/strasse.REF");
    if (role == 2 || role == 3) {
        const char* name = role == 2 ? "EIN/fz.bln" : "EIN/fz.cux";
        fuzz::write_file(name, in.file);
        if (take_grid) g_dialogs->answer(zephlo::Yes);
        w->LoadKataster(role == 2 ? 1 : 2, in_folder(name));
    } else if (role == 4) {
        fuzz::write_file("EIN/fz.psg", in.file);
        w->LoadPassung(in_folder("EIN/fz.psg"));
    } else if (role == 5) {
        zephlo::ReadGridderLevels("~GEBKATA.INP", in.file, w->K);
    }
    paint(*w);
    if (role == 0) save_and_reopen(*w);
    if ((role == 2 || role == 3) && !w->K.Gebaeude.empty()) export_and_reread(*w);
    return 0;
}
