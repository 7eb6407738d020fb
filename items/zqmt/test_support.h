// Fixtures of the item maintenance tests: a data directory written through the record layouts,
// and a session that types a script into ZQMT.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "formats/bmmaster.h"
#include "formats/codec.h"
#include "formats/index.h"
#include "formats/insale.h"
#include "formats/inventor.h"
#include "formats/sysparam.h"
#include "items/zqmt/zqmt.h"
#include "lib/common.h"
#include "lib/frame/host.h"
#include "lib/toolkit_test_support.h"
#include "platform/test_station.h"

namespace cvx::zqmt_test {

inline ContextBlock block() {
  ContextBlock cb = testing_support::filled_block();
  cb.program_suffix = "";
  cb.user_level = "9";
  cb.data_drive = "F";
  cb.data_path = "\\";
  cb.division = "01";
  cb.accounting_date = "910315";
  cb.country_code = "U";
  cb.central_warehouse = "N";
  cb.file_wait_seconds = 60;
  return cb;
}

// SYSPARAM with the divisions and fiscal years whose codes are 90, 91 and 92.
inline void write_sysparam(TestStation& st, const std::vector<std::string>& divisions) {
  std::string rec1(kSysparamRecordLength, ' ');
  codec::put_i16(rec1, 0, static_cast<int16_t>(divisions.size()));
  std::string out = rec1 + std::string(kSysparamRecordLength, 'N');
  for (int y = 0; y < 3; ++y) {
    std::string fy(kSysparamRecordLength, ' ');
    fy[0] = '@';
    codec::put_text(fy, 67, 2, std::to_string(90 + y));
    out += fy;
  }
  out += std::string(kSysparamRecordLength, ' ');
  for (const std::string& code : divisions) {
    DivisionRecord d;
    d.division_code = code;
    d.division_title = "DIVISION " + code;
    d.profit_centre_code = "00";
    out += encode(d);
  }
  write_host_file(st.data_file("SYSPARAM.RND"), out);
}

inline ItemRecord item(const std::string& code, const std::string& division = "01") {
  ItemRecord it = new_item_record(code, division, "U", 0);
  it.description = "ITEM " + code;
  it.product_type = "P";
  return it;
}

inline InventoryHeader header(bool alias_on = false, bool multiplier_on = false) {
  InventoryHeader h = new_inventory_header("01", "910101");
  h.price_multiplier_on = multiplier_on ? "Y" : "N";
  h.vendor_code_alias_on = alias_on ? "Y" : "N";
  return h;
}

inline void write_items(TestStation& st, InventoryHeader h, const std::vector<ItemRecord>& items) {
  h.item_count = static_cast<int16_t>(items.size());
  std::string out = encode(h);
  for (const ItemRecord& it : items) out += encode(it);
  write_host_file(st.data_file("INVENTOR.RND"), out);
}

inline IndexEntry entry(const std::string& code, const std::string& division, int record) {
  IndexEntry e;
  e.key_code = code;
  e.key_division = division;
  e.item_record = static_cast<int16_t>(record);
  return e;
}

// An index file as given (INDEX must be passed in key order).
inline void write_index(TestStation& st, const std::string& file, const std::vector<IndexEntry>& entries) {
  IndexHeader h;
  h.entry_count = static_cast<int16_t>(entries.size());
  h.reserved = std::string(14, ' ');
  std::string out = encode(h);
  for (const IndexEntry& e : entries) out += encode(e);
  write_host_file(st.data_file(file), out);
}

inline std::string record_of(const TestStation& st, const std::string& file, size_t len, int k) {
  const std::string all = read_host_file(st.data_file(file));
  const size_t off = static_cast<size_t>(k - 1) * len;
  if (off + len > all.size()) return {};
  return all.substr(off, len);
}

inline ItemRecord item_at(const TestStation& st, int record) {
  return decode_item_record(record_of(st, "INVENTOR.RND", kItemRecordLength, record));
}

inline InventoryHeader header_of(const TestStation& st) {
  return decode_inventory_header(record_of(st, "INVENTOR.RND", kInventoryHeaderLength, 1));
}

// The entries of an index file, 1 to its count.
inline std::vector<IndexEntry> entries_of(const TestStation& st, const std::string& file) {
  std::vector<IndexEntry> out;
  const std::string h = record_of(st, file, kIndexRecordLength, 1);
  if (h.empty()) return out;
  const int n = decode_index_header(h).entry_count;
  for (int k = 1; k <= n; ++k) out.push_back(decode_index_entry(record_of(st, file, kIndexRecordLength, k + 1)));
  return out;
}

inline std::string keys_of(const std::vector<IndexEntry>& entries) {
  std::string out;
  for (const IndexEntry& e : entries) {
    std::string code = e.key_code;
    while (!code.empty() && code.back() == ' ') code.pop_back();
    out += code + "/" + e.key_division + "/" + std::to_string(e.item_record) + " ";
  }
  return out;
}

// A text as the centring routine puts it on a row.
inline std::string centred(const std::string& text) {
  return std::string(static_cast<size_t>(CenteredColumnBlanks(static_cast<int>(text.size()))), ' ') + text;
}

// ZQMT run to its end on a script; a script that runs out mid-way ends the run with exhausted set,
// the screen as the program left it.
struct Session {
  TestStation st;
  ContextBlock cb = block();
  bool exhausted = false;

  RunResult run(const std::string& script) {
    st.type(script);
    exhausted = false;
    try {
      return run_program(st, cb, "ZQMT", run_zqmt);
    } catch (const ScriptExhausted&) {
      exhausted = true;
      return {};
    }
  }
  // Row text with trailing blanks removed.
  std::string row(int r) const { return st.trimmed_row(r); }
};

// The walk of a new item: description, type "P", then Esc from the product-line field.
inline std::string new_item_keys(const std::string& description = "WIDGET") {
  return description + "{Enter}P{Esc}";
}

}  // namespace cvx::zqmt_test
