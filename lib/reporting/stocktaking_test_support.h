// Data for the stocktaking reports' tests: divisions, product lines, items with their INDEX entries
// (alias keys where asked), a division's stocktaking and count-tag files, and the printed lines.
#pragma once

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "formats/codec.h"
#include "formats/index.h"
#include "formats/inprline.h"
#include "formats/inventor.h"
#include "formats/stocktake.h"
#include "lib/data/sysparam_test_support.h"
#include "lib/printing/printing_test_support.h"
#include "platform/test_station.h"

namespace cvx::stocktaking_test {

// With central_warehouse "N" the reports take division "01" from here and leave the central
// division of INVENTOR alone. The accounting date lies after the default stocktaking date of
// write_stocktake().
inline ContextBlock block() {
  ContextBlock cb = printing_test::block();
  cb.user_level = "9";
  cb.division = "01";
  cb.central_warehouse = "N";
  cb.accounting_date = "950615";
  cb.printer_code = 4;
  return cb;
}

// Record 1 is blank but for the count in its first two bytes. The lines follow in the order given;
// nothing sorts them, so a test that needs ascending codes has to pass them that way.
inline void write_product_lines(TestStation& st, const std::vector<std::pair<std::string, std::string>>& lines) {
  std::string out(kProductLineRecordLength, ' ');
  codec::put_i16(out, 0, static_cast<int16_t>(lines.size()));
  for (const auto& [code, text] : lines) out += encode(ProductLineRecord{code, text});
  write_host_file(st.data_file("INPRLINE.RND"), out);
}

// The vendor product code stays as new_item_record() leaves it; a test sets it afterwards to get
// an alias entry from write_items().
inline ItemRecord item(const std::string& code, const std::string& line = "HW ", const std::string& division = "01") {
  ItemRecord it = new_item_record(code, division, "U", 0);
  it.description = "ITEM " + code;
  it.product_line = line;
  it.product_type = "P";
  it.unit_of_measure = "EA";
  it.vendor_code = "ACME";
  return it;
}

// INVENTOR with the items as records 2..; INDEX with an entry for each (and one keyed on the
// vendor product code for each item that has one), sorted on key and division.
inline void write_items(TestStation& st, const std::vector<ItemRecord>& items, bool alias_on = false,
                        const std::string& central_division = "  ") {
  InventoryHeader h = new_inventory_header("01", "950101");
  // Counts items only; the header of INDEX below counts entries, so alias keys make it larger. Two
  // items, one of them with a vendor product code, give 2 here and 3 there.
  h.item_count = static_cast<int16_t>(items.size());
  h.central_division = central_division;
  h.vendor_code_alias_on = alias_on ? "Y" : "N";
  std::string inv = encode(h);
  std::vector<IndexEntry> entries;
  for (size_t i = 0; i < items.size(); ++i) {
    inv += encode(items[i]);
    // The header is record 1, so the first item is record 2. An alias entry points to the same
    // record as the item's own entry.
    const auto record = static_cast<int16_t>(i + 2);
    entries.push_back({items[i].product_code, items[i].division, record});
    // Depends on the item alone: alias_on changes the header's switch, not the entries written.
    if (items[i].vendor_product_code.find_first_not_of(' ') != std::string::npos)
      entries.push_back({items[i].vendor_product_code, items[i].division, record});
  }
  auto key = [](const IndexEntry& e) { return index_key(e.key_code, e.key_division); };
  std::sort(entries.begin(), entries.end(), [&](const IndexEntry& a, const IndexEntry& b) { return key(a) < key(b); });
  std::string idx = encode(IndexHeader{static_cast<int16_t>(entries.size()), std::string(14, ' ')});
  for (const IndexEntry& e : entries) idx += encode(e);
  write_host_file(st.data_file("INVENTOR.RND"), inv);
  write_host_file(st.data_file("INDEX.RND"), idx);
}

// Division is fixed at "01", and item_record goes in as given, with no check against the items
// that write_items() wrote.
inline StocktakeRecord stock(const std::string& code, int16_t item_record, float q1, double c1, float counted,
                             const std::string& line = "HW ") {
  StocktakeRecord s;
  s.product_code = code;
  s.division = "01";
  s.frozen_qty_1 = q1;
  s.frozen_cost_1 = c1;
  s.counted_qty = counted;
  s.item_record = item_record;
  s.product_line = line;
  s.count_equals_book = "0";
  return s;
}

// The division given chooses the file name, as in INSTK01.RND; the records keep the division they
// already carry.
inline void write_stocktake(TestStation& st, const std::vector<StocktakeRecord>& records,
                            const std::string& division = "01", const std::string& date = "950601") {
  StocktakeHeader h;
  h.record_count = static_cast<int16_t>(records.size());
  h.stocktake_date = date;
  std::string out = encode(h);
  for (const StocktakeRecord& s : records) out += encode(s);
  write_host_file(st.data_file("INSTK" + division + ".RND"), out);
}

// The quantity is derived: a count of 3 with 12 units each gives 36.
inline CountTagRecord tag(const std::string& number, float count, float per_count, int16_t next) {
  CountTagRecord t;
  t.tag_number = number;
  t.count = count;
  t.units_per_count = per_count;
  t.tag_quantity = count * per_count;
  t.next_tag = next;
  return t;
}

// Same shape as the product line file: a blank first record with the count in its first two bytes,
// then the tags in the order given.
inline void write_tags(TestStation& st, const std::vector<CountTagRecord>& tags, const std::string& division = "01") {
  std::string out(kCountTagRecordLength, ' ');
  codec::put_i16(out, 0, static_cast<int16_t>(tags.size()));
  for (const CountTagRecord& t : tags) out += encode(t);
  write_host_file(st.data_file("INTAGS" + division + ".RND"), out);
}

// True when some screen shown during the run had the text on a row.
inline bool shown_somewhere(const TestStation& st, const std::string& text) {
  for (const auto& shot : st.screen_mem.shown())
    for (int row = 1; row <= 25; ++row)
      if (shot.row_text(row).find(text) != std::string::npos) return true;
  return false;
}

// The printed lines, split at CR LF, NUL bytes left out.
inline std::vector<std::string> lines_of(std::string out) {
  // Done before the split, so that a NUL between CR and LF cannot hide a line end.
  out.erase(std::remove(out.begin(), out.end(), '\0'), out.end());
  std::vector<std::string> v;
  size_t at = 0;
  for (size_t nl; (nl = out.find("\r\n", at)) != std::string::npos; at = nl + 2) v.push_back(out.substr(at, nl - at));
  // Text after the last CR LF is a line of its own, while output that ends in CR LF adds no empty
  // line. Empty lines in between are kept.
  if (at < out.size()) v.push_back(out.substr(at));
  return v;
}

// The text of a line at a column, blanks on both sides cut.
inline std::string field(const std::string& line, int column, int width) {
  // Columns count from 1, so column 5 is character 4 of the string. A line too short to reach the
  // column gives "", where substr could throw.
  if (static_cast<size_t>(column - 1) >= line.size()) return "";
  std::string t = line.substr(static_cast<size_t>(column - 1), static_cast<size_t>(width));
  const size_t a = t.find_first_not_of(' ');
  if (a == std::string::npos) return "";
  return t.substr(a, t.find_last_not_of(' ') - a + 1);
}

}  // namespace cvx::stocktaking_test
