// The demo's sales figures of the current fiscal year: a record in INSALE<yy> for a few products in
// both divisions (none that the terminal tests of stock entry post to), months 1 to 6 filled (the
// demo's accounting date lies in month 6), and each item's pointer for that year set to it, so
// that the item display shows month- and year-to-date figures from the start.
#pragma once

#include <fstream>
#include <stdexcept>
#include <string>

#include "formats/insale.h"
#include "formats/inventor.h"
#include "lib/common.h"

namespace cvx::demo {

struct DemoSales {
  const char* code;
  const char* division;
  double units_per_month;
};
inline constexpr DemoSales kDemoSales[] = {
    {"HW-1002", "01", 120}, {"HW-1002", "02", 45}, {"EL-2003", "01", 18},
    {"PL-3010", "01", 2},   {"TL-4002", "02", 4},  {"GA-5002", "01", 6},
};

// Sets the year-2 pointer of the listed items in the INVENTOR bytes and writes INSALE<year_code>.
inline void AddDemoSalesFigures(const std::string& base, std::string& inventor, const std::string& year_code) {
  SalesHeader h;
  h.rest = std::string(398, ' ');
  std::string records;
  const size_t items = inventor.size() / kItemRecordLength;
  for (size_t k = 1; k < items; ++k) {
    ItemRecord it = decode_item_record(inventor.substr(k * kItemRecordLength, kItemRecordLength));
    for (const DemoSales& s : kDemoSales) {
      if (it.product_code != PadRight(s.code, 12) || it.division != s.division) continue;
      SalesHistoryRecord rec;
      rec.product_code = it.product_code;
      rec.division = it.division;
      rec.reserved_tail = "  ";
      for (int m = 1; m <= 6; ++m) {
        const size_t i = static_cast<size_t>(m - 1);
        const double units = s.units_per_month + (m % 3) * s.units_per_month / 4;
        rec.units_sold[i] = units;
        rec.sales_value[i] = units * it.list_price;
        rec.cost_of_sales[i] = units * it.cost_1;
        rec.units_received[i] = m % 2 == 0 ? 2 * s.units_per_month : 0;
      }
      records += encode(rec);
      ++h.record_count;
      it.sales_rec_year2 = static_cast<int16_t>(h.record_count + 1);
      inventor.replace(k * kItemRecordLength, kItemRecordLength, encode(it));
    }
  }
  std::ofstream f(base + "INSALE" + year_code + ".RND", std::ios::binary | std::ios::trunc);
  const std::string bytes = encode(h) + records;
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  f.close();
  if (!f) throw std::runtime_error("cannot write " + base + "INSALE" + year_code + ".RND");
}

}  // namespace cvx::demo
