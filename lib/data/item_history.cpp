#include "lib/data/item_history.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "formats/codec.h"
#include "formats/inbket.h"
#include "formats/inventor.h"
#include "lib/common.h"
#include "lib/base/record_file.h"
#include "lib/base/run.h"
#include "lib/data/item_records.h"

namespace cvx {

std::string NumberText(double value, int digits) {
  char buf[64];
  const double a = std::fabs(value);
  if (a == 0) return " 0";
  // The fewest significant digits that give the value back at the precision it is kept in.
  for (int prec = 1; prec <= digits; ++prec) {
    std::snprintf(buf, sizeof buf, "%.*g", prec, a);
    const double back = std::strtod(buf, nullptr);
    if (digits <= 7 ? static_cast<float>(back) == static_cast<float>(a) : back == a) break;
  }
  std::string t = buf;
  if (t.find('e') != std::string::npos) {
    // Positional form, as the entry text never shows an exponent for stock figures.
    std::snprintf(buf, sizeof buf, "%.4f", a);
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
  const bool whole_cents = std::fabs(cents - std::round(cents)) < 1e-9;
  text += NumberText(RoundDouble(line_price, whole_cents ? 2 : 4), 15);
  if (movement_type >= 1 && movement_type <= 5) text += PadRight(unit_or_division, 2);
  return PadRight(text, 30);
}

int32_t AppendItemHistory(Run& r, const HistoryAppend& a) {
  FileTable& f = r.files();
  const int h = a.history_file;
  f.open(h, DataFileName(r.cb, "INBKET"), kHistoryRecordLength, Share::Shared, 4);
  ScopedFileLock held(r, h);

  std::string header = f.read(h, 1);
  const int32_t n = codec::get_i32(header, 0) > 0 ? codec::get_i32(header, 0) : 0;
  codec::put_i32(header, 0, n + 1);
  f.write(h, 1, header);

  const ItemRecord item = decode_item_record(f.read(a.inventory_file, a.item_record));
  ItemTransactionRecord t;
  t.product_code = item.product_code;
  t.division = a.division;
  t.trans_type = static_cast<int16_t>(a.movement_type);
  t.source_module = "IN";
  t.entry_text = HistoryEntryText(a.movement_type, a.sign, a.quantity, a.line_price, a.unit_or_division);
  t.posting_date = a.accounting_date;
  t.quantity = static_cast<float>(RoundDouble(a.sign * a.quantity, 4));
  const bool sale = a.movement_type == 1 || a.movement_type == 2;
  t.price = sale ? RoundDouble(a.line_price, 4) : 0;
  t.unit_cost = RoundDouble(sale ? a.taken_cost : a.new_cost, 4);
  t.price_multiplier = switch_on(item.multiplier_priced) ? item.price_multiplier : 0;
  t.item_description = item.description;
  const int32_t rec_no = n + 2;
  f.write(h, rec_no, encode(t));

  // The chain pointers are read again under the item lock: only a holder of the INBKET lock moves
  // them, but the rest of the item may have changed since it was read above.
  ChangeItemRecord(r, a.inventory_file, a.item_record, [&](std::string& rec) {
    const int32_t first = codec::get_i32(rec, 242);
    const int32_t last = codec::get_i32(rec, 246);
    if (first == 0) {
      codec::put_i32(rec, 242, rec_no);
    } else if (last >= 2) {
      // A last pointer of 0 or 1 would name no data record (1 is the header): nothing to link.
      std::string prev = f.read(h, last);
      codec::put_i32(prev, 183, rec_no);
      f.write(h, last, prev);
    }
    codec::put_i32(rec, 246, rec_no);
    return true;
  });

  held.release();
  f.close(h);
  return rec_no;
}

}  // namespace cvx
