// Leaving a field for the command shell and coming back to the same screen; closing a program's
// files before it chains on.
#pragma once

namespace cvx {

class Run;

// Runs the station's CVXSHELL.BAT when it is there and not empty, otherwise the user's interactive
// shell, over a help screen; then the screen, colours, border and cursor are as they were. The
// program's open files are not touched.
void ShellToDos(Run& r);

// close_mode "N": files 1 to 49 and 99 are closed, 50 to 98 stay open; otherwise all are closed.
void CloseProgramFiles(Run& r);

}  // namespace cvx
