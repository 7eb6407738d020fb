// The numbered menu of a menu-driven program: a framed window on the right of the screen, a
// selection bar, and the suite's three letter keys: back to the master menu, a new accounting date,
// another division and profit centre.
#pragma once

#include <string>
#include <vector>

namespace cvx {

class Run;

struct ProgramMenuIn {
  int count = 0;
  std::string title;
  std::vector<std::string> actions;  // actions[i - 1] is action i
  std::string key;                   // "" on entry
  std::string choice;                // the action to put the bar on; empty for the first
};

struct ProgramMenuOut {
  std::string key;     // "", or key_exit when the menu was left
  std::string choice;  // the chosen action's number as text, "M", or as it came in
};

// The date key changes accounting_date and fiscal_period, the division key division,
// division_name, the two division tax rates and profit_centre.
ProgramMenuOut RunProgramMenu(Run& r, const ProgramMenuIn& in);

// The menu's division key on its own: asks on row 24 for the division and, when it has several,
// the profit centre, and changes those fields; false when key_exit left the division as it was.
bool ChooseDivision(Run& r);

}  // namespace cvx
