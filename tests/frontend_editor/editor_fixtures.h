#pragma once
// Shared set-ups of the editor tests: a configuration laid out without a
// window, and a new configuration window made through "&Neu".
#include "editor/konf_data.h"
#include "editor/konf_dialogs.h"
#include "editor/konf_edit.h"
#include "editor/konf_geo_dialogs.h"
#include "editor/konfdlg.h"

#include <QSpinBox>

namespace zephlo {

// A configuration laid out as NewKonf does: equidistant lines, default georeference.
inline KonfDaten Domain(int nx, int ny, int nz, Real lx, Real ly, Real lz, Real alpha = 90) {
    KonfDaten k;
    k.nx = nx;
    k.ny = ny;
    k.nz = nz;
    k.LaengeX = lx;
    k.LaengeY = ly;
    k.LaengeZ = lz;
    k.Drehung = KonfDaten::GradZuDrehung(alpha);
    k.ModelToDisplayExtents();
    k.AllocCells();
    k.GitterVorhanden = true;
    k.FitZoomTo(620, 310);
    qidistantesGitter(k);
    k.GridToModel();
    k.ComputeDrawExtents();
    return k;
}

}  // namespace zephlo

#ifdef ZEPHLO_EDITOR_WINDOW_TESTS
#include "harness/gui_harness.h"

namespace zephlo::test {

// "&Neu" with the domain dialog answered; the new window is the active child.
class EditorWindowTest : public GuiTest {
protected:
    TKonfDLG* neu(int nx, int ny, int nz, int lx, int ly, int lz) {
        whenModal([=](QWidget* w) {
            auto* d = qobject_cast<TGrenzDLG*>(w);
            ASSERT_NE(d, nullptr);
            d->SENx->setValue(nx);
            d->SENy->setValue(ny);
            d->SENz->setValue(nz);
            d->SELx->setValue(lx);
            d->SELy->setValue(ly);
            d->SELz->setValue(lz);
            d->accept();
        });
        EXPECT_TRUE(trigger("&Konfiguration", "&Neu"));
        return mainWindow()->ActiveChildAs<TKonfDLG>();
    }

    // "Georeferenzieren ..." of the active configuration window; its dialog.
    TPassDLG* georeferenzieren() {
        EXPECT_TRUE(trigger("&Konfiguration", "Georeferenzieren ..."));
        return PassDLG();
    }
};

}  // namespace zephlo::test
#endif
