// Started by the program-start tests: waits a moment, then writes its working
// folder into "ran.txt" there, so the test sees that the start waited for it.
//
// When the working folder holds "print.txt" with three numbers (lines, pause
// and hold in ms), it first prints "Zeile 1" ... "Zeile <lines>" to standard
// output, one per pause, then holds for the last time, writes "ran.txt" and
// ends with status 0: a program whose console output comes slowly.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

int main() {
    std::ifstream print("print.txt");
    int lines = 0, pause_ms = 0, hold_ms = 0;
    if (print >> lines >> pause_ms >> hold_ms) {
        for (int k = 1; k <= lines; ++k) {
            std::printf("Zeile %d\n", k);
            std::fflush(stdout);
            std::this_thread::sleep_for(std::chrono::milliseconds(pause_ms));
        }
        std::fprintf(stderr, "Ende\n");
        std::this_thread::sleep_for(std::chrono::milliseconds(hold_ms));
        std::ofstream("ran.txt") << std::filesystem::current_path().string() << "\n";
        return 0;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    std::ofstream out("ran.txt");
    out << std::filesystem::current_path().string() << "\n";
    return 3;
}
