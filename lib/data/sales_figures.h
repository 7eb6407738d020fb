// The yearly sales-figure files INSALE<yy>: one record per item and fiscal year, reached through
// the item's pointer for that year, with twelve monthly figures of four kinds.
#pragma once

#include <cstdint>
#include <string>

namespace cvx {

class Run;

// The year slot (1 last, 2 current, 3 next), its two-character year code and the fiscal month of
// a period; valid only for a period of 1 to 36.
struct SalesPeriod {
  bool valid = false;
  int year_slot = 0;
  std::string year_code;
  int month = 0;
};
// sales_year_codes is the six-character string of the three years' codes ("000000" when none).
SalesPeriod SalesPeriodOf(int fiscal_period, const std::string& sales_year_codes);

struct SalesFigurePosting {
  int inventory_file = 4;
  int sales_file = 5;
  int32_t item_record = 0;    // the item's INVENTOR record
  std::string product_code;   // the line's code
  std::string division;       // the posting division
  int movement_type = 0;      // 1..6 (6 on both sides of a transfer)
  int sign = 0;               // -1 or +1
  double quantity = 0;        // stock units, positive
  double extension = 0;       // the line's extension
  double cost_amount = 0;     // quantity times the unit cost taken, per per_quantity
  SalesPeriod period;
};

// Adds the line to its item's record of the year under the lock of that year's file; a missing
// record is appended and the item's pointer set (under the INVENTOR lock). A period that is not
// valid changes nothing. Returns the record number used (0 when nothing was posted).
int32_t PostSalesFigures(Run& r, const SalesFigurePosting& p);

}  // namespace cvx
