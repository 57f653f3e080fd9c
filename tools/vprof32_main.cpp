/*
 * Entry point of vprof32: runs vprof32_main through run_tool, printing a message when an
 * allocation fails.
 */
#include <cstdio>
#include <new>

#include "tools/tool_frame.h"
#include "tools/vprof32.h"

int main() {
    return zephlo::tools::run_tool("vprof32", [] {
        try {
            zephlo::tools::vprof32_main();
        } catch (const std::bad_alloc&) {
            std::puts(" Fehler bei der Allocierung der Felder");
            // Rethrown so the failure still leaves the lambda and reaches run_tool.
            throw;
        }
    });
}
