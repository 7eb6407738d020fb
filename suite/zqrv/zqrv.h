// ZQRV, the screen-report viewer: shows SCREEN.REP from the station's directory and then returns to
// the program named in return_program.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "lib/base/context_block.h"
#include "platform/station.h"

namespace cvx {

inline constexpr int kReportWidth = 255;

// The lines of a screen report: CR LF, LF or a form feed end a line, character 26 ends the report,
// tabs go to the next multiple of 8, lines are cut to 255 columns.
std::vector<std::string> split_report(std::string_view bytes);

void run_zqrv(ContextBlock& cb, Station& st);

}  // namespace cvx
