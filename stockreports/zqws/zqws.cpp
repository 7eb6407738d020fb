/*
 * Prints a counting worksheet for one division: two lines per item, the second with dashes to
 * write the count on. The eight prompts leave their answers in members, from which filter() builds
 * one ItemFilter and print_details chooses its path. By product code, the index is scanned and
 * printed directly; by line or bin, the same scan first feeds a sort, whose keys lead back to the
 * item records. The current group is shared by enter_group and the page heading, so a page break
 * inside a product line can repeat its heading.
 */
#include "stockreports/zqws/zqws.h"

#include <algorithm>
#include <cmath>

#include "lib/base/record_file.h"
#include "lib/base/run.h"
#include "lib/common.h"
#include "lib/data/index_search.h"
#include "lib/data/item_records.h"
#include "lib/frame/program_registry.h"
#include "lib/mask.h"
#include "lib/base/screen_flush.h"
#include "lib/printing/print_job.h"
#include "lib/screen/item_code_question.h"
#include "lib/screen/date_entry.h"
#include "lib/screen/field_editor.h"

namespace cvx {

CVX_PROGRAM("ZQWS", run_zqws);

namespace zqws {

namespace {

namespace sf = stocktaking_files;
// The sort key lengths 17 and 22 in print_sorted and the twelve blanks in the progress brackets
// are built on this width and must change with it.
constexpr int kCodeLength = 12;

// In the order of the case numbers in ask_prompt: the first label belongs to prompt 1, the last to
// prompt 8.
const std::vector<std::string> kLabels = {
    "Please specify division to print report for",
    "Please specify product line to print",
    "Please specify vendor to print",
    "Please specify product code to start with",
    "Please specify product code to end with",
    "Please specify product type to print",
    "Do you wish to sort by Product 'C'ode, Product 'L'ine, or 'B'in",
    "Do you want the report to show logical count",
};


}  // namespace

Worksheet::Worksheet(Run& run) : StocktakingReport(run) {
  access_code = "ZQGA";
  screen_title = cb.country_code == "B" ? "Physical Stock Worksheet" : "Physical Inventory Worksheet";
  prompt_table = kLabels;
  // Builds 1, 0, 2, 0 and so on up to 8: a zero stands between neighbouring prompts, with none
  // before the first or after the last.
  for (int k = 1; k <= 8; ++k) {
    if (k > 1) prompt_list.push_back(0);
    prompt_list.push_back(k);
  }
  draw_screen_when_abandoned = true;
  central_message = "Your central division is not setup";
  // print_item prints the cancel line itself, at the place where the listing stops.
  cancel_line_at_close = false;
}

std::string Worksheet::title() const { return screen_title; }

// The viewer is the target only for a screen report that was not abandoned; otherwise control goes
// back to the menu.
ReportLeaving Worksheet::leaving() {
  if (!abandoned && cb.print_to_screen != 0) return {kViewerProgram, "Loading screen report program.  Please wait ..."};
  return {"ZQCT", cb.country_code == "B" ? "Returning to stock stocktaking menu.  Please wait ..."
                                         : "Returning to inventory stocktaking menu.  Please wait ..."};
}

// ---- The prompts ----

void Worksheet::ask_prompt(int number) {
  switch (number) {
    case 1: ask_division(); break;
    case 2: ask_product_line(); break;
    case 3: ask_vendor(answer_column()); break;
    case 4: ask_start_code(); break;
    case 5: ask_end_code(); break;
    case 6: ask_product_type(); break;
    case 7: ask_sort(); break;
    default: ask_logical_count(); break;
  }
}

void Worksheet::ask_division() {
  if (one_division()) {
    key.clear();
    echo_division();
    clear_row(24);
    return;
  }
  ask_listed_division();
}

// start_entry is kept one below the chosen index entry, and its users add the one back: entry 5 is
// stored as 4 and the scan begins at 5. An answer that is neither blank nor found leaves the
// earlier start unchanged and echoes nothing.
void Worksheet::ask_start_code() {
  const CodeAnswer a = ask_code("Clear any entry, press <enter> for first product.", "", 1);
  if (abandoned) return;
  if (a.blank) {
    const LiveItemCode first = FirstLiveItemCode(r, sf::kIndex, index_count);
    start_left_blank = true;
    if (!first.found) {
      // No live entry: the worksheet is empty.
      no_live_entry = true;
      start_code = std::string(kCodeLength, ' ');
      // Puts the start past the last entry, as the scan would begin at index_count + 1.
      start_entry = index_count;
    } else {
      no_live_entry = false;
      start_code = first.code;
      start_entry = std::max(first.entry - 1, 0);
    }
  } else if (a.found) {
    no_live_entry = false;
    start_left_blank = false;
    start_code = a.code;
    start_entry = std::max(a.entry - 1, 0);
  } else {
    return;
  }
  echo("Start report with product code '" + start_code + "'.");
}

// Relies on ask_start_code having run, since it passes on that start code and entry; after a blank
// start it passes an empty code instead. It can set no_live_entry but does not reset it, which is
// left to the start prompt.
void Worksheet::ask_end_code() {
  const CodeAnswer a = ask_code("Clear any entry, press <enter> for last product.",
                                start_left_blank ? std::string() : start_code, start_entry + 1);
  if (abandoned) return;
  if (a.blank) {
    const LiveItemCode last = LastLiveItemCode(r, sf::kIndex, index_count);
    if (!last.found) no_live_entry = true;
    end_code = last.code;
  } else if (a.found) {
    end_code = a.code;
  } else {
    return;
  }
  echo("Stop report with product code '" + end_code + "'.");
}

void Worksheet::ask_product_type() {
  show_help("Enter M,P,S or press <enter> for all types.");
  const std::string t = EnterOneOf("MPS");
  clear_row(24);
  if (abandoned) return;
  // A blank answer is stored as the empty string, which the echo and the page heading show as all
  // types.
  product_type = t == " " ? "" : t;
  echo(product_type.empty() ? std::string("Print report all product types") : "Print report for product type " + t);
}

void Worksheet::ask_sort() {
  show_help("Press <enter> to print report sorted by product code");
  const std::string t = EnterOneOf("CLB");
  clear_row(24);
  if (abandoned) return;
  sort = t == " " ? "C" : t;
  const char* by = sort == "L" ? "product line" : sort == "B" ? "bin location" : "product code";
  echo(std::string("Print report sorted by ") + by);
}

void Worksheet::ask_logical_count() {
  show_help("Enter 'Y'es or 'N'o.");
  for (;;) {
    EditFieldIn in;
    in.length = 1;
    in.display_width = 1;
    in.upper_case = -1;
    // Padding turns an empty answer into a blank, so Enter alone rings the bell and asks again:
    // this prompt has no default.
    const std::string a = PadRight(EditAnswer(in).value, 1);
    if (abandoned) return;
    if (a == "Y" || a == "N") {
      logical_count = a == "Y";
      break;
    }
    r.kb().bell();
  }
  clear_row(24);
  echo(std::string("Report will") + (logical_count ? "" : " not") + " display logical count.");
}

// ---- Selection ----

// Only through the item's own key: an alias entry, or one left behind after the alias switch was
// turned off, would list the item a second time. Service items are never counted.
ItemFilter Worksheet::filter() const {
  ItemFilter f;
  // The kept selection, not product_line, because enter_group overwrites product_line with the
  // current group.
  f.product_line = kept_product_line;
  f.vendor = vendor;
  f.start_code = start_code;
  f.end_code = end_code;
  f.division = division;
  f.all_divisions_allowed = false;
  f.product_type = product_type;
  f.vendor_alias_on = vendor_alias_on;
  f.compare_index_key = true;
  f.exclude_service = true;
  return f;
}

// ---- Printing ----

void Worksheet::print_item(const ItemRecord& it) {
  // The cancel line takes the item's place; the callers' loops then end on cancelled.
  if (poll_cancel()) {
    print_at(52, kCancelledLine);
    print_line();
    return;
  }
  // Checked once for both lines of the item, before either is printed.
  page_break_if_due();
  // Offset 25 is the first blank inside the item bracket; the four leading blanks of the "stock
  // item" text keep it equal for both wordings.
  r.scr().locate(20, progress_column_ + 25);
  r.scr().print(it.product_code);
  print_at(1, it.product_code);
  print_at(14, it.description);
  print_at(50, it.bin_location);
  print_at(61, it.unit_of_measure);
  if (logical_count) {
    // Units sold by weight show two decimals, others whole numbers.
    const bool weighed = it.unit_of_measure == "KG" || it.unit_of_measure == "LB";
    print_at(108, it.product_code);
    print_at(121, FormatMask(weighed ? "####,###.##" : "###,###,###", it.qty_1 + it.qty_2));
  }
  print_line();
  print_at(67, std::string(16, '-'));
  print_line();
}

void Worksheet::print_heading_lines() {
  print_company_and_division("Page ###", 124);
  print_text("Product Line: " + (product_line == kAllSelected ? std::string("All") : product_line));
  print_title(title());
  print_text("Product Type: " + (product_type.empty() ? std::string("All") : product_type));
  print_title(FormatReportDate(cb.accounting_date));
  print_line();
  print_at(1, "Product");
  print_at(14, "D e s c r i p t i o n");
  print_at(50, "Bin");
  print_at(59, "Unit of");
  print_at(70, "Physical         N o t e s");
  if (logical_count) {
    print_at(108, "Product");
    print_at(125, "Logical");
  }
  print_line();
  print_at(1, "Code");
  print_at(50, "Location");
  print_at(59, "Measure");
  print_at(70, "Count");
  if (logical_count) {
    print_at(108, "Code");
    print_at(125, "Count");
  }
  print_line();
  print_line(std::string(kReportLineWidth, '-'));
  print_line();
  // Holds only once the group's own heading is out, so a page break just before a new group does
  // not print it as continued.
  if (sort == "L" && group_.heading_printed) {
    print_text("Product Line: " + group_.code);
    PrintReportTitle(r, " - " + group_.description + " Cont'd", 118, cb.print_condensed);
    count_line();
    print_line();
  }
}

void Worksheet::show_progress(const std::string& text) {
  // Centres the text on 80 columns and keeps the start for later writes into the brackets: 38
  // characters start at 21, the 62 of sort "L" at 9.
  progress_column_ = (80 - static_cast<int>(text.size())) / 2;
  clear_row(20, 17, 50);
  r.scr().locate(20, progress_column_);
  r.scr().print(text);
}

void Worksheet::print_details() {
  std::string progress = cb.country_code == "B" ? "    Printing stock item [            ]" : "Printing inventory item [            ]";
  if (sort == "L") progress += " from product line [   ]";
  if (no_live_entry) {
    show_progress(progress);
    return;
  }
  // The scan starts at the entry after the start position.
  const ScanInput in{sf::kIndex, sf::kInventory, index_count, start_entry + 1};
  const ItemFilter f = filter();
  if (sort == "L" || sort == "B") {
    show_help("Sorting. Please wait ...");
    // Brings the message to the screen before the scan, which prints nothing until all keys are
    // gathered.
    flush_screen_now(r);
    print_sorted(in, f, progress);
    return;
  }
  show_progress(progress);
  ScanItems(r, in, [&](const ScannedItem& s) {
    if (ItemPasses(f, s)) print_item(s.item);
    return !cancelled;
  });
}

// Sort "L" keys on the item's line, sort "B" on its bin, each followed by the code and the
// record; the merge hands them back in that order.
void Worksheet::print_sorted(const ScanInput& in, const ItemFilter& f, const std::string& progress) {
  const bool by_line = sort == "L";
  const int length = by_line ? 17 : 22;
  SortRuns runs(r, sf::kSortWork, length, length - 2);
  ScanItems(r, in, [&](const ScannedItem& s) {
    if (ItemPasses(f, s))
      runs.add(PadRight(by_line ? s.item.product_line : s.item.bin_location, by_line ? 3 : 8) +
               PadRight(s.item.product_code, kCodeLength) + RecordBytes(s.record));
    return true;
  });
  runs.finish();
  clear_row(24);
  show_progress(progress);
  show_help("Press <esc> to stop printing. ");
  GroupWalk groups;
  std::string key;
  while (!cancelled && runs.next(&key)) {
    // The group must be entered before its first item is printed, so that the heading comes above
    // it.
    if (by_line && groups.enter({key.substr(0, 3), ""})) enter_group(key.substr(0, 3));
    // The key carries only the record number, so the item is read again here.
    print_item(ReadItem(r, sf::kInventory, KeyRecord(key)));
  }
}

// A new group of sort "L": its line is looked up by a forward scan of the ascending list that
// goes on from where the last group's stopped; a line not in the list has no description.
void Worksheet::enter_group(const std::string& line) {
  // Clears heading_printed before the page break below can print a page heading.
  group_ = {line, "", false};
  while (line_scan_ < product_lines.size()) {
    const std::string entry = PadRight(product_lines[line_scan_], 33);
    // Stops without passing this entry, as it may belong to a later group. With EL and HW listed,
    // group GA stops at HW and gets no description, and group HW then still finds it. This needs
    // the groups to arrive in ascending order too.
    if (entry.substr(0, 3) > line) break;
    ++line_scan_;
    if (entry.substr(0, 3) == line) {
      group_.description = entry.substr(3, 30);
      break;
    }
  }
  if (!GroupPasses(kept_product_line, line)) return;
  // Set before the page break, so that a new page's heading already names this line.
  product_line = line;
  r.scr().locate(20, progress_column_ + 58);
  r.scr().print(line);
  page_break_if_due();
  // Near the top of a page the empty line is left out.
  if (line_count > 14) print_line();
  print_text("Product Line: " + line);
  PrintReportTitle(r, " - " + group_.description, 100, cb.print_condensed);
  count_line();
  print_line();
  group_.heading_printed = true;
}

// The closing dashes are followed by one more line of the count.
void Worksheet::print_totals() { count_line(); }

void Worksheet::after_print_job() { clear_row(23); }

}  // namespace zqws

void run_zqws(ContextBlock& cb, Station& st) {
  Run r(cb, st, "ZQWS");
  zqws::Worksheet p(r);
  p.run();
}

}  // namespace cvx
