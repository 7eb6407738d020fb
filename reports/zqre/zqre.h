// ZQRE, the inventory reports: listings, price lists, valuation, stock levels, ABC stratification
// and the sales comparisons. The reports menu leaves the report's level and entry in the context
// block; ZQRE asks the report's questions on the report skeleton and prints it.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "lib/base/context_block.h"
#include "lib/reporting/item_prompts.h"
#include "platform/station.h"

namespace cvx {

void run_zqre(ContextBlock& cb, Station& st);

namespace zqre {

// File numbers.
constexpr int kIndexFile = item_prompts::kIndexFile;  // SYSPARAM and INPRLINE at start-up, then INDEX
constexpr int kOverflowFile = item_prompts::kOverflowFile;  // only to finish a shuffle of the index cut short
constexpr int kInventoryFile = item_prompts::kInventoryFile;
constexpr int kVendorIndexNumber = 7;  // APINDEX: its header only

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

class InventoryReports : public ItemPromptsProgram {
 public:
  explicit InventoryReports(Run& r);

  int report = 0;
  bool costs_shown = false;  // report 1: user level 6 or more
  unsigned figures = kNoFigures;
  Selection sel;

  // Start-up lists beside the selection's.
  std::string year_codes = "000000";
  std::array<bool, 3> years_set_up{};

 protected:
  void load() override;
  bool start_checks() override;
  void ask_prompt(int number) override;
  void print_heading_lines() override;

 private:
  void ask_yes_no(int number);
  void ask_ranking();
  void ask_price_fields();
  void ask_ending_date();
};

// The report number from the block, and from it the access code, titles, prompt list, figures,
// the cost flag of report 1 and the labels' differences.
void SetUpReport(InventoryReports& p);

}  // namespace zqre
}  // namespace cvx
