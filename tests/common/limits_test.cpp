#include "common/limits.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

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
