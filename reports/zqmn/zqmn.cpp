/*
 * Runs a two-level menu of reports until the user leaves to another program. On each pass run_zqmn
 * shows the table that MenuTableOf picks and turns the answer into a change of level, a notice
 * that a program is absent, or a call of leave, which does not return. The level is kept in a
 * local variable while the menu runs and reaches the context block only in leave, just before
 * control passes on.
 */
#include "reports/zqmn/zqmn.h"

#include <cctype>
#include <cstdlib>

#include "lib/base/messages.h"
#include "lib/base/run.h"
#include "lib/common.h"
#include "lib/frame/frame.h"
#include "lib/frame/program_registry.h"
#include "lib/screen/program_menu.h"

namespace cvx {

CVX_PROGRAM("ZQMN", run_zqmn);

namespace zqmn {

namespace {

// Entry 5 of level 1 opens level 2; its program and message are carried and never used.
const MenuTable kInventoryLevel1 = {
    "Inventory Reports Menu",
    {
        {"Print an inventory item listing", "ZQRE", "Loading inventory item report"},
        {"Print product price list", "ZQRE", "Loading product price list"},
        {"Print inventory valuation report", "ZQRE", "Loading inventory valuation report"},
        {"Print inventory stock level report", "ZQRE", "Loading inventory stock level report"},
        {"Sales analysis reports menu", "ZQRE", "Loading sales analysis reports menu"},
        {"Print ABC stratification report", "ZQRE", "Loading ABC stratification report"},
        {"Print special promotions report", "ZQPM", "Loading special promotions report"},
        {"Print product warehouse and pricing labels", "ZQLB", "Loading product labels printing program"},
        {"Print serial inventory requirement report", "ZQSQ", "Loading serial inventory report program"},
    }};

// Keeps the order and count of the inventory table, because run_zqmn applies the same entry
// numbers to both. The mixed case of a program name does no harm: it goes through upper before it
// is used.
const MenuTable kStockLevel1 = {
    "Stock Reports Menu",
    {
        {"Print an stock item listing", "ZQRE", "Loading stock item report"},
        {"Print product price list", "ZQRE", "Loading product price list"},
        {"Print stock valuation report", "ZQRE", "Loading stock valuation report"},
        {"Print stock level report", "ZQRE", "Loading stock level report"},
        {"Sales analysis reports menu", "ZQRE", "Loading sales analysis reports menu"},
        {"Print ABC stratification report", "ZQRE", "Loading ABC stratification report"},
        {"Print special promotions report", "ZQPM", "Loading special promotions report"},
        {"Print product warehouse and pricing labels", "ZQLb", "Loading product labels printing program"},
        {"Print serial stock requirement report", "ZQSQ", "Loading serial stock report program"},
    }};

const MenuTable kLevel2 = {
    "Sales Analysis Reports Menu",
    {
        {"Sales Comparison by Dollar Revenue", "ZQRE", "Loading sales comparison by dollar revenue report"},
        {"Sales Comparison by Units", "ZQRE", "Loading sales comparison by units report"},
        {"Product Margin/Sales Analysis", "ZQRE", "Loading product margin/sales analysis report"},
    }};

// Counted from 1, as the user types it, and valid for both level 1 tables; moving that entry in
// either table means changing this number.
constexpr int kSalesAnalysisEntry = 5;

// The cast to unsigned char is needed because toupper is undefined for negative values, which a
// plain char above 127 can have.
std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Callers put no return or continue after this call, so it must not come back. The level has to be
// stored before leave_to_program, as nothing runs after it.
[[noreturn]] void leave(Run& r, int level, const std::string& target, const std::string& message) {
  Screen& s = r.scr();
  s.color(r.cb.colour_text, r.cb.colour_background);
  s.locate(24, 1);
  s.print(std::string(79, ' '));
  r.cb.menu_level = static_cast<int16_t>(level);
  s.color_fg(r.cb.colour_foreground);
  leave_to_program(r, target, message);
}

// A report program not built into this installation: said so, and the menu comes back.
void say_not_installed(Run& r, const MenuEntry& e) {
  r.kb().bell();
  ShowMessageAndWait(r, e.text + " (" + upper(e.program) + ") is not installed yet.", 22, r.cb.colour_message);
}

}  // namespace

// A level other than 2 gives a level 1 table, and a country code other than "B" the inventory
// wording. The reference is to a constant of this file, so it stays valid while the menu runs.
const MenuTable& MenuTableOf(int level, const std::string& country_code) {
  if (level == 2) return kLevel2;
  return country_code == "B" ? kStockLevel1 : kInventoryLevel1;
}

}  // namespace zqmn

void run_zqmn(ContextBlock& cb, Station& st) {
  using namespace zqmn;
  Run r(cb, st, "ZQMN");
  // Only two levels exist: any other value set outside opens the first.
  int level = cb.menu_level == 2 ? 2 : 1;
  for (;;) {
    const MenuTable& table = MenuTableOf(level, cb.country_code);
    ProgramMenuIn in;
    in.count = static_cast<int>(table.entries.size());
    in.title = table.title;
    for (const MenuEntry& e : table.entries) in.actions.push_back(e.text);
    const ProgramMenuOut out = RunProgramMenu(r, in);

    // Tested before the number, since atoi would turn "M" into 0 and the menu would just be shown
    // again. The current level is stored, so a user who left from level 2 finds level 2 again.
    if (out.choice == "M") leave(r, level, "MENU", "Loading master menu");
    // Without the test for an empty key_exit, an empty out.key would equal it and end the menu.
    if (!cb.key_exit.empty() && out.key == cb.key_exit) {
      if (level == 2) {
        level = 1;
        continue;
      }
      leave(r, level, "MENU",
            cb.country_code == "B" ? "Returning to stock management menu" : "Returning to inventory management menu");
    }
    // Text without a number gives 0, which the range check below turns into another showing of the
    // menu.
    const int n = std::atoi(out.choice.c_str());
    if (n < 1 || n > in.count) continue;
    // Comes before the table lookup, so the program named in this entry is neither looked for nor
    // started. At level 2 the number 5 is already refused, as that table has three entries.
    if (level == 1 && n == kSalesAnalysisEntry) {
      level = 2;
      continue;
    }
    const MenuEntry& e = table.entries[static_cast<size_t>(n - 1)];
    if (!program_installed(r, upper(e.program))) {
      say_not_installed(r, e);
      continue;
    }
    // Stored only once the program is known to be installed; a refused entry leaves the earlier
    // menu_item as it was.
    cb.menu_item = static_cast<int16_t>(n);
    leave(r, level, upper(e.program), e.message);
  }
}

}  // namespace cvx
