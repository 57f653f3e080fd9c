#include "common/limits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <utility>

#include "common/list_reader.h"

using namespace zephlo;

// A height equal to the roughness length is refused for every whole-cm
// length, as the decimal text of the height reads it; a height a step above
// passes.
TEST(Limits, HeightAtTheRoughnessLengthIsRefusedForEveryValue) {
    for (int cm = 1; cm <= 1000; ++cm) {
        const std::string text = std::to_string(cm / 100) + "." + (cm % 100 < 10 ? "0" : "") + std::to_string(cm % 100);
        float height = 0.0f;
        ASSERT_TRUE(parse_real(text, height)) << text;
        EXPECT_FALSE(above_roughness_length(height, static_cast<float>(cm))) << text << " m over " << cm << " cm";
        EXPECT_TRUE(above_roughness_length(height + 0.001f, static_cast<float>(cm))) << text << " m over " << cm << " cm";
    }
    const struct {
        const char* height;
        float z0_cm;
        bool above;
    } cases[] = {
        {"0.1", 10.0f, false}, {"0.2", 20.0f, false}, {"0.3", 30.0f, false}, {"0.6", 60.0f, false},
        {"1.2", 120.0f, false}, {"0.5", 50.0f, false}, {"1", 100.0f, false}, {"10", 1000.0f, false},
        {"0.11", 10.0f, true}, {"0.09", 10.0f, false}, {"0.1", 0.0f, true}, {"5.01", 500.0f, true},
    };
    for (const auto& c : cases) {
        float height = 0.0f;
        ASSERT_TRUE(parse_real(c.height, height));
        EXPECT_EQ(above_roughness_length(height, c.z0_cm), c.above) << c.height << " m over " << c.z0_cm << " cm";
    }
}

// Roughness lengths with two decimals of cm (10.00 to 1000.00 cm, every
// 0.01 cm) and the height written as that length in m with four decimals
// ("10.40" and "0.1040"): every equal pair is refused, and the next height
// the field can hold passes; so does a height one digit further out.
TEST(Limits, HeightAtAFractionalRoughnessLengthIsRefused) {
    int passed = 0;
    for (int hundredths = 1000; hundredths <= 100000; ++hundredths) {
        char z0_text[16], height_text[16], above_text[16];
        std::snprintf(z0_text, sizeof z0_text, "%d.%02d", hundredths / 100, hundredths % 100);
        std::snprintf(height_text, sizeof height_text, "%d.%04d", hundredths / 10000, hundredths % 10000);
        std::snprintf(above_text, sizeof above_text, "%d.%04d", (hundredths + 1) / 10000, (hundredths + 1) % 10000);
        float z0_cm = 0.0f, height = 0.0f, above = 0.0f;
        ASSERT_TRUE(parse_real(z0_text, z0_cm) && parse_real(height_text, height) && parse_real(above_text, above));
        if (above_roughness_length(height, z0_cm)) ++passed;
        ASSERT_TRUE(above_roughness_length(above, z0_cm)) << above_text << " m over " << z0_text << " cm";
    }
    EXPECT_EQ(passed, 0);
    const struct {
        const char* height;
        const char* z0_cm;
        bool above;
    } cases[] = {
        {"0.1040", "10.40", false}, {"0.1023", "10.23", false}, {"0.10401", "10.40", true},
        {"0.1039", "10.40", false}, {"0.102", "10.2", false},   {"1.0001", "100", true},
        {"0.0001", "0.01", false},  {"0.0001", "0", true},      {"2010", "201000", false},
    };
    for (const auto& c : cases) {
        float height = 0.0f, z0_cm = 0.0f;
        ASSERT_TRUE(parse_real(c.height, height) && parse_real(c.z0_cm, z0_cm));
        EXPECT_EQ(above_roughness_length(height, z0_cm), c.above) << c.height << " m over " << c.z0_cm << " cm";
    }
}

// Grid lines at least 1 mm apart as written pass, closer ones are refused, at
// every position a configuration or a binary result may hold; lines whose texts
// differ but read as the same float are refused.
TEST(Limits, GridLinesAMillimetreApartAsWritten) {
    const struct {
        const char* before;
        const char* line;
        bool apart;
    } cases[] = {
        {"0.000", "0.001", true},           {"0.002", "0.003", true},         {"10.000", "10.001", true},
        {"10.001", "10.002", true},         {"1000.000", "1000.001", true},   {"-1000.001", "-1000.000", true},
        {"0", "0.0009", false},             {"10.000", "10.0009", false},     {"1000.000", "1000.0009", false},
        {"8192", "8192.001", true},         {"16384", "16384.001", true},     {"123456.7", "123456.701", false},
        {"999999.9375", "1000000", true},   {"-1000000", "-999999.9375", true},
        // One float apart at 1e6 (0.0625 m), and texts that read as one float.
        {"999999.9", "1000000.0", true},    {"1000000.000", "1000000.001", false},
        {"999999.999", "1000000.000", false}, {"2999999.9", "3000000", false},
        {"0.001", "0.001", false},          {"5", "4.999", false},            {"0", "7e-30", false},
    };
    for (const auto& c : cases) {
        float before = 0.0f, line = 0.0f;
        ASSERT_TRUE(parse_real(c.before, before) && parse_real(c.line, line));
        EXPECT_EQ(grid_lines_apart(before, line), c.apart) << c.before << " to " << c.line;
    }
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(grid_lines_apart(0.0f, nan));
    EXPECT_FALSE(grid_lines_apart(nan, 1.0f));
    EXPECT_FALSE(grid_line_within(nan));
    EXPECT_TRUE(grid_line_within(-1.0e6f) && grid_line_within(1.0e6f) && !grid_line_within(1000000.1f));
    EXPECT_TRUE(grid_line_within(-3.0e6f, kMaxWidenedGridLine) && !grid_line_within(3.0e6f + 0.25f, kMaxWidenedGridLine));
}

// What passes stays sound in single precision: from lines across the whole
// range of a widened grid, the nearest line that passes lies at least half a
// millimetre away as a float, so the square of the spacing is finite and
// positive; and every line a float step closer is refused.
TEST(Limits, GridLinesThatPassAreApartInSinglePrecision) {
    float narrowest = 1.0f, narrowest_boundary = 1.0f;
    int lines = 0, onto_edge = 0;
    for (float magnitude = 1e-6f; magnitude <= kMaxWidenedGridLine; magnitude *= 1.013f) {
        // The magnitude, the power of two below it (where the float step
        // doubles) and their neighbours, of either sign.
        const float binade = std::exp2(std::floor(std::log2(magnitude)));
        for (float before : {magnitude, -magnitude, binade, -binade, std::nextafter(binade, 0.0f),
                             -std::nextafter(binade, 0.0f), 0.0f}) {
            // The first float above `before` that passes, by bisection between
            // one that is refused and one that passes (the rule grows with
            // the line).
            float refused = before;
            float line = std::max(before + 0.002f, std::nextafter(before, 1e9f));
            ASSERT_TRUE(grid_lines_apart(before, line)) << before;
            for (;;) {
                const float mid = refused + (line - refused) / 2.0f;
                if (mid <= refused || mid >= line) break;
                (grid_lines_apart(before, mid) ? line : refused) = mid;
            }
            ++lines;
            const float spacing = line - before;
            ASSERT_GT(spacing * spacing, 0.0f) << before;
            if (spacing < narrowest) narrowest = spacing;
            // The boundary cell the model mirrors beyond it, on either side:
            // refused where it rounds onto the edge, else at least half as
            // wide as its neighbour.
            for (const auto& [inner, edge] : {std::pair{before, line}, std::pair{line, before}}) {
                const float outer = 2.0f * edge - inner;
                const float width = std::fabs(outer - edge);
                if (boundary_line_apart(inner, edge, outer)) {
                    EXPECT_GE(width, 0.5f * spacing) << inner << ", " << edge;
                    if (width < narrowest_boundary) narrowest_boundary = width;
                } else {
                    EXPECT_EQ(width, 0.0f) << inner << ", " << edge;
                    ++onto_edge;
                }
            }
            const float closer = std::nextafter(line, before);
            if (closer > before) {
                EXPECT_FALSE(grid_lines_apart(before, closer)) << before << " to " << closer;
            }
        }
    }
    std::printf("narrowest float spacing that passes, from %d lines: %.9g m; narrowest mirrored boundary cell "
                "%.9g m, %d mirrors onto the edge refused\n", lines, narrowest, narrowest_boundary, onto_edge);
    EXPECT_GE(narrowest, 0.0005f);
    EXPECT_GE(narrowest_boundary, 0.00048828125f);  // half of 2^-10, the float step below 8192 m
}
