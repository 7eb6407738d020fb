/*
 * Asks for a range of product codes, a product line and two yes/no filters, then prints one wide
 * line for each item that passes them. The prompts fill the shared selection sel, and
 * print_details later walks the product index, reads the item behind each live entry and hands it
 * to OverviewPasses and then ItemLine. The start question has to come before the stop question,
 * because the entry it finds is the lowest one the stop question is given. An abandoned prompt
 * sets a flag that callers test before they store an answer. OverviewPasses and ItemLine work only
 * on their arguments and touch neither screen nor files.
 */
#include "stockreports/zqov/zqov.h"

#include <algorithm>
#include <cmath>

#include "formats/index.h"
#include "lib/base/record_file.h"
#include "lib/base/run.h"
#include "lib/base/screen_flush.h"
#include "lib/common.h"
#include "lib/data/alias_entries.h"
#include "lib/data/index_search.h"
#include "lib/data/item_records.h"
#include "lib/data/item_selection.h"
#include "lib/data/product_index.h"
#include "lib/frame/frame.h"
#include "lib/frame/program_registry.h"
#include "lib/mask.h"
#include "lib/printing/print_job.h"
#include "lib/screen/code_entry.h"
#include "lib/screen/item_code_question.h"
#include "lib/screen/date_entry.h"
#include "lib/screen/field_editor.h"

namespace cvx {

CVX_PROGRAM("ZQOV", run_zqov);

namespace zqov {

namespace {

constexpr int kCodeLength = 12;
constexpr int kBoxRow = 23;

// The prompts' labels; the screen's list puts an empty row before the third and the fourth.
const std::vector<std::string> kPromptTexts = {
    "Please specify product code to start",
    "Please specify product code to stop",
    "Please specify product line",
    "Do you wish to print only those below minimum",
    "Do you wish to print only those have back order",
};

// Print columns counted from 1, in the order ItemLine fills them. The two heading lines are plain
// literals that have to line up with these by hand: the second column is 16, and both headings
// carry 15 characters before their second title. Moving a column means editing both texts as well.
constexpr int kColumns[23] = {1,   16,  53,  59,  64,  74,  84,  94,  104, 114, 121, 129,
                              144, 154, 164, 175, 185, 197, 208, 216, 226, 237, 248};

// Items of these lines are not repeated when sold out.
const char* const kNoRepeatLines[] = {"CN ", "PN ", "GN ", "NMN", "PSN", "CON", "DPN", "MTN", "MN ", "ON "};

// Heading line 1 as stored: the marked letters carry bit 7, which the printer shows as it will.
std::string marked_heading() {
  std::string s = std::string("Product        P r o d u c t                     Below   Back") +
                  "    Stock        In    Commit        On   Minimum   " +
                  "Rep   Vendor         Vendor       M/C       I/P     " +
                  "Latest        Avg      Stock      Party  Margin  Avaiable  " + "Wholesale     Inner   Clear Out";
  // Positions count from 1, hence the p - 1. Position 16 is the "P" of "P r o d u c t", so 0x50
  // becomes 0xD0. A change to the text above shifts the letters these numbers point at.
  for (int p : {7, 16, 18, 20, 22, 24, 26, 28, 70, 110, 116, 125})
    s[static_cast<size_t>(p - 1)] = static_cast<char>(static_cast<unsigned char>(s[static_cast<size_t>(p - 1)]) | 0x80);
  return s;
}

// An empty code matches nothing, so a key that is not configured cannot be taken for an empty key
// press.
bool is(const std::string& k, const std::string& code) { return !code.empty() && k == code; }
bool blank(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; }

std::string trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Only appends, so a line has to be filled from left to right. Text for column 53 first pads the
// line to 52 characters; if the line is already longer, the text follows directly with no gap. A
// column that is left out needs no filler, since the next call pads across it.
void put_at(std::string& line, int column, const std::string& text) {
  const size_t at = static_cast<size_t>(column - 1);
  // A value wider than its column pushes the rest along, as the printer's tab would.
  if (line.size() < at) line.resize(at, ' ');
  line += text;
}


}  // namespace

// Built on the first call and kept for the life of the program, so the returned reference stays
// valid.
const std::string& HeadingLine1() {
  static const std::string s = marked_heading();
  return s;
}

const std::string& HeadingLine2() {
  static const std::string s = std::string("Code           D e s c r i p t i o n                Min Order") +
                               "   Status     Stock       ted     Order     Stock   " +
                               "eat     Code   Product Code                           " +
                               "Cost       Cost      Value      Price       %  for sale      " +
                               "Price     Price       Price";
  return s;
}

std::string ItemLine(const ItemRecord& it) {
  const float on_hand = it.qty_1 + it.qty_2;
  const float status = it.qty_1 + it.qty_2 - it.qty_committed + it.qty_on_order;
  // Each quantity is valued at its own cost. With 10 at 2.00 and 5 at 3.50 the value is 37.50 and
  // the average over 15 pieces is 2.50. With nothing on hand, or a negative quantity, the average
  // falls back to cost_1, which also avoids a division by zero.
  const double value = it.qty_1 * it.cost_1 + it.qty_2 * it.cost_2;
  const double average = on_hand > 0 ? value / on_hand : it.cost_1;
  // Padded to three characters because the list holds short lines with their trailing space, such
  // as "PN ".
  const std::string line_code = PadRight(it.product_line, 3);
  const bool no_repeat = std::any_of(std::begin(kNoRepeatLines), std::end(kNoRepeatLines),
                                     [&](const char* l) { return line_code == l; });
  const auto* c = kColumns;
  std::string s;
  put_at(s, c[0], it.product_code);
  put_at(s, c[1], it.description);
  if (on_hand < it.minimum_stock) put_at(s, c[2], "Yes");
  if (it.qty_back_ordered > 0) put_at(s, c[3], "Yes");
  put_at(s, c[4], FormatMask("#######", status));
  put_at(s, c[5], FormatMask("#######", on_hand));
  put_at(s, c[6], FormatMask("#######", it.qty_committed));
  put_at(s, c[7], FormatMask("#######", it.qty_on_order));
  put_at(s, c[8], FormatMask("#######", it.minimum_stock));
  if (no_repeat) put_at(s, c[9], "NON");
  put_at(s, c[10], it.vendor_code);
  put_at(s, c[11], it.vendor_product_code);
  put_at(s, c[12], FormatMask("#######", it.qty_break_2));
  put_at(s, c[13], FormatMask("#######", it.qty_break_3));
  put_at(s, c[14], FormatMask("#####.##", it.cost_2));
  put_at(s, c[15], FormatMask("#####.##", average));
  put_at(s, c[16], FormatMask("#####.##", value));
  put_at(s, c[17], FormatMask("#####.##", it.list_price));
  // The margin is taken on the average cost, not on the price: a list price of 4.00 over an
  // average of 2.50 gives 60. An average of zero leaves the column empty instead of dividing by
  // it.
  if (average != 0) put_at(s, c[18], FormatMask("#####", (it.list_price - average) / average * 100));
  put_at(s, c[19], FormatMask("#######", it.order_quantity));
  put_at(s, c[20], FormatMask("#####.##", it.price_2));
  put_at(s, c[21], FormatMask("#####.##", it.price_3));
  put_at(s, c[22], FormatMask("#####.##", it.price_4));
  return s;
}

// Both ends of the range are inclusive, and a start above the end lets nothing through. The item's
// code is padded to 12 characters before the comparison, so the bounds need the same padding: a
// bare "AB" as the end sorts below "AB" followed by spaces and would shut that item out.
bool OverviewPasses(const Selection& sel, const ItemRecord& it) {
  const std::string code = PadRight(it.product_code, kCodeLength);
  if (code < sel.start_code || code > sel.end_code) return false;
  // Compares what is on hand, less committed, plus on order. With 5 on hand, 2 committed and 4 on
  // order the result is 7, which passes for a minimum of 8 but not for a minimum of 7.
  if (sel.below_minimum_only && !(it.qty_1 + it.qty_2 - it.qty_committed + it.qty_on_order < it.minimum_stock))
    return false;
  if (sel.back_orders_only && !(it.qty_back_ordered > 0)) return false;
  return MatchesSelection(sel.product_line, it.product_line, 3);
}

StockOverview::StockOverview(Run& run) : ReportProgram(run) {
  access_check = false;
  screen_title = "Stock Overview Report";
  prompt_table = kPromptTexts;
  // The nonzero numbers are those ask_prompt switches on, and they count kPromptTexts from 1. A
  // new prompt needs a text, a place here and a case there.
  prompt_list = {1, 2, 0, 3, 0, 4, 5};
  // The page frame is this report's own: no dashes, no totals, its cancel line at column 117.
  frame_lines = false;
  printing_help = "Press <esc> to halt printing.";
  menu_target = "MENU";
}

void StockOverview::load() {
  FileTable& f = r.files();
  f.open(kInventoryFile, DataFileName(cb, "INVENTOR"), kItemRecordLength);
  // The header is record 1, so it is read only if the file has a record at all; otherwise the
  // alias switch keeps its earlier value.
  if (f.records_in_file(kInventoryFile) > 0)
    alias_switch_on = decode_inventory_header(f.read(kInventoryFile, 1)).vendor_code_alias_on == "Y";
  // Comes before the index is opened and counted, so index_count is taken from the file as this
  // step leaves it.
  FinishInterruptedShuffle(r, kIndexFile, kOverflowFile, kInventoryFile);
  f.open(kIndexFile, DataFileName(cb, "INDEX"), kIndexRecordLength);
  index_count = f.checked_count(kIndexFile, FileTable::CountRule::AtMost);
}

ReportLeaving StockOverview::leaving() {
  return {"MENU", cb.country_code == "B" ? "Returning to stock management menu"
                                         : "Returning to inventory management menu"};
}

// ---- The prompts ----

void StockOverview::show_label(bool question_mark) {
  Screen& s = r.scr();
  s.color_fg(cb.colour_text);
  s.locate(screen_row(), 5);
  s.print(PadRight(labels[static_cast<size_t>(row_index - 1)] + (question_mark ? "?" : ""), 70));
}

void StockOverview::ask_prompt(int number) {
  switch (number) {
    case 1: ask_start_code(); break;
    case 2: ask_end_code(); break;
    case 3: ask_product_line(); break;
    case 4: {
      const bool on = ask_yes_no();
      // ask_yes_no also returns false when the prompt is abandoned, so the flag is tested first;
      // otherwise leaving the prompt would be stored as a "no".
      if (abandoned) return;
      sel.below_minimum_only = on;
      show_echo(on ? "Print only products below minumum stock level."
                   : "Print all products regardless of stock level.");
      break;
    }
    // Takes prompt 5 and any number without a case of its own.
    default: {
      const bool on = ask_yes_no();
      if (abandoned) return;
      sel.back_orders_only = on;
      show_echo(on ? "Print only products that have back order." : "Print all products regardless of back order.");
      break;
    }
  }
}

// Returns with a found entry, with a blank code that the caller replaces by a default, or with
// abandoned set, in which case the answer is not to be used.
StockOverview::CodeAnswer StockOverview::enter_code(const std::string& help, int lowest_entry) {
  show_label(true);
  show_help(help);
  Screen& s = r.scr();
  s.locate(kBoxRow, 25);
  // The brackets stand in columns 25 and 61 around 35 spaces, so the description starts at column
  // 26 and 37 columns are cleared afterwards.
  s.print("[" + std::string(35, ' ') + "]");
  CodeAnswer a;
  for (;;) {
    ItemCodeQuestionIn in;
    in.index_file = kIndexFile;
    in.inventory_file = kInventoryFile;
    in.all_divisions = true;
    in.index_count = index_count;
    in.lowest_entry = lowest_entry;
    in.code_row = screen_row();
    in.code_column = answer_column();
    in.description_row = kBoxRow;
    in.description_column = 26;
    in.browse = ItemCodeLayout(index_count, "Enter product code");
    const ItemCodeQuestionOut out = AskItemCode(r, in);
    key = out.exit_key;
    if (is(key, cb.key_exit)) {
      abandoned = true;
      break;
    }
    a.code = out.code;
    a.found = out.found;
    a.pointer = out.item_record;
    // The entry found: its record less the header (the search leaves the position half past it).
    a.entry = static_cast<int>(std::lround(out.file_position + 0.5f)) - 1;
    // A code with "?" comes back unfound: asked again.
    if (a.found || blank(a.code)) break;
  }
  clear_row(kBoxRow, 25, 37);
  clear_row(24);
  return a;
}

void StockOverview::ask_start_code() {
  CodeAnswer a = enter_code("Use <F3> and <F4> to scroll, or press <enter> for first record.", 1);
  if (abandoned) return;
  // A blank answer starts at the first live entry. If there is none, the pointer is 0, which skips
  // the item read below and leaves the echoed name empty, and the entry is 1 so that the stop
  // question still gets a valid lower limit.
  if (!a.found) {
    const LiveItemCode first = FirstLiveItemCode(r, kIndexFile, index_count);
    a.code = first.code;
    a.pointer = first.found ? first.item_record : 0;
    a.entry = first.found ? std::max(first.entry, 1) : 1;
  }
  sel.start_code = a.code;
  sel.start_entry = a.entry;
  // The echo names the item the code leads to.
  std::string shown;
  if (a.pointer > 0 && LiveItemPointer(r, kIndexFile, kInventoryFile, a.pointer))
    shown = ReadItem(r, kInventoryFile, a.pointer).product_code;
  show_echo("Start with product '" + trimmed(shown) + "'.");
}

void StockOverview::ask_end_code() {
  CodeAnswer a = enter_code("Use <F3> and <F4> to scroll, or press <enter> for last record.", sel.start_entry);
  if (abandoned) return;
  if (!a.found) {
    a.code = LastLiveItemCode(r, kIndexFile, index_count).code;
  }
  sel.end_code = a.code;
  show_echo("Stop with product '" + trimmed(a.code) + "'.");
}

void StockOverview::ask_product_line() {
  show_help("Clear any entry, press <enter> for all product lines.");
  EditFieldIn in;
  in.length = 3;
  in.display_width = 3;
  in.upper_case = -1;
  in.value = sel.product_line == "???" ? std::string() : sel.product_line;
  const EditFieldOut out = EditAnswer(in);
  clear_row(24);
  if (abandoned) return;
  // Cut or filled to exactly three characters, the width OverviewPasses compares: "PN" becomes "PN
  // ".
  const std::string answer = PadRight(out.value, 3).substr(0, 3);
  if (blank(answer)) {
    sel.product_line = "???";
    show_echo("Print all product lines.");
  } else {
    sel.product_line = answer;
    show_echo("Print product line '" + answer + "'.");
  }
}

bool StockOverview::ask_yes_no() {
  show_label(false);
  EditFieldIn in;
  in.length = 1;
  in.display_width = 3;
  in.upper_case = -1;
  in.yes_no = -1;
  in.value = "N";
  const EditFieldOut out = EditAnswer(in);
  return !abandoned && PadRight(out.value, 1) == "Y";
}

// ---- The print run ----

void StockOverview::select_printer() {
  ReportProgram::select_printer();
  make_printer_code_negative(cb);
}

void StockOverview::print_heading_lines() {
  print_text(company);
  print_at(248, FormatMask("Page ###", page));
  print_line();
  PrintReportTitle(r, "Stock Overview Report", kLineWidth, cb.print_condensed);
  // The title goes out through a helper that gets the run and not this report, so its line is
  // counted here. The page break in print_details depends on line_count.
  count_line();
  PrintReportTitle(r, heading_date, kLineWidth, cb.print_condensed);
  count_line();
  print_line();
  print_line(HeadingLine1());
  print_line(HeadingLine2());
  print_line(std::string(kLineWidth, '-'));
  print_line();
}

void StockOverview::print_details() {
  // Both texts are set before the first page heading, which prints them.
  company = trimmed(cb.company_name);
  heading_date = FormatReportDate(cb.accounting_date);
  if (cb.print_condensed != 0) PrintControl(r, cb.prn_condensed_on);

  Screen& s = r.scr();
  s.color_fg(cb.colour_text);
  s.locate(kBoxRow, 29);
  s.print("Printing [            ]");
  print_page_heading();

  FileTable& f = r.files();
  // Starts at entry 1 and not at sel.start_entry, because OverviewPasses applies the range to the
  // item's own product code and not to the key of the entry.
  for (int e = 1; e <= index_count; ++e) {
    // Polled before the entry is read, so a halt is noticed even during a long run of entries that
    // print nothing. The break still reaches the page feed and the condensed-off control below.
    if (poll_cancel()) {
      print_at(117, kCancelledLine);
      print_line();
      break;
    }
    const IndexEntry entry = decode_index_entry(f.read(kIndexFile, e + 1));
    // The pointer is tested before it is used as a record number, since a dead entry does not lead
    // to a readable item.
    if (!LiveItemPointer(r, kIndexFile, kInventoryFile, entry.item_record)) continue;
    const ItemRecord item = ReadItem(r, kInventoryFile, entry.item_record);
    if (!ItemTakenThroughEntry(entry.key_code, item, alias_switch_on)) continue;
    if (!OverviewPasses(sel, item)) continue;
    s.color_fg(cb.colour_text);
    s.locate(kBoxRow, 39);
    s.print(PadRight(item.product_code, kCodeLength));
    print_line(ItemLine(item));
    // With a page length of 66 the new heading comes once the count reaches 61. The test follows
    // the printed line, so a last item that fills the page leaves a heading with no items under
    // it.
    if (line_count > cb.page_length - 6) print_page_heading();
  }

  // The feed works on a copy, so the report's own page number stays as it was.
  int throwaway = page;
  AdvanceToNewPage(r, throwaway, line_count);
  if (cb.print_condensed != 0) PrintControl(r, cb.prn_condensed_off);
}

}  // namespace zqov

void run_zqov(ContextBlock& cb, Station& st) {
  // The report keeps using this run, so it has to be created first and outlive the report.
  Run r(cb, st, "ZQOV");
  zqov::StockOverview p(r);
  p.run();
}

}  // namespace cvx
