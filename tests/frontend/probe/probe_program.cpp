// Started by the program-start tests: waits a moment, then writes its working
// folder into "ran.txt" there, so the test sees that the start waited for it.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

int main() {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    std::ofstream out("ran.txt");
    out << std::filesystem::current_path().string() << "\n";
    return 3;
}
