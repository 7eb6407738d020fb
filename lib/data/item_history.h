// The item history file INBKET as stock movements append to it: one record per movement, linked
// at the tail of the item's chain.
#pragma once

#include <cstdint>
#include <string>

#include "formats/inbket.h"
#include "formats/inventor.h"

namespace cvx {

class Run;

struct HistoryAppend {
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

// The record of one movement as ZQTX appends it, its links 0; `item` is the item as posted.
ItemTransactionRecord MakeHistoryRecord(const ItemRecord& item, const HistoryAppend& a);

// The true end of an item's chain, from its newest record `last` (2 .. count + 1) by next_for_item:
// an earlier append may have linked a record behind `last` and stopped before moving the item's
// pointer. *tail receives the end record's bytes. 0 when a link leaves the data records or the
// chain runs longer than the file (a loop): the file is damaged.
int32_t HistoryChainEnd(Run& r, int history_file, int32_t last, int32_t count, std::string* tail);

// Number text as the entry text shows it: a leading blank for a value that is not negative, no
// zero before the point, no trailing zeros; at most `digits` significant digits.
std::string NumberText(double value, int digits);

}  // namespace cvx
