// Fixtures of the bulk price and tax-rate tests: items of several divisions under a sorted INDEX,
// product lines, vendors, and a session that types a script into one program.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "formats/apfiles.h"
#include "formats/arfiles.h"
#include "formats/codec.h"
#include "formats/inprline.h"
#include "items/zqmt/test_support.h"
#include "lib/frame/host.h"

namespace cvx::pricetax_test {

using zqmt_test::centred;
using zqmt_test::entry;
using zqmt_test::header;
using zqmt_test::item;
using zqmt_test::item_at;
using zqmt_test::write_index;
using zqmt_test::write_items;
using zqmt_test::write_sysparam;

// Items in record order (item i is record i + 2), INDEX holding each item's own key and the extra
// keys given (stale aliases), sorted.
inline void write_inventory(TestStation& st, const std::vector<ItemRecord>& items, bool alias_on = false,
                            std::vector<IndexEntry> extra = {}) {
  write_items(st, header(alias_on), items);
  std::vector<IndexEntry> keys = std::move(extra);
  for (size_t i = 0; i < items.size(); ++i)
    keys.push_back(entry(items[i].product_code, items[i].division, static_cast<int>(i) + 2));
  std::sort(keys.begin(), keys.end(), [](const IndexEntry& a, const IndexEntry& b) { return a.key() < b.key(); });
  write_index(st, "INDEX.RND", keys);
}

inline void write_lines(TestStation& st, const std::vector<std::string>& codes) {
  ProductLineHeader h;
  h.line_count = static_cast<int16_t>(codes.size());
  h.reserved = std::string(31, ' ');
  std::string out = encode(h);
  for (const std::string& c : codes) out += encode(ProductLineRecord{c, "LINE " + c});
  write_host_file(st.data_file("INPRLINE.RND"), out);
}

// APVEND and its sorted index APINDEX with the codes given (in order).
inline void write_vendors(TestStation& st, const std::vector<std::string>& codes) {
  VendorHeader vh;
  vh.record_count = static_cast<int16_t>(codes.size());
  vh.second_header_count = vh.record_count;
  std::string vend = encode(vh);
  std::string index(kPartyIndexRecordLength, ' ');
  codec::put_i16(index, 0, static_cast<int16_t>(codes.size()));
  for (size_t i = 0; i < codes.size(); ++i) {
    VendorRecord v;
    v.vendor_code = codes[i];
    v.vendor_name = "VENDOR " + codes[i];
    vend += encode(v);
    std::string e(kPartyIndexRecordLength, ' ');
    codec::put_text(e, 0, 6, codes[i]);
    codec::put_i16(e, 6, static_cast<int16_t>(i + 2));
    index += e;
  }
  write_host_file(st.data_file("APVEND.RND"), vend);
  write_host_file(st.data_file("APINDEX.RND"), index);
}

inline ItemRecord priced(const std::string& code, const std::string& division, double list, double p1 = 0) {
  ItemRecord it = item(code, division);
  it.list_price = list;
  it.price_1 = p1;
  return it;
}

// The block as the suite's start-up hands it on, with the division table of divisions 01 and 02.
inline ContextBlock block() {
  ContextBlock cb = zqmt_test::block();
  cb.division_count = 2;
  cb.division_table[1] = "01DIVISION 01";
  cb.division_table[2] = "02DIVISION 02";
  return cb;
}

// One program run to its end on a script; a script that runs out mid-way ends the run with
// exhausted set, the screen as the program left it.
struct Session {
  Session(const char* code, ProgramFn fn) : code(code), fn(fn) { write_sysparam(st, {"01", "02"}); }
  TestStation st;
  ContextBlock cb = block();
  const char* code;
  ProgramFn fn;
  bool exhausted = false;

  RunResult run(const std::string& script) {
    st.type(script);
    exhausted = false;
    try {
      return run_program(st, cb, code, fn);
    } catch (const ScriptExhausted&) {
      exhausted = true;
      return {};
    }
  }
  std::string row(int r) const { return st.trimmed_row(r); }
};

}  // namespace cvx::pricetax_test
