// Result tables: layout, truncation, scale factors, optional tables.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "dispersion_grid.h"
#include "model/routines.h"
#include "model/tables.h"

namespace zephlo {
namespace {

using test::TempDir;

// 2 x 2 cells of 10 m, layers of 10 m: ni = nj = 5, nk = layers + 2.
ModelState small_state(const TempDir& dir, int layers = 2) {
    ModelState s = test::make_uniform_box(2, 2, layers, 10.0f);
    s.run.time = 1234.5f;
    s.run.files.wind_table = dir.file("t.uvw");
    s.run.files.turbulence_table = dir.file("t.tur");
    s.run.files.concentration_table = dir.file("t.kon");
    return s;
}

// The table file a writer adds to the run's set: its content, the name
// checked to be the one given.
template <typename Writer>
std::string table_of(const ModelState& s, Writer writer, const std::string& name) {
    ResultSet set;
    writer(s, set);
    EXPECT_EQ(set.size(), 1u);
    if (set.empty()) return {};
    EXPECT_EQ(set.front().first, name);
    return std::move(set.front().second);
}

TEST(Tables, ScaleFactor) {
    struct Case {
        float max;
        float factor;
    } cases[] = {{0.0f, 1e15f}, {-5.0f, 1e15f}, {3.2f, 1e3f}, {9999.0f, 1.0f}, {1.0e4f, 0.1f}, {2.0e-7f, 1e10f}};
    for (const Case& c : cases) {
        const float f = table_scale_factor(c.max);
        EXPECT_NEAR(f / c.factor, 1.0f, 1e-5f) << c.max;
        EXPECT_LT(f * std::fmax(c.max, 0.0f), 1.0e4f) << c.max;
    }
    EXPECT_TRUE(std::isfinite(table_scale_factor(std::numeric_limits<float>::infinity())));
}

TEST(Tables, ValuesAreTruncatedTowardsZero) {
    EXPECT_EQ(table_value(0.0123f * 1000.0f), "    12");
    EXPECT_EQ(table_value(-0.0129f * 1000.0f), "   -12");
    EXPECT_EQ(table_value(-0.4f), "     0");
    EXPECT_EQ(table_value(1234567.0f), "1234567");  // wider than the field: written in full
}

TEST(Tables, TurbulenceTableLayout) {
    TempDir dir;
    ModelState s = small_state(dir);
    s.run.eeps = false;
    s.km.fill(1.2345f);
    s.km(3, 2, 3) = 2.5004f;
    s.km(4, 2, 2) = 50.0f;  // boundary column: neither shown nor part of the maximum
    const std::string expected =
        "\n"
        "   Austauschkoeffizient (m**2/s) * 1.E+03 nach 1234.5 sec Simulationszeit\n"
        "\n"
        "\n"
        "   z =   5.00 m\n"
        "\n"
        "   250  1234  1234\n"
        "   150  1234  1234\n"
        "     y\n"
        "     x   150   250\n"
        "\n"
        "   z =  15.00 m\n"
        "\n"
        "   250  1234  1234\n"
        "   150  1234  2500\n"
        "     y\n"
        "     x   150   250\n";
    EXPECT_EQ(table_of(s, write_turbulence_tables, s.run.files.turbulence_table), expected);

    s.run.eeps = true;
    s.e.fill(0.5f);
    s.eps.fill(0.01f);
    const std::string text = table_of(s, write_turbulence_tables, s.run.files.turbulence_table);
    EXPECT_EQ(text.substr(0, expected.size()), expected);
    EXPECT_NE(text.find("   Turbulenzenergie (m**2/s**2) * 1.E+04 nach 1234.5"), std::string::npos);
    EXPECT_NE(text.find("   Dissipation (m**2/s**3) * 1.E+05 nach 1234.5"), std::string::npos);
}

TEST(Tables, WindTables) {
    TempDir dir;
    ModelState s = small_state(dir, 3);
    s.u(3, 2, 2) = 0.0123f;
    s.u(4, 2, 2) = -0.0129f;
    s.p(2, 2, 2) = 3.2f;
    const std::string text = table_of(s, write_wind_tables, s.run.files.wind_table);
    // U: columns at the u faces x(2..4), rows at cell centres, first layer.
    const std::string u_head = "\n   U (mm/s) nach 1234.5 sec Simulationszeit\n\n   z =   5.00 m\n\n   250     0     0     0\n";
    EXPECT_EQ(text.substr(0, u_head.size()), u_head);
    // The time of a stationary run (1e6 s) is wider than its field: it keeps
    // a blank before it, apart from the title's last word.
    s.run.time = 1.0e6f;
    EXPECT_NE(table_of(s, write_wind_tables, s.run.files.wind_table)
                  .find("   U (mm/s) nach 1000000.0 sec Simulationszeit\n"),
              std::string::npos);
    EXPECT_NE(text.find("   150     0    12   -12\n     y\n     x   100   200   300\n"), std::string::npos);
    // V rows at the v faces y(4) .. y(2); W only on the faces k = 3 .. nk - 2 (z = 10 m).
    EXPECT_NE(text.find("   V (mm/s) nach 1234.5 sec Simulationszeit\n\n   z =   5.00 m\n\n   300"),
              std::string::npos);
    EXPECT_NE(text.find("   W (mm/s) nach 1234.5 sec Simulationszeit\n\n   z =  10.00 m\n\n   250"),
              std::string::npos);
    EXPECT_EQ(text.find("   z =  20.00 m"), std::string::npos);
    EXPECT_NE(text.find("   z =  25.00 m"), std::string::npos);
    // Speed of cell (2, 2, 2): mean of the two u faces.
    EXPECT_NE(text.find("   Horizontalwind (mm/s) nach 1234.5 sec Simulationszeit\n\n   z =   5.00 m\n\n"
                        "   250     0     0\n   150     6     0\n"),
              std::string::npos);
    // Pressure: factor 1e3, values below 1e4, one layer (k = 2 .. nk - 2).
    const size_t p = text.find("   Stoerdruck (Pa) * 1.E+03 nach 1234.5 sec Simulationszeit\n\n");
    ASSERT_NE(p, std::string::npos);
    const std::string pressure = text.substr(p);
    const std::string v = table_value(table_scale_factor(3.2f) * 3.2f);
    EXPECT_TRUE(v == "  3200" || v == "  3199") << v;
    EXPECT_NE(pressure.find("   150" + v + "     0\n"), std::string::npos) << pressure;
    EXPECT_NE(pressure.find("   z =  15.00 m"), std::string::npos);
    EXPECT_EQ(pressure.find("   z =  25.00 m"), std::string::npos);
}

// The time of a stationary dispersion run (1e6 s) is wider than its field:
// the scaled titles keep a blank before it, apart from their word "nach".
TEST(Tables, ScaledTitlesKeepABlankBeforeAWideModelTime) {
    TempDir dir;
    ModelState s = small_state(dir);
    s.run.time = 1.0e6f;
    s.run.eeps = false;
    s.km.fill(1.0f);
    EXPECT_NE(table_of(s, write_turbulence_tables, s.run.files.turbulence_table)
                  .find("   Austauschkoeffizient (m**2/s) * 1.E+03 nach 1000000.0 sec Simulationszeit\n"),
              std::string::npos);
    s.c.fill(1.0e-6f);
    s.c_max = 1.0e-6f;
    s.dep(3, 2) = 2.0e-3f;
    const std::string text = table_of(s, write_concentration_tables, s.run.files.concentration_table);
    EXPECT_NE(text.find("   An der Oberflaeche deponierte Masse (mg) * 1.E+00 nach 1000000.0 sec Simulationszeit\n"),
              std::string::npos);
    EXPECT_NE(text.find("   Massenkonzentration (mg/m**3) * 1.E+03 nach 1000000.0 sec Simulationszeit\n"),
              std::string::npos);
}

TEST(Tables, ConcentrationTablesWithAndWithoutDeposition) {
    TempDir dir;
    ModelState s = small_state(dir);
    s.c.fill(1.0e-6f);
    s.c_max = 1.0e-6f;
    std::string text = table_of(s, write_concentration_tables, s.run.files.concentration_table);
    const std::string head = "\n   Massenkonzentration (mg/m**3) * 1.E+03 nach 1234.5 sec Simulationszeit\n\n"
                             "\n   z =   5.00 m\n   250";
    EXPECT_EQ(text.substr(0, head.size()), head);
    EXPECT_EQ(text.find("deponierte"), std::string::npos);
    const std::string v = table_value(table_scale_factor(1.0e-6f) * 1.29f * 1.0e-6f);
    EXPECT_NE(text.find("   150" + v + v + "\n"), std::string::npos) << text;

    s.dep(3, 2) = 2.0e-3f;  // kg
    text = table_of(s, write_concentration_tables, s.run.files.concentration_table);
    const std::string dep_head =
        "\n   An der Oberflaeche deponierte Masse (mg) * 1.E+00 nach 1234.5 sec Simulationszeit\n\n"
        "\n\n   250     0     0\n   150     0";
    EXPECT_EQ(text.substr(0, dep_head.size()), dep_head);
    EXPECT_NE(text.find("     x   150   250\n\n   Massenkonzentration"), std::string::npos);
}

}  // namespace
}  // namespace zephlo
