#pragma once
// The launcher's process start: a new process that is not waited for.
#include <string>
#include <vector>

namespace zephlo {

// Starts the program found by ProgramPath in `folder` (the launcher's current
// folder) with args[1..] as its arguments (args[0] repeats the program name)
// and does not wait for it. True when the process was started.
bool StartDetached(const std::string& program, const std::vector<std::string>& args, const std::string& folder);

}  // namespace zephlo
