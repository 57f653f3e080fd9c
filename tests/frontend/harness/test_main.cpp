// Main of the front-end tests: one application object for all tests, on the
// offscreen platform unless another one is set.
#include "shell/application.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    zephlo::ZephloApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
