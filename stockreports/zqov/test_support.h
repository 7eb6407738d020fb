// Items and their product index for the stock reports' tests, and the lines of a printed report.
#pragma once

#include <string>
#include <vector>

#include "formats/index.h"
#include "formats/inventor.h"
#include "platform/test_station.h"

namespace cvx::stock_test {

inline ItemRecord item(const std::string& code, const std::string& division = "01") {
  ItemRecord it = new_item_record(code, division, "U", 0);
  it.description = "ITEM " + code;
  return it;
}

// An index entry under a key code for item number k (1-based in the item list); dead: pointer -k-1.
struct Entry {
  std::string key_code;
  std::string division;
  int item = 0;
  bool dead = false;
};

// INVENTOR with the items as records 2..; INDEX with the entries as given (the caller sorts them);
// without entries, one per item under its own code and division.
inline void write_inventory(TestStation& st, const std::vector<ItemRecord>& items, std::vector<Entry> entries = {},
                            bool alias_on = false) {
  if (entries.empty())
    for (size_t i = 0; i < items.size(); ++i) entries.push_back({items[i].product_code, items[i].division, int(i) + 1});
  InventoryHeader h = new_inventory_header("01", "910101");
  h.item_count = static_cast<int16_t>(items.size());
  h.vendor_code_alias_on = alias_on ? "Y" : "N";
  std::string inv = encode(h);
  for (const ItemRecord& it : items) inv += encode(it);
  IndexHeader ih;
  ih.entry_count = static_cast<int16_t>(entries.size());
  ih.reserved = std::string(14, ' ');
  std::string idx = encode(ih);
  for (const Entry& en : entries) {
    IndexEntry e;
    e.key_code = en.key_code;
    e.key_division = en.division;
    e.item_record = static_cast<int16_t>(en.dead ? -(en.item + 1) : en.item + 1);
    idx += encode(e);
  }
  write_host_file(st.data_file("INVENTOR.RND"), inv);
  write_host_file(st.data_file("INDEX.RND"), idx);
}

inline std::vector<std::string> lines_of(const std::string& out) {
  std::vector<std::string> v;
  size_t at = 0;
  for (size_t nl; (nl = out.find("\r\n", at)) != std::string::npos; at = nl + 2) v.push_back(out.substr(at, nl - at));
  if (at < out.size()) v.push_back(out.substr(at));
  return v;
}

// The text from a 1-based column, width characters (shorter at the end of the line).
inline std::string at_column(const std::string& line, int column, size_t width) {
  const size_t from = static_cast<size_t>(column - 1);
  return from < line.size() ? line.substr(from, width) : std::string();
}

}  // namespace cvx::stock_test
