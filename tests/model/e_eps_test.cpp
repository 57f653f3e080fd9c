// E-epsilon closure: shear production and exchange coefficients.
#include <cmath>

#include <gtest/gtest.h>

#include "closure_grid.h"
#include "model/routines.h"

namespace zephlo {
namespace {

using test::make_state;
using test::set_roof;
using test::zc;

TEST(ExchangeCoefficients, RelaxationFloorsAndClosedCells) {
    ModelState s = make_state();
    set_roof(s, 3, 3, 5);  // solid layers 2..4: layer 3 has both vertical faces closed
    s.e.fill(1.0e-6f);
    s.eps.fill(1.0e-8f);
    s.km.fill(0.05f);
    s.kh.fill(0.5f);
    s.e(4, 4, 3) = 0.2f;
    s.eps(4, 4, 3) = 0.01f;
    s.km(4, 4, 4) = 0.0f;
    exchange_coefficients(s);

    // 0.09 E^2/eps = 9e-6 is raised to 0.001 before the relaxation.
    EXPECT_FLOAT_EQ(s.km(2, 2, 3), 0.9f * 0.05f + 0.1f * 0.001f);
    EXPECT_FLOAT_EQ(s.kh(2, 2, 3), 1.35f * s.km(2, 2, 3));
    // K = 0.09 * 0.04 / 0.01 = 0.36.
    EXPECT_NEAR(s.km(4, 4, 3), 0.9f * 0.05f + 0.1f * 0.36f, 1e-6f);
    // Relaxation from 0 to 1e-4: K_h takes its floor, K_m has none.
    EXPECT_FLOAT_EQ(s.km(4, 4, 4), 1.0e-4f);
    EXPECT_EQ(s.kh(4, 4, 4), 0.00135f);
    // Both vertical faces closed (solid layers): unchanged. The first free cell
    // on the roof has only its upper face open and is computed.
    for (int k = 2; k <= 4; ++k) {
        EXPECT_EQ(s.km(3, 3, k), 0.05f) << k;
        EXPECT_EQ(s.kh(3, 3, k), 0.5f) << k;
    }
    EXPECT_FLOAT_EQ(s.km(3, 3, 5), 0.9f * 0.05f + 0.1f * 0.001f);
    // Top layer computed as well (its upper face is open).
    EXPECT_NE(s.km(3, 3, s.nk - 1), 0.05f);
    // Lateral boundary cells take their inner neighbours.
    for (int k = 2; k <= s.nk - 1; ++k) {
        EXPECT_EQ(s.km(4, 1, k), s.km(4, 2, k));
        EXPECT_EQ(s.km(4, s.nj - 1, k), s.km(4, s.nj - 2, k));
        EXPECT_EQ(s.kh(1, 1, k), s.kh(2, 1, k));
        EXPECT_EQ(s.kh(s.ni - 1, 4, k), s.kh(s.ni - 2, 4, k));
    }
    EXPECT_EQ(s.km(4, 4, 1), 0.05f);  // layer 1 untouched
}

ModelState shear_state() {
    ModelState s = make_state();
    s.n2_run = 2.5e-4f;
    s.s2.fill(-1.0f);
    return s;
}

TEST(ShearProduction, FirstFreeCellUsesCellCentreWinds) {
    // The same wind in every layer: no vertical shear, although the ground lies below.
    ModelState s = shear_state();
    s.u.fill(5.0f);
    s.v.fill(-2.0f);
    shear_production(s);
    for (int k = 2; k <= s.nk - 2; ++k)
        for (int j = 2; j <= s.nj - 2; ++j)
            for (int i = 2; i <= s.ni - 2; ++i) {
                EXPECT_EQ(s.s2(i, j, k), 0.0f) << i << j << k;
                EXPECT_EQ(s.n2(i, j, k), 2.5e-4f);
            }

    // u growing linearly with height: dU/dz between the centres of layers 2 and 3
    // in the first free cell, between the edges above.
    ModelState t = shear_state();
    for (int k = 1; k <= t.nk - 1; ++k)
        for (int j = 1; j <= t.nj; ++j)
            for (int i = 1; i <= t.ni; ++i) t.u(i, j, k) = 0.3f * zc(t, k);
    shear_production(t);
    EXPECT_NEAR(t.s2(3, 3, 2), 0.09f, 1e-6f);
    EXPECT_NEAR(t.s2(3, 3, 3), 0.09f, 1e-6f);
}

TEST(ShearProduction, WallLawGradientsBesideABuilding) {
    ModelState s = shear_state();
    set_roof(s, 2, 3, 4);  // building west of column 3, layers 2 and 3
    s.ustar_wall_x(3, 3, 2) = 0.3f;
    s.ustar_wall_x(3, 3, 3) = 0.3f;
    s.ustar_wall_y(3, 3, 3) = 0.7f;  // not used: both y faces are open
    shear_production(s);
    // At rest: dv/dx = dw/dx = u*/(0.4 hx), the east face is open.
    const float g = 0.3f / (0.4f * s.hx(3));
    EXPECT_FLOAT_EQ(s.s2(3, 3, 2), 2.0f * g * g);
    EXPECT_FLOAT_EQ(s.s2(3, 3, 3), 2.0f * g * g);
    EXPECT_EQ(s.s2(3, 3, 4), 0.0f);  // above the roof both x faces are open
    // The building's northern neighbour (2, 4) takes the y wall law.
    s.ustar_wall_y(2, 4, 2) = 0.1f;
    shear_production(s);
    const float gy = 0.1f / (0.4f * s.hy(4));
    EXPECT_FLOAT_EQ(s.s2(2, 4, 2), 2.0f * gy * gy);
}

}  // namespace
}  // namespace zephlo
