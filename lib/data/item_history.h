// The item history file INBKET as stock movements append to it: one record per movement, linked
// at the tail of the item's chain.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace cvx {

class Run;

struct HistoryAppend {
  int inventory_file = 4;
  int history_file = 6;
  int32_t item_record = 0;  // the item's INVENTOR record
  std::string division;     // the posting division
  int movement_type = 0;    // 1..6 (6 on both sides of a transfer)
  int sign = 0;             // -1 goods leave the division, +1 they come in
  double quantity = 0;      // stock units, not negative
  double line_price = 0;    // the line's price or cost field
  std::string unit_or_division;  // the line's unit of measure, or a transfer's other division
  double taken_cost = 0;    // the cost taken from the layers (types 1 and 2)
  double new_cost = 0;      // the line's cost on the item's cost basis (the other types)
  std::string accounting_date;
};

// The 30-character entry text: the movement's name, the quantity, " @ $", the price and, for
// types 1 to 5, the unit of measure. For a transfer the other division follows " to " on the
// sending side (sign -1) and " from " on the receiving side.
std::string HistoryEntryText(int movement_type, int sign, double quantity, double line_price,
                             const std::string& unit_or_division);

// Appends the movement's record under the INBKET lock and links it behind the item's newest
// record; the item's chain pointers are rewritten under the INVENTOR lock. Returns the new
// record's number.
int32_t AppendItemHistory(Run& r, const HistoryAppend& a);

// Number text as the entry text shows it: a leading blank for a value that is not negative, no
// zero before the point, no trailing zeros; at most `digits` significant digits.
std::string NumberText(double value, int digits);

}  // namespace cvx
