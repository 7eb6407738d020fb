/*
 * Loads the lists and files behind a stocktaking report and asks for its selection: division,
 * product line, vendor and item codes. load() has to come first, because start_checks() takes the
 * division from the central_division it read, and ask_code() needs the index count and the open
 * files. The ask routines run an entry routine, keep its exit key in `key`, clear the screen rows
 * they used and set `abandoned` when that key is the exit key. Accepted answers go into the
 * selection members, which the heading lines print later; ask_code() hands its answer back
 * instead.
 */
#include "lib/reporting/stocktaking_report.h"

#include <algorithm>

#include "formats/apfiles.h"
#include "formats/arfiles.h"
#include "formats/index.h"
#include "formats/inventor.h"
#include "lib/base/messages.h"
#include "lib/base/record_file.h"
#include "lib/base/run.h"
#include "lib/common.h"
#include "lib/data/index_search.h"
#include "lib/data/product_index.h"
#include "lib/data/product_lines.h"
#include "lib/data/sysparam.h"
#include "lib/mask.h"
#include "lib/screen/code_entry.h"
#include "lib/screen/field_editor.h"
#include "lib/screen/product_code_entry.h"

namespace cvx {

namespace {

namespace sf = stocktaking_files;
constexpr int kBoxRow = 23;
// With the 2-character division this makes the 14-character key that ask_code() searches for.
constexpr int kCodeLength = 12;

// A key code not set in the block is empty; without the first test an empty exit key would match
// it.
bool is(const std::string& k, const std::string& code) { return !code.empty() && k == code; }
bool blank(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; }

void put(Screen& s, int row, int column, const std::string& text) {
  s.locate(row, column);
  s.print(text);
}

}  // namespace

StocktakingReport::StocktakingReport(Run& run) : ReportProgram(run) {}

// A central warehouse counts as one division however long the table is, since start_checks() has
// already settled on central_division.
bool StocktakingReport::one_division() const { return divisions.size() <= 1 || cb.central_warehouse == "Y"; }

std::string StocktakingReport::code_prompt() const {
  return cb.country_code == "B" ? "Enter stock code" : "Enter inventory code";
}

void StocktakingReport::load() {
  FileTable& f = r.files();
  divisions = LoadDivisionTable(r, sf::kIndex, 31);
  // The same file number is used again below, for the product lines and then for INDEX.
  f.close(sf::kIndex);
  product_lines =
      LoadProductLineList(r, sf::kIndex, kStocktakingLineCapacity, ProductLineForm::Record, true).entries;

  f.open(sf::kInventory, DataFileName(cb, "INVENTOR"), kItemRecordLength);
  // Record 1 is the header; a file without records leaves central_division blank and the alias
  // switch off.
  if (f.records_in_file(sf::kInventory) > 0) {
    const InventoryHeader h = decode_inventory_header(f.read(sf::kInventory, 1));
    central_division = PadRight(h.central_division, 2);
    vendor_alias_on = h.vendor_code_alias_on == "Y";
  }
  // A shuffle of the index that a stop cut short is finished before INDEX is read.
  FinishInterruptedShuffle(r, sf::kIndex, sf::kOverflow, sf::kInventory);
  f.open(sf::kIndex, DataFileName(cb, "INDEX"), kIndexRecordLength);
  // Upper bound of the index search and of the item list in ask_code().
  index_count = f.checked_count(sf::kIndex, FileTable::CountRule::AtMost);

  f.open(sf::kVendorIndex, DataFileName(cb, ::cvx::kVendorIndexFile), kPartyIndexRecordLength);
  vendor_index_count = f.count(sf::kVendorIndex);
  f.open(sf::kVendors, DataFileName(cb, ::cvx::kVendorFile), kVendorRecordLength);
}

// Without a central warehouse the block's division is taken as it stands, with no look in the
// table.
bool StocktakingReport::start_checks() {
  if (cb.central_warehouse != "Y") {
    division = PadRight(cb.division, 2);
    return true;
  }
  division = central_division;
  if (DivisionInTable(cb, division)) return true;
  ShowMessageAndWait(r, central_message, 24, cb.colour_message);
  return false;
}

// "Vendor : All" has 12 characters, so it starts at column 120 and ends at 131. More than 131
// characters would put the start below column 1.
void StocktakingReport::print_ending_at_131(const std::string& text) {
  print_at(132 - static_cast<int>(text.size()), text);
}

void StocktakingReport::print_company_and_division(const std::string& page_mask, int page_column) {
  std::string company = cb.company_name;
  while (!company.empty() && company.back() == ' ') company.pop_back();
  print_text(company);
  print_at(page_column, FormatMask(page_mask, page));
  print_line();
  print_text("Division : " + division);
  print_ending_at_131(vendor == kAllSelected ? std::string("Vendor : All") : "Vendor : " + vendor);
  print_line();
}

// The padding wipes the prompt label and what is left of a longer sentence, columns 5 to 77.
void StocktakingReport::echo(const std::string& sentence) {
  Screen& s = r.scr();
  s.color_fg(cb.colour_text);
  put(s, screen_row(), 5, PadRight(sentence, 73));
}

void StocktakingReport::clear_label_row() { echo(""); }

void StocktakingReport::echo_division() { echo("Display report for division '" + division + "'."); }

namespace {

// Set-up common to the two list prompts. The list is passed by address, so it has to outlive the
// entry call; both callers pass a member. The text after the key goes one column right of the
// bracket drawn at column 25.
ListKeyIn listed(const StocktakingReport& p, const std::vector<std::string>& list, int width, int row, int column) {
  ListKeyIn in;
  in.list = &list;
  in.count = static_cast<int>(list.size());
  in.rest_row = kBoxRow;
  in.rest_column = 26;
  in.entry_row = row;
  in.entry_column = column;
  in.key_width = width;
  in.key_length = width;
  in.upper_case = -1;
  in.blank_ok = -1;
  in.program_code = p.r.program_code;
  return in;
}

}  // namespace

// False means either abandoned or not accepted; the caller tells them apart by `abandoned`. In
// both cases `division` keeps its earlier value.
bool StocktakingReport::ask_listed_division() {
  Screen& s = r.scr();
  s.color_fg(cb.colour_text);
  put(s, kBoxRow, 25, "[" + std::string(29, ' ') + "]");
  ListKeyIn in = listed(*this, divisions, 2, screen_row(), answer_column());
  in.value = cb.division;
  const ListKeyOut out = EnterListKey(r, in);
  key = out.exit_key;
  clear_row(kBoxRow, 25, 31);
  clear_row(24);
  if (is(key, cb.key_exit)) {
    abandoned = true;
    return false;
  }
  const std::string answer = PadRight(out.value, 2);
  if (!out.found || blank(answer) || answer.find('?') != std::string::npos) return false;
  division = answer;
  echo_division();
  return true;
}

void StocktakingReport::ask_product_line() {
  show_help("Clear any entry, press <enter> for all product lines.");
  Screen& s = r.scr();
  put(s, kBoxRow, 25, "[" + std::string(30, ' ') + "]");
  const ListKeyOut out = EnterListKey(r, listed(*this, product_lines, 3, screen_row(), answer_column()));
  key = out.exit_key;
  clear_row(kBoxRow);
  clear_row(24);
  if (is(key, cb.key_exit)) {
    abandoned = true;
    return;
  }
  const std::string answer = PadRight(out.value, 3);
  // A code with a wild card is taken without being in the list. Another unknown code leaves the
  // earlier selection and shows no echo.
  if (blank(answer)) product_line = kAllSelected;
  else if (answer.find('?') != std::string::npos || out.found) product_line = answer;
  else return;
  kept_product_line = product_line;
  echo(product_line == kAllSelected ? std::string("Print report for all product lines.")
                                    : "Print report for product line '" + product_line + "'.");
}

// The answer is not looked up in the vendor files: text that is not blank is taken, padded to six
// characters.
void StocktakingReport::ask_vendor(int column) {
  show_help("Enter vendor code ('?' as wild card), or <enter> for all.");
  EditFieldIn in;
  in.row = screen_row();
  in.column = column;
  in.length = 6;
  in.display_width = 6;
  in.upper_case = -1;
  in.exit_mode = -1;
  const EditFieldOut out = EditField(r, in);
  key = out.exit_key;
  clear_row(24);
  if (is(key, cb.key_exit)) {
    abandoned = true;
    return;
  }
  const std::string answer = PadRight(out.value, 6);
  if (blank(answer)) {
    vendor = kAllSelected;
    echo("Print report for all vendors.");
  } else {
    vendor = answer;
    echo("Print report for items supplied by '" + vendor + "'.");
  }
}

StocktakingReport::CodeAnswer StocktakingReport::ask_code(const std::string& help, const std::string& start,
                                                          int lowest_entry) {
  show_help(help);
  Screen& s = r.scr();
  put(s, kBoxRow, 22, "[" + std::string(35, ' ') + "]");
  ProductCodeEntryIn in;
  in.index_file = sf::kIndex;
  in.lowest_index_entry = std::max(lowest_entry, 1);
  in.index_count = index_count;
  in.code_row = screen_row();
  in.code_column = answer_column();
  in.description_row = kBoxRow;
  in.description_column = 23;
  in.inventory_file = sf::kInventory;
  in.display_width = kCodeLength;
  in.blank_code_ok = -1;
  in.division = division;
  in.code = start;
  in.program_code = r.program_code;
  in.browse = ItemListLayout(sf::kInventory, division, index_count, 0, code_prompt());
  const ProductCodeEntryOut out = EnterProductCode(r, in);
  key = out.exit_key;
  clear_row(kBoxRow, 22, 37);
  clear_row(24);
  // The exit key does not return early, so the answer is still filled in; callers have to look at
  // `abandoned` before using it.
  if (is(key, cb.key_exit)) abandoned = true;
  CodeAnswer a;
  a.code = PadRight(out.code, kCodeLength);
  a.blank = blank(a.code);
  a.found = out.found && !a.blank;
  if (a.found) {
    const IndexSearchResult f = FindIndexEntry(r, {14, 0, index_count, sf::kIndex, a.code + division});
    // The index header is record 1, so entry n is record n + 1: a key found in record 6 is entry
    // 5. Entry 0 means the search did not find it.
    a.entry = f.found ? f.record_number - 1 : 0;
  }
  return a;
}

}  // namespace cvx
