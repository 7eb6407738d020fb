/*
 * Prints, for each stock record of a stocktaking, the counted quantity against the book quantity,
 * with the variance in units and cost and the value of the stock. The prompts fill in the
 * selection; print_details then takes each record through find_item, ComputeStockFigures and
 * record_passes, and print_record prints those that pass and adds them to the totals. Sorted by
 * product line, the whole stock file is read once per line; sorted by bin, it is read in the order
 * of a sort made beforehand. A page heading can fall in the middle of an item or a line, so the
 * print methods leave in member fields what the heading has to repeat.
 */
#include "stockreports/zqvr/zqvr.h"

#include <cmath>
#include <set>

#include "formats/inprline.h"
#include "lib/base/record_file.h"
#include "lib/base/run.h"
#include "lib/common.h"
#include "lib/data/index_search.h"
#include "lib/data/item_records.h"
#include "lib/data/item_selection.h"
#include "lib/frame/program_registry.h"
#include "lib/mask.h"
#include "lib/base/screen_flush.h"
#include "lib/printing/print_job.h"
#include "lib/screen/date_entry.h"

namespace cvx {

CVX_PROGRAM("ZQVR", run_zqvr);

namespace zqvr {

namespace {

namespace sf = stocktaking_files;

constexpr const char* kMoney = "########.##";
constexpr const char* kNotOnFile = "***Item not on product list***";
constexpr int kBinKeyLength = 22;  // bin (8) + code (12) + stock record (2)

// One label per prompt, in the order of the numbers that ask_prompt switches on.
const std::vector<std::string> kLabels = {
    "Please specify division to print report for",
    "Please specify product line to print",
    "Please specify product code to start with",
    "Please specify product code to end with",
    "Please specify vendor to print",
    "Sort report by 'P'roduct line, 'B'in location or 'T'ags",
    "Do you want the report detailed by tags",
    "Enter tag # to start report with",
    "Enter tag # to end the report with",
    "Enter variance amount to print report for",
};

bool blank(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; }

std::string trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

std::string quantity(float x, int width) { return RightJustify(SingleToText4(x, width), width); }

}  // namespace

// Works out one record's figures; a null item means not on file and leaves stock value and
// variance cost unset. Example with a per of 1: 10 at 2.00 and 5 at 3.00 give a book quantity of
// 15 and an average of 35 / 15 = 2.333. A count of 12 gives a stock value of 27.996, a variance of
// -3 units and a variance cost of -7.00.
StockFigures ComputeStockFigures(const StocktakeRecord& s, const ItemRecord* item) {
  StockFigures x;
  const float q1 = s.frozen_qty_1, q2 = s.frozen_qty_2;
  const double c1 = RoundDouble(s.frozen_cost_1, 2), c2 = RoundDouble(s.frozen_cost_2, 2);
  // The first cost stands as the average when the book quantity is 0, where the weighted average
  // below would divide by zero.
  x.average = c1;
  x.not_on_file = item == nullptr;
  // A per quantity of 0 or less is not taken over, because the stock value is divided by it.
  if (item && item->per_quantity > 0) x.per = item->per_quantity;
  // The sum goes through its text form and back, so that the figures below work with the value as
  // text shows it and not with the raw float sum.
  x.computer = static_cast<float>(TextToNumber(SingleToText4(q1 + q2, 10)));
  // A record whose count is the book quantity has no variance by definition.
  x.physical = s.count_is_book() ? x.computer : s.counted_qty;
  if (x.computer != 0) x.average = RoundDouble((q1 * c1 + q2 * c2) / x.computer, 3);
  // A negative quantity gives a stock value of 0, never a negative one.
  if (!x.not_on_file) x.stock_value = std::max(RoundDouble(x.physical * x.average / x.per, 3), 0.0);
  x.variance_units = x.physical - x.computer;
  if (!x.not_on_file) x.variance_cost = RoundDouble(static_cast<double>(x.variance_units) * x.average, 2);
  return x;
}

VarianceReport::VarianceReport(Run& run) : StocktakingReport(run) {
  access_code = "ZQVR";
  screen_title = "Stocktaking Variance Report";
  prompt_table = kLabels;
  // Builds the list 1, 0, 2, 0 and so on up to 10, with a 0 between neighbouring prompts and none
  // at either end.
  for (int k = 1; k <= 10; ++k) {
    if (k > 1) prompt_list.push_back(0);
    prompt_list.push_back(k);
  }
  // The cancel line stands where the Esc was seen, before the totals.
  cancel_line_at_close = false;
}

ReportLeaving VarianceReport::leaving() {
  // The viewer is started only when a report for the screen was really made; an abandoned run goes
  // back to the menu even if the screen had been chosen.
  if (!abandoned && cb.print_to_screen != 0) return {kViewerProgram, "Loading screen report program.  Please wait ..."};
  return {"ZQCT", "Returning to stocktaking menu.  Please wait ..."};
}

void VarianceReport::reset_totals() {
  report_totals = {};
  line_totals = {};
}

// ---- The page heading ----

void VarianceReport::print_heading_lines() {
  print_company_and_division("Page ####", 123);
  print_text("Product Line : " + (product_line == kAllSelected ? std::string("All") : product_line));
  if (threshold != 0) print_ending_at_131("Variance : " + threshold_text);
  print_line();
  print_text(DottedDate(cb.accounting_date));
  print_title("Stocktaking Variance Report");
  print_title(FormatReportDate(stocktake.stocktake_date));
  print_line();
  print_line(
      "Product      D e s c r i p t i o n               Tag#    Count U/M     Q u a n t i t y        Avg.     V A R I A N C E     Physical");
  print_line(
      "Code                                                                  Physical Computer       Cost    Units        Cost  StockValue");
  print_line(std::string(kReportLineWidth, '-'));
  print_line();
  // Repeats the line's heading on a following page. The flag is still false when print_details
  // starts a page for a new line, so the first heading is not printed twice.
  if (by_line_ && line_heading_printed_) {
    print_text("Product Line: " + current_line_.code);
    PrintReportTitle(r, " - " + current_line_.description + " Cont'd", 118, cb.print_condensed);
    count_line();
  }
  // Set only while print_record goes through an item's tags: code and description are printed
  // again so that tags carried to a new page still show their item.
  if (tags_of_) {
    print_at(C(1), tags_of_->product_code);
    print_at(C(2), tags_description_);
  }
  // The heading ends in a blank line or a group heading, so the next item needs no separating line
  // of its own.
  separator_before_ = true;
}

// ---- The print run ----

void VarianceReport::print_cancel_line() {
  print_at(50, kCancelledLine);
  print_line();
}

void VarianceReport::print_figure_columns(const Totals& t) {
  print_at(C(9), quantity(static_cast<float>(t.variance_units), 8));
  print_at(C(10), FormatMask(kMoney, t.variance_cost));
  print_at(C(11), FormatMask(kMoney, t.stock_value));
  print_line();
}

// The product lines of INPRLINE in file order, each code once, deleted records left out.
std::vector<VarianceReport::Pass> VarianceReport::line_passes() {
  FileTable& f = r.files();
  f.open(sf::kProductLines, DataFileName(cb, "INPRLINE"), kProductLineRecordLength);
  const int32_t count = f.checked_count(sf::kProductLines, FileTable::CountRule::AtMost);
  std::vector<Pass> passes;
  std::set<std::string> met;
  for (int32_t i = 1; i <= count; ++i) {
    // The first record of the file is not a product line, hence the shift by one.
    const ProductLineRecord l = decode_product_line_record(f.read(sf::kProductLines, i + 1));
    const std::string code = PadRight(l.line_code, 3);
    // The deleted mark is tested first, so it never enters the set. Of two records with one code
    // the first gives the description; a second pass would print and total the same stock again.
    if (code == kDeletedLineCode || !met.insert(code).second) continue;
    passes.push_back({code, l.line_description});
  }
  return passes;
}

// Tries the inventory record the stock record points to and then the index. The empty result means
// not on file, and the callers then print the record without costs.
VarianceReport::Found VarianceReport::find_item(const StocktakeRecord& s) {
  Found f;
  const int32_t at = s.item_record;
  // Items begin at record 2, and a pointer past the end of the inventory file is not read.
  if (at >= 2 && at <= inventory_records_) {
    f.item = ReadItem(r, sf::kInventory, at);
    // Both code and division have to agree, as a record can have been given to another item since
    // the stocktaking was set up.
    if (f.item.product_code == s.product_code && f.item.division == s.division) {
      f.on_file = true;
      return f;
    }
    // A deleted or blank record settles the matter: the item is gone and the index is not asked.
    if (IsDeletedMarker(f.item.product_code) || blank(f.item.product_code)) return {};
  }
  // The record no longer holds the item (or never named one): the index knows where it is now.
  IndexSearchInput in;
  in.key_length = 14;
  in.entry_count = index_count;
  in.file_number = sf::kIndex;
  // The key is code and division, 12 + 2 = 14 characters, which is the key length given above.
  in.search_key = PadRight(s.product_code, 12) + PadRight(s.division, 2);
  const IndexSearchResult hit = FindIndexEntry(r, in);
  // An entry can still point to a deleted item, so the pointer is tested before the item is read.
  if (!hit.found || !LiveItemPointer(r, sf::kIndex, sf::kInventory, hit.record_pointer)) return {};
  f.item = ReadItem(r, sf::kInventory, hit.record_pointer);
  f.on_file = true;
  return f;
}

// Every condition has to hold. The tests on the stock record alone work for items not on file too;
// a chosen vendor rules those out, since the vendor is known only from the item.
bool VarianceReport::record_passes(const StocktakeRecord& s, const Found& f, const StockFigures& x) const {
  if (vendor_alias_on && !(f.on_file && f.item.product_code == s.product_code)) return false;
  const std::string code = PadRight(s.product_code, 12);
  // The comparison is of text padded to 12, the same width as the range codes, and both ends are
  // included.
  if (code < start_code || code > end_code) return false;
  // In a report by product line this holds the code of the current pass, which is how a record is
  // printed under its own line only.
  if (product_line != kAllSelected && !MatchesSelection(product_line, s.product_line, 3)) return false;
  const double amount = std::fabs(threshold);
  // Sizes are compared without their sign and equal ones pass: a threshold of 5 takes -5 and 5 but
  // not 4.
  if (threshold_is_value ? std::fabs(x.variance_cost) < amount : std::fabs(x.variance_units) < amount) return false;
  if (vendor == kAllSelected) return true;
  return f.on_file && MatchesSelection(vendor, f.item.vendor_code, 6);
}

// An item with no tags or one tag takes a single print line. With several, each tag has its own
// line and the figures follow on a subtotal line, set off by blank lines.
void VarianceReport::print_record(const StocktakeRecord& s, const Found& f, const StockFigures& x) {
  // Ten lines are kept free so that an item does not start at the very foot of a page; within the
  // tags the limit is six.
  if (line_count > cb.page_length - 10) print_page_heading();
  std::vector<CountTagRecord> tags;
  if (detailed) tags = ReadTagChain(r, sf::kTags, tag_records_, s.first_tag);
  const bool several = tags.size() > 1;
  // The flag says that a blank line or heading already stands above, which prevents two blank
  // lines between neighbouring items with several tags.
  if (several && !separator_before_) print_line();
  separator_before_ = false;
  r.scr().locate(23, 46);
  r.scr().print(PadRight(s.product_code, 12));

  const std::string description = f.on_file ? f.item.description : std::string(kNotOnFile);
  print_at(C(1), s.product_code);
  print_at(C(2), description);
  // From here to the end of the tag loop a page heading repeats this item. The pointer is to the
  // caller's record, so it must be cleared before this method returns.
  tags_of_ = &s;
  tags_description_ = description;
  for (const CountTagRecord& t : tags) {
    if (line_count > cb.page_length - 6) print_page_heading();
    print_at(C(3), RightJustify(trimmed(t.tag_number), 6));
    print_at(C(4), quantity(t.count, 6));
    print_at(C(5), quantity(t.units_per_count, 4));
    if (several) {
      print_at(C(6), quantity(t.tag_quantity, 10));
      print_line();
    }
  }
  tags_of_ = nullptr;
  if (several) print_at(C(3), "Subtotal");
  print_at(C(6), quantity(x.physical, 10));
  print_at(C(7), quantity(x.computer, 8));
  print_at(C(8), FormatMask("#######.##", x.average));
  print_at(C(9), quantity(x.variance_units, 8));
  // An item not on file has no cost or value, and those columns stay empty rather than show zero.
  if (!x.not_on_file) {
    print_at(C(10), FormatMask(kMoney, x.variance_cost));
    print_at(C(11), FormatMask(kMoney, x.stock_value));
  }
  print_line();

  report_totals.stock_value += x.stock_value;
  report_totals.variance_units += x.variance_units;
  // Rounded after every addition, so that binary fractions of cents do not build up over a long
  // report.
  report_totals.variance_cost = RoundDouble(report_totals.variance_cost + x.variance_cost, 2);
  line_totals.stock_value += x.stock_value;
  line_totals.variance_units += x.variance_units;
  line_totals.variance_cost += x.variance_cost;
  if (several) {
    print_line();
    separator_before_ = true;
  }
}

void VarianceReport::print_details() {
  Screen& s = r.scr();
  show_help("Press <esc> to stop printing.");
  s.locate(23, 21);
  s.print(cb.country_code == "B" ? "    Printing stock item [            ]" : "Printing inventory item [            ]");

  const StocktakingFiles files = OpenStocktakingFiles(r, sf::kStock, sf::kTags, division);
  stock_records_ = files.stock_records;
  tag_records_ = files.tag_records;
  // Has to be set before the first find_item, which tests record pointers against it; bin_order
  // below already depends on it.
  inventory_records_ = r.files().whole_records(sf::kInventory);
  std::vector<Pass> passes = sort == "P" ? line_passes() : std::vector<Pass>{};
  by_line_ = !passes.empty();
  // Any other sort, or a product line file without live lines, makes one unnamed pass over all
  // records without group headings.
  if (!by_line_) passes.assign(1, Pass{});
  // The sorted keys can be taken out once only, which is enough because this sort has a single
  // pass.
  const std::unique_ptr<SortRuns> bins = sort == "B" ? bin_order(stock_records_) : nullptr;

  bool stop = false;
  for (const Pass& pass : passes) {
    if (poll_cancel()) {
      print_cancel_line();
      break;
    }
    line_totals = {};
    line_heading_printed_ = false;
    if (by_line_) {
      // The user's choice is read from the kept copy, because product_line is overwritten with the
      // code of each pass two lines further on.
      if (!GroupPasses(kept_product_line, pass.code)) continue;
      current_line_ = pass;
      product_line = pass.code;
      if (line_count > cb.page_length - 10) print_page_heading();
      print_text("Product Line: " + pass.code);
      PrintReportTitle(r, " - " + pass.description, 100, cb.print_condensed);
      count_line();
      line_heading_printed_ = true;
      separator_before_ = false;
    }
    for (int32_t k = 1; k <= stock_records_; ++k) {
      PrintControl(r, std::string(1, '\0'));
      if (poll_cancel()) {
        print_cancel_line();
        // Leaves the outer loop only after the total of the line begun has been printed.
        stop = true;
        break;
      }
      // The same shift as in the prompts: stock record 1 lies at file record 2. The key of a sort
      // run holds the unshifted number, so it is shifted there too.
      int32_t record = k + 1;
      if (bins) {
        std::string key;
        if (!bins->next(&key)) break;
        record = KeyRecord(key) + 1;
      }
      const StocktakeRecord rec = decode_stocktake_record(r.files().read(sf::kStock, record));
      const Found found = find_item(rec);
      const StockFigures x = ComputeStockFigures(rec, found.on_file ? &found.item : nullptr);
      if (record_passes(rec, found, x)) print_record(rec, found, x);
    }
    if (by_line_) {
      // Printed for every selected line, also for one in which no record passed.
      print_at(C(3), "Total for " + pass.code);
      print_figure_columns(line_totals);
      print_line();
      separator_before_ = true;
    }
    if (stop) break;
  }
}

void VarianceReport::print_totals() {
  print_at(C(3), "T o t a l");
  print_figure_columns(report_totals);
}

void VarianceReport::after_print_job() {
  clear_row(23);
  clear_row(24);
  r.files().close(sf::kStock);
  r.files().close(sf::kTags);
  r.files().close(sf::kProductLines);
}

// Sort "B": every stock record's key (its item's bin, the code, the record's place in the file)
// in sort runs, taken back in bin order during the print. A record whose item is not on file has
// a blank bin and comes first.
std::unique_ptr<SortRuns> VarianceReport::bin_order(int32_t stock_records) {
  // The sort reads the whole stock file before the first line is printed, so the message is put on
  // the screen at once.
  show_help("Sorting. Please wait ...");
  flush_screen_now(r);
  // The sort works on the first 20 characters, bin and code; the two bytes of the record number
  // are only carried along.
  auto runs = std::make_unique<SortRuns>(r, sf::kSortWork, kBinKeyLength, kBinKeyLength - 2);
  for (int32_t k = 1; k <= stock_records; ++k) {
    const StocktakeRecord rec = decode_stocktake_record(r.files().read(sf::kStock, k + 1));
    const Found found = find_item(rec);
    const std::string bin = found.on_file ? found.item.bin_location : std::string();
    runs->add(PadRight(bin, 8) + PadRight(rec.product_code, kItemCodeWidth) + RecordBytes(static_cast<int16_t>(k)));
  }
  // The runs have to be finished before print_details takes the first key from them.
  runs->finish();
  show_help("Press <esc> to stop printing.");
  return runs;
}

}  // namespace zqvr

void run_zqvr(ContextBlock& cb, Station& st) {
  // The report works on this Run by reference, so it is declared first and outlives the report.
  Run r(cb, st, "ZQVR");
  zqvr::VarianceReport p(r);
  p.run();
}

}  // namespace cvx
