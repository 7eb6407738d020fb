// ZQRE's print run: the items in report order, each report's heading, lines, group lines and
// totals, and the warehouse labels.
#include <cmath>

#include "formats/codec.h"
#include "lib/base/messages.h"
#include "lib/base/record_file.h"
#include "lib/base/run.h"
#include "lib/base/screen_flush.h"
#include "lib/common.h"
#include "lib/data/item_records.h"
#include "lib/mask.h"
#include "lib/printing/print_job.h"
#include "lib/screen/date_entry.h"
#include "reports/zqre/figures.h"
#include "reports/zqre/zqre.h"

namespace cvx::zqre {

namespace {

// Prints the chosen report from the stored selection. print_details either scans the items
// straight into print_item_line or, when merge_sorted holds, first writes a key for each accepted
// item to a sort work file and then lets merge_runs print in key order. That first pass also
// gathers the sales totals report 6 needs, because its percentages are worked out while lines
// print. Detail methods add to the shared totals, and group_change prints and clears the group's
// part before the next group starts. Column numbers in the heading layouts, detail lines and total
// lines have to agree.
constexpr const char* kAll = "><";

// Each name is padded to 12 characters, so the month headings keep their width whatever the month.
const char* const kMonthNames[12] = {"  January   ", "  February  ", "   March    ", "    April   ",
                                     "    May     ", "    June    ", "    July    ", "   August   ",
                                     "  September ", "  October   ", " November   ", "  December  "};

std::string Trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Rounds to the nearest whole number and an exact half to the even one: 2.5 gives 2 and 3.5 gives
// 4.
int RoundEven(double x) {
  const double f = std::floor(x);
  const double d = x - f;
  if (d > 0.5) return static_cast<int>(f) + 1;
  if (d < 0.5) return static_cast<int>(f);
  return static_cast<int>(f) % 2 == 0 ? static_cast<int>(f) : static_cast<int>(f) + 1;
}

// Items sold by weight show two decimals. Both masks of a pair have equal width, 8 for the normal
// and 7 for the short one, so the columns do not shift with the unit.
bool WeighedUnit(const ItemRecord& it) {
  const std::string u = PadRight(it.unit_of_measure, 2);
  return u == "KG" || u == "LB";
}
std::string QuantityMask(const ItemRecord& it) { return WeighedUnit(it) ? "#####.##" : "########"; }
std::string ShortQuantityMask(const ItemRecord& it) { return WeighedUnit(it) ? "####.##" : "#######"; }

// Above 99999999 a quantity or cost counts as 0 in the valuation.
double Capped(double v) { return v > 99999999.0 ? 0.0 : v; }

// Gives a divisor that is above zero: a quantity that is zero, negative or rounds to 0.00, such as
// 0.004, becomes 1, so the value is then left undivided.
double PerQuantity(double per) {
  const double p = RoundDouble(per, 2);
  return p > 0 ? p : 1.0;
}

// RoundDouble(ratio, 3) x 100, 0 without a divisor.
double Percent(double part, double whole) { return whole == 0 ? 0.0 : RoundDouble(part / whole, 3) * 100.0; }

// Only the first ten characters count, so a longer name that starts with them matches too. The
// result picks the label size text and the label height.
bool Korbellane(const std::string& company) { return PadRight(company, 10).substr(0, 10) == "KORBELLANE"; }

}  // namespace

// ---- Layouts ----

std::string ExpandHeadingLayout(const std::string& layout) {
  // A layout is a list of column and text pairs. "\1\Code\65\Line\" puts Code in columns 1 to 4
  // and Line in 65 to 68 of a blank line. A column left without a text after it is ignored, which
  // is why a trailing backslash does no harm.
  std::string line(kReportLineWidth, ' ');
  std::vector<std::string> parts;
  size_t from = 0;
  for (;;) {
    const size_t at = layout.find('\\', from);
    parts.push_back(layout.substr(from, at == std::string::npos ? std::string::npos : at - from));
    if (at == std::string::npos) break;
    from = at + 1;
  }
  // The part before the first backslash is dropped; then column, text, column, text ...
  for (size_t i = 1; i + 1 < parts.size(); i += 2) {
    const long column = std::lround(TextToNumber(parts[i]));
    const std::string& text = parts[i + 1];
    for (size_t k = 0; k < text.size(); ++k) {
      const long c = column + static_cast<long>(k);
      // Characters outside the line are dropped one by one, so a text that is too long is cut and
      // cannot write past the string.
      if (c < 1 || c > kReportLineWidth) continue;
      line[static_cast<size_t>(c - 1)] = text[k];
    }
  }
  return line;
}

// Returns the two column heading lines for the current report. The columns must follow those used
// by the matching detail code, so a change in one needs the same change in the other. A report
// without a case gets empty layouts, which print_heading_lines skips.
std::array<std::string, 2> HeadingLayouts(const InventoryReports& p) {
  // Ends with a backslash, so whatever is appended has to begin with a bare column number.
  const std::string head = "\\1\\Product\\14\\D e s c r i p t i o n\\";
  switch (p.report) {
    case 1:
      return {head + "51\\Type\\65\\Prod\\71\\Bin\\81\\" + "V e n d o r\\" +
                  (p.costs_shown ? "102\\Latest Cost\\" : "") + "122\\List Price\\",
              "\\1\\Code\\65\\Line\\71\\Location\\81\\Code\\88\\Prod. Code\\"};
    case 2: {
      // In selected, entry 0 is the list price, 1 to 4 the price breaks, 5 the stock and 6 the
      // quantity on order. print_price_list reads the same entries.
      const PriceListFields& f = p.sel.price_fields;
      std::string l1 = head, l2 = "\\1\\Code\\";
      // Holds the next free column, as fields that are not selected leave no gap. With the list
      // price and one break with quantities it goes from 51 to 61 and then to 79.
      int c = 51;
      if (f.selected[0]) {
        l1 += "56\\List\\";
        l2 += "55\\Price\\";
        c = 61;
      }
      for (int i = 1; i <= 4; ++i) {
        if (!f.selected[static_cast<size_t>(i)]) continue;
        const std::string n = std::to_string(i), at = std::to_string(c);
        if (f.break_quantities) {
          l1 += at + "\\---- Break " + n + " ----\\";
          l2 += at + "\\  Price " + n + "    Qty+\\";
          c += 18;
        } else {
          l1 += at + "\\  Break " + n + " \\";
          l2 += at + "\\    Price \\";
          c += 10;
        }
      }
      if (f.selected[5]) {
        l1 += std::to_string(c) + "\\   Avail\\";
        l2 += std::to_string(c) + "\\   Stock\\";
        c += 9;
      }
      if (f.selected[6]) {
        l1 += std::to_string(c) + "\\      On\\";
        l2 += std::to_string(c) + "\\   Order\\";
      }
      return {l1, l2};
    }
    case 3:
      return {head + "50\\Quantity Quantity\\72" + "\\Latest\\83\\Average\\100\\Value\\113\\List\\119\\U/M\\126\\Margin\\",
              "\\1\\Code\\50\\In Stock  Committ\\71\\C o s t\\83\\C o s t" + std::string("\\112\\Price\\125\\Percent\\")};
    case 4:
      return {head + "54\\Q u a n t i t i e s\\77" + "\\Minimum\\86\\Reorder AvgMnth V e n d o r\\121\\Lead  Mth\\",
              "\\1\\Code\\50\\In-Stock Comm&B/O On-order\\79\\Stock Quantity\\95" +
                  std::string("\\Demand Code\\109\\Prod. Code\\121\\Time  Sup\\")};
    case 6:
      // Ranking by margin changes the order of the money columns, and print_abc and
      // print_sales_totals choose their columns by the same test.
      if (p.sel.ranking == "M")
        return {head + "55\\Units\\63\\Average\\73" + "\\$ S a l e s\\88\\%\\94\\$ S a l e s\\109\\%\\114\\Profit\\124\\Accum.\\",
                "\\65\\Price\\86\\Total\\94\\P r o f i t\\107\\Total\\114\\Margin" + std::string("\\124\\Margin\\")};
      return {head + "55\\Units\\63\\Average\\75" + "\\S a l e s\\88\\%\\94\\Accum\\106\\S a l e s\\119\\%\\124\\Profit\\",
              "\\65\\Price\\86\\Total\\92\\%\\94\\Sales\\104\\M a r g i n\\117\\Total" + std::string("\\124\\Margin\\")};
    case 11:
    case 12:
    case 13: {
      // Takes the third and fourth characters as the month, so a date beginning 2407 gives 7,
      // July. Padding keeps substr valid for a short date; a blank month becomes 0 and prints as
      // 12 spaces.
      const int month = std::atoi(PadRight(p.cb.accounting_date, 6).substr(2, 2).c_str());
      const std::string name = month >= 1 && month <= 12 ? kMonthNames[month - 1] : std::string(12, ' ');
      if (p.report == 13) {
        // 11 dashes, a space, 12 characters, a space and 11 dashes make 36, so the text fills
        // columns 53 to 88 and ends before the year heading at 93.
        const std::string m = std::string(11, '-') + " " + name + " " + std::string(11, '-');
        return {head + "53\\" + m + "\\93\\------ Y e a r   T o   D a t e ---------\\",
                "\\1\\Code\\53\\Units\\64\\Sales\\74\\Margin\\88\\%\\93\\Units\\105" +
                    std::string("\\Sales\\115\\Margin\\131\\%\\")};
      }
      const std::string m = "----- " + name + " -----";
      return {head + "53\\" + m + "\\81\\Percent\\94\\------ Year to Date -----\\122\\Percent\\",
              "\\53\\This Year\\68\\Last Year\\82\\Change\\94\\This Year\\110" + std::string("\\Last Year\\123\\Change\\")};
    }
    default:
      return {"", ""};
  }
}

// ---- The page heading ----

void InventoryReports::print_heading_lines() {
  print_text(Trimmed(cb.company_name));
  print_at(125, FormatMask("Page ###", page));
  print_line();

  const std::string vendor = sel.vendor == kAll ? "Vendor : All" : "Vendor : " + sel.vendor;
  print_text("Division : " + (sel.division == kAll ? std::string("All") : sel.division));
  // Right-aligns the vendor to end in column 132: "Vendor : All" has 12 characters and starts in
  // column 121.
  print_at(133 - static_cast<int>(vendor.size()), vendor);
  print_line();

  print_text("Product Line: " + (sel.product_line == kAll ? std::string("All") : sel.product_line));
  print_title(printed_title);

  // Report 3 is headed with its own report_date, the others with the accounting date.
  const std::string date = FormatReportDate(report == 3 ? report_date : cb.accounting_date);
  print_text("Product Type: " + (sel.product_type == " " ? std::string("All") : sel.product_type));
  if (!subtitle_1.empty()) {
    print_title(subtitle_1);
    print_title(date);
  } else {
    print_title(date);
  }
  if (!subtitle_2.empty()) print_title(subtitle_2);

  print_line();
  for (const std::string& layout : HeadingLayouts(*this))
    if (!layout.empty()) print_line(ExpandHeadingLayout(layout));
  print_line(std::string(kReportLineWidth, '-'));
  print_line();

  // On a page that starts in the middle of a group, the group heading is repeated with "Cont'd".
  // The flag is down while print_group_heading makes its own page break, so a new group does not
  // bring back the previous one's heading.
  if (group_heading_printed) {
    print_text("Product Line: " + heading_group.code);
    PrintReportTitle(r, " - " + heading_group.description + " Cont'd", 118, cb.print_condensed);
    // PrintReportTitle is given only the run, so the line is counted here to keep the page breaks
    // right.
    count_line();
    print_line();
  }
}

// ---- The run ----

InventoryReports::~InventoryReports() = default;

// Report 6 needs the sort whatever the chosen order, since it lists items by sales or margin and
// must know the totals before its first line.
bool InventoryReports::merge_sorted() const { return sel.sort == "L" || sel.sort == "B" || report == 6; }

// Must equal the length of what sort_key builds. The base 14 covers item code and record bytes; a
// product line adds 3 (17), a bin location 8 (22), and report 6 adds 21, so report 6 by product
// line has 38.
int InventoryReports::key_length() const {
  int l = sel.sort == "L" ? 17 : sel.sort == "B" ? 22 : 14;
  if (report == 6) l += 21;
  return l;
}

ItemFilter InventoryReports::filter() const {
  ItemFilter f;
  f.product_line = sel.product_line;
  f.vendor = sel.vendor;
  f.start_code = sel.start_code;
  f.end_code = sel.end_code;
  f.division = sel.division;
  f.product_type = sel.product_type;
  f.vendor_alias_on = vendor_alias_on;
  // Reports 3, 4 and 8 deal with stock or its labels, so they set the flag that leaves service
  // items out.
  f.exclude_service = report == 3 || report == 4 || report == 8;
  return f;
}

// Builds the key from the most to the least significant part: product line or bin, then the
// ranking for report 6, then item code and record number. Every part has a fixed width, because
// the merge compares keys by position and merge_runs reads the group and record back out of them.
std::string InventoryReports::sort_key(const ScannedItem& s, double ranking, double other) const {
  std::string k;
  if (sel.sort == "L") {
    const std::string line = PadRight(s.item.product_line, 3);
    std::string field = line;
    for (size_t i = 0; i < product_lines.size(); ++i)
      if (product_lines[i].substr(0, 3) == line) {
        // The two lists run in parallel, so the number at the same index stands in for the line
        // and decides the group order. A line that is not listed keeps its own code as the field.
        field = product_line_numbers[i];
        break;
      }
    k += PadRight(field, 3);
  } else if (sel.sort == "B") {
    k += PadRight(s.item.bin_location, 8);
  }
  if (report == 6) {
    std::string d(8, '\0');
    codec::put_f64(d, 0, other);
    // The descending form puts the largest ranking first. With the eight bytes of the second
    // figure this makes up the 21 that key_length adds.
    k += DescendingSortKey(ranking, 5) + d;
  }
  k += PadRight(s.item.product_code, kItemCodeWidth) + RecordBytes(s.record);
  return k;
}

// Has to run before each print, or sums, group state and held labels from the last one would carry
// over. Setting labels_seen to 0 also brings the alignment question back.
void InventoryReports::reset_totals() {
  totals = {};
  group_sums.clear();
  groups = {};
  group_heading_printed = false;
  heading_group = {};
  held_labels.clear();
  labels_seen = 0;
}

void InventoryReports::select_printer() {
  // The label size goes on the screen before the base class takes over the printer selection.
  if (report == 8) {
    Screen& s = r.scr();
    s.locate(20, 17);
    s.print(Korbellane(cb.company_name) ? "3 1/2 inch by 1 inch labels are required."
                                        : "3 1/2 inch by 1 7/16 inch labels are required.");
  }
  ReportProgram::select_printer();
}

void InventoryReports::show_progress_code(const std::string& code) {
  Screen& s = r.scr();
  // 25 characters of the progress text come before the blanks in its first pair of brackets, so
  // the code lands inside them. print_details must have set progress_column first.
  s.locate(20, progress_column + 25);
  s.print(PadRight(code, kItemCodeWidth));
}

void InventoryReports::print_details() {
  std::string progress = "Printing inventory item [            ]";
  if (sel.sort == "L") progress += " from product line [   ]";
  Screen& s = r.scr();
  if (merge_sorted()) {
    clear_row(24);
    s.locate(24, 1);
    s.print(CenteredText(r, "Sorting. Please wait ..."));
    s.color_fg(cb.colour_text);
    flush_screen_now(r);
    // The second length leaves out the two record bytes at the end of the key.
    sort = std::make_unique<SortRuns>(r, kSortWorkFile, key_length(), key_length() - 2);
    scan_items();
    // Must follow the scan, which fills sales and cost, and come before the merge, where print_abc
    // divides by the margin.
    totals.total_margin = totals.total_sales - totals.total_cost;
    // Closes the adding phase, so it has to come before merge_runs asks for the first key.
    sort->finish();
    clear_row(24);
  }
  clear_row(20, 17, 50);
  // Centres the text on 80 columns: 38 characters start in column 21, and the 62 with the product
  // line in column 9.
  progress_column = RoundEven((80 - static_cast<int>(progress.size())) / 2.0);
  s.locate(20, progress_column);
  s.print(progress);
  s.locate(24, 1);
  s.print(CenteredText(r, "Press <esc> to stop printing. "));
  s.color_fg(cb.colour_text);
  flush_screen_now(r);
  if (merge_sorted())
    merge_runs();
  else
    scan_items();
}

void InventoryReports::scan_items() {
  // Nothing is scanned here, yet a sorted run still goes through its finish and merge steps, with
  // no keys.
  if (sel.no_live_entry) return;
  const ItemFilter f = filter();
  const bool merge = merge_sorted();
  ScanItems(r, {kIndexFile, kInventoryFile, index_count, sel.start_position}, [&](const ScannedItem& x) {
    // For report 3 a rejected item can still count toward the value of the whole inventory.
    // print_valuation adds the accepted items to the same total, so the two paths complete each
    // other.
    if (!ItemPasses(f, x)) {
      // An alias or stale entry is not the item: it would count the item a second time.
      if (report == 3 && sel.total_value && x.key == PadRight(x.item.product_code, kItemCodeWidth))
        totals.all_inventory += UnselectedStockValue(x.item);
      return true;
    }
    double ranking = 0, other = 0;
    if (report == 6) {
      const SalesSums fig = SumSalesFigures(r, x.item, year_codes, YearToDate(cb.fiscal_period, false), figures);
      totals.total_sales += fig.ytd_sales;
      totals.total_cost += fig.ytd_cost;
      const double margin = fig.ytd_sales - fig.ytd_cost;
      // The chosen figure ranks the item and the other one travels behind it in the key.
      ranking = sel.ranking == "M" ? margin : fig.ytd_sales;
      other = sel.ranking == "M" ? fig.ytd_sales : margin;
      if (sel.sort == "L") {
        // The group code is taken from a key, just as merge_runs does it, so that group_change
        // finds these sums under the same code.
        const std::string key = sort_key(x, ranking, other);
        group_sums.add(GroupOfKey(key, product_lines).code, fig.ytd_sales, margin);
      }
    }
    // In a sorted run this pass only collects keys; printing waits until all of them are in order.
    if (merge) {
      sort->add(sort_key(x, ranking, other));
      return true;
    }
    if (poll_cancel()) return false;
    print_item_line(x.item);
    // print_item_line also polls for a cancel, so the flag is tested again to end the scan.
    return !cancelled;
  });
}

void InventoryReports::merge_runs() {
  const bool by_line = sel.sort == "L";
  std::string key;
  while (!cancelled && sort->next(&key)) {
    if (by_line) {
      // The group comes from the key and not from the item, since the key may hold a number in
      // place of the product line code.
      const ProductLineGroup g = GroupOfKey(key, product_lines);
      if (groups.enter(g)) group_change(g);
    }
    // The key carries only the record number, so the item is read again here.
    print_item_line(ReadItem(r, kInventoryFile, KeyRecord(key)));
    // Counted after the group change, so the item belongs to the new group. group_change uses the
    // count to leave out the subtotal of a group without items.
    if (by_line) ++groups.items;
  }
  // Without product line groups there is nothing to subtotal, and labels have no totals.
  if (!by_line || report == 8) return;
  // The last group's subtotal, whatever its count: a run without items prints one of 0.
  if (report == 3) print_value_subtotal(groups.started ? groups.current.code : "All Products");
  if (report == 6 || report >= 11) print_sales_totals(false);
}

// The order matters: the previous group's subtotal is printed and cleared first, then the new
// heading is printed, and only then are the new group's sums loaded.
void InventoryReports::group_change(const ProductLineGroup& g) {
  if (groups.had_previous && groups.previous_items > 0 && report != 8) {
    if (report == 3) print_value_subtotal(groups.previous.code);
    if (report == 6 || report >= 11) print_sales_totals(false);
  }
  Screen& s = r.scr();
  s.locate(20, progress_column + 58);
  s.print(PadRight(g.code, 3));
  // A group outside the original choice gets no heading and leaves the current product line as it
  // is.
  if (!GroupPasses(sel.kept_product_line, g.code)) return;
  // The page heading prints sel.product_line, so it is set to the current group before the group
  // heading can start a new page. The test above uses kept_product_line because this field is
  // overwritten.
  sel.product_line = g.code;
  if (report != 8) print_group_heading(g);
  if (report == 6) {
    const GroupSums::Sums sums = group_sums.of(g.code);
    // These sums are the 100 percent base for print_abc. They must be loaded after
    // print_sales_totals, which sets them to 0.
    totals.group_sales = sums.sales;
    totals.group_margin = sums.margin;
  }
}

void InventoryReports::print_group_heading(const ProductLineGroup& g) {
  // Lowered before the page break so that a new page does not repeat the old group as continued.
  group_heading_printed = false;
  page_break_if_due();
  // Further down the page a blank line sets the heading apart from the lines above; near the top
  // it is left out.
  if (line_count > 14) print_line();
  print_text("Product Line: " + g.code);
  PrintReportTitle(r, " - " + g.description, 100, cb.print_condensed);
  count_line();
  print_line();
  // From here on a page break repeats this group's heading.
  group_heading_printed = true;
  heading_group = g;
}

// ---- Group and report totals ----

void InventoryReports::print_value_subtotal(const std::string& line) {
  page_break_if_due();
  print_at(14, "Total Value (for " + line + " & " + type_text() + " including committed inventory)");
  print_at(91, FormatMask("$$#,###,###.##", totals.line_value));
  print_line();
  // Starts the next group at zero while grand_value runs on: groups worth 100 and 250 print as
  // such and give a grand total of 350.
  totals.line_value = 0;
}

std::string InventoryReports::type_text() const {
  return sel.product_type == " " ? std::string("All Types") : "Type " + sel.product_type;
}

void InventoryReports::print_value_totals() {
  const std::string tail = "All Products & " + type_text() + " including committed inventory)";
  if (sel.sort == "L")
    print_at(6, "Grand Total Value (for " + tail);
  else
    print_at(14, "Total Value (for " + tail);
  print_at(91, FormatMask("$$#,###,###.##", totals.grand_value));
  print_line();
  if (sel.total_value) {
    print_at(14, "Total Value for all inventory in stock");
    // The mask is one character wider than the one above and starts one column earlier, so both
    // amounts end in column 104.
    print_at(90, FormatMask("$$##,###,###.##", totals.all_inventory));
    print_line();
  }
}

void InventoryReports::print_stock_notes() {
  print_line("Note: -  '<' Below minimum                '<<' Out of stock "
             "(Taking In-stock less Committed.)             "
             "'*' Backorders to fill");
  print_line("      -  Quantity In-Stock includes Committed Inventory");
  print_line("      -  Average Monthly Demand calculated over past 12 months");
}

void InventoryReports::print_sales_totals(bool report_total) {
  // A group total may start a new page; the report total makes no page break of its own.
  if (!report_total) page_break_if_due();
  if (report_total && sel.sort == "L")
    print_at(23, "G r a n d  T o t a l :");
  else
    print_at(34, "T o t a l :");
  const SalesColumns& c = report_total ? totals.report : totals.group;
  auto change = [](double now, double before) {
    return RoundDouble(now, 2) == 0 ? 0.0 : RoundDouble((now - before) / now, 3) * 100.0;
  };
  auto margin_percent = [](double margin, double sales) -> std::string {
    // Sales that round to 0.00 give "N.A." and avoid a division by zero. A margin of 40 on sales
    // of 160 prints as 25.0.
    return RoundDouble(sales, 2) == 0 ? "  N.A." : FormatMask("####.#", RoundDouble(margin / sales, 3) * 100.0);
  };
  const std::string money = "########.##";
  switch (report) {
    case 6: {
      // Report 6 does not add up printed lines: its sums were gathered in the scan before
      // printing, for the whole run and for each group.
      const double sales = report_total ? totals.total_sales : totals.group_sales;
      const double margin = report_total ? totals.total_margin : totals.group_margin;
      const bool by_margin = sel.ranking == "M";
      print_at(72, FormatMask("#########.##", sales));
      print_at(by_margin ? 93 : 103, FormatMask("#########.##", margin));
      const double pct = RoundDouble(sales, 2) == 0 ? 0.0 : RoundDouble(margin / sales, 3) * 100.0;
      print_at(by_margin ? 115 : 125, FormatMask("###.#", pct));
      break;
    }
    case 11:
    case 12: {
      const std::string m = report == 11 ? money : "########";
      // Units use an 8 character mask and money one of 11, so units start three columns later and
      // both end in the same column, 61 for the first figure.
      const bool units = report == 12;
      print_at(units ? 54 : 51, FormatMask(m, c.mtd_this));
      print_at(units ? 69 : 66, FormatMask(m, c.mtd_last));
      print_at(82, FormatMask("####.#", change(c.mtd_this, c.mtd_last)));
      print_at(units ? 95 : 92, FormatMask(m, c.ytd_this));
      print_at(units ? 111 : 108, FormatMask(m, c.ytd_last));
      print_at(123, FormatMask("####.#", change(c.ytd_this, c.ytd_last)));
      break;
    }
    case 13:
      print_at(50, FormatMask("########", c.mtd_units));
      print_at(58, FormatMask(money, c.mtd_sales));
      print_at(69, FormatMask(money, c.mtd_margin));
      print_at(84, margin_percent(c.mtd_margin, c.mtd_sales));
      print_at(90, FormatMask("########", c.ytd_units));
      print_at(99, FormatMask(money, c.ytd_sales));
      print_at(110, FormatMask(money, c.ytd_margin));
      print_at(127, margin_percent(c.ytd_margin, c.ytd_sales));
      break;
    default:
      break;
  }
  print_line();
  // Clears what belongs to one group, so the accumulated percentages begin again with the next.
  // The report-wide sums are left alone for the final total.
  totals.running_sales = totals.running_margin = 0;
  totals.group_sales = totals.group_margin = 0;
  totals.group = {};
}

void InventoryReports::print_totals() {
  switch (report) {
    case 3: print_value_totals(); break;
    case 4: print_stock_notes(); break;
    case 6:
    case 11:
    case 12:
    case 13: print_sales_totals(true); break;
    default: break;
  }
}

void InventoryReports::after_print_job() {
  // There is a sort only after a sorted run, so a direct one has no work file to remove.
  if (sort) sort->remove_work_file();
}

double UnselectedStockValue(const ItemRecord& it) {
  // Values the two stock quantities at their own costs. 10 at 2.00 and 5 at 4.00 make 40, and with
  // a price per 10 the result is 4. A negative total counts as 0.
  double v = Capped(it.qty_1) * Capped(it.cost_1) + Capped(it.qty_2) * Capped(it.cost_2);
  if (v < 0) v = 0;
  return v / PerQuantity(it.per_quantity);
}

// ---- The detail line ----

void InventoryReports::print_item_line(const ItemRecord& it) {
  if (poll_cancel()) return;

  // What decides whether the line is printed comes first.
  float minimum = it.minimum_stock;
  std::string flags;
  SalesSums year;
  SalesSums last_year;
  if (report == 4) {
    if (TakesDemandMinimum(cb.company_name))
      minimum = DemandMinimum(r, it.lead_time_days, report_period,
                              {it.sales_rec_year1, it.sales_rec_year2, it.sales_rec_year3}, year_codes);
    // Stock less commitments, computed in double. With 5 and 10 in stock and 12 committed, 3 are
    // available; 4 on order make 7, which is below a minimum of 8 and gives "<".
    const double available = static_cast<double>(it.qty_2) - it.qty_committed + it.qty_1;
    if (available + it.qty_on_order < minimum) flags = "<";
    // Comes second so that "<<" replaces "<". The backorder mark is appended afterwards, so "<<*"
    // is possible.
    if (available <= 0) flags = "<<";
    if (it.qty_back_ordered > 0) flags += "*";
    // Unlike the marks, this test looks at the stock alone, without commitments or orders: 15 in
    // stock against a minimum of 8 is not low, even if "<" is set.
    const bool low = static_cast<double>(it.qty_1) + it.qty_2 < minimum;
    if (sel.low_stock_only && !low) return;
    if (sel.exclude_empty && available <= 0) return;
  }
  if (report >= 11) {
    year = SumSalesFigures(r, it, year_codes, YearToDate(cb.fiscal_period, true), figures);
    // Items without units sold this month stay only if the user asked for them; the next line does
    // the same for the year.
    if (year.mtd_units == 0 && !sel.no_mtd_sales) return;
    if (year.ytd_units == 0 && !sel.no_ytd_sales) return;
    PeriodRange before;
    // Report 13 has no columns for last year, so it skips this second pass over the sales figures.
    if (report != 13 && LastYearRange(cb.fiscal_period, &before)) last_year = SumSalesFigures(r, it, year_codes, before, figures);
  }

  // Comes after the tests above, so an item that is left out cannot start a new page. Labels do
  // not use page breaks.
  if (report != 8) page_break_if_due();
  show_progress_code(it.product_code);
  if (report == 8) {
    print_label(it);
    return;
  }
  print_text(PadRight(it.product_code, kItemCodeWidth));
  print_at(14, it.description);

  const std::string q = QuantityMask(it);
  switch (report) {
    case 1: print_listing(it); break;
    case 2: print_price_list(it); break;
    case 3: print_valuation(it); break;
    case 4: {
      // Demand and months of supply are based on their own range of periods, separate from the
      // year-to-date range of the sales reports.
      const StockLevel lv =
          StockLevelOf(it, SumSalesFigures(r, it, year_codes, StockLevelRange(cb.fiscal_period), figures),
                       cb.fiscal_period);
      print_at(50, FormatMask(q, static_cast<double>(it.qty_1) + it.qty_2));
      print_at(59, FormatMask(q, static_cast<double>(it.qty_committed) + it.qty_back_ordered));
      print_at(68, FormatMask(q, it.qty_on_order));
      print_at(77, FormatMask(ShortQuantityMask(it), minimum));
      print_at(85, FormatMask(q, it.order_quantity));
      print_at(94, FormatMask("#####.#", lv.demand));
      print_at(102, it.vendor_code);
      print_at(109, it.vendor_product_code);
      print_at(122, FormatMask("###", it.lead_time_days));
      print_at(126, FormatMask("##.#", lv.months_of_supply));
      print_at(130, flags);
      break;
    }
    case 6: print_abc(it); break;
    case 11:
    case 12: {
      const bool units = report == 12;
      // Reports 11 and 12 share this code: one compares sales amounts, the other units.
      const double mt = units ? year.mtd_units : year.mtd_sales, ml = units ? last_year.mtd_units : last_year.mtd_sales;
      const double yt = units ? year.ytd_units : year.ytd_sales, yl = units ? last_year.ytd_units : last_year.ytd_sales;
      const std::string m = units ? q : "########.##";
      print_at(units ? 54 : 51, FormatMask(m, mt));
      print_at(units ? 69 : 66, FormatMask(m, ml));
      // The change is measured against last year: 120 after 100 gives 20.0. Without a figure for
      // last year it prints as 0.
      print_at(82, FormatMask("####.#", Percent(mt - ml, ml)));
      print_at(units ? 95 : 92, FormatMask(m, yt));
      print_at(units ? 111 : 108, FormatMask(m, yl));
      print_at(123, FormatMask("####.#", Percent(yt - yl, yl)));
      // Each line is added to the group and the report sums together; print_sales_totals clears
      // only the group's.
      for (SalesColumns* c : {&totals.group, &totals.report}) {
        c->mtd_this += mt;
        c->mtd_last += ml;
        c->ytd_this += yt;
        c->ytd_last += yl;
      }
      break;
    }
    case 13: {
      const double mm = year.mtd_sales - year.mtd_cost, ym = year.ytd_sales - year.ytd_cost;
      auto pct = [](double margin, double sales) -> std::string {
        return sales == 0 ? "  N.A." : FormatMask("####.#", RoundDouble(margin / sales, 3) * 100.0);
      };
      print_at(50, FormatMask(q, year.mtd_units));
      print_at(58, FormatMask("########.##", year.mtd_sales));
      print_at(69, FormatMask("########.##", mm));
      print_at(84, pct(mm, year.mtd_sales));
      print_at(90, FormatMask(q, year.ytd_units));
      print_at(99, FormatMask("########.##", year.ytd_sales));
      print_at(110, FormatMask("########.##", ym));
      print_at(127, pct(ym, year.ytd_sales));
      for (SalesColumns* c : {&totals.group, &totals.report}) {
        c->mtd_units += year.mtd_units;
        c->mtd_sales += year.mtd_sales;
        c->mtd_margin += mm;
        c->ytd_units += year.ytd_units;
        c->ytd_sales += year.ytd_sales;
        c->ytd_margin += ym;
      }
      break;
    }
    default:
      break;
  }
  print_line();
}

void InventoryReports::print_listing(const ItemRecord& it) {
  const std::string type = PadRight(it.product_type, 1);
  print_at(51, type == "M" ? "Manufactured" : type == "P" ? "Purchased" : type == "S" ? "Service" : "");
  print_at(65, it.product_line);
  print_at(71, it.bin_location);
  print_at(81, it.vendor_code);
  print_at(88, it.vendor_product_code);
  if (costs_shown) {
    // The second cost is preferred, and the first one is used when it is zero. print_valuation
    // chooses its latest cost in the same way.
    const double cost = it.cost_2 != 0 ? it.cost_2 : it.cost_1;
    // A per quantity below 2 shows the unit of measure; a larger one shows the quantity itself,
    // for example /12.
    const std::string per =
        it.per_quantity < 2 ? " " + PadRight(it.unit_of_measure, 2) : "/" + DoubleToText5(it.per_quantity, 20);
    // The amount is formatted first and the & is left in place for the text that follows it.
    print_at(101, FormatMaskText(FormatMask("######.##&", cost), per));
  }
  print_at(120, FormatMaskText(FormatMask("######.## &", it.list_price), PadRight(it.unit_of_measure, 2)));
}

void InventoryReports::print_price_list(const ItemRecord& it) {
  const PriceListFields& f = sel.price_fields;
  // Only the first line on a page carries dollar signs. The flag is lowered at once so the next
  // item prints without them.
  const bool first = first_line_of_page;
  first_line_of_page = false;
  const std::string list_mask = first ? "$$##,###.##" : "###,###.##";
  const std::string break_mask = first ? "$$#,###.##" : "###,###.##";
  const std::string q = QuantityMask(it);
  // The mask with dollar signs is 11 wide against 10, so the list price starts one column earlier
  // and still ends in column 59.
  int c = first ? 49 : 50;
  if (f.selected[0]) {
    print_at(c, FormatMask(list_mask, it.list_price));
    c = 60;
  }
  const double prices[4] = {it.price_1, it.price_2, it.price_3, it.price_4};
  const double breaks[4] = {it.qty_break_1, it.qty_break_2, it.qty_break_3, it.qty_break_4};
  for (int i = 0; i < 4; ++i) {
    if (!f.selected[static_cast<size_t>(i + 1)]) continue;
    print_at(c, FormatMask(break_mask, prices[i]));
    c += 10;
    if (f.break_quantities) {
      // Follows directly after the price. Both quantity masks are 8 wide, which is the step added
      // to c.
      print_text(FormatMask(q, breaks[i]));
      c += 8;
    }
  }
  if (f.selected[5]) {
    print_at(c + 1, FormatMask(q, static_cast<double>(it.qty_1) + it.qty_2));
    // The heading column runs one ahead of this one, so it adds 9 where this adds 10: from 51 and
    // 50 both arrive at 60.
    c += 10;
  }
  if (f.selected[6]) print_at(c, FormatMask(q, it.qty_on_order));
}

void InventoryReports::print_valuation(const ItemRecord& it) {
  const bool first = first_line_of_page;
  first_line_of_page = false;
  const double q1 = Capped(it.qty_1), q2 = Capped(it.qty_2), c1 = Capped(it.cost_1), c2 = Capped(it.cost_2);
  const double stock = RoundSingleTo4(static_cast<float>(q1 + q2));
  // The average cost is weighted by quantity: 10 at 2.00 and 30 at 4.00 give 140 / 40 = 3.50.
  // Without stock the line below falls back to the first cost.
  double average = stock > 0 ? (q1 * c1 + q2 * c2) / stock : 0;
  if (average == 0) average = c1;
  double value = RoundDouble(average * stock, 4);
  if (value < 0) value = 0;
  // The costs apply to per_quantity units, so a value of 140 with a price per 10 counts as 14.
  const double per_value = value / PerQuantity(it.per_quantity);
  totals.line_value += per_value;
  totals.grand_value += per_value;
  totals.all_inventory += per_value;
  // The margin is a share of the list price: 5.00 against an average of 3.50 gives 30.0. A list
  // price of zero gives 0 and no division.
  const double margin = it.list_price == 0 ? 0 : RoundDouble((it.list_price - average) / it.list_price, 3) * 100.0;
  const double latest = c2 != 0 ? c2 : c1;
  const std::string q = QuantityMask(it);
  const std::string money = first ? "$$##,###.##" : "###,###.##";
  print_at(50, FormatMask(q, stock));
  print_at(59, FormatMask(q, it.qty_committed));
  print_at(first ? 67 : 68, FormatMask(money, latest));
  print_at(first ? 79 : 80, FormatMask(money, average));
  print_at(first ? 91 : 92, FormatMask(first ? "$$#,###,###.##" : "##,###,###.##", per_value));
  print_at(first ? 106 : 107, FormatMask(money, it.list_price));
  print_at(120, it.unit_of_measure);
  print_at(126, FormatMask("###.#%", margin));
}

void InventoryReports::print_abc(const ItemRecord& it) {
  const SalesSums s = SumSalesFigures(r, it, year_codes, YearToDate(cb.fiscal_period, false), figures);
  const double margin = s.ytd_sales - s.ytd_cost;
  // Added before printing, so the accumulated percentage includes this item. With a base of 1000,
  // sales of 500 and 300 print 50.0 and then 80.0.
  totals.running_sales += s.ytd_sales;
  totals.running_margin += margin;
  const bool by_line = sel.sort == "L";
  // By product line the percentages refer to the group, whose sums group_change has loaded;
  // otherwise they refer to the whole run.
  const double base_sales = by_line ? totals.group_sales : totals.total_sales;
  const double base_margin = by_line ? totals.group_margin : totals.total_margin;
  const bool by_margin = sel.ranking == "M";
  print_at(52, FormatMask("#####.##", s.ytd_units));
  print_at(62, FormatMask("####.###", s.ytd_units == 0 ? 0.0 : RoundDouble(s.ytd_sales / s.ytd_units, 3)));
  print_at(72, FormatMask("#########.##", s.ytd_sales));
  print_at(86, FormatMask("###.#", Percent(s.ytd_sales, base_sales)));
  if (!by_margin) print_at(94, FormatMask("###.#", Percent(totals.running_sales, base_sales)));
  print_at(by_margin ? 93 : 103, FormatMask("#########.##", margin));
  print_at(by_margin ? 107 : 117, FormatMask("###.#", Percent(margin, base_margin)));
  print_at(by_margin ? 115 : 125, FormatMask("###.#", Percent(margin, s.ytd_sales)));
  if (by_margin) print_at(124, FormatMask("###.#", Percent(totals.running_margin, base_margin)));
}

// ---- Labels ----

void InventoryReports::print_held_label(const HeldLabel& l) {
  // A label takes 6 lines in all, or 9 with these three in front. The count must match the label
  // height, or later labels drift off their places.
  if (!Korbellane(cb.company_name))
    for (int i = 0; i < 3; ++i) print_line();
  print_at(5, l.code);
  print_at(20, l.division);
  print_line();
  print_line();
  print_at(5, l.description);
  print_line();
  for (int i = 0; i < 3; ++i) print_line();
}

void InventoryReports::print_label(const ItemRecord& it) {
  const HeldLabel l{it.product_code, it.division, it.description};
  ++labels_seen;
  // The first two labels are printed and also kept, so they can be printed again as an alignment
  // test.
  if (labels_seen <= 2) held_labels.push_back(l);
  // Before the third label the user is asked about the alignment. Any answer but Y prints the two
  // held labels again and repeats the question; a run of one or two labels does not ask.
  if (labels_seen == 3) {
    for (;;) {
      int column = 0;
      std::string answer;
      AskYesNo(r, "Is alignment correct", 23, column, 1, answer, 0);
      if (answer == "Y") break;
      for (const HeldLabel& h : held_labels) print_held_label(h);
    }
  }
  print_held_label(l);
}

}  // namespace cvx::zqre
