#include "stockreports/zqws/zqws.h"

#include <algorithm>
#include <cmath>

#include "lib/base/record_file.h"
#include "lib/base/run.h"
#include "lib/common.h"
#include "lib/data/index_search.h"
#include "lib/data/item_records.h"
#include "lib/data/item_selection.h"
#include "lib/frame/program_registry.h"
#include "lib/mask.h"
#include "lib/printing/print_job.h"
#include "lib/screen/date_entry.h"
#include "lib/screen/field_editor.h"

namespace cvx {

CVX_PROGRAM("ZQWS", run_zqws);

namespace zqws {

namespace {

namespace sf = stocktaking_files;
constexpr int kCodeLength = 12;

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

StepInput index_steps(int index_count) {
  StepInput in;
  in.key_length = kCodeLength;
  in.rest_length = 2;
  in.file_number = sf::kIndex;
  in.file_count = index_count;
  return in;
}

}  // namespace

Worksheet::Worksheet(Run& run) : StocktakingReport(run) {
  access_code = "ZQGA";
  screen_title = cb.country_code == "B" ? "Physical Stock Worksheet" : "Physical Inventory Worksheet";
  prompt_table = kLabels;
  for (int k = 1; k <= 8; ++k) {
    if (k > 1) prompt_list.push_back(0);
    prompt_list.push_back(k);
  }
  draw_screen_when_abandoned = true;
  central_message = "Your central division is not setup";
  cancel_line_at_close = false;
}

std::string Worksheet::title() const { return screen_title; }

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

void Worksheet::ask_start_code() {
  const CodeAnswer a = ask_code("Clear any entry, press <enter> for first product.", "", 1);
  if (abandoned) return;
  if (a.blank) {
    StepPositions pos;
    const StepResult first = StepToHigherKey(r, index_steps(index_count), pos);
    start_left_blank = true;
    if (!first.from_file) {
      // No live entry: the worksheet is empty.
      no_live_entry = true;
      start_code = std::string(kCodeLength, ' ');
      start_entry = index_count;
    } else {
      no_live_entry = false;
      start_code = PadRight(first.key, kCodeLength);
      start_entry = std::max(static_cast<int>(std::lround(pos.file_position)) - 1, 0);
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

void Worksheet::ask_end_code() {
  const CodeAnswer a = ask_code("Clear any entry, press <enter> for last product.",
                                start_left_blank ? std::string() : start_code, start_entry + 1);
  if (abandoned) return;
  if (a.blank) {
    StepPositions pos{static_cast<float>(index_count + 1), 0};
    const StepResult last = StepToLowerKey(r, index_steps(index_count), pos);
    if (!last.from_file) {
      no_live_entry = true;
      end_code = std::string(kCodeLength, ' ');
    } else {
      end_code = PadRight(last.key, kCodeLength);
    }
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

bool Worksheet::ItemPasses(const ItemRecord& it, const std::string& key_code) const {
  // Only through the item's own key: an alias entry, or one left behind after the alias switch
  // was turned off, would list the item a second time.
  if (PadRight(key_code, kCodeLength) != it.product_code) return false;
  if (it.product_code < start_code || it.product_code > end_code) return false;
  if (kept_product_line != kAllSelected && !MatchesSelection(kept_product_line, it.product_line, 3)) return false;
  if (vendor != kAllSelected && !MatchesSelection(vendor, it.vendor_code, 6)) return false;
  if (it.division != division) return false;
  if (!product_type.empty() && it.product_type != product_type) return false;
  return it.product_type != "S";
}

void Worksheet::scan_in_code_order() {
  if (no_live_entry) return;
  StepInput in = index_steps(index_count);
  in.lowest_file_entry = std::max(start_entry, 1);
  StepPositions pos{static_cast<float>(start_entry), 0};
  while (!cancelled) {
    const StepResult e = StepToHigherKey(r, in, pos);
    if (!e.from_file) break;
    if (!LiveItemPointer(r, sf::kIndex, sf::kInventory, e.record_pointer)) continue;
    const ItemRecord it = ReadItem(r, sf::kInventory, e.record_pointer);
    if (ItemPasses(it, e.key)) print_item(it);
  }
}

// ---- Printing ----

void Worksheet::print_item(const ItemRecord& it) {
  if (poll_cancel()) {
    print_at(52, kCancelledLine);
    print_line();
    return;
  }
  page_break_if_due();
  r.scr().locate(20, progress_column_ + 25);
  r.scr().print(it.product_code);
  print_at(1, it.product_code);
  print_at(14, it.description);
  print_at(50, it.bin_location);
  print_at(61, it.unit_of_measure);
  if (logical_count) {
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
  if (sort == "L" && group_.heading_printed) {
    print_text("Product Line: " + group_.code);
    PrintReportTitle(r, " - " + group_.description + " Cont'd", 118, cb.print_condensed);
    count_line();
    print_line();
  }
}

// Sort "L" and "B" go through the merge sort of the item selection once it is in the library;
// until then every sort prints in the order of the index scan.
void Worksheet::print_details() {
  std::string progress = cb.country_code == "B" ? "    Printing stock item [            ]" : "Printing inventory item [            ]";
  if (sort == "L") progress += " from product line [   ]";
  progress_column_ = (80 - static_cast<int>(progress.size())) / 2;
  clear_row(20, 17, 50);
  r.scr().locate(20, progress_column_);
  r.scr().print(progress);
  scan_in_code_order();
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
