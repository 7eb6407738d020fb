/*
 * Turns the menu level and entry left in the context block into one of the inventory reports and
 * supplies its start-up data and questions. run_zqre builds the program object, SetUpReport copies
 * the report's table row into it, and run() works from those members, so the set-up has to come
 * first. Prompt numbers tie the report table, the prompt texts and ask_prompt together; a number
 * changed in one must be changed in the others.
 */
#include "reports/zqre/zqre.h"

#include <algorithm>
#include <cstdlib>

#include "formats/apfiles.h"
#include "formats/arfiles.h"
#include "formats/index.h"
#include "formats/inventor.h"
#include "formats/sysparam.h"
#include "lib/base/messages.h"
#include "lib/base/record_file.h"
#include "lib/base/run.h"
#include "lib/common.h"
#include "lib/data/product_index.h"
#include "lib/data/product_lines.h"
#include "lib/data/sysparam.h"
#include "lib/frame/program_registry.h"
#include "lib/mask.h"
#include "lib/screen/date_entry.h"

namespace cvx {

CVX_PROGRAM("ZQRE", run_zqre);

namespace zqre {

namespace {

// Prompt numbers in screen order, one screen row to a place from row 3 on; a 0 leaves its row
// blank. Prompt 7 is at place 13 and so stands on row 15.
const std::vector<int> kListing = {1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 7};
const std::vector<int> kSalesComparison = {1, 0, 2, 0, 3, 0, 4, 5, 0, 6, 0, 7, 0, 12, 13};

const std::vector<ReportRow> kReports = {
    {1, "Inventory Item Listing", "Inventory Item Listing", "ZQGA", kListing, kNoFigures},
    {2, "Product Price List", "Product Price List", "ZQGA", {1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 7, 0, 15}, kNoFigures},
    {3, "Inventory Valuation Report", "Inventory Valuation Report", "ZQGB",
     {1, 0, 2, 0, 3, 0, 4, 5, 0, 6, 0, 7, 0, 9, 0, 16}, kNoFigures},
    {4, "Stock Level Report", "Stock Level Report", "ZQGB", {1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 7, 0, 10, 11}, kUnits},
    {6, "ABC Stratification Report", "Inventory ABC Stratification Report", "ZQGC",
     {1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 7, 0, 14}, kUnits | kSalesValue | kCost},
    {8, "Product Warehouse Labels", "", "ZQGA", kListing, kNoFigures},
    {11, "Sales Comparison by Dollar Revenue", "Product Dollar Sales Comparison", "ZQGC", kSalesComparison,
     kUnits | kSalesValue},
    {12, "Sales Comparison by Units", "Product Unit Sales Comparison", "ZQGC", kSalesComparison, kUnits},
    {13, "Inventory Sales Analysis", "Product Margin Analysis", "ZQGC", kSalesComparison, kUnits | kSalesValue | kCost},
};

// Text k must sit at [k - 1]: the shared item prompts take the first seven places, and the nine
// added here are 8 to 16, the numbers ask_prompt works with.
const std::vector<std::string> kPromptTable = [] {
  std::vector<std::string> t = ItemPromptTexts();
  t.insert(t.end(), {
      "Do you wish to print serial inventory",
      "Do you want the total value of all inventory",
      "Would you like to print only items with low stock levels",
      "Would you like to exclude items that have no inventory on hand",
      "Print items with no month-to-date sales",
      "Print items with no year-to-date sales",
      "Do you wish to sort by year-to-date 'S'ales or 'M'argin",
      "Please specify which fields to be printed",
      "What is the report ending date",
  });
  return t;
}();

}  // namespace

// Level 2, entry 3 gives (2 - 1) x 10 + 3 = 13; a block with both at 0 gives -10, which has no
// table row.
int ReportNumber(const ContextBlock& cb) { return (cb.menu_level - 1) * 10 + cb.menu_item; }

const ReportRow* ReportRowOf(int report) {
  for (const ReportRow& s : kReports)
    if (s.number == report) return &s;
  return nullptr;
}

std::string AccessCodeOf(int report) {
  const ReportRow* s = ReportRowOf(report);
  return s ? s->access_code : "";
}

const std::vector<std::string>& PromptTable() { return kPromptTable; }

// sel is constructed after the base class, so the base constructor may keep the reference but must
// not read through it.
InventoryReports::InventoryReports(Run& run) : ItemPromptsProgram(run, sel, ReportPromptWords()) {}

void InventoryReports::load() {
  FileTable& f = r.files();
  load_divisions();
  year_codes = LoadSalesYearCodes(r, kIndexFile);
  LoadFiscalYearRecords(r, kIndexFile);
  for (size_t y = 0; y < 3; ++y) years_set_up[y] = decode_fiscal_year_record(cb.fiscal_year_records[y]).defined();
  // SYSPARAM was read under the file number that INPRLINE and INDEX use next, so it has to be
  // closed first.
  f.close(kIndexFile);
  load_lines_and_index();

  f.open(kVendorIndexNumber, DataFileName(cb, ::cvx::kVendorIndexFile), kPartyIndexRecordLength);
  // An empty vendor index has no header record to read.
  if (f.records_in_file(kVendorIndexNumber) > 0) f.read(kVendorIndexNumber, 1);
}

bool InventoryReports::start_checks() { return set_first_division(); }

void InventoryReports::ask_prompt(int number) {
  if (ask_item_prompt(number)) return;
  switch (number) {
    case 9:
    case 10:
    case 11:
    case 12:
    case 13: ask_yes_no(number); break;
    case 14: ask_ranking(); break;
    case 15: ask_price_fields(); break;
    case 16: ask_ending_date(); break;
    default: break;  // 8, serial inventory, asks nothing
  }
}

void SetUpReport(InventoryReports& p) {
  const ContextBlock& cb = p.cb;
  p.report = ReportNumber(cb);
  p.access_code = AccessCodeOf(p.report);
  if (const ReportRow* row = ReportRowOf(p.report)) {
    p.screen_title = row->screen_title;
    p.printed_title = row->printed_title;
    p.prompt_list = row->prompt_list;
    p.figures = row->figures;
  }
  p.prompt_table = PromptTable();
  // The labels keep the printer code as it came and print no page frame.
  p.negative_printer_code = p.report != 8;
  p.frame_lines = p.report != 8;
  // A blank or non-numeric user level converts to 0, which keeps the costs hidden.
  p.costs_shown = p.report == 1 && std::atoi(cb.user_level.c_str()) >= 6;
}

}  // namespace zqre

void run_zqre(ContextBlock& cb, Station& st) {
  Run r(cb, st, "ZQRE");
  zqre::InventoryReports p(r);
  zqre::SetUpReport(p);
  p.run();
}

}  // namespace cvx
