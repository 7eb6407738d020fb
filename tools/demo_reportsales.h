// Demo data for the sales reports: last year's monthly figures of the products that sell this
// year, so that the sales comparisons have a year to compare with and the stock level report a
// demand over the twelve months before the current one.
#pragma once

#include <fstream>
#include <iterator>
#include <string>

#include "formats/insale.h"
#include "formats/inventor.h"
#include "tools/demo_periodend.h"

namespace cvx::demo {

inline void WriteDemoReportSales(const std::string& base, const char* const (&years)[3]) {
  std::ifstream in(base + "INVENTOR.RND", std::ios::binary);
  std::string inv((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  const std::string path = base + "INSALE" + years[0] + ".RND";
  SalesHeader h;
  std::string bytes = read_sales_file(path, &h);

  const size_t items = inv.size() / kItemRecordLength;
  for (size_t k = 1; k < items; ++k) {
    ItemRecord it = decode_item_record(std::string_view(inv).substr(k * kItemRecordLength, kItemRecordLength));
    // The products with figures this year and none last year.
    if (it.sales_rec_year2 <= 0 || it.sales_rec_year1 > 0) continue;
    SalesHistoryRecord s;
    s.product_code = it.product_code;
    s.division = it.division;
    s.reserved_tail = "  ";
    for (int m = 0; m < 12; ++m) {
      const double units = 4 + (m * 7 + static_cast<int>(k) * 3) % 11;
      s.units_sold[static_cast<size_t>(m)] = units;
      s.sales_value[static_cast<size_t>(m)] = units * it.list_price * 0.95;
      s.cost_of_sales[static_cast<size_t>(m)] = units * it.cost_1;
      s.units_received[static_cast<size_t>(m)] = m % 3 == 0 ? 3 * units : 0;
    }
    bytes += encode(s);
    h.record_count = static_cast<int16_t>(h.record_count + 1);
    it.sales_rec_year1 = static_cast<int16_t>(h.record_count + 1);
    inv.replace(k * kItemRecordLength, kItemRecordLength, encode(it));
  }
  bytes.replace(0, kSalesRecordLength, encode(h));
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  std::ofstream inv_out(base + "INVENTOR.RND", std::ios::binary | std::ios::trunc);
  inv_out.write(inv.data(), static_cast<std::streamsize>(inv.size()));
}

}  // namespace cvx::demo
