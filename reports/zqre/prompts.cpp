// The prompts of the inventory reports: each starts from its own default, shows its help on row
// 24 and, once its answer is accepted, an echo sentence over its label row.
#include <algorithm>
#include <cmath>

#include "formats/codec.h"
#include "lib/base/record_file.h"
#include "lib/base/run.h"
#include "lib/common.h"
#include "lib/data/index_search.h"
#include "lib/screen/code_entry.h"
#include "lib/screen/date_entry.h"
#include "lib/screen/field_editor.h"
#include "lib/screen/product_code_entry.h"
#include "reports/zqre/zqre.h"

namespace cvx::zqre {

namespace {

constexpr int kBoxRow = 23;
constexpr int kCodeLength = 12;
constexpr const char* kAllDivisions = "><";

bool is(const std::string& k, const std::string& code) { return !code.empty() && k == code; }
bool blank(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; }

void put(Screen& s, int row, int column, const std::string& text) {
  s.locate(row, column);
  s.print(text);
}

std::string yes_no_echo(int number, bool on) {
  switch (number) {
    case 9: return std::string("Total value of inventory will ") + (on ? "" : "not ") + "be printed.";
    case 10: return on ? "Only items with low stock level will be printed." : "Items with all stock levels will be printed.";
    case 11:
      return std::string("Items with no inventory on hand will") + (on ? " NOT" : "") + " be printed.";
    case 12: return std::string("Items with no month-to-date sales will") + (on ? "" : " not") + " be printed.";
    default: return std::string("Items with no year-to-date sales will") + (on ? "" : " not") + " be printed.";
  }
}

}  // namespace

// A code out of a list in memory at the current row and answer column, in a box on row 23 that
// shows the matched entry; blank allowed. Sets `key`; Esc abandons the run. The box is cleared.
ListKeyOut InventoryReports::enter_listed(const std::vector<std::string>& list, int width, const std::string& start) {
  Screen& s = r.scr();
  s.color_fg(cb.colour_text);
  put(s, kBoxRow, 25, "[" + std::string(static_cast<size_t>(27 + width), ' ') + "]");
  ListKeyIn in;
  in.list = &list;
  in.count = static_cast<int>(list.size());
  in.rest_row = kBoxRow;
  in.rest_column = 26;
  in.entry_row = screen_row();
  in.entry_column = answer_column();
  in.key_width = width;
  in.key_length = width;
  in.upper_case = -1;
  in.blank_ok = -1;
  in.program_code = r.program_code;
  in.value = start;
  const ListKeyOut out = EnterListKey(r, in);
  key = out.exit_key;
  if (is(key, cb.key_exit)) abandoned = true;
  return out;
}

// ---- 1: division ----

void InventoryReports::ask_division() {
  auto echo_division = [&] { show_echo("Print report for division '" + sel.division + "'."); };
  if (one_division()) {
    key.clear();
    echo_division();
    return;
  }
  const ListKeyOut out = enter_listed(divisions, 2, cb.division);
  clear_row(kBoxRow, 25, 31);
  if (abandoned) return;
  const std::string answer = PadRight(out.value, 2);
  if (blank(answer)) {
    sel.division = kAllDivisions;
    show_echo("Print report for all divisions.");
  } else if (out.found) {
    sel.division = answer;
    echo_division();
  }
}

// ---- 2: product line ----

void InventoryReports::ask_product_line() {
  show_help("Clear any entry, press <enter> for all product lines.");
  const ListKeyOut out = enter_listed(product_lines, 3, "");
  clear_row(kBoxRow, 2, 77);
  clear_row(24);
  if (abandoned) return;
  const std::string answer = PadRight(out.value, 3);
  if (blank(answer)) sel.product_line = kAllDivisions;
  else if (answer.find('?') != std::string::npos || out.found) sel.product_line = answer;
  else return;
  sel.kept_product_line = sel.product_line;
  show_echo(sel.product_line == kAllDivisions ? std::string("Print report for all product lines.")
                                              : "Print report for product line '" + sel.product_line + "'.");
}

// ---- 3: vendor ----

void InventoryReports::ask_vendor() {
  show_help("Clear any entry, press <enter> for all vendors.");
  EditFieldIn in;
  in.length = 6;
  in.display_width = 6;
  in.upper_case = -1;
  const EditFieldOut out = EditAnswer(in);
  clear_row(24);
  if (abandoned) return;
  const std::string answer = PadRight(out.value, 6);
  if (blank(answer)) {
    sel.vendor = kAllDivisions;
    show_echo("Print report for all vendors.");
  } else {
    sel.vendor = answer;
    show_echo("Print report for items supplied by '" + sel.vendor + "'.");
  }
}

// ---- 4 and 5: start and end code ----

// The index entry of a code with all divisions: the first entry holding those 12 characters, so
// that the scan reads none of the code's entries twice and none below it.
int InventoryReports::first_entry_of_code(const std::string& code) {
  const IndexSearchResult s = FindIndexEntry(r, {kCodeLength, 2, index_count, kIndexFile, code});
  if (!s.found) return 0;
  int32_t record = s.record_number;
  while (record > 2 && r.files().read(kIndexFile, record - 1).substr(0, kCodeLength) == code) --record;
  return record - 1;
}

InventoryReports::CodeAnswer InventoryReports::enter_code(const std::string& start, int lowest_entry) {
  const std::string prompt = "Enter inventory code";
  BrowseLayout layout;
  layout.filter_pattern = sel.division == kAllDivisions ? "??" : sel.division;
  layout.filter_offset = 12;
  layout.index_entry_count = index_count;
  layout.heading_key = "Code";
  layout.heading_a = "Description";
  layout.prompt = prompt;
  CodeAnswer a;
  if (sel.division == kAllDivisions) {
    // A key ending in "><" matches no entry: the code alone is looked up.
    CodeEntryIn in;
    in.key_length = kCodeLength;
    in.rest_length = 2;
    in.index_file = kIndexFile;
    in.lowest_index_entry = std::max(lowest_entry, 1);
    in.index_count = index_count;
    in.code_row = screen_row();
    in.code_column = answer_column();
    in.data_row = kBoxRow;
    in.data_column = 23;
    in.data_file = kInventoryFile;
    in.data_width = 35;
    in.data_offset = 14;
    in.display_width = kCodeLength;
    in.blank_code_ok = -1;
    in.code = start;
    in.program_code = r.program_code;
    in.browse = layout;
    const CodeEntryOut out = EnterCodeWithLookup(r, in);
    key = out.exit_key;
    a.code = PadRight(out.code, kCodeLength);
    a.found = out.found_in_index && !blank(a.code);
    if (a.found) a.entry = first_entry_of_code(a.code);
    return a;
  }
  ProductCodeEntryIn in;
  in.index_file = kIndexFile;
  in.lowest_index_entry = std::max(lowest_entry, 1);
  in.index_count = index_count;
  in.code_row = screen_row();
  in.code_column = answer_column();
  in.description_row = kBoxRow;
  in.description_column = 23;
  in.inventory_file = kInventoryFile;
  in.display_width = kCodeLength;
  in.blank_code_ok = -1;
  in.division = sel.division;
  in.code = start;
  in.program_code = r.program_code;
  in.browse = layout;
  const ProductCodeEntryOut out = EnterProductCode(r, in);
  key = out.exit_key;
  a.code = PadRight(out.code, kCodeLength);
  a.found = out.found;
  if (a.found) {
    // The entry's own number: its INDEX record less the header.
    const IndexSearchResult s = FindIndexEntry(r, {14, 0, index_count, kIndexFile, a.code + sel.division});
    a.entry = s.found ? s.record_number - 1 : 0;
  }
  return a;
}

// Prompts 4 and 5: the help, the description box on row 23, the code entry; both cleared after.
InventoryReports::CodeAnswer InventoryReports::ask_code(const std::string& help, const std::string& start,
                                                        int lowest_entry) {
  show_help(help);
  Screen& s = r.scr();
  put(s, kBoxRow, 22, "[" + std::string(35, ' ') + "]");
  const CodeAnswer a = enter_code(start, lowest_entry);
  clear_row(kBoxRow, 22, 37);
  clear_row(24);
  if (is(key, cb.key_exit)) abandoned = true;
  return a;
}

namespace {

StepInput index_steps(int index_count) {
  StepInput in;
  in.key_length = kCodeLength;
  in.rest_length = 2;
  in.file_number = kIndexFile;
  in.file_count = index_count;
  return in;
}

}  // namespace

void InventoryReports::ask_start_code() {
  const CodeAnswer a = ask_code("Clear any entry, press <enter> for first product code.", "", 1);
  if (abandoned) return;
  if (blank(a.code)) {
    StepPositions pos;
    const StepResult first = StepToHigherKey(r, index_steps(index_count), pos);
    sel.start_left_blank = true;
    if (!first.from_file) {
      // No live entry: nothing can be printed, and the scan reads nothing.
      sel.no_live_entry = true;
      sel.start_code = std::string(kCodeLength, ' ');
      sel.start_position = index_count;
    } else {
      sel.no_live_entry = false;
      sel.start_code = PadRight(first.key, kCodeLength);
      sel.start_position = std::max(static_cast<int>(std::lround(pos.file_position)) - 1, 0);
    }
  } else if (a.found) {
    sel.start_left_blank = false;
    sel.no_live_entry = false;
    sel.start_code = a.code;
    sel.start_position = std::max(a.entry, 0);
  } else {
    return;
  }
  show_echo("Start report with product code '" + sel.start_code + "'.");
}

void InventoryReports::ask_end_code() {
  const CodeAnswer a = ask_code("Clear any entry, press <enter> for last product code.",
                                sel.start_left_blank ? std::string() : sel.start_code, sel.start_position);
  if (abandoned) return;
  if (blank(a.code)) {
    StepPositions pos{static_cast<float>(index_count + 1), 0};
    const StepResult last = StepToLowerKey(r, index_steps(index_count), pos);
    if (!last.from_file) {
      sel.no_live_entry = true;
      sel.end_code = std::string(kCodeLength, ' ');
    } else {
      sel.end_code = PadRight(last.key, kCodeLength);
    }
  } else if (a.found) {
    sel.end_code = a.code;
  } else {
    return;
  }
  show_echo("Stop report with product code '" + sel.end_code + "'.");
}

// ---- 6, 7, 9 to 14: one letter ----

void InventoryReports::ask_product_type() {
  show_help("Enter M,P,S or clear any entry, press <enter> for all types.");
  const std::string t = EnterOneOf("MPS");
  clear_row(24);
  if (abandoned) return;
  sel.product_type = t;
  show_echo(t == " " ? std::string("Print report for all product types.") : "Print report for product type " + t + ".");
}

void InventoryReports::ask_sort() {
  show_help("Clear any entry, press <enter> to print report sorted by product code.");
  const std::string t = EnterOneOf("CLB");
  clear_row(24);
  if (abandoned) return;
  sel.sort = t == " " ? "C" : t;
  const char* by = sel.sort == "L" ? "product line" : sel.sort == "B" ? "bin location" : "product code";
  show_echo(std::string("Print report sorted by ") + by + ".");
}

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
  sel.ranking = t == "M" ? "M" : "S";
  std::string sub = std::string("Sorted by year-to-date ") + (sel.ranking == "M" ? "Margin" : "Sales");
  std::string lower = sub;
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
  report_date = RoundUpToPeriodEnd(cb, out.date);
  report_period = cb.last_date_period;
  Screen& s = r.scr();
  s.color_fg(cb.colour_text);
  put(s, screen_row(), answer_column(), DottedDate(report_date));
}

}  // namespace cvx::zqre
