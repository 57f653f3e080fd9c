#include "model/transfer_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/errors.h"
#include "common/fixed_format.h"
#include "common/paths.h"
#include "temp_dir.h"

#define ZEPHLO_MAKE_QUREL_NO_MAIN
#include "tools/make_qurel.cpp"

namespace zephlo {
namespace {

namespace fs = std::filesystem;

// Axes of the fixture; the last ln(z/z0) value lies below the cap of 17.
const float kRib[18] = {-6.0f, -4.0f, -2.0f, -1.0f, -0.5f, -0.25f, -0.125f, -0.0625f, -0.03125f,
                        0.0f,  0.125f, 0.25f, 0.5f,  1.0f,  1.5f,   2.0f,    2.5f,     3.0f};
const float kLnz[7] = {2.0f, 4.0f, 6.0f, 8.0f, 10.0f, 12.0f, 14.0f};

// Table values exact in float, with a cross term so that the bilinear form matters.
float fm_value(int i, int m) { return 10.0f * i + m + 0.25f * i * m; }
float fh_value(int i, int m) { return 500.0f + 3.0f * i - 2.0f * m; }

class TransferTable : public ::testing::Test {
protected:
    std::string write(const std::string& name, const std::string& text) {
        const std::string path = (dir_ / name).string();
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    // The 30 reads of the file; values_per_line > 9 adds values that a read
    // must skip, split > 0 breaks each table read after that many values.
    static std::string table_text(int values_per_line = 9, int split = 0, const char* sep = " ") {
        std::string out;
        for (int table = 0; table < 2; ++table)
            for (int m = 1; m <= 7; ++m)
                for (int half = 0; half < 2; ++half) {
                    std::string line;
                    for (int n = 0; n < values_per_line; ++n) {
                        const int i = 1 + 9 * half + n;
                        const float v = n >= 9 ? 9999.0f : (table == 0 ? fm_value(i, m) : fh_value(i, m));
                        if (split > 0 && n == split) line += "\n";
                        else if (n > 0) line += sep;
                        line += fmt_f(v, 10, 4);
                    }
                    out += line + "\n";
                }
        std::string line;
        for (float r : kRib) line += fmt_f(r, 10, 5);
        out += line + "\n";
        line.clear();
        for (float l : kLnz) line += fmt_f(l, 6, 1);
        return out + line + "\n";
    }

    SurfaceTransferTable load(const std::string& text) {
        SurfaceTransferTable t;
        read_transfer_table(t, write("qurel.tab", text));
        return t;
    }

    static void lookup(SurfaceTransferTable& t, float rib, float lnz, float& fm, float& fh) {
        t.rib = rib;
        t.lnz = lnz;
        surface_table_lookup(t, fm, fh);
    }

    test::TempDir tmp_;
    fs::path dir_ = tmp_.path();
};

TEST_F(TransferTable, ReadsAllThirtyStatementsInEveryLayout) {
    const SurfaceTransferTable plain = load(table_text());
    for (int i = 1; i <= 18; ++i) {
        EXPECT_EQ(plain.rib_axis[i], kRib[i - 1]);
        for (int m = 1; m <= 7; ++m) {
            EXPECT_EQ(plain.fm[i][m], fm_value(i, m));
            EXPECT_EQ(plain.fh[i][m], fh_value(i, m));
        }
    }
    for (int m = 1; m <= 7; ++m) EXPECT_EQ(plain.lnz_axis[m], kLnz[m - 1]);

    // Ten values on each table line (the tenth is skipped), reads spread over
    // two lines, and commas as separators all read alike.
    for (const std::string& text : {table_text(10), table_text(9, 4), table_text(9, 0, ",")}) {
        const SurfaceTransferTable t = load(text);
        for (int i = 1; i <= 18; ++i)
            for (int m = 1; m <= 7; ++m) {
                ASSERT_EQ(t.fm[i][m], plain.fm[i][m]);
                ASSERT_EQ(t.fh[i][m], plain.fh[i][m]);
            }
        for (int i = 1; i <= 18; ++i) ASSERT_EQ(t.rib_axis[i], plain.rib_axis[i]);
        for (int m = 1; m <= 7; ++m) ASSERT_EQ(t.lnz_axis[m], plain.lnz_axis[m]);
    }
}

TEST_F(TransferTable, ReadingFailuresNameTheFile) {
    SurfaceTransferTable missing;
    EXPECT_THROW(read_transfer_table(missing, (dir_ / "missing.tab").string()), FileError);

    std::string text = table_text();
    const std::string short_text = text.substr(0, text.rfind('\n', text.size() - 2) + 1);  // 29 lines
    std::string bad_value = text;
    bad_value.replace(bad_value.find("11.2500"), 7, "11.2x00");
    std::string descending = text;
    descending.replace(descending.rfind("   2.0"), 6, "   5.0");  // ln(z/z0) axis 5, 4, 6, ...
    std::string high_first = text;
    high_first.replace(high_first.find("-6.00000"), 8, "-5.00000");
    // Table entries are divisors of the lookup: 0 or negative values give no
    // friction velocity (first entry of the momentum table, first of the scalar one).
    std::string zero_entry = text;
    zero_entry.replace(zero_entry.find("11.2500"), 7, "00.0000");
    std::string negative_entry = text;
    negative_entry.replace(negative_entry.find("501.0000"), 8, " -1.0000");
    // Entries below 1 (down to 1e-30) let the lookup turn a wind speed into
    // a friction velocity beyond every bound.
    std::string small_entry = text;
    small_entry.replace(small_entry.find("501.0000"), 8, "0.999999");
    std::string tiny_entry = text;
    tiny_entry.replace(tiny_entry.find("11.2500"), 7, "1e-30  ");
    std::string huge_entry = text;
    huge_entry.replace(huge_entry.find("11.2500"), 7, "2.6e37 ");
    std::string above_bound = text;
    above_bound.replace(above_bound.find("501.0000"), 8, "10000.001");
    // The last interval of an axis a hair wide: extrapolated 2500 (ln(z/z0))
    // or 50000 (Ri_B) times its width up to the clamp.
    std::string short_lnz = text;
    short_lnz.replace(short_lnz.rfind("  14.0"), 6, " 12.002");
    std::string short_rib = text;
    short_rib.replace(short_rib.rfind("   3.00000"), 10, "   2.50001");

    const std::vector<std::pair<std::string, std::string>> cases = {
        {short_text, "bad.tab"},
        {bad_value, "bad.tab, line 1"},
        {descending, "bad.tab, line 30"},
        {high_first, "bad.tab, line 29"},
        {zero_entry, "bad.tab, line 1: expected a table value from 1 to 10000, found 0"},
        {negative_entry, "bad.tab, line 15: expected a table value from 1 to 10000, found -1"},
        {small_entry, "bad.tab, line 15: expected a table value from 1 to 10000, found 0.999999"},
        {tiny_entry, "bad.tab, line 1: expected a table value from 1 to 10000, found 1e-30"},
        // Entries beyond the bound of the surface-layer values f_m and f_h
        // that the lookup interpolates from them (the run would end at its
        // first step): momentum and scalar table.
        {huge_entry, "bad.tab, line 1: expected a table value from 1 to 10000, found 2.6e+37"},
        {above_bound, "bad.tab, line 15: expected a table value from 1 to 10000, found 10000.001"},
        // Axes that end before the lookup's clamps (Ri_B 3, ln(z/z0) 17)
        // extrapolate: from the last entries of the table's own kind up to
        // 10000 is fine, a steep last interval is not.
        {short_lnz, "bad.tab, line 30: expected axes whose lookup keeps f_m and f_h from 0 to 10000 up to Ri_B = 3 "
                    "and ln(z/z0) = 17, found f_h = -3339.7126 at Ri_B = -5.5, ln(z/z0) = 17"},
        {short_rib, "bad.tab, line 30: expected axes whose lookup keeps f_m and f_h from 0 to 10000 up to Ri_B = 3 "
                    "and ln(z/z0) = 17, found f_m = "},
    };
    for (const auto& [bad, where] : cases) {
        SurfaceTransferTable t;
        const std::string path = write("bad.tab", bad);
        try {
            read_transfer_table(t, path);
            ADD_FAILURE() << "accepted:\n" << bad;
        } catch (const FileError& e) {
            EXPECT_NE(std::string(e.what()).find(where), std::string::npos) << e.what();
        }
    }
    // Entries at the bounds are read.
    std::string at_low_bound = text;
    at_low_bound.replace(at_low_bound.find("501.0000"), 8, "1.000000");
    EXPECT_EQ(load(at_low_bound).fh[1][1], 1.0f);
    std::string at_bound = text;
    at_bound.replace(at_bound.find("11.2500"), 7, "10000.0");
    EXPECT_EQ(load(at_bound).fm[1][1], 10000.0f);
}

TEST_F(TransferTable, AxisValuesReturnTheEntries) {
    SurfaceTransferTable t = load(table_text());
    float fm, fh;
    for (int i = 2; i <= 18; ++i)
        for (int m = 1; m <= 7; ++m) {
            lookup(t, kRib[i - 1], kLnz[m - 1], fm, fh);
            ASSERT_EQ(fm, fm_value(i, m)) << i << " " << m;
            ASSERT_EQ(fh, (kRib[i - 1] < 0.0f ? fh_value(i, m) : fm_value(i, m)) / 1.35f) << i << " " << m;
        }
}

TEST_F(TransferTable, ClampsAndCaps) {
    SurfaceTransferTable t = load(table_text());
    float fm1, fh1, fm2, fh2;
    lookup(t, -8.0f, 5.0f, fm1, fh1);
    lookup(t, -5.5f, 5.0f, fm2, fh2);
    EXPECT_EQ(fm1, fm2);
    EXPECT_EQ(fh1, fh2);
    // -5.5 lies between the first two rows, a quarter of the way.
    EXPECT_NEAR(fh1 * 1.35f, 0.75f * 0.5f * (fh_value(1, 2) + fh_value(1, 3)) + 0.25f * 0.5f * (fh_value(2, 2) + fh_value(2, 3)),
                1e-3f);

    lookup(t, 5.0f, 5.0f, fm1, fh1);
    lookup(t, 3.0f, 5.0f, fm2, fh2);
    EXPECT_EQ(fm1, fm2);
    EXPECT_EQ(fh1, fm1 / 1.35f);

    // ln(z/z0) is capped at 17, which lies beyond the last axis value 14:
    // linear extrapolation from the last interval.
    lookup(t, 1.0f, 25.0f, fm1, fh1);
    lookup(t, 1.0f, 17.0f, fm2, fh2);
    EXPECT_EQ(fm1, fm2);
    EXPECT_NEAR(fm2, fm_value(14, 6) + 2.5f * (fm_value(14, 7) - fm_value(14, 6)), 1e-3f);
}

TEST_F(TransferTable, FirstColumnScalesDownToZero) {
    SurfaceTransferTable t = load(table_text());
    float fm, fh;
    lookup(t, 0.5f, kLnz[0] / 2.0f, fm, fh);
    EXPECT_EQ(fm, 0.5f * fm_value(13, 1));
    lookup(t, -1.0f, kLnz[0] / 2.0f, fm, fh);
    EXPECT_EQ(fm, 0.5f * fm_value(4, 1));
    EXPECT_EQ(fh, 0.5f * fh_value(4, 1) / 1.35f);
    lookup(t, 0.5f, 0.0f, fm, fh);
    EXPECT_EQ(fm, 0.0f);
}

TEST_F(TransferTable, ScalarTableOnlyForNegativeRichardsonNumbers) {
    SurfaceTransferTable t = load(table_text());
    float fm, fh;
    lookup(t, 0.0f, 7.0f, fm, fh);
    EXPECT_EQ(fh, fm / 1.35f);
    lookup(t, 0.0625f, 7.0f, fm, fh);
    EXPECT_EQ(fh, fm / 1.35f);

    // Just below zero: the scalar table, interpolated with the same weights.
    lookup(t, -0.001f, 7.0f, fm, fh);
    const double wx = (-0.001 - kRib[8]) / (kRib[9] - kRib[8]);
    const double wz = 0.5;
    auto bilinear = [&](float (*f)(int, int)) {
        return (1 - wx) * (1 - wz) * f(9, 3) + wx * (1 - wz) * f(10, 3) + (1 - wx) * wz * f(9, 4) + wx * wz * f(10, 4);
    };
    EXPECT_NEAR(fm, bilinear(fm_value), 1e-3);
    EXPECT_NEAR(fh * 1.35, bilinear(fh_value), 1e-3);
}

// ---- the delivered table ----

TEST(DeliveredTransferTable, IsTheGeneratorsOutput) {
    const std::string delivered = read_file(std::string(ZEPHLO_SOURCE_DIR) + "/data/EIN/qurel.tab");
    EXPECT_EQ(delivered, qurel::make_qurel_text());
}

TEST(DeliveredTransferTable, FollowsTheSimilarityProfiles) {
    SurfaceTransferTable t;
    read_transfer_table(t, std::string(ZEPHLO_SOURCE_DIR) + "/data/EIN/qurel.tab");
    EXPECT_EQ(t.rib_axis[1], -5.5f);
    EXPECT_GE(t.rib_axis[18], 3.0f);
    EXPECT_GE(t.lnz_axis[7], 17.0f);
    EXPECT_GT(t.lnz_axis[1], 0.0f);
    int neutral = 0;
    for (int i = 1; i <= 18; ++i)
        if (t.rib_axis[i] == 0.0f) neutral = i;
    ASSERT_GT(neutral, 0);
    for (int m = 1; m <= 7; ++m) {
        const float log_law = t.lnz_axis[m] / 0.4f;
        EXPECT_NEAR(t.fm[neutral][m], log_law, 0.01f * log_law) << m;
        EXPECT_NEAR(t.fh[neutral][m], log_law, 0.01f * log_law) << m;
        for (int i = 2; i <= 18; ++i) EXPECT_GT(t.fm[i][m], t.fm[i - 1][m]) << i << " " << m;
        // Unstable air transfers heat more efficiently than momentum.
        for (int i = 1; i < neutral; ++i) EXPECT_LT(t.fh[i][m], t.fm[i][m]) << i << " " << m;
    }
}

}  // namespace
}  // namespace zephlo
