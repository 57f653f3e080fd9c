#pragma once
// Parameter files the reader refuses, made from the delivered ones: every
// numeric value made unreadable in turn ("3,00", "abc", an empty field, "1e",
// a lone "-"), and the files cut before each of their values. Shared by the
// tests of the reader, of "&Öffnen ..." and of the job list.
#include <string>
#include <vector>

namespace zephlo::test {

struct RefusedParameterFile {
    std::string what;   // for the trace, e.g. "uv0 = '3,00'"
    std::string bytes;  // the file (Latin-1)
    std::string rest;   // the German message after the file's name
    // The message for the file under that name.
    std::string message(const std::string& name) const { return name + rest; }
};

std::vector<RefusedParameterFile> RefusedParameterFiles();

// A follow-up dispersion file: every line the reader knows (Latin-1).
std::string FollowUpDispersionFile();

}  // namespace zephlo::test
