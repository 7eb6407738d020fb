// Demo data for the period end: sales figures of the three demo years for three products, so that
// the year-end closing has figures to roll. History comes from postings made in the demo.
#pragma once

#include <fstream>
#include <iterator>
#include <string>

#include "formats/codec.h"
#include "formats/insale.h"
#include "formats/inventor.h"

namespace cvx::demo {

inline void write_period_end_file(const std::string& path, const std::string& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A year's sales-figure file as it stands (its header, or a new one when the file is missing), cut
// to the records its count holds.
inline std::string read_sales_file(const std::string& path, SalesHeader* h) {
  std::ifstream old(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(old)), std::istreambuf_iterator<char>());
  *h = SalesHeader{};
  h->rest = std::string(398, ' ');
  if (bytes.size() >= kSalesRecordLength) *h = decode_sales_header(bytes);
  bytes.resize(static_cast<size_t>(h->record_count + 1) * kSalesRecordLength, ' ');
  return bytes;
}

inline void WriteDemoPeriodEnd(const std::string& base, const char* const (&years)[3]) {
  std::ifstream in(base + "INVENTOR.RND", std::ios::binary);
  std::string inv((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  // The garden products of division 01, INVENTOR records 22 .. 24 (the other demo items start
  // the year with no figures, as the terminal tests of stock entry expect).
  constexpr int kFirst = 22, kItems = 3;

  // One sales record per item in each year's file, after the records the file holds already.
  int first_record[3] = {2, 2, 2};
  for (int y = 0; y < 3; ++y) {
    const std::string path = base + "INSALE" + years[y] + ".RND";
    SalesHeader h;
    std::string bytes = read_sales_file(path, &h);
    first_record[y] = h.record_count + 2;
    h.record_count = static_cast<int16_t>(h.record_count + kItems);
    bytes.replace(0, kSalesRecordLength, encode(h));
    for (int k = kFirst; k < kFirst + kItems; ++k) {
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
    write_period_end_file(path, bytes);
  }

  for (int k = kFirst; k < kFirst + kItems; ++k) {
    const size_t at = static_cast<size_t>(k - 1) * 256;
    ItemRecord it = decode_item_record(std::string_view(inv).substr(at, 256));
    it.sales_rec_year1 = static_cast<int16_t>(first_record[0] + k - kFirst);
    it.sales_rec_year2 = static_cast<int16_t>(first_record[1] + k - kFirst);
    it.sales_rec_year3 = static_cast<int16_t>(first_record[2] + k - kFirst);
    inv.replace(at, 256, encode(it));
  }
  write_period_end_file(base + "INVENTOR.RND", inv);
}

}  // namespace cvx::demo
