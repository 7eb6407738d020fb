// The demo's stocktaking of division 01, as the suite's stocktaking programs leave it: INSTK01
// with one stock record per item of the division (book quantities and costs frozen on 1 June 95,
// the counted quantity from the tags), and INTAGS01 with the count tags chained per item. Most
// items were counted on one or two tags, a few on three (one chain out of tag order), some were
// taken as counted at book, and one record names a code that is no longer an item.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "formats/stocktake.h"

namespace cvx::demo {

// products: the demo's items of division 01 in INVENTOR order from record 2; writes INSTK01 and
// INTAGS01 into the directory `base` (ending in "/") with write_file(path, bytes).
template <class Product, size_t N, class WriteFile>
void AddDemoStocktake(const std::string& base, const Product (&products)[N], WriteFile write_file) {
  struct Stock {
    std::string code, line;
    float qty;
    double cost;
    int16_t item_record;
  };
  std::vector<Stock> stock;
  for (size_t i = 0; i < N; ++i)
    stock.push_back({products[i].code, products[i].line, products[i].quantity, products[i].cost,
                     static_cast<int16_t>(i + 2)});
  stock.push_back({"HW-1099", "HW ", 40, 0.75, 0});  // removed since the count was frozen
  std::sort(stock.begin(), stock.end(), [](const Stock& a, const Stock& b) { return a.code < b.code; });

  std::vector<std::string> stock_records, tag_records;
  int tag_number = 100;
  for (size_t i = 0; i < stock.size(); ++i) {
    const Stock& s = stock[i];
    StocktakeRecord rec;
    rec.product_code = s.code;
    rec.division = "01";
    // The book quantity in two layers: the older fifth at a lower cost.
    rec.frozen_qty_1 = s.qty / 5;
    rec.frozen_qty_2 = s.qty - s.qty / 5;
    rec.frozen_cost_1 = s.cost * 0.9;
    rec.frozen_cost_2 = s.cost;
    rec.item_record = s.item_record;
    rec.product_line = s.line;
    rec.count_equals_book = i % 7 == 3 ? "1" : "0";
    rec.raw = std::string(kStocktakeRecordLength, ' ');

    // Tags: one, two or three; every fifth item's count is a few units short, every sixth over.
    const int tags = rec.count_is_book() ? 0 : 1 + static_cast<int>(i % 3);
    float counted = s.qty - (i % 5 == 0 ? 4.0f : 0.0f) + (i % 6 == 0 ? 2.0f : 0.0f);
    std::vector<std::string> mine;
    for (int t = 0; t < tags; ++t) {
      CountTagRecord tag;
      tag.tag_number = "000" + std::to_string(tag_number++);
      tag.product_code = s.code;
      tag.division = "01";
      const float part = t + 1 < tags ? static_cast<float>(static_cast<int>(counted / static_cast<float>(tags))) : counted;
      counted -= part;
      tag.units_per_count = 1;
      tag.count = part;
      tag.tag_quantity = part;
      tag.raw = std::string(kCountTagRecordLength, ' ');
      mine.push_back(encode(tag));
      rec.counted_qty += part;
    }
    // The chain: in tag order, except that of a three-tag item every second time, which a
    // counter handed in last.
    std::vector<size_t> order;
    for (size_t t = 0; t < mine.size(); ++t) order.push_back(t);
    if (tags == 3 && i % 2 == 0) std::rotate(order.begin(), order.begin() + 1, order.end());
    const int16_t first_record = static_cast<int16_t>(tag_records.size() + 2);
    for (size_t k = 0; k < order.size(); ++k) {
      CountTagRecord tag = decode_count_tag_record(mine[order[k]]);
      tag.next_tag = k + 1 < order.size() ? static_cast<int16_t>(first_record + k + 1) : int16_t{0};
      tag_records.push_back(encode(tag));
    }
    rec.first_tag = tags > 0 ? first_record : int16_t{0};
    if (rec.count_is_book()) rec.counted_qty = 0;
    stock_records.push_back(encode(rec));
  }

  StocktakeHeader h;
  h.record_count = static_cast<int16_t>(stock_records.size());
  h.stocktake_date = "950601";
  h.raw = std::string(kStocktakeRecordLength, ' ');
  std::string instk = encode(h);
  for (const std::string& r : stock_records) instk += r;
  CountTagHeader th;
  th.record_count = static_cast<int16_t>(tag_records.size());
  th.raw = std::string(kCountTagRecordLength, ' ');
  std::string intags = encode(th);
  for (const std::string& r : tag_records) intags += r;
  write_file(base + stocktake_base_name("01") + ".RND", instk);
  write_file(base + count_tag_base_name("01") + ".RND", intags);
}

}  // namespace cvx::demo
