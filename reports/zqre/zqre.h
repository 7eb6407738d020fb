// ZQRE, the inventory reports: listings, price lists, valuation, stock levels, ABC stratification
// and the sales comparisons. The reports menu leaves the report's level and entry in the context
// block; ZQRE asks the report's questions on the report skeleton and prints it.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "lib/base/context_block.h"
#include "lib/reporting/item_prompts.h"
#include "lib/reporting/report_items.h"
#include "lib/reporting/report_skeleton.h"
#include "lib/screen/code_entry.h"
#include "platform/station.h"

namespace cvx {

void run_zqre(ContextBlock& cb, Station& st);

namespace zqre {

// File numbers.
constexpr int kIndexFile = item_prompts::kIndexFile;  // SYSPARAM and INPRLINE at start-up, then INDEX
constexpr int kOverflowFile = item_prompts::kOverflowFile;  // only to finish a shuffle of the index cut short
constexpr int kInventoryFile = item_prompts::kInventoryFile;
constexpr int kVendorIndexNumber = 7;  // APINDEX: its header only
constexpr int kSortWorkFile = 12;

constexpr int kProductLineCapacity = item_prompts::kProductLineCapacity;

// Which monthly sales figures a report sums.
enum SalesFigures : unsigned { kNoFigures = 0, kUnits = 1, kSalesValue = 2, kCost = 4 };

struct ReportRow {
  int number;
  const char* screen_title;
  const char* printed_title;  // "" for none
  const char* access_code;
  std::vector<int> prompt_list;
  unsigned figures;
};

// (menu_level - 1) x 10 + menu_item.
int ReportNumber(const ContextBlock& cb);
// "" for a number outside the report table (the access check refuses it).
std::string AccessCodeOf(int report);
// Null for a number outside the table.
const ReportRow* ReportRowOf(int report);
// The sixteen prompt texts, text of prompt k at [k - 1].
const std::vector<std::string>& PromptTable();

// The seven optional fields of the price list: list price, price breaks 1 to 4, available stock,
// quantity on order.
constexpr int kPriceFields = 7;
constexpr int kPriceLineBase = 48;  // code and description
constexpr int kMaxPriceLine = 132;
struct PriceListFields {
  std::array<bool, kPriceFields> selected{};
  std::array<int, kPriceFields> widths{};
  bool break_quantities = false;
};
// The width of each field: breaks 17 with their quantities, else 9.
void SetPriceFieldWidths(PriceListFields& f);
// 48 + (width + 1) for each selected field.
int PriceLineWidth(const PriceListFields& f);

// What the prompts select: the item selection and the reports' own options.
struct Selection : ItemSelection {
  bool total_value = false;
  bool low_stock_only = false;
  bool exclude_empty = false;
  bool no_mtd_sales = false;
  bool no_ytd_sales = false;
  std::string ranking = "S";            // "S" sales or "M" margin
  PriceListFields price_fields;
};

// The totals of a print job (all 0 at its start).
struct SalesColumns {
  double mtd_this = 0, mtd_last = 0, ytd_this = 0, ytd_last = 0;  // reports 11 and 12
  double mtd_units = 0, mtd_sales = 0, mtd_margin = 0;            // report 13
  double ytd_units = 0, ytd_sales = 0, ytd_margin = 0;
};
struct ReportTotals {
  double line_value = 0, grand_value = 0, all_inventory = 0;  // report 3
  double total_sales = 0, total_cost = 0, total_margin = 0;    // report 6
  double group_sales = 0, group_margin = 0;
  double running_sales = 0, running_margin = 0;
  SalesColumns group, report;  // reports 11, 12, 13
};

// A label kept for the alignment test of report 8.
struct HeldLabel {
  std::string code, division, description;
};

class InventoryReports : public ItemPromptsProgram {
 public:
  explicit InventoryReports(Run& r);
  ~InventoryReports() override;

  int report = 0;
  bool costs_shown = false;  // report 1: user level 6 or more
  unsigned figures = kNoFigures;
  Selection sel;

  // Start-up lists beside the selection's.
  std::string year_codes = "000000";
  std::array<bool, 3> years_set_up{};

  // ---- The print run ----
  ReportTotals totals;
  std::unique_ptr<SortRuns> sort;   // made for a merge-sorted report
  GroupSums group_sums;             // report 6 by product line: signed sums taken while scanning
  GroupWalk groups;
  bool group_heading_printed = false;
  ProductLineGroup heading_group;   // the group whose heading was printed last
  int progress_column = 0;
  std::vector<HeldLabel> held_labels;
  int labels_seen = 0;

  bool merge_sorted() const;
  int key_length() const;
  ItemFilter filter() const;
  std::string sort_key(const ScannedItem& s, double ranking, double other) const;
  void print_item_line(const ItemRecord& it);
  void show_progress_code(const std::string& code);

 protected:
  void load() override;
  bool start_checks() override;
  void ask_prompt(int number) override;
  void print_heading_lines() override;
  void reset_totals() override;
  void select_printer() override;
  void print_details() override;
  void print_totals() override;
  void after_print_job() override;

 private:
  void ask_yes_no(int number);
  void ask_ranking();
  void ask_price_fields();
  void ask_ending_date();

  void scan_items();
  void merge_runs();
  void group_change(const ProductLineGroup& g);
  void print_group_heading(const ProductLineGroup& g);
  void print_value_subtotal(const std::string& line);
  void print_value_totals();
  void print_stock_notes();
  void print_sales_totals(bool report_total);
  void print_label(const ItemRecord& it);
  void print_held_label(const HeldLabel& l);
  void print_listing(const ItemRecord& it);
  void print_price_list(const ItemRecord& it);
  void print_valuation(const ItemRecord& it);
  void print_abc(const ItemRecord& it);
  std::string type_text() const;
};

// The two column-heading layouts of a report ("\column\text\..."), and one heading line from a
// layout: 132 characters.
std::array<std::string, 2> HeadingLayouts(const InventoryReports& p);
std::string ExpandHeadingLayout(const std::string& layout);
// The stock value of an item the valuation passes over, for the total of all inventory.
double UnselectedStockValue(const ItemRecord& it);

// The report number from the block, and from it the access code, titles, prompt list, figures,
// the cost flag of report 1 and the labels' differences.
void SetUpReport(InventoryReports& p);

}  // namespace zqre
}  // namespace cvx
