#pragma once
// The document launcher: opens "start.pdf" with the registered PDF reader when
// its search add-on is installed, otherwise starts the installer.
#include <functional>
#include <string>
#include <vector>

#include "launcher/registry.h"

namespace zephlo {

std::string GetReaderExePath(const Registry& registry);
bool IsSearchPluginInstalled(const Registry& registry);

struct LauncherActions {
    // Starts a program without waiting; args[0] repeats the program name.
    std::function<void(const std::string& program, const std::vector<std::string>& args)> start;
    // Shows a plain message box with OK.
    std::function<void(const std::string& text)> message;
};

// What the launcher does at start.
void RunLauncher(const Registry& registry, const LauncherActions& actions);

// The file a program name stands for, always as a path in `folder` (the
// current folder of the launcher) or absolute, so that a start never searches
// PATH: the file find_program finds (common/program_file.h), or, when nothing
// matches, the name joined with the folder (its start then fails).
std::string ProgramPath(const std::string& program, const std::string& folder);

}  // namespace zephlo
