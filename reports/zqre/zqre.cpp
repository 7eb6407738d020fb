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

const std::vector<std::string> kPromptTable = {
    "Please specify division to be printed",
    "Please specify product line to be printed",
    "Please specify vendor to be printed",
    "Please specify starting product code to be printed",
    "Please specify ending product code to be printed",
    "Please specify product type to be printed",
    "Sort by Product 'C'ode, Product 'L'ine, or 'B'in",
    "Do you wish to print serial inventory",
    "Do you want the total value of all inventory",
    "Would you like to print only items with low stock levels",
    "Would you like to exclude items that have no inventory on hand",
    "Print items with no month-to-date sales",
    "Print items with no year-to-date sales",
    "Do you wish to sort by year-to-date 'S'ales or 'M'argin",
    "Please specify which fields to be printed",
    "What is the report ending date",
};

}  // namespace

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

InventoryReports::InventoryReports(Run& run) : ReportProgram(run) {}

bool InventoryReports::one_division() const { return divisions.size() <= 1 || cb.central_warehouse == "Y"; }

void InventoryReports::load() {
  FileTable& f = r.files();
  divisions = LoadDivisionTable(r, kIndexFile, 31);
  year_codes = LoadSalesYearCodes(r, kIndexFile);
  LoadFiscalYearRecords(r, kIndexFile);
  for (size_t y = 0; y < 3; ++y) years_set_up[y] = decode_fiscal_year_record(cb.fiscal_year_records[y]).defined();
  f.close(kIndexFile);

  ProductLineList lines = LoadProductLineList(r, kIndexFile, kProductLineCapacity, ProductLineForm::Record, false);
  product_lines = lines.entries;
  product_line_numbers = lines.numbers;

  f.open(kInventoryFile, DataFileName(cb, "INVENTOR"), kItemRecordLength);
  if (f.records_in_file(kInventoryFile) > 0) {
    const InventoryHeader h = decode_inventory_header(f.read(kInventoryFile, 1));
    central_division = PadRight(h.central_division, 2);
    vendor_alias_on = h.vendor_code_alias_on == "Y";
  }

  // A shuffle of the index that a stop cut short is finished before INDEX is read.
  FinishInterruptedShuffle(r, kIndexFile, kOverflowFile, kInventoryFile);
  f.open(kIndexFile, DataFileName(cb, "INDEX"), kIndexRecordLength);
  index_count = f.checked_count(kIndexFile, FileTable::CountRule::AtMost);

  f.open(kVendorIndexNumber, DataFileName(cb, ::cvx::kVendorIndexFile), kPartyIndexRecordLength);
  if (f.records_in_file(kVendorIndexNumber) > 0) f.read(kVendorIndexNumber, 1);
}

bool InventoryReports::start_checks() {
  if (cb.central_warehouse != "Y") {
    sel.division = PadRight(cb.division, 2);
    return true;
  }
  sel.division = central_division.empty() ? std::string("  ") : central_division;
  const int n = std::clamp<int>(cb.division_count, 0, static_cast<int>(cb.division_table.size()) - 1);
  for (int i = 1; i <= n; ++i)
    if (cb.division_table[static_cast<size_t>(i)].substr(0, 2) == sel.division) return true;
  ShowMessageAndWait(r, "Your central division is not setup.", 24, cb.colour_message);
  return false;
}

void InventoryReports::ask_prompt(int number) {
  switch (number) {
    case 1: ask_division(); break;
    case 2: ask_product_line(); break;
    case 3: ask_vendor(); break;
    case 4: ask_start_code(); break;
    case 5: ask_end_code(); break;
    case 6: ask_product_type(); break;
    case 7: ask_sort(); break;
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
