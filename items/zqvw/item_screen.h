// The item display's screen: the frame and labels, the item's values by the number display rule,
// the figures worked out from the item record, and this fiscal year's month- and year-to-date
// sales figures.
#pragma once

#include <array>
#include <string>

#include "formats/insale.h"
#include "formats/inventor.h"

namespace cvx {

class Run;
struct ContextBlock;

namespace zqvw {

// ---- Numbers on the screen ----

enum class NumberKind { Quantity, Money };
// A number right-aligned in a field of `width`: quantities rounded to 4 places, money
// rounded to 2 places; a fraction gets a mask of the text's places before the point and at least
// two after it, cut on the right or padded in front to the width; a whole number a mask of the
// width (money with two decimals); 0 is blanks. A value too wide for the field fills it with "%".
std::string DisplayNumber(double value, int width, NumberKind kind);

// ---- Fiscal years and this year's figures ----

// The twelve period end dates ("yymmdd") of the last, current and next fiscal year, and whether
// each year's parameter record is set up.
struct FiscalTables {
  std::array<std::array<std::string, 12>, 3> period_ends;
  std::array<bool, 3> set_up{};
};
// The three parameter records as read (empty for a record the file does not hold).
FiscalTables FiscalTablesOf(const std::array<std::string, 3>& fiscal_year_records);

struct DisplayPeriod {
  int year_slot = 2;  // 1 last, 2 current, 3 next
  int period = 12;    // 1..12 within that year
  std::string year_code;
};
// The fiscal year and period of the accounting date as the item display takes them: the current
// year unless the date's month lies before its first period end (the last year) or after its
// twelfth (the next year); the first period ending in the date's month, else 12.
DisplayPeriod DisplayPeriodOf(const std::string& accounting_date, const FiscalTables& t);

struct SalesFigures {
  double units_sold = 0, sales_value = 0, cost_of_sales = 0, units_received = 0;
};
struct ToDate {
  SalesFigures month, year;
};
// Month `period` and the sum over months 1..period of the record.
ToDate FiguresToDate(const SalesHistoryRecord& rec, int period);

// ---- The item ----

struct ItemFigures {
  float stock = 0;
  double per = 1;
  double stock_value = 0;
  double average_cost = 0;
  ToDate sales;
};
// Stock, per (1 for 0 or less), stock value and average cost as the screen shows them.
ItemFigures DeriveFigures(const ItemRecord& it);

std::string ProductTypeText(const std::string& type);
std::string TaxLabel(const ContextBlock& cb);
std::string TaxStatusText(const std::string& flag_1, const std::string& flag_2);
// The unit of measure, followed by " /" and per when per is not 1.
std::string UnitText(const std::string& unit, double per);

// The options of the window after an item: their values in order (1 always first).
struct OptionSwitches {
  bool sales_orders_on = false;
  bool keep_history = false;
  bool serial_grid_on = false;
  bool central_warehouse_off = false;  // central_warehouse is exactly "N"
  size_t divisions = 0;
};
std::array<bool, 7> OfferedOptions(const OptionSwitches& s, const ItemRecord& it);  // [1..6]
const std::string& OptionText(int value);

// ---- Drawing ----

// Clears the screen and draws the frame and labels; the cost labels only with show_costs.
void DrawItemScreen(Run& r, const std::string& working_division, bool show_costs);
// The item's values on the drawn screen.
void ShowItemValues(Run& r, const ItemRecord& it, const ItemFigures& f, bool show_costs);

}  // namespace zqvw
}  // namespace cvx
