/*
 * Entry point: run_tool reports any thrown error and returns status 1.
 */
#include "tools/cslice32.h"

int main() { return zephlo::tools::run_tool("cslice32", zephlo::tools::cslice32_main); }
