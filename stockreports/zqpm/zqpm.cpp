/*
 * Prints a list of inventory items in a price range, grouped by product line and vendor in either
 * order, 80 columns wide. load() opens the files and fills the lists, and the eight prompts put
 * their answers into sel, which the later steps read. print_details() then walks the index once,
 * makes a sort key for each passing item, sorts the keys and prints from them. A key ends in the
 * item's record number, so printing reads the item again instead of holding it in memory. Keys
 * beyond the array's capacity go through a sort work file, and print_list() takes them from either
 * source.
 */
#include "stockreports/zqpm/zqpm.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <span>

#include "formats/apfiles.h"
#include "formats/codec.h"
#include "formats/index.h"
#include "lib/base/messages.h"
#include "lib/base/record_file.h"
#include "lib/base/run.h"
#include "lib/base/screen_flush.h"
#include "lib/common.h"
#include "lib/data/alias_entries.h"
#include "lib/data/heap_sort.h"
#include "lib/data/item_records.h"
#include "lib/data/item_selection.h"
#include "lib/data/other_files.h"
#include "lib/data/product_index.h"
#include "lib/data/product_lines.h"
#include "lib/data/sysparam.h"
#include "lib/frame/frame.h"
#include "lib/frame/program_registry.h"
#include "lib/mask.h"
#include "lib/printing/print_job.h"
#include "lib/reporting/report_items.h"
#include "lib/screen/code_entry.h"
#include "lib/screen/date_entry.h"
#include "lib/screen/field_editor.h"
#include "lib/screen/item_code_question.h"

namespace cvx {

CVX_PROGRAM("ZQPM", run_zqpm);

namespace zqpm {

namespace {

constexpr int kCodeLength = 12;
// Shared in turn by the descriptions looked up in the prompts and the progress box of the print
// run, so a prompt has to clear it when it ends.
constexpr int kBoxRow = 23;
constexpr int kLineWidth = 80;
constexpr const char* kCancelLine = "--- Report Printing Cancelled ---";

// In the order of the numbers ask_prompt() switches on: the first text belongs to the division,
// the eighth to the sort. A new prompt has to be placed in both.
const std::vector<std::string> kPromptTexts = {
    "Please specify division",       "Please specify product line", "Please specify material code",
    "Please specify vendor code",    "Please specify price level",  "Please specify starting price",
    "Please specify ending price",   "Please specify sort type",
};

// A key code that is not set matches nothing, so an empty key is not taken for the exit key.
bool is(const std::string& k, const std::string& code) { return !code.empty() && k == code; }
// True for an empty string as well. In the selection a blank answer means no restriction.
bool blank(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; }

void put(Screen& s, int row, int column, const std::string& text) {
  s.locate(row, column);
  s.print(text);
}

}  // namespace

// ---- Band, filter and keys ----

PriceBand BandOf(const Selection& sel) {
  // Widens the range by a tenth at both ends: a start of 100 and an end of 200 take items from
  // 90.00 to 220.00. The factors are single-precision values made double, which shows in large
  // prices: an end of 1,000,000 gives 1100000.02, not 1100000.00. Changing them to double
  // constants would move such bounds.
  PriceBand b;
  b.low = RoundDouble(sel.starting_price - sel.starting_price * static_cast<double>(0.1f), 2);
  b.high = RoundDouble(sel.ending_price * static_cast<double>(1.1f), 2);
  return b;
}

// Used by the filter and by the printed price column, so an item is judged by the same price it
// shows. The list price is the default case.
double ChosenPrice(const ItemRecord& it, PriceField f) {
  switch (f) {
    case PriceField::Level1: return it.price_1;
    case PriceField::Level2: return it.price_2;
    case PriceField::Level3: return it.price_3;
    case PriceField::Level4: return it.price_4;
    default: return it.list_price;
  }
}

bool PromotionPasses(const Selection& sel, const PriceBand& band, const ItemRecord& it) {
  const double price = ChosenPrice(it, sel.price);
  // A price of 0 means no bound at that end. The negated comparisons also refuse a price that is
  // not a number, and a price equal to a bound passes.
  if (sel.starting_price != 0 && !(price >= band.low)) return false;
  if (sel.ending_price != 0 && !(price <= band.high)) return false;
  // The answers are stored padded to the field's width, so the item's fields are padded the same
  // way before they are compared. Without that a short code would not match itself.
  if (!blank(sel.vendor) && PadRight(it.vendor_code, 6) != sel.vendor) return false;
  if (!blank(sel.material_code) && PadRight(it.product_code, kCodeLength) != sel.material_code) return false;
  if (!blank(sel.product_line) && PadRight(it.product_line, 3) != sel.product_line) return false;
  if (!blank(sel.division) && PadRight(it.division, 2) != sel.division) return false;
  return true;
}

std::string SortKey(const ItemRecord& it, int16_t record, const std::string& sort) {
  // Fixed widths keep the parts of the key lined up. With sort "P", line "AXE" and vendor "ACME"
  // begin the key as "AXEACME  ", and with "V" as "ACME  AXE".
  const std::string line = PadRight(it.product_line, 3), vendor = PadRight(it.vendor_code, 6);
  std::string k = sort == "V" ? vendor + line : line + vendor;
  // Code and division follow, which makes 3 + 6 + 12 + 2 = 23 characters, and the two blanks make
  // room for the record number.
  k += PadRight(it.product_code, kCodeLength) + PadRight(it.division, 2) + "  ";
  // Written behind the compared part, so it travels with the key without affecting the order.
  // print_list() reads it back from the same offset.
  codec::put_i16(k, kKeyCompared, record);
  return k;
}

// ---- Start-up ----

Promotions::Promotions(Run& run) : ReportProgram(run) {
  // Access is checked under ZQGA, not under the program's own name ZQPM.
  access_code = "ZQGA";
  screen_title = "Special Promotions Report";
  prompt_table = kPromptTexts;
  // The numbers other than 0 are the prompt numbers that ask_prompt() answers to.
  prompt_list = {1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 7, 0, 8};
  confirm_row = 24;
  // Nothing at all is printed when no item passes, so the report frames its own output.
  frame_lines = false;
  printing_help = "Press <esc> to cancel report printing.";
  menu_message = cb.country_code == "B" ? "Returning to stock reports menu" : "Returning to inventory reports menu";
}

void Promotions::load() {
  FileTable& f = r.files();
  // Recasts an entry as its two-character code followed by 29 columns of text in brackets. The min
  // keeps substr from throwing on an entry shorter than two characters. The prompts rely on the
  // code being the first two characters.
  for (const std::string& d : LoadDivisionTable(r, kParameterFile, 31))
    divisions.push_back(d.substr(0, 2) + "[" + PadRight(d.substr(std::min<size_t>(2, d.size())), 29) + "]");
  f.close(kParameterFile);
  divisions.insert(divisions.begin(), std::string());  // the sort keeps element 0 as it is
  // Sorts by the two-character code over elements 1 to the last. The placeholder in element 0 is
  // taken out again right after, so its removal must stay behind the sort.
  SortArrayByKey(1, 2, static_cast<int>(divisions.size()) - 1, std::span<std::string>(divisions));
  divisions.erase(divisions.begin());

  OpenOtherFile(r, kVendorFile, OtherFile::Vendors);
  // An empty file has no header record to decode. The count then keeps its starting value, and
  // start_checks() goes by it.
  if (f.records_in_file(kVendorFile) > 0)
    vendor_count = decode_vendor_header(f.read(kVendorFile, 1)).second_header_count;
  OpenOtherFile(r, kVendorIndexFile, OtherFile::VendorIndex);
  if (f.records_in_file(kVendorIndexFile) > 0)
    vendor_index_count = f.checked_count(kVendorIndexFile, FileTable::CountRule::AtMost);

  f.open(kInventoryFile, DataFileName(cb, "INVENTOR"), kItemRecordLength);
  // Record 1 is the header. It supplies the central division for the code lookup and the alias
  // switch that read_keys() needs to recognise alias entries.
  if (f.records_in_file(kInventoryFile) > 0) {
    const InventoryHeader h = decode_inventory_header(f.read(kInventoryFile, 1));
    central_division = PadRight(h.central_division, 2);
    alias_switch_on = h.vendor_code_alias_on == "Y";
  }
  // Finishes an index shuffle that was cut short before the index is opened and counted below, so
  // that the count and the entries come from the completed index. The inventory file must already
  // be open here.
  FinishInterruptedShuffle(r, kIndexFile, kOverflowFile, kInventoryFile);
  f.open(kIndexFile, DataFileName(cb, "INDEX"), kIndexRecordLength);
  index_count = f.checked_count(kIndexFile, FileTable::CountRule::AtMost);

  // The bracketed form puts the text from the fifth character on, behind the code and the bracket.
  // group_heading() cuts the name out at that place.
  product_lines = LoadProductLineList(r, kProductLineFile, 400, ProductLineForm::Bracketed, true).entries;
}

bool Promotions::start_checks() {
  // Without vendors the report does not start: the message waits for the user, then false ends the
  // program before the first prompt.
  if (vendor_count != 0) return true;
  ShowMessageAndWait(r, "The vendor master file is empty.", 24, cb.colour_message);
  return false;
}

// ---- The prompts ----

void Promotions::echo(const std::string& sentence) {
  Screen& s = r.scr();
  s.color_fg(cb.colour_text);
  // Pads to 74 columns so that the sentence covers the whole prompt and the answer typed beside
  // it, columns 5 to 78.
  put(s, screen_row(), 5, PadRight(sentence, 74));
}

void Promotions::end_prompt() {
  // Runs after Esc too, so that a looked-up description or a help text does not stay behind on the
  // screen.
  clear_row(kBoxRow);
  clear_row(24);
}

void Promotions::ask_prompt(int number) {
  // A question writes to sel once its answer is accepted. After Esc the field keeps the value it
  // had, and abandoned tells the caller to stop.
  switch (number) {
    case 1: ask_division(); break;
    case 2: ask_product_line(); break;
    case 3: ask_material_code(); break;
    case 4: ask_vendor(); break;
    case 5: ask_price_level(); break;
    case 6: ask_starting_price(); break;
    case 7: ask_ending_price(); break;
    default: ask_sort(); break;
  }
}

// A code out of a list in memory, its entry's rest shown on row 23; blank for all. A code not in
// the list beeps and is asked again. Returns the answer padded to the width, or nothing after Esc.
std::optional<std::string> Promotions::enter_listed(const std::vector<std::string>& list, int width,
                                                    int rest_column) {
  for (;;) {
    ListKeyIn in;
    in.list = &list;
    in.count = static_cast<int>(list.size());
    in.rest_row = kBoxRow;
    in.rest_column = rest_column;
    in.entry_row = screen_row();
    in.entry_column = answer_column();
    in.key_width = width;
    in.key_length = width;
    // The flags of these entry routines use -1 for on.
    in.upper_case = -1;
    in.blank_ok = -1;
    in.program_code = r.program_code;
    const ListKeyOut out = EnterListKey(r, in);
    // Kept in the member, not just tested here, because the driver decides from it which way to go
    // on.
    key = out.exit_key;
    if (is(key, cb.key_exit)) {
      abandoned = true;
      return std::nullopt;
    }
    const std::string answer = PadRight(out.value, width);
    if (blank(answer) || out.found) return answer;
    r.kb().bell();
  }
}

void Promotions::ask_division() {
  // With a single division there is nothing to ask. The answer is set all the same, so items filed
  // under another division are left out.
  if (divisions.size() == 1) {
    // No input: the key stays Enter, so the driver passes on forwards.
    sel.division = divisions[0].substr(0, 2);
    echo("Print for division " + sel.division);
    return;
  }
  show_help("Press <tab><enter> for all divisions.");
  // Nothing comes back after Esc, so sel.division stays as it was. A blank answer does come back
  // and means all divisions.
  if (const auto a = enter_listed(divisions, 2, 23)) {
    sel.division = *a;
    echo(blank(*a) ? std::string("Print all divisions.") : "Print for division " + *a);
  }
  end_prompt();
}

void Promotions::ask_product_line() {
  show_help("Press <tab><enter> for all product lines.");
  if (const auto a = enter_listed(product_lines, 3, 26)) {
    sel.product_line = *a;
    echo(blank(*a) ? std::string("Print for all product lines.") : "Print for product line " + *a);
  }
  end_prompt();
}

void Promotions::ask_material_code() {
  show_help("Press <tab><enter> for all material codes.");
  Screen& s = r.scr();
  s.color_fg(cb.colour_text);
  // The box is drawn once, before the loop: the bracket is in column 25 and the 35 blanks behind
  // it take the description, which the lookup writes from column 26.
  put(s, kBoxRow, 25, "[" + std::string(35, ' ') + "]");
  // Decides where the code is looked up: in the central division if there is a central warehouse,
  // else in the first division of the sorted table, or under a blank one if the table is empty. It
  // does not restrict the report, since PromotionPasses() compares the code alone and tests the
  // division separately.
  const std::string lookup_division =
      cb.central_warehouse == "Y" ? central_division : divisions.empty() ? std::string("  ") : divisions[0].substr(0, 2);
  for (;;) {
    ItemCodeQuestionIn in;
    in.index_file = kIndexFile;
    in.inventory_file = kInventoryFile;
    in.division = lookup_division;
    in.index_count = index_count;
    in.code_row = screen_row();
    in.code_column = answer_column();
    in.description_row = kBoxRow;
    in.description_column = 26;
    in.browse = ItemCodeLayout(lookup_division, index_count,
                               cb.country_code == "B" ? "Enter stock code" : "Enter inventory code");
    const ItemCodeQuestionOut out = AskItemCode(r, in);
    // The exit key is tested before the answer, so a half-typed code is dropped on Esc. A code
    // that is not found beeps and the question starts again.
    key = out.exit_key;
    if (is(key, cb.key_exit)) {
      abandoned = true;
      break;
    }
    const std::string answer = PadRight(out.code, kCodeLength);
    if (blank(answer)) {
      sel.material_code = answer;
      echo("Print for all material codes.");
    } else if (out.found) {
      sel.material_code = answer;
      echo("Print for material code " + answer);
    } else {
      r.kb().bell();
      continue;
    }
    break;
  }
  end_prompt();
}

void Promotions::ask_vendor() {
  show_help("Press <tab><enter> for all vendors.");
  for (;;) {
    CodeEntryIn in;
    in.key_length = 6;
    in.index_file = kVendorIndexFile;
    in.index_count = vendor_index_count;
    in.code_row = screen_row();
    in.code_column = answer_column();
    in.data_row = kBoxRow;
    in.data_column = 26;
    in.data_file = kVendorFile;
    in.data_width = 30;
    in.data_offset = 6;
    in.display_width = 6;
    // Allows an empty answer, which the branch below turns into all vendors. Without it the help
    // text's <tab><enter> could not be accepted.
    in.blank_code_ok = -1;
    in.program_code = r.program_code;
    in.browse.index_entry_count = vendor_index_count;
    in.browse.heading_key = "Code";
    in.browse.heading_a = "Description";
    in.browse.prompt = "Enter vendor code";
    const CodeEntryOut out = EnterCodeWithLookup(r, in);
    key = out.exit_key;
    if (is(key, cb.key_exit)) {
      abandoned = true;
      break;
    }
    const std::string answer = PadRight(out.code, 6);
    // Blank is tested before the index result, because a blank code has no entry and would
    // otherwise beep as unknown.
    if (blank(answer)) {
      sel.vendor = answer;
      echo("Print for all vendors.");
    } else if (out.found_in_index) {
      sel.vendor = answer;
      echo("Print for vendor " + answer);
    } else {
      r.kb().bell();
      continue;
    }
    break;
  }
  end_prompt();
}

// A one-letter field starting as `start`; the caller checks the letter.
std::string Promotions::ask_letter(const std::string& start) {
  EditFieldIn in;
  in.length = 1;
  in.display_width = 1;
  in.upper_case = -1;
  in.value = start;
  // Padded to one character so that an emptied field comes back as a blank. Neither caller accepts
  // a blank, so it beeps and is asked again.
  return PadRight(EditAnswer(in).value, 1);
}

void Promotions::ask_price_level() {
  show_help("Enter 'L'ist price, price '1', price '2', price '3' or price '4'.");
  struct Level {
    char letter;
    PriceField field;
    const char* heading;
    const char* echo;
  };
  // One row ties together the letter typed, the price field used, the column heading and the echo.
  // The headings are all seven characters wide, so they end at the same column whichever level is
  // chosen.
  static const Level kLevels[] = {
      {'L', PriceField::List, "   List", "Print list prices."},
      {'1', PriceField::Level1, "Level 1", "Print price level ones."},
      {'2', PriceField::Level2, "Level 2", "Print price level twos."},
      {'3', PriceField::Level3, "Level 3", "Print price level threes."},
      {'4', PriceField::Level4, "Level 4", "Print price level fours."},
  };
  for (;;) {
    const std::string a = ask_letter("L");
    // Tested before the letter, since after Esc the returned text is no answer.
    if (abandoned) break;
    const auto* level = std::find_if(std::begin(kLevels), std::end(kLevels), [&](const Level& l) { return l.letter == a[0]; });
    if (level == std::end(kLevels)) {
      r.kb().bell();
      continue;
    }
    sel.price = level->field;
    sel.price_heading = level->heading;
    echo(level->echo);
    break;
  }
  end_prompt();
}

double Promotions::ask_price(const std::string& help, const std::string& start) {
  show_help(help);
  EditFieldIn in;
  in.length = 10;
  in.display_width = 10;
  in.upper_case = -1;
  in.numeric = -1;
  in.value = start;
  const EditFieldOut out = EditAnswer(in);
  // An emptied field and a typed 0 both give 0, which the callers take as no bound. After Esc the
  // number means nothing, so they check abandoned first.
  return TextToNumber(out.value);
}

void Promotions::ask_starting_price() {
  const double v = ask_price("Enter starting price to be printed, <tab><enter> for the lowest price.", "");
  if (!abandoned) {
    sel.starting_price = v;
    echo(v == 0 ? std::string("Starting at the lowest price.") : FormatMask("Starting at $$#####.##.", v));
  }
  end_prompt();
}

void Promotions::ask_ending_price() {
  // Offers the starting price as the first answer for the end, so Enter alone picks a single
  // price. A start and end of 50 then select 45.00 to 55.00 through the widened range.
  const std::string start = sel.starting_price != 0 ? DoubleToText5(sel.starting_price, 10) : std::string();
  for (;;) {
    const double v =
        ask_price("Enter ending price to be printed, <tab><enter> for the highest price.", start);
    if (abandoned) break;
    // An end of 0 is let through because it means no upper bound. With a start of 50, an end of 40
    // is refused and 50 is accepted.
    if (v != 0 && sel.starting_price > v) {
      r.kb().bell();
      ShowMessageAndWait(r, "The starting price is greater than the ending price.", 24, cb.colour_message);
      continue;
    }
    sel.ending_price = v;
    echo(v == 0 ? std::string("Ending   at the highest price.") : FormatMask("Ending   at $$#####.##.", v));
    break;
  }
  end_prompt();
}

void Promotions::ask_sort() {
  show_help("Enter 'P'roduct line then vendor or 'V'endor then product line.");
  for (;;) {
    const std::string a = ask_letter("P");
    if (abandoned) break;
    if (a != "P" && a != "V") {
      r.kb().bell();
      continue;
    }
    sel.sort = a;
    echo(a == "P" ? "Sort by product line then vendor." : "Sort by vendor then product line.");
    break;
  }
  end_prompt();
}

// ---- The print run ----

void Promotions::select_printer() {
  ReportProgram::select_printer();
  // Has to follow the base method, because it changes the printer code chosen there.
  make_printer_code_negative(cb);
}

void Promotions::print_heading_lines() {
  // Text and page number share the line that print_line() then ends and counts.
  print_text(cb.company_name);
  print_at(73, FormatMask("Page ###", page));
  print_line();
  print_text("Division:" + (blank(sel.division) ? std::string("All") : sel.division));
  PrintReportTitle(r, "Special Promotions Report", kLineWidth, 0);
  // The title completes the line begun by print_text(), and this adds it to the count. Without it
  // the page would be taken as shorter than it is and break too late.
  count_line();
  print_text(low_text + " To " + high_text);
  PrintReportTitle(r, heading_date, kLineWidth, 0);
  count_line();
  print_line();
  print_line("Product                Product                                           " + sel.price_heading);
  print_line("Code                   Description                                         Price");
  print_line(std::string(kLineWidth, '-'));
  print_line();
}

void Promotions::line_step() {
  count_line();
  // Checked after a line is counted, so the new page starts before the next line. With 66 lines to
  // a page the heading comes once the count reaches 57, as 57 + 10 is more than 66.
  if (line_count + 10 > cb.page_length) print_page_heading();
}

std::string Promotions::vendor_heading(const std::string& vendor) {
  if (blank(vendor)) return "No vendor";
  const PartyMatch m = FindVendorEntry(r, kVendorIndexFile, vendor);
  // Falls back to the bare code if the vendor has no index entry or the entry points outside the
  // vendor records. Record 1 is the file's header, so vendors begin at 2.
  if (!m.found || m.record < 2 || m.record > r.files().whole_records(kVendorFile)) return vendor;
  return vendor + " - " + decode_vendor_record(r.files().read(kVendorFile, m.record)).vendor_name;
}

// The product-line heading (product_line true) or the vendor heading; the expanded print for the
// first grouping of the sort.
void Promotions::group_heading(bool product_line, const ItemRecord& it) {
  std::string text;
  if (product_line) {
    const std::string code = PadRight(it.product_line, 3);
    text = "No product line";
    if (!blank(code)) {
      // The code alone stands if the list does not have it, for instance a line removed from the
      // list while items still carry it.
      text = code;
      for (const std::string& e : product_lines)
        if (e.substr(0, 3) == code) text = code + " - " + e.substr(4, 30);
    }
  } else {
    text = vendor_heading(PadRight(it.vendor_code, 6));
  }
  // True for the line heading when sorting by P and for the vendor heading when sorting by V, so
  // the outer of the two groups is the one that stands out.
  const bool expanded = product_line == (sel.sort == "P");
  PrintLine(r);
  // PrintLine() here leaves the counting to the caller, so line_step() follows it. This one
  // accounts for the blank line before the heading.
  line_step();
  if (expanded) PrintControl(r, cb.prn_cond_expanded_on);
  PrintLine(r, text);
  // Off before the line is counted, so that a page heading the count brings is not expanded.
  if (expanded) PrintControl(r, cb.prn_cond_expanded_off);
  line_step();
}

// Collects the keys of the passing items in keys or, past the array's capacity, in runs. It
// returns false if the user cancels, and nothing has been printed by then.
bool Promotions::read_keys(std::vector<std::string>& keys, std::unique_ptr<SortRuns>& runs) {
  Screen& s = r.scr();
  s.color_fg(cb.colour_text);
  put(s, kBoxRow, 29, "Reading [            ]");
  const PriceBand band = BandOf(sel);
  FileTable& f = r.files();
  // Entry e stands in record e + 1, as the first record of the index is not an entry.
  for (int e = 1; e <= index_count; ++e) {
    if (poll_cancel()) return false;
    const IndexEntry entry = decode_index_entry(f.read(kIndexFile, e + 1));
    // Must come before the read below, which uses the pointer as a record number.
    if (!LiveItemPointer(r, kIndexFile, kInventoryFile, entry.item_record)) continue;
    const ItemRecord it = ReadItem(r, kInventoryFile, entry.item_record);
    // An item can have a second entry under its vendor's product code. Taking it through its own
    // entry alone keeps it from being listed twice.
    if (!ItemTakenThroughEntry(entry.key_code, it, alias_switch_on)) continue;
    if (!PromotionPasses(sel, band, it)) continue;
    put(s, kBoxRow, 38, PadRight(it.product_code, kCodeLength));
    std::string k = SortKey(it, entry.item_record, sel.sort);
    // Once the runs exist, later keys go straight to them. The array was emptied at the changeover
    // and stays empty, which is why print_details() tests both.
    if (runs) {
      runs->add(std::move(k));
    } else if (static_cast<int>(keys.size()) < kKeyCapacity) {
      keys.push_back(std::move(k));
    } else {
      // More keys than the array holds: all of them go through the sort work file's runs.
      runs = std::make_unique<SortRuns>(r, kSortWorkFile, kKeyLength, kKeyCompared);
      for (std::string& held : keys) runs->add(std::move(held));
      keys.clear();
      runs->add(std::move(k));
    }
  }
  return true;
}

void Promotions::print_list(const std::function<bool(std::string*)>& next_key) {
  Screen& s = r.scr();
  s.color_fg(cb.colour_text);
  // Starts one column further left than "Reading [", as the word is one letter longer. The product
  // code then falls in column 38 inside the brackets in both phases.
  put(s, kBoxRow, 28, "Printing [            ]");
  std::string previous_line, previous_vendor;
  bool first = true;
  // Printed before the first key is fetched, so the caller must already know that there is at
  // least one item.
  print_page_heading();
  for (std::string k; next_key(&k);) {
    if (poll_cancel()) {
      // The loop ends here but the form is still fed below, so a cancelled report also leaves the
      // printer at the top of a page.
      print_at(50, kCancelLine);
      print_line();
      break;
    }
    // The key holds the record number behind its compared part. The item is read afresh for its
    // description and price.
    const ItemRecord it = ReadItem(r, kInventoryFile, codec::get_i16(k, kKeyCompared));
    put(s, kBoxRow, 38, PadRight(it.product_code, kCodeLength));
    const std::string line = PadRight(it.product_line, 3), vendor = PadRight(it.vendor_code, 6);
    // Both are worked out before first is cleared, so the first item gets both headings.
    const bool line_changed = first || line != previous_line, vendor_changed = first || vendor != previous_vendor;
    first = false;
    // A change in the outer group prints the inner heading again even if its value is the same.
    // Sorted by P, vendor ACME under line AXE and then under BOW is announced twice, because a new
    // group has begun. The V branch does the same with the roles exchanged.
    if (sel.sort == "P") {
      if (line_changed) {
        group_heading(true, it);
        group_heading(false, it);
      } else if (vendor_changed) {
        group_heading(false, it);
      }
    } else if (vendor_changed) {
      group_heading(false, it);
      group_heading(true, it);
    } else if (line_changed) {
      group_heading(true, it);
    }
    print_text(it.product_code);
    print_at(24, it.description);
    print_at(70, FormatMask("########.##", ChosenPrice(it, sel.price)));
    PrintLine(r);
    line_step();
    // Kept as the padded values, the same form they are compared in for the next item.
    previous_line = line;
    previous_vendor = vendor;
  }
  // The feed is given a copy of the page number, so the member stays at the last page printed.
  int throwaway = page;
  AdvanceToNewPage(r, throwaway, line_count);
}

void Promotions::print_details() {
  // These three texts go into the page heading, so they have to be ready before print_list()
  // prints the first one. The heading shows the prices as typed, not the widened range the filter
  // uses.
  heading_date = FormatReportDate(cb.accounting_date);
  low_text = sel.starting_price == 0 ? std::string("Lowest") : "$" + DoubleToText5(sel.starting_price, 12);
  high_text = sel.ending_price == 0 ? std::string("Highest") : "$" + DoubleToText5(sel.ending_price, 12);
  std::vector<std::string> keys;
  std::unique_ptr<SortRuns> runs;  // its work file is deleted when it goes, after Esc too
  // Leaves without a line of output if the user cancelled or no item passed. An empty array alone
  // does not mean that, since the keys may all have gone to the work file.
  if (!read_keys(keys, runs) || (keys.empty() && !runs)) return;
  Screen& s = r.scr();
  put(s, kBoxRow, 29, std::string(24, ' '));
  put(s, kBoxRow, 35, "[Sorting]");
  // Brings "[Sorting]" to the screen now, because the sort that follows does not write to it.
  flush_screen_now(r);
  if (runs) {
    // Ends the adding of keys, which must be done before the first one is fetched with next().
    runs->finish();
    print_list([&](std::string* k) { return runs->next(k); });
    return;
  }
  // The sort works on elements from 1 up, so a filler takes element 0. The size less one is then
  // the number of real keys, and reading starts at 1.
  keys.insert(keys.begin(), std::string());
  SortArrayByKey(1, kKeyCompared, static_cast<int>(keys.size()) - 1, std::span<std::string>(keys));
  size_t at = 1;
  print_list([&](std::string* k) {
    // Returning false ends the loop in print_list(). The lambda holds references to keys and at,
    // which is fine since print_list() is finished before they go.
    if (at >= keys.size()) return false;
    *k = keys[at++];
    return true;
  });
}

}  // namespace zqpm

void run_zqpm(ContextBlock& cb, Station& st) {
  // Declared before the report object, which works through it to the end, so it is also the last
  // of the two to be destroyed.
  Run r(cb, st, "ZQPM");
  zqpm::Promotions p(r);
  p.run();
}

}  // namespace cvx
