// Demo data for the period end: sales figures of the three demo years and a little item history
// for the first three products of division 01, so that the year-end closing has figures to roll
// and the history purge has records on both sides of its default cut-off.
#pragma once

#include <fstream>
#include <iterator>
#include <string>

#include "formats/codec.h"
#include "formats/inbket.h"
#include "formats/insale.h"
#include "formats/inventor.h"

namespace cvx::demo {

inline void write_period_end_file(const std::string& path, const std::string& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline void WriteDemoPeriodEnd(const std::string& base, const char* const (&years)[3]) {
  std::ifstream in(base + "INVENTOR.RND", std::ios::binary);
  std::string inv((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  constexpr int kItems = 3;  // INVENTOR records 2 .. 4

  // One sales record per item in each year's file, the item's record k at record k there too.
  for (int y = 0; y < 3; ++y) {
    SalesHeader h;
    h.record_count = kItems;
    h.rest = std::string(398, ' ');
    std::string bytes = encode(h);
    for (int k = 2; k < 2 + kItems; ++k) {
      const ItemRecord it = decode_item_record(std::string_view(inv).substr(static_cast<size_t>(k - 1) * 256, 256));
      SalesHistoryRecord s;
      s.product_code = it.product_code;
      s.division = it.division;
      for (int m = 0; m < 12; ++m) {
        s.units_sold[static_cast<size_t>(m)] = (y + 1) * 10 + m + k;
        s.sales_value[static_cast<size_t>(m)] = ((y + 1) * 10 + m + k) * 2.5;
        s.cost_of_sales[static_cast<size_t>(m)] = ((y + 1) * 10 + m + k) * 1.25;
        s.units_received[static_cast<size_t>(m)] = (y + 1) * 12;
      }
      s.reserved_tail = "  ";
      bytes += encode(s);
    }
    write_period_end_file(base + "INSALE" + years[y] + ".RND", bytes);
  }

  // Three movements per item: January and March 1995 (before the default cut-off of a June
  // accounting date) and June 1995.
  const char* kDates[] = {"950110", "950320", "950601"};
  HistoryHeader hh;
  hh.record_count = kItems * 3;
  hh.rest = std::string(196, ' ');
  std::string hist = encode(hh);
  int32_t rec = 2;
  for (int k = 2; k < 2 + kItems; ++k) {
    const size_t at = static_cast<size_t>(k - 1) * 256;
    ItemRecord it = decode_item_record(std::string_view(inv).substr(at, 256));
    it.sales_rec_year1 = it.sales_rec_year2 = it.sales_rec_year3 = static_cast<int16_t>(k);
    it.history_first = rec;
    for (int d = 0; d < 3; ++d, ++rec) {
      ItemTransactionRecord t;
      t.product_code = it.product_code;
      t.division = it.division;
      t.trans_type = 1;
      t.source_module = "IN";
      t.entry_text = "Sales       " + std::to_string(5 + d) + " @ $" + std::to_string(k);
      t.posting_date = kDates[d];
      t.quantity = -static_cast<float>(5 + d);
      t.price = k;
      t.unit_cost = 1;
      t.item_description = it.description;
      t.next_for_item = d < 2 ? rec + 1 : 0;
      hist += encode(t);
    }
    it.history_last = rec - 1;
    inv.replace(at, 256, encode(it));
  }
  write_period_end_file(base + "INBKET.RND", hist);
  write_period_end_file(base + "INVENTOR.RND", inv);
}

}  // namespace cvx::demo
