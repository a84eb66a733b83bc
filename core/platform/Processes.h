#pragma once
// Starting other programs: never through a shell, each argument handed over
// as it is.

#include <string>
#include <vector>

namespace nocteva {

// The full path of an executable file NAME in one of PATH's folders (empty
// when there is none). A name with a slash is not looked up.
std::string FindProgramOnPath(const std::string& name);

// Starts PROGRAM (a path) with ARGUMENTS in a session of its own, detached:
// it is not this process's child, so it outlives it and leaves no zombie,
// and its standard input and outputs go to /dev/null. Fails with Exception
// when the program cannot be started.
void StartDetachedProgram(const std::string& program, const std::vector<std::string>& arguments);

} // namespace nocteva
