// Items, a product index and an overflow list on the test station, for the tests of the browse
// window and the code entry routines.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "formats/codec.h"
#include "formats/index.h"
#include "formats/inventor.h"
#include "lib/screen/browse_window.h"
#include "lib/base/record_file.h"
#include "lib/base/run.h"
#include "lib/toolkit_test_support.h"
#include "platform/test_station.h"

namespace cvx::testing_support {

constexpr int kInventor = 1;
constexpr int kIndex = 2;

struct Item {
  std::string code;
  std::string division;
  std::string description;
};

// An overflow list element: the 14-character key and the item record's two bytes.
inline std::string list_element(const std::string& code, const std::string& division, int16_t item_record) {
  std::string e = index_key(code, division);
  codec::put_i16(e, e.size(), item_record);
  return e;
}

struct ItemFiles {
  ContextBlock cb = filled_block();
  TestStation st;
  cvx::Run r{cb, st, "ZQTX"};
  int index_count = 0;
  std::vector<std::string> overflow;  // elements as product code entry gets them

  // Writes the items to INVENTOR in the order given (item i is record i + 1) and their keys,
  // sorted, to INDEX. Items whose code starts with "+" are left out of INDEX and go to the
  // overflow list instead; a "-" makes the INDEX entry dead.
  void write_items(const std::vector<Item>& items) {
    r.files().open(kInventor, "F:\\INVENTOR.RND", kItemRecordLength);
    r.files().open(kIndex, "F:\\INDEX.RND", kIndexRecordLength);
    r.files().write(kInventor, 1, std::string(kItemRecordLength, ' '));
    std::vector<IndexEntry> keys;
    for (size_t i = 0; i < items.size(); ++i) {
      const Item& it = items[i];
      std::string code = it.code;
      bool to_list = !code.empty() && code[0] == '+';
      bool dead = !code.empty() && code[0] == '-';
      if (to_list || dead) code = code.substr(1);
      ItemRecord rec = new_item_record(code, it.division, "U", 0);
      rec.description = it.description;
      const auto k = static_cast<int16_t>(i + 2);
      r.files().write(kInventor, k, encode(rec));
      if (to_list)
        overflow.push_back(list_element(code, it.division, k));
      else
        keys.push_back(IndexEntry{code, it.division, static_cast<int16_t>(dead ? -k : k)});
    }
    std::sort(keys.begin(), keys.end(), [](const IndexEntry& a, const IndexEntry& b) { return a.key() < b.key(); });
    std::sort(overflow.begin(), overflow.end());
    index_count = static_cast<int>(keys.size());
    r.files().write(kIndex, 1, encode(IndexHeader{static_cast<int16_t>(index_count), std::string(14, ' ')}));
    for (size_t i = 0; i < keys.size(); ++i) r.files().write(kIndex, static_cast<int32_t>(i + 2), encode(keys[i]));
  }

  // Items "A01".."Ann" of division 01 with descriptions "Item 1".."Item n".
  static std::vector<Item> numbered(int n, const std::string& division = "01") {
    std::vector<Item> v;
    for (int i = 1; i <= n; ++i) {
      std::string c = (i < 10 ? "A0" : "A") + std::to_string(i);
      v.push_back({c, division, "Item " + std::to_string(i)});
    }
    return v;
  }

  // The layout typical callers pass: the division filter on the item's division, the division as
  // column B from the same record, headings and the prompt.
  BrowseLayout product_layout(const std::string& pattern) const {
    BrowseLayout l;
    l.filter_pattern = pattern;
    l.index_entry_count = index_count;
    l.list_entry_count = static_cast<int>(overflow.size());
    l.filter_offset = 12;
    l.column_b = {kInventor, 12, 2, "", 2, ""};
    l.heading_key = "Code";
    l.heading_a = "Description";
    l.heading_b = "Dv";
    l.prompt = "Enter inventory code";
    return l;
  }

  std::string screen(int row, int col, int len) const { return st.row(row).substr(static_cast<size_t>(col - 1), static_cast<size_t>(len)); }
};

}  // namespace cvx::testing_support
