// The yearly sales-figure files INSALE<yy>: one record per item and fiscal year, reached through
// the item's pointer for that year, with twelve monthly figures of four kinds.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "formats/insale.h"

namespace cvx {

// The year slot (1 last, 2 current, 3 next), its two-character year code and the fiscal month of
// a period. A save needs `usable`: a period of 1 to 36 whose year is set up with a code of two
// letters or digits (the code names a file).
struct SalesPeriod {
  bool valid = false;        // the period lies in 1..36
  bool year_set_up = false;  // its year's parameter record is set up
  bool code_ok = false;      // its code is two letters or digits
  int year_slot = 0;
  std::string year_code;
  int month = 0;
  bool usable() const { return valid && year_set_up && code_ok; }
};
// sales_year_codes is the six-character string of the three years' codes ("000000" when none);
// set_up tells which years SYSPARAM holds.
SalesPeriod SalesPeriodOf(int fiscal_period, const std::string& sales_year_codes,
                          const std::array<bool, 3>& set_up = {true, true, true});

// Offset in the item record of the pointer of year slot 1..3 (sales_rec_year1 .. 3).
size_t SalesPointerOffset(int year_slot);

// Adds one posted side to month `month` (1..12) of its record, each figure rounded to 4 places:
// types 1 and 2 add -sign times the quantity, extension and cost amount to units sold, sales value
// and cost of sales; types 3 and 6 add sign times the quantity to units received; 4 and 5 change
// no figure.
void AddToSalesFigures(SalesHistoryRecord& rec, int movement_type, int sign, double quantity, double extension,
                       double cost_amount, int month);

// A record that ZQTX starts for an item: all 48 figures 0, the tail blank.
SalesHistoryRecord NewSalesRecord();

}  // namespace cvx
