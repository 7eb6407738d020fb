// The access check every program makes at start-up: may the user's level run this program?
#pragma once

#include <string>

namespace cvx {

class Run;

inline constexpr const char* kAccessRefused = "@@@@";

// result receives the permitted levels of the program's row, or "@@@@" when the user is refused
// (after the message) or the code is not in the table (silently).
void CheckProgramAccess(Run& r, const std::string& program, std::string& result);

}  // namespace cvx
