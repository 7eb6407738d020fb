/*
 * Turns one stock movement into a history record and finds the last record of an item's chain.
 * MakeHistoryRecord fills the fields and takes the readable line from HistoryEntryText, which
 * formats its figures with NumberText. HistoryChainEnd stands apart: it only reads, following
 * links from a known record to the one with no successor.
 */
#include "lib/data/item_history.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "formats/codec.h"
#include "formats/inbket.h"
#include "formats/inventor.h"
#include "lib/common.h"
#include "lib/base/record_file.h"
#include "lib/base/run.h"

namespace cvx {

std::string NumberText(double value, int digits) {
  char buf[64];
  const double a = std::fabs(value);
  if (a == 0) return " 0";
  // The fewest significant digits that give the value back at the precision it is kept in.
  for (int prec = 1; prec <= digits; ++prec) {
    std::snprintf(buf, sizeof buf, "%.*g", prec, a);
    const double back = std::strtod(buf, nullptr);
    // Comparing as float lets a widened float print short: 0.1f is about 0.10000000149 as a
    // double, yet one digit already gives the same float back.
    if (digits <= 7 ? static_cast<float>(back) == static_cast<float>(a) : back == a) break;
  }
  std::string t = buf;
  if (t.find('e') != std::string::npos) {
    // Positional form, as the entry text never shows an exponent for stock figures.
    std::snprintf(buf, sizeof buf, "%.4f", a);
    // 1200 comes in as 1.2e+03, is reprinted as 1200.0000 and trimmed to 1200. The point stops the
    // trimming, so zeros of the whole part stay.
    t = buf;
    while (!t.empty() && t.back() == '0') t.pop_back();
    if (!t.empty() && t.back() == '.') t.pop_back();
  }
  if (t.size() > 1 && t[0] == '0' && t[1] == '.') t.erase(0, 1);
  return (value < 0 ? "-" : " ") + t;
}

std::string HistoryEntryText(int movement_type, int sign, double quantity, double line_price,
                             const std::string& unit_or_division) {
  static const char* const kNames[] = {"Sales", "Return Sales", "Receive Stock", "Return To Stock",
                                       "Remove Stock"};
  std::string text;
  if (movement_type == 6) {
    text = std::string("Transfer") + (sign < 0 ? " to " : " from ") + unit_or_division;
  } else if (movement_type >= 1 && movement_type <= 5) {
    text = kNames[movement_type - 1];
  }
  text += NumberText(static_cast<float>(std::fabs(quantity)), 7);
  text += " @ $";
  const double cents = line_price * 100.0;
  // The tolerance absorbs binary error: 0.29 * 100 gives 28.999999999999996 and still counts as
  // whole cents. A price of 0.125 gives 12.5 and keeps four places.
  const bool whole_cents = std::fabs(cents - std::round(cents)) < 1e-9;
  text += NumberText(RoundDouble(line_price, whole_cents ? 2 : 4), 15);
  if (movement_type >= 1 && movement_type <= 5) text += PadRight(unit_or_division, 2);
  return PadRight(text, 30);
}

ItemTransactionRecord MakeHistoryRecord(const ItemRecord& item, const HistoryAppend& a) {
  ItemTransactionRecord t;
  t.product_code = item.product_code;
  t.division = a.division;
  t.trans_type = static_cast<int16_t>(a.movement_type);
  t.source_module = "IN";
  t.entry_text = HistoryEntryText(a.movement_type, a.sign, a.quantity, a.line_price, a.unit_or_division);
  t.posting_date = a.accounting_date;
  // Three units sent out are stored as -3, while the entry text shows 3.
  t.quantity = static_cast<float>(RoundDouble(a.sign * a.quantity, 4));
  const bool sale = a.movement_type == 1 || a.movement_type == 2;
  t.price = sale ? RoundDouble(a.line_price, 4) : 0;
  t.unit_cost = RoundDouble(sale ? a.taken_cost : a.new_cost, 4);
  t.price_multiplier = switch_on(item.multiplier_priced) ? item.price_multiplier : 0;
  t.item_description = item.description;
  return t;
}

int32_t HistoryChainEnd(Run& r, int history_file, int32_t last, int32_t count, std::string* tail) {
  int32_t at = last;
  // Allows count + 1 reads, one more than a sound chain can need: with 3 records, a fourth read
  // means a loop. After a return of 0, *tail may hold a record from mid-chain.
  for (int32_t steps = 0; steps <= count; ++steps) {
    if (at < 2 || at > count + 1) return 0;
    *tail = r.files().read(history_file, at);
    const int32_t next = codec::get_i32(*tail, kHistoryNextForItem);
    if (next == 0) return at;
    at = next;
  }
  return 0;
}

}  // namespace cvx
