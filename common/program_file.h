#pragma once
// The executable file that a program name of the system stands for.
#include <string>

namespace zephlo {

// Where a program name points: an absolute name as it is, a relative one in
// `folder` (the current folder "." when it is empty). Never a PATH search.
std::string program_location(const std::string& program, const std::string& folder);

// The executable file a program name stands for, letters matched without
// regard to case: a name "NAME.EXE" is first the file "name" (the same name
// without ".exe", as programs are installed here), then the file of the name
// as given; any other name is the file of that name. Empty when no regular
// file matches.
std::string find_program(const std::string& program, const std::string& folder);

}  // namespace zephlo
