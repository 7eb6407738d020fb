// The reports' own prompts (the item selection ones are the library's): each starts from its own
// default, shows its help on row 24 and, once its answer is accepted, an echo sentence over its
// label row.
#include <cctype>

#include "lib/base/run.h"
#include "lib/common.h"
#include "lib/screen/date_entry.h"
#include "reports/zqre/zqre.h"

namespace cvx::zqre {

namespace {

// Asks the questions these reports add and stores the answers in sel, the subtitles, report_date
// and report_period, which the print run reads. Each prompt tests abandoned, or the exit key for
// the date, before it stores anything, so leaving a prompt keeps the earlier value. An empty code
// matches no key here, so an unset exit key cannot be taken for a pressed one.
bool is(const std::string& k, const std::string& code) { return !code.empty() && k == code; }

void put(Screen& s, int row, int column, const std::string& text) {
  s.locate(row, column);
  s.print(text);
}

std::string yes_no_echo(int number, bool on) {
  switch (number) {
    case 9: return std::string("Total value of inventory will ") + (on ? "" : "not ") + "be printed.";
    case 10: return on ? "Only items with low stock level will be printed." : "Items with all stock levels will be printed.";
    case 11:
      // The flag excludes items, so a yes gives the "NOT" wording, the reverse of the other
      // questions.
      return std::string("Items with no inventory on hand will") + (on ? " NOT" : "") + " be printed.";
    case 12: return std::string("Items with no month-to-date sales will") + (on ? "" : " not") + " be printed.";
    default: return std::string("Items with no year-to-date sales will") + (on ? "" : " not") + " be printed.";
  }
}

}  // namespace

// ---- 9 to 14: one letter ----

void InventoryReports::ask_yes_no(int number) {
  show_help("Enter 'Y'es or 'N'o.");
  const std::string t = EnterOneOf("YN", "N");
  clear_row(24);
  if (abandoned) return;
  const bool on = t == "Y";
  switch (number) {
    case 9: sel.total_value = on; break;
    case 10:
      sel.low_stock_only = on;
      // A no must clear the subtitle, or one from an earlier yes would still be printed.
      subtitle_2 = on ? "(Low Stock Level Only)" : "";
      break;
    case 11: sel.exclude_empty = on; break;
    case 12: sel.no_mtd_sales = on; break;
    default: sel.no_ytd_sales = on; break;
  }
  show_echo(yes_no_echo(number, on));
}

void InventoryReports::ask_ranking() {
  show_help("Clear any entry, press <enter> to print report sorted by sales.");
  const std::string t = EnterOneOf("SM");
  clear_row(24);
  if (abandoned) return;
  // Any answer but M, an empty one included, means sales, as the help line promises.
  sel.ranking = t == "M" ? "M" : "S";
  std::string sub = std::string("Sorted by year-to-date ") + (sel.ranking == "M" ? "Margin" : "Sales");
  std::string lower = sub;
  // The cast is needed because tolower is undefined for negative char values.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  show_echo("Report will be " + lower + ".");
  subtitle_1 = "(" + sub + ")";
}

// ---- 16: ending date ----

void InventoryReports::ask_ending_date() {
  EnterDateIn in;
  in.row = screen_row();
  in.column = answer_column();
  in.exit_keys = -1;
  in.mode = -1;
  in.date = RoundUpToPeriodEnd(cb, report_date);
  const EnterDateOut out = EnterDate(r, in);
  key = out.exit_key;
  if (is(key, cb.key_exit)) {
    abandoned = true;
    return;
  }
  // The typed date may fall inside a period, so it is rounded like the default was.
  report_date = RoundUpToPeriodEnd(cb, out.date);
  // Read after the rounding call, which is given cb; keep this order.
  report_period = cb.last_date_period;
  Screen& s = r.scr();
  s.color_fg(cb.colour_text);
  put(s, screen_row(), answer_column(), DottedDate(report_date));
}

}  // namespace cvx::zqre
