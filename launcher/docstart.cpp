#include "launcher/docstart.h"

#include "common/program_file.h"

namespace zephlo {

namespace {

// Opens "Software", "Adobe", "Acrobat" one after the other; a failed open
// leaves the cursor where it was and the next name is tried from there.
Registry::Cursor acrobat_key(const Registry& registry, const char* root) {
    Registry::Cursor cursor(registry, root);
    for (const char* name : {"Software", "Adobe", "Acrobat"}) cursor.open_key(name);
    return cursor;
}

}  // namespace

std::string GetReaderExePath(const Registry& registry) {
    Registry::Cursor cursor = acrobat_key(registry, "HKEY_CLASSES_ROOT");
    if (!cursor.open_key("Exe")) return std::string();
    return cursor.read_string("").value_or(std::string());
}

bool IsSearchPluginInstalled(const Registry& registry) {
    return acrobat_key(registry, "HKEY_CURRENT_USER").key_exists("AcroSrch");
}

void RunLauncher(const Registry& registry, const LauncherActions& actions) {
    const std::string path = GetReaderExePath(registry);
    if (!path.empty() && IsSearchPluginInstalled(registry)) {
        actions.start(path, {path, "start.pdf"});
    } else {
        actions.message("Acrobat Reader with Search not installed. Starting installation.");
        actions.start("install.exe", {"install.exe"});
    }
}

std::string ProgramPath(const std::string& program, const std::string& folder) {
    const std::string found = find_program(program, folder);
    return found.empty() ? program_location(program, folder) : found;
}

}  // namespace zephlo
