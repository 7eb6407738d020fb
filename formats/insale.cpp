/*
 * Converts the 400-byte yearly sales records and their header to structs and back, and splits a
 * running fiscal period into month and year slot.
 */
#include "formats/insale.h"

#include "formats/codec.h"

namespace cvx {

using namespace codec;

SalesHeader decode_sales_header(std::string_view rec) {
  SalesHeader h;
  h.record_count = get_i16(rec, 0);
  h.rest = get_text(rec, 2, 398);
  return h;
}

std::string encode(const SalesHeader& h) {
  std::string rec(kSalesRecordLength, ' ');
  put_i16(rec, 0, h.record_count);
  put_text(rec, 2, 398, h.rest);
  return rec;
}

SalesHistoryRecord decode_sales_history_record(std::string_view rec) {
  SalesHistoryRecord r;
  r.product_code = get_text(rec, 0, 12);
  r.division = get_text(rec, 12, 2);
  for (size_t m = 0; m < 12; ++m) {
    // The four blocks start 96 bytes apart. Month 12 (m = 11) lies at 102, 198, 294 and 390, and
    // the last of these ends at 398, where the tail starts.
    r.units_sold[m] = get_f64(rec, 14 + 8 * m);
    r.sales_value[m] = get_f64(rec, 110 + 8 * m);
    r.cost_of_sales[m] = get_f64(rec, 206 + 8 * m);
    r.units_received[m] = get_f64(rec, 302 + 8 * m);
  }
  r.reserved_tail = get_text(rec, 398, 2);
  return r;
}

std::string encode(const SalesHistoryRecord& r) {
  std::string rec(kSalesRecordLength, ' ');
  put_text(rec, 0, 12, r.product_code);
  put_text(rec, 12, 2, r.division);
  for (size_t m = 0; m < 12; ++m) {
    put_f64(rec, 14 + 8 * m, r.units_sold[m]);
    put_f64(rec, 110 + 8 * m, r.sales_value[m]);
    put_f64(rec, 206 + 8 * m, r.cost_of_sales[m]);
    put_f64(rec, 302 + 8 * m, r.units_received[m]);
  }
  put_text(rec, 398, 2, r.reserved_tail);
  return rec;
}

int fiscal_month(int fiscal_period) {
  int m = fiscal_period % 12;
  return m == 0 ? 12 : m;
}

// Subtracting 1 first keeps month 12 in its own year: period 12 gives 11 / 12 + 1 = 1, period 13
// gives 2 and period 36 gives 3.
int fiscal_year_slot(int fiscal_period) { return (fiscal_period - 1) / 12 + 1; }

}  // namespace cvx
