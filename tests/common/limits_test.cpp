#include "common/limits.h"

#include <gtest/gtest.h>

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
