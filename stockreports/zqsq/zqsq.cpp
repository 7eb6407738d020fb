/*
 * Asks for the limits of a serial requirement report: division, product codes, ship-to codes,
 * order numbers and an end date. load opens the files and takes the counts and lists that the
 * questions search, start_checks refuses a site with the other serial form, and ask_prompt sends a
 * prompt number to its question. An accepted answer goes to sel, where later questions read it:
 * the division narrows the product search, and a start position bounds the search for the stop
 * code. The exit key sets abandoned, which leaves sel as it was and makes leaving choose the menu.
 */
#include "stockreports/zqsq/zqsq.h"

#include <algorithm>
#include <cmath>

#include "formats/arfiles.h"
#include "formats/index.h"
#include "formats/inventor.h"
#include "formats/inserial.h"
#include "lib/base/messages.h"
#include "lib/base/record_file.h"
#include "lib/base/run.h"
#include "lib/common.h"
#include "lib/data/heap_sort.h"
#include "lib/data/index_search.h"
#include "lib/data/other_files.h"
#include "lib/data/product_index.h"
#include "lib/data/serial_file.h"
#include "lib/data/serial_site.h"
#include "lib/frame/program_registry.h"
#include "lib/printing/print_job.h"
#include "lib/reporting/printer_select.h"
#include "lib/screen/code_entry.h"
#include "lib/screen/date_entry.h"
#include "lib/screen/field_editor.h"
#include "lib/screen/item_code_question.h"
#include "lib/screen/product_code_entry.h"
#include "stockreports/zqsq/requirement_grid.h"

namespace cvx {

CVX_PROGRAM("ZQSQ", run_zqsq);

namespace zqsq {

namespace {

constexpr int kBoxRow = 23;
constexpr int kCodeLength = 12;
constexpr int kPartyLength = 6;
// Only for finishing a shuffle of the product index that a stop cut short.
constexpr int kProductOverflowNo = 9;

// The order here gives the numbers that ask_prompt switches on. Empty strings are not counted, so
// the product start is 2 and the date is 8. Adding or moving a label means renumbering the cases
// there.
const std::vector<std::string> kLabels = {
    "Select division to print",      "", "Specify product code to start", "Specify product code to stop", "",
    "Specify ship to code to start", "Specify ship to code to stop", "", "Specify order number to start",
    "Specify order number to stop",  "", "What is the requirement date"};

// An empty code matches nothing. Otherwise the key that ask_division clears would equal an exit
// key that is not set.
bool is(const std::string& k, const std::string& code) { return !code.empty() && k == code; }

void put(Screen& s, int row, int column, const std::string& text) {
  s.locate(row, column);
  s.print(text);
}


}  // namespace

SerialRequirement::SerialRequirement(Run& run) : ReportProgram(run) {
  access_code = "ZQSQ";
  screen_title = "Serial Inventory Requirement Report";
  // Each label its own prompt, in screen order; the empty rows are the gaps.
  prompt_table.clear();
  prompt_list.clear();
  for (const std::string& label : kLabels) {
    if (label.empty()) {
      prompt_list.push_back(0);
    } else {
      prompt_table.push_back(label);
      // The size after the push is the label's place counted from 1, which leaves 0 free for gaps.
      // The list becomes 1, 0, 2, 3, 0, 4, 5, 0, 6, 7, 0, 8.
      prompt_list.push_back(static_cast<int>(prompt_table.size()));
    }
  }
  menu_target = "MENU";
  menu_message = "Returning to order entry menu.";
}

// Has to run before start_checks and the questions, because it sets register_site, the divisions
// and the entry counts they work with.
void SerialRequirement::load() {
  FileTable& f = r.files();
  // The divisions come from the block: the first of each code, code and name, in code order.
  const int n = std::clamp<int>(cb.division_count, 0, static_cast<int>(cb.division_table.size()) - 1);
  // Entry 0 of the table is not used, hence the upper limit of one less than its size. A count
  // below 0 or beyond the table is cut to fit.
  for (int i = 1; i <= n; ++i) {
    const std::string entry = PadRight(cb.division_table[static_cast<size_t>(i)], 22);
    // Only the two-character code is compared, so two table entries for division 01 that differ
    // further on give one line to choose from.
    const bool seen = std::any_of(divisions.begin(), divisions.end(),
                                  [&](const std::string& d) { return d.substr(0, 2) == entry.substr(0, 2); });
    if (!seen) divisions.push_back(entry);
  }
  SortArrayByKey(1, 2, static_cast<int>(divisions.size()), divisions);

  OpenOtherFile(r, kCustomerIndexNo, OtherFile::CustomerIndex);
  OpenOtherFile(r, kCustomerOverflowNo, OtherFile::CustomerOverflow);
  OpenOtherFile(r, kCustomersNo, OtherFile::Customers);
  // For a file without records the count is taken as 0 and f.count is not called.
  customer_index_count = f.records_in_file(kCustomerIndexNo) > 0 ? f.count(kCustomerIndexNo) : 0;
  customer_overflow_count = f.records_in_file(kCustomerOverflowNo) > 0 ? f.count(kCustomerOverflowNo) : 0;

  f.open(kInventoryNo, DataFileName(cb, "INVENTOR"), kItemRecordLength);
  // This comes before the index is opened and counted, so that index_count is taken from the
  // finished index.
  FinishInterruptedShuffle(r, kIndexNo, kProductOverflowNo, kInventoryNo);
  f.open(kIndexNo, DataFileName(cb, "INDEX"), kIndexRecordLength);
  index_count = f.checked_count(kIndexNo, FileTable::CountRule::AtMost);
  // The central division stands in the header, record 1, so the file must hold a record before it
  // is read.
  if (cb.central_warehouse == "Y" && f.records_in_file(kInventoryNo) > 0) {
    central_division = PadRight(decode_inventory_header(f.read(kInventoryNo, 1)).central_division, 2);
    // Without a central division there is no central warehouse, here and in the programs after.
    if (IsBlank(central_division)) cb.central_warehouse = "N";
  }

  // The grid form's 120-byte records would be misread in the register's file.
  register_site = SiteSerialForm(r) == SerialForm::Register;
  // On a register site this file number stays unopened, and start_checks then answers false.
  if (!register_site) OpenSerialFile(r, kSerialNo, SerialForm::Grid);
  OpenOtherFile(r, kDocumentsNo, OtherFile::DocumentHeaders);
  document_count = f.records_in_file(kDocumentsNo) > 0 ? f.count(kDocumentsNo) : 0;

  if (customer_overflow_count > 0) {
    LoadIndexInput in;
    in.key_length = kPartyLength;
    in.file_number = kCustomerOverflowNo;
    in.entry_count = customer_overflow_count;
    LoadIndexResult res = LoadIndexArray(r, in);
    overflow_customers = std::move(res.index_list);
    // The list gets the size of the loaded count, because its size serves as the entry count in
    // the ship-to searches and steps.
    overflow_customers.resize(static_cast<size_t>(res.count));
  }
}

// False refuses the report, after the user has been shown the reason.
bool SerialRequirement::start_checks() {
  if (!register_site) return true;
  ShowMessageAndWait(r, "This site keeps serial numbers, not serial and lot grids.", 24, cb.colour_message);
  return false;
}

void SerialRequirement::ask_prompt(int number) {
  switch (number) {
    case 1: ask_division(); break;
    case 2: ask_start_product(); break;
    case 3: ask_stop_product(); break;
    case 4: ask_start_ship_to(); break;
    case 5: ask_stop_ship_to(); break;
    case 6: ask_order(true); break;
    case 7: ask_order(false); break;
    default: ask_requirement_date(); break;
  }
}

// ---- 1: division ----

void SerialRequirement::ask_division() {
  auto echo = [&] { show_echo("Display report for division '" + sel.division + "'."); };
  // With a single division, or with a central warehouse, there is nothing to ask. The key is
  // cleared because none was pressed here, and one left from an earlier question could pass for an
  // exit.
  if (divisions.size() == 1) {
    key.clear();
    sel.division = divisions[0].substr(0, 2);
    echo();
    return;
  }
  if (cb.central_warehouse == "Y") {
    key.clear();
    sel.division = central_division;
    echo();
    return;
  }
  Screen& s = r.scr();
  s.color_fg(cb.colour_text);
  // The box is 31 columns wide, 29 blanks and two brackets, and clear_row below removes the same
  // 31. The text inside starts at column 26, just after the bracket. Change these numbers
  // together.
  put(s, kBoxRow, 25, "[" + std::string(29, ' ') + "]");
  ListKeyIn in;
  in.list = &divisions;
  in.count = static_cast<int>(divisions.size());
  in.rest_row = kBoxRow;
  in.rest_column = 26;
  in.entry_row = screen_row();
  in.entry_column = answer_column();
  in.key_width = 2;
  in.key_length = 2;
  in.upper_case = -1;
  in.program_code = r.program_code;
  in.value = cb.division;
  const ListKeyOut out = EnterListKey(r, in);
  key = out.exit_key;
  clear_row(kBoxRow, 25, 31);
  if (is(key, cb.key_exit)) {
    abandoned = true;
    return;
  }
  if (out.found) {
    sel.division = PadRight(out.value, 2);
    echo();
  } else {
    // An unknown code empties the division instead of keeping an earlier one, and nothing is
    // echoed.
    sel.division.clear();
  }
}

// ---- 2 and 3: product codes ----

SerialRequirement::CodeAnswer SerialRequirement::enter_product(const std::string& help, const std::string& start,
                                                               int lowest_entry) {
  // Both product questions come through here. A code is returned even after the exit key, so the
  // caller must test abandoned before it uses the answer.
  show_help(help);
  Screen& s = r.scr();
  put(s, kBoxRow, 22, "[" + std::string(35, ' ') + "]");
  ItemCodeQuestionIn in;
  in.index_file = kIndexNo;
  in.inventory_file = kInventoryNo;
  in.division = sel.division;
  in.index_count = index_count;
  in.lowest_entry = lowest_entry;
  in.code_row = screen_row();
  in.code_column = answer_column();
  in.description_row = kBoxRow;
  in.description_column = 23;
  in.start = start;
  in.browse = ItemListLayout(kInventoryNo, sel.division, index_count, 0, "Enter inventory code");
  in.browse.heading_key = "Code";
  in.browse.heading_a = "Description";
  const ItemCodeQuestionOut out = AskItemCode(r, in);
  key = out.exit_key;
  clear_row(kBoxRow, 22, 37);
  clear_row(24);
  if (is(key, cb.key_exit)) abandoned = true;
  return {out.code, out.found, out.entry};
}

// There are three outcomes: a blank answer takes the first live code of the index, a found code is
// used itself, and an unknown one returns with sel unchanged and no echo.
void SerialRequirement::ask_start_product() {
  const CodeAnswer a = enter_product("Use <F3> and <F4> to scroll, or press <enter> for first product.", "", 1);
  if (abandoned) return;
  if (IsBlank(a.code)) {
    const LiveItemCode first = FirstLiveItemCode(r, kIndexNo, index_count);
    sel.start_answered = false;
    sel.no_products = !first.found;
    if (sel.no_products) {
      sel.start_code = std::string(kCodeLength, ' ');
      sel.start_position = index_count;
    } else {
      sel.start_code = first.code;
      // The position kept is the one before the entry, but not below 0: entry 5 gives 4 and entry
      // 1 gives 0. The stop question receives it as its lowest entry.
      sel.start_position = std::max(first.entry - 1, 0);
    }
  } else if (a.found) {
    sel.start_answered = true;
    sel.no_products = false;
    sel.start_code = a.code;
    sel.start_position = std::max(a.entry - 1, 0);
  } else {
    return;
  }
  show_echo("Start report with product code '" + sel.start_code + "'.");
}

// The start code is passed on as the initial value only if the user named one; a start that was
// filled in from the index is not.
void SerialRequirement::ask_stop_product() {
  const CodeAnswer a = enter_product("Use <F3> and <F4> to scroll, or press <enter> for last product.",
                                     sel.start_answered ? sel.start_code : std::string(), sel.start_position);
  if (abandoned) return;
  if (IsBlank(a.code)) {
    const LiveItemCode last = LastLiveItemCode(r, kIndexNo, index_count);
    // The mark is set here but not cleared, so one left by the start question stays.
    if (!last.found) sel.no_products = true;
    sel.stop_code = last.code;
  } else if (a.found) {
    sel.stop_code = a.code;
  } else {
    return;
  }
  show_echo("Stop report with product code '" + sel.stop_code + "'.");
}

// ---- 4 and 5: ship-to codes ----

SerialRequirement::ShipToAnswer SerialRequirement::enter_ship_to(const std::string& help, const std::string& start,
                                                                 float file_lowest, float list_lowest) {
  show_help(help);
  Screen& s = r.scr();
  put(s, kBoxRow, 25, "[" + std::string(30, ' ') + "]");
  CodeEntryIn in;
  in.key_length = kPartyLength;
  in.index_file = kCustomerIndexNo;
  in.overflow_list = &overflow_customers;
  // Customers are found in two places, the index file and the overflow list in memory, so each has
  // its own lowest entry. Positions are floats; they are rounded to whole entries and kept at 1 or
  // more, since the start question passes 0 for both.
  in.lowest_index_entry = std::max(1, static_cast<int>(std::lround(RoundPositionUp(file_lowest))));
  in.lowest_list_entry = std::max(1, static_cast<int>(std::lround(RoundPositionUp(list_lowest))));
  in.index_count = customer_index_count;
  in.list_count = static_cast<int>(overflow_customers.size());
  in.code_row = screen_row();
  in.code_column = answer_column();
  in.data_row = kBoxRow;
  in.data_column = 26;
  in.data_file = kCustomersNo;
  in.data_width = 30;
  in.data_offset = 12;
  in.display_width = kPartyLength;
  // A blank code is a valid answer, which the callers turn into the first or the last customer.
  in.blank_code_ok = -1;
  in.code = start;
  in.program_code = r.program_code;
  in.browse.index_entry_count = customer_index_count;
  in.browse.list_entry_count = in.list_count;
  in.browse.heading_key = "Code";
  in.browse.heading_a = "Name";
  in.browse.prompt = "Enter customer code";
  const CodeEntryOut out = EnterCodeWithLookup(r, in);
  key = out.exit_key;
  clear_row(kBoxRow, 25, 32);
  clear_row(24);
  if (is(key, cb.key_exit)) abandoned = true;
  ShipToAnswer a;
  a.code = PadRight(out.code, kPartyLength);
  // A blank code does not count as found, even if the lookup reports a match.
  a.found = (out.found_in_index || out.found_in_list) && !IsBlank(a.code);
  a.file_position = out.file_position;
  a.list_position = out.list_position;
  return a;
}

namespace {

// The result points to the list and does not copy it, so the list must outlive the step. Both
// callers pass the member overflow_customers.
StepInput customer_steps(int index_count, const std::vector<std::string>& list) {
  StepInput in;
  in.key_length = kPartyLength;
  in.file_number = kCustomerIndexNo;
  in.index_list = &list;
  in.file_count = index_count;
  in.list_count = static_cast<int>(list.size());
  return in;
}

}  // namespace

// A blank answer is resolved by stepping up from the default positions through the index and the
// overflow list together. An empty key means that neither gave a customer. The positions are kept
// as lower bounds for the stop question.
void SerialRequirement::ask_start_ship_to() {
  const ShipToAnswer a = enter_ship_to("Use <F3> and <F4> to scroll, or press <enter> for first ship to.", "", 0, 0);
  if (abandoned) return;
  sel.ship_to_answered = !IsBlank(a.code);
  if (IsBlank(a.code)) {
    StepPositions pos;
    const StepResult first = StepToHigherKey(r, customer_steps(customer_index_count, overflow_customers), pos);
    sel.no_customers = first.key.empty();
    sel.start_ship_to = PadRight(first.key, kPartyLength);
    sel.ship_to_file_position = pos.file_position;
    sel.ship_to_list_position = pos.list_position;
  } else if (a.found) {
    sel.no_customers = false;
    sel.start_ship_to = a.code;
    sel.ship_to_file_position = a.file_position;
    sel.ship_to_list_position = a.list_position;
  } else {
    return;
  }
  show_echo("Start with bill to '" + sel.start_ship_to + "'.");
}

void SerialRequirement::ask_stop_ship_to() {
  const ShipToAnswer a = enter_ship_to("Use <F3> and <F4> to scroll, or press <enter> for last ship to.",
                                       sel.ship_to_answered ? sel.start_ship_to : std::string(),
                                       sel.ship_to_file_position, sel.ship_to_list_position);
  if (abandoned) return;
  if (IsBlank(a.code)) {
    // Both positions start one past the end, so that the step down can reach the last entry of
    // either: 10 index entries and 2 in the list give 11 and 3.
    StepPositions pos{static_cast<float>(customer_index_count + 1), static_cast<float>(overflow_customers.size() + 1)};
    const StepResult last = StepToLowerKey(r, customer_steps(customer_index_count, overflow_customers), pos);
    if (last.key.empty()) sel.no_customers = true;
    sel.stop_ship_to = PadRight(last.key, kPartyLength);
  } else if (a.found) {
    sel.stop_ship_to = a.code;
  } else {
    return;
  }
  show_echo("Stop with bill to '" + sel.stop_ship_to + "'.");
}

// ---- 6 and 7: order numbers ----

void SerialRequirement::ask_order(bool start) {
  show_help(start ? "Press <enter> for first order." : "Press <enter> for last order.");
  EditFieldIn in;
  in.length = 6;
  in.display_width = 6;
  in.upper_case = -1;
  const EditFieldOut out = EditAnswer(in);
  clear_row(24);
  if (abandoned) return;
  const std::string answer = TrimEnd(out.value);
  if (start) {
    // Right-justified to 6, numbers compare as strings in numeric order: 99 then sorts before 123,
    // which it would not as plain text. No start is an empty string, which sorts before any order
    // number.
    sel.start_order = answer.empty() ? std::string() : RightJustify(answer, 6);
    show_echo(answer.empty() ? std::string("Start with the first order.")
                             : "Start with order number '" + answer + "'.");
  } else {
    // A blank stop needs a real upper value, because an empty string as the upper limit would
    // leave every order number outside the range.
    sel.stop_order = answer.empty() ? std::string(kLastOrder) : RightJustify(answer, 6);
    show_echo(answer.empty() ? std::string("Stop with the last order.") : "Stop with order number '" + answer + "'.");
  }
}

// ---- 8: requirement date ----

void SerialRequirement::ask_requirement_date() {
  EnterDateIn in;
  in.row = screen_row();
  in.column = answer_column();
  in.exit_keys = -1;
  in.mode = -1;
  // The accounting date is the initial value. On the exit key sel keeps the requirement date it
  // had.
  in.date = cb.accounting_date;
  const EnterDateOut out = EnterDate(r, in);
  key = out.exit_key;
  if (is(key, cb.key_exit)) {
    abandoned = true;
    return;
  }
  sel.requirement_date = out.date;
  show_echo("Print report ending " + DottedDate(sel.requirement_date) + ".");
}

// ---- Leaving ----

ReportLeaving SerialRequirement::leaving() {
  // The viewer follows only if the questions were not abandoned and the report goes to the screen.
  // Otherwise control goes to the menu target set in the constructor.
  clear_row(kBoxRow);
  if (!abandoned && cb.print_to_screen != 0) return {kViewerProgram, "Loading screen report program."};
  return {menu_target, menu_message};
}

}  // namespace zqsq

// The report program works on r, so r is declared first and destroyed last. A ProgramEnd thrown by
// run is not caught here and passes on to the caller.
void run_zqsq(ContextBlock& cb, Station& st) {
  Run r(cb, st, "ZQSQ");
  zqsq::SerialRequirement p(r);
  p.run();
}

}  // namespace cvx
