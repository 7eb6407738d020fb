// Choosing the printer before a report prints: the ready message, the printer set-up screen with
// its printer list, questions, port window and test page, and the control strings of each printer.
#pragma once

#include <array>
#include <string>

namespace cvx {

class Run;

// The ten control strings of a printer, in the context block's order.
struct PrinterControls {
  std::string condensed_on, condensed_off;
  std::string expanded_on, expanded_off;
  std::string cond_expanded_on, cond_expanded_off;
  std::string double_on, double_off;
  std::string cpi12, cpi10;
};

struct PrinterEntry {
  const char* list_name;
  const char* ready_name;
  PrinterControls controls;  // rows 1 to 15; row 16 keeps the block's own strings
};

constexpr int kPrinterRows = 17;   // the seventeenth only closes the list ("No change")
constexpr int kScreenRow = 15;     // "Print to Screen"
constexpr int kUserDefinedRow = 16;
constexpr int kUserDefinedCode = 99;

// Row 1 to 17 of the printer list.
const PrinterEntry& PrinterListEntry(int row);
// The row's form length when none is set: 60 for the laser printers (rows 2, 5, 14), else 66.
int DefaultFormLength(int row);

// save_mode 1: the set-up screen asks "Save above settings (y/n)?" (-1: saves without asking);
// setup_mode -1: the set-up key opens the set-up screen (0: it is ignored); message_row: the row of
// the ready message. Esc at the ready message chains to MENU unless the block's return program is
// ZRJA (then it returns as after a blank).
void SelectPrinter(Run& r, int save_mode, int setup_mode, int unused, int message_row);

}  // namespace cvx
