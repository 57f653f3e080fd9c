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

}  // namespace zephlo
