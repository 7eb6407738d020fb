// ZQRE, the inventory reports: listings, price lists, valuation, stock levels, ABC stratification
// and the sales comparisons. The reports menu leaves the report's level and entry in the context
// block; ZQRE asks the report's questions on the report skeleton and prints it.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "lib/base/context_block.h"
#include "lib/reporting/report_items.h"
#include "lib/reporting/report_skeleton.h"
#include "lib/screen/code_entry.h"
#include "platform/station.h"

namespace cvx {

void run_zqre(ContextBlock& cb, Station& st);

namespace zqre {

// File numbers.
constexpr int kIndexFile = 2;  // SYSPARAM and INPRLINE at start-up, then INDEX
constexpr int kOverflowFile = 3;  // only to finish a shuffle of the index cut short
constexpr int kInventoryFile = 4;
constexpr int kVendorIndexNumber = 7;  // APINDEX: its header only
constexpr int kSortWorkFile = 12;

constexpr int kProductLineCapacity = 300;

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

// What the prompts select (texts blank-padded).
struct Selection {
  std::string division;                 // 2, or "><" for all
  std::string product_line;             // 3, "><", a code or a "?" pattern; empty until asked
  std::string kept_product_line;        // the same, for the group filter
  std::string vendor = "><";            // "><" or 6 with "?" wild cards
  std::string start_code, end_code;     // 12 each
  int start_position = 0;               // index entry the scan starts at
  bool start_left_blank = true;
  bool no_live_entry = false;           // the index offered no code: nothing is printed
  std::string product_type = " ";       // "M", "P", "S" or " " for all
  std::string sort = "C";               // "C", "L" or "B"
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

class InventoryReports : public ReportProgram {
 public:
  explicit InventoryReports(Run& r);
  ~InventoryReports() override;

  int report = 0;
  bool costs_shown = false;  // report 1: user level 6 or more
  unsigned figures = kNoFigures;
  Selection sel;

  // Start-up lists.
  std::vector<std::string> divisions;      // code + 29-character name, ascending
  std::vector<std::string> product_lines;  // 33-character records, file order
  std::vector<std::string> product_line_numbers;  // "001", ... beside each
  std::string year_codes = "000000";
  std::array<bool, 3> years_set_up{};
  std::string central_division;
  bool vendor_alias_on = false;
  int index_count = 0;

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
  void ask_division();
  void ask_product_line();
  void ask_vendor();
  void ask_start_code();
  void ask_end_code();
  void ask_product_type();
  void ask_sort();
  void ask_yes_no(int number);
  void ask_ranking();
  void ask_price_fields();
  void ask_ending_date();

  struct CodeAnswer {
    std::string code;
    bool found = false;
    int entry = 0;  // index entry of a found code
  };
  ListKeyOut enter_listed(const std::vector<std::string>& list, int width, const std::string& start);
  CodeAnswer ask_code(const std::string& help, const std::string& start, int lowest_entry);
  CodeAnswer enter_code(const std::string& start, int lowest_entry);
  int first_entry_of_code(const std::string& code);
  bool one_division() const;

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
