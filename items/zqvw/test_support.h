// Fixtures of the item display tests and benchmark: the block of a station in division 01 with
// one division, SYSPARAM with the calendar years 90 to 92, INVENTOR with its sorted INDEX, and a
// year's sales-figure file.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "formats/index.h"
#include "formats/insale.h"
#include "formats/inventor.h"
#include "formats/sysparam.h"
#include "items/zqmt/test_support.h"
#include "items/zqvw/zqvw.h"
#include "lib/frame/host.h"
#include "lib/common.h"
#include "platform/test_station.h"
#include "tools/demo_data.h"

namespace cvx::zqvw_test {

inline ContextBlock block() {
  ContextBlock cb = zqmt_test::block();
  cb.user_level = "6";
  cb.sales_orders_on = "N";
  cb.keep_history = "N";
  cb.work_tag = "5555";
  cb.division_count = 1;
  cb.division_table[1] = "01Head Office";
  return cb;
}

// Monthly periods of the years 90, 91 and 92, each set up; or three records without the marker.
inline void write_fiscal_years(TestStation& st, bool set_up = true) {
  std::string out = std::string(kSysparamRecordLength * 2, ' ');
  for (const char* yy : {"90", "91", "92"})
    out += set_up ? demo::fiscal_year_record(yy) : std::string(kSysparamRecordLength, ' ');
  write_host_file(st.data_file("SYSPARAM.RND"), out);
}

// INVENTOR with the items from record 2 on and INDEX with their keys sorted.
inline void write_items(TestStation& st, const std::vector<ItemRecord>& items,
                        InventoryHeader h = new_inventory_header("  ", "910101")) {
  h.item_count = static_cast<int16_t>(items.size());
  std::string inv = encode(h);
  std::vector<IndexEntry> keys;
  for (size_t i = 0; i < items.size(); ++i) {
    inv += encode(items[i]);
    keys.push_back({PadRight(items[i].product_code, 12), items[i].division, static_cast<int16_t>(i + 2)});
  }
  write_host_file(st.data_file("INVENTOR.RND"), inv);
  std::sort(keys.begin(), keys.end(), [](const IndexEntry& a, const IndexEntry& b) { return a.key() < b.key(); });
  zqmt_test::write_index(st, "INDEX.RND", keys);
}

inline void write_sales(TestStation& st, const std::string& yy, const std::vector<SalesHistoryRecord>& recs) {
  std::string out = encode(SalesHeader{static_cast<int16_t>(recs.size()), std::string(398, ' ')});
  for (const SalesHistoryRecord& s : recs) out += encode(s);
  write_host_file(st.data_file("INSALE" + yy + ".RND"), out);
}

// Runs ZQVW on the keys; true when it was still waiting for a key as they ran out.
inline bool run_to_keys_end(TestStation& st, ContextBlock& cb, const std::string& script) {
  st.type(script);
  try {
    run_program(st, cb, "ZQVW", run_zqvw);
  } catch (const ScriptExhausted&) {
    return true;
  }
  return false;
}

}  // namespace cvx::zqvw_test
