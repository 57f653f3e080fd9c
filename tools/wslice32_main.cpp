/*
 * Entry point of wslice32: runs wslice32_main through run_tool.
 */
#include "tools/wslice32.h"

int main() { return zephlo::tools::run_tool("wslice32", zephlo::tools::wslice32_main); }
