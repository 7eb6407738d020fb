// A small data set for the stock transaction tests: items in INVENTOR with their INDEX keys, the
// system parameters with divisions and fiscal years, and readers of what a posting wrote.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "formats/codec.h"
#include "formats/glspacct.h"
#include "formats/inbket.h"
#include "formats/index.h"
#include "formats/insale.h"
#include "formats/inventor.h"
#include "formats/sysparam.h"
#include "lib/toolkit_test_support.h"
#include "platform/test_station.h"
#include "transactions/zqtx/posting.h"

namespace cvx::zqtx_test {

// Supplies the context block, the data files and the readers that the stock transaction tests
// share. Items go from ItemSpec through make_item into INVENTOR, while INDEX receives sorted keys
// that point back to their record numbers. After a posting, the readers fetch records by number
// through record_of, which loads the file afresh at each call and so sees what the last save
// wrote. posting_setup takes its date and period from the same block, so both should come from one
// call.
inline ContextBlock block() {
  ContextBlock cb = testing_support::filled_block();
  cb.program_suffix = "";
  cb.user_level = "9";
  cb.data_drive = "F";
  cb.data_path = "\\";
  cb.division = "01";
  cb.accounting_date = "910315";
  cb.fiscal_period = 15;  // year 2, month 3
  cb.keep_history = "Y";
  cb.gl_interface = "N";
  cb.central_warehouse = "N";
  cb.file_wait_seconds = 60;
  return cb;
}

// The constructor lets tests write items as short positional lists, with everything after the code
// optional. description is not among its arguments and has to be set on the object afterwards.
struct ItemSpec {
  ItemSpec(std::string code_, std::string division_ = "01", float q1_ = 0, double c1_ = 0, float q2_ = 0,
           double c2_ = 0, std::string uom_ = "EA", double list_price_ = 0, double per_ = 1, float on_order_ = 0,
           std::string type_ = "P")
      : code(std::move(code_)), division(std::move(division_)), q1(q1_), c1(c1_), q2(q2_), c2(c2_),
        uom(std::move(uom_)), list_price(list_price_), per(per_), on_order(on_order_), type(std::move(type_)) {}
  std::string code;
  std::string division;
  float q1;
  double c1;
  float q2;
  double c2;
  std::string uom;
  double list_price;
  double per;
  float on_order;
  std::string type;
  std::string description;
};

inline ItemRecord make_item(const ItemSpec& s) {
  ItemRecord it = new_item_record(s.code, s.division, "U", 0);
  // Without a description the item gets one from its code, such as "ITEM BOLT".
  it.description = s.description.empty() ? "ITEM " + s.code : s.description;
  it.qty_1 = s.q1;
  it.cost_1 = s.c1;
  it.qty_2 = s.q2;
  it.cost_2 = s.c2;
  it.unit_of_measure = s.uom;
  it.list_price = s.list_price;
  it.per_quantity = s.per;
  it.qty_on_order = s.on_order;
  it.product_type = s.type;
  it.qty_committed = 0;
  return it;
}

// INVENTOR with the items as records 2.., and INDEX with their keys in order.
inline void write_items(TestStation& st, const std::vector<ItemSpec>& items) {
  InventoryHeader h = new_inventory_header("01", "910101");
  // The count leaves out the header, so two items give 2 although the file holds three records.
  h.item_count = static_cast<int16_t>(items.size());
  std::string inv = encode(h);
  std::vector<IndexEntry> keys;
  for (size_t i = 0; i < items.size(); ++i) {
    inv += encode(make_item(items[i]));
    IndexEntry e;
    e.key_code = items[i].code;
    e.key_division = items[i].division;
    // Record 1 is the header, so the item at position 0 is record 2. Tests use these numbers
    // directly, which makes the order of the list matter.
    e.item_record = static_cast<int16_t>(i + 2);
    keys.push_back(e);
  }
  write_host_file(st.data_file("INVENTOR.RND"), inv);
  // Only the keys are sorted; INVENTOR keeps the order given. With NUT listed before BOLT, NUT
  // would be record 2 but its key would come second.
  std::sort(keys.begin(), keys.end(), [](const IndexEntry& a, const IndexEntry& b) {
    return index_key(a.key_code, a.key_division) < index_key(b.key_code, b.key_division);
  });
  IndexHeader ih;
  ih.entry_count = static_cast<int16_t>(keys.size());
  ih.reserved = std::string(14, ' ');
  std::string idx = encode(ih);
  for (const IndexEntry& e : keys) idx += encode(e);
  write_host_file(st.data_file("INDEX.RND"), idx);
}

// SYSPARAM with the division records (code, title) and three fiscal years whose codes are 90, 91, 92.
inline void write_sysparam(TestStation& st, const std::vector<std::pair<std::string, std::string>>& divisions,
                           bool years = true) {
  // Record 1 carries the number of divisions, records 3 to 5 the fiscal years, and the divisions
  // start at record 7. Records 2 and 6 stay blank but must be written, or everything after them
  // would move up.
  std::string rec1(kSysparamRecordLength, ' ');
  codec::put_i16(rec1, 0, static_cast<int16_t>(divisions.size()));
  std::string out = rec1 + std::string(kSysparamRecordLength, ' ');
  for (int y = 0; y < 3; ++y) {
    std::string fy(kSysparamRecordLength, ' ');
    // With years false the three records are still written but lack the leading @, which is how
    // RunProgram tells that a year is not set up.
    if (years) {
      fy[0] = '@';
      // Twelve dates of six characters follow the mark, from offset 1 to 72. Each one in a year is
      // the same, for example 901231, so the periods cannot be told apart by date.
      for (int p = 0; p < 12; ++p) codec::put_text(fy, 1 + 6 * p, 6, std::to_string(90 + y) + "1231");
    }
    out += fy;
  }
  out += std::string(kSysparamRecordLength, ' ');
  for (const auto& [code, title] : divisions) {
    DivisionRecord d;
    d.division_code = code;
    d.division_title = title;
    d.profit_centre_code = "00";
    out += encode(d);
  }
  write_host_file(st.data_file("SYSPARAM.RND"), out);
}

inline void write_glspacct(TestStation& st, int count, bool marked) {
  std::string rec1(kSpecialAccountRecordLength, ' ');
  codec::put_i16(rec1, 0, static_cast<int16_t>(count));
  std::string out = rec1;
  // Records 2 to 13 are written whatever the count says, so a test can vary the count and the mark
  // in record 13 independently.
  for (int k = 2; k <= 13; ++k) {
    std::string r(kSpecialAccountRecordLength, ' ');
    if (k == 13 && marked) codec::put_text(r, 0, 7, "@140000");
    out += r;
  }
  write_host_file(st.data_file("GLSPACCT.RND"), out);
}

// Record k (1-based) of a data file.
inline std::string record_of(TestStation& st, const std::string& file, size_t len, int k) {
  const std::string all = read_host_file(st.data_file(file));
  // Record 3 of a file with 120-byte records starts at offset 240. k must be at least 1.
  const size_t off = static_cast<size_t>(k - 1) * len;
  // A record that is missing or cut short comes back empty, never in part; the count readers below
  // turn that into 0.
  if (off + len > all.size()) return {};
  return all.substr(off, len);
}

inline ItemRecord item_at(TestStation& st, int record) {
  return decode_item_record(record_of(st, "INVENTOR.RND", kItemRecordLength, record));
}

inline int32_t history_count(TestStation& st) {
  const std::string h = record_of(st, "INBKET.RND", kHistoryRecordLength, 1);
  return h.empty() ? 0 : codec::get_i32(h, 0);
}

inline ItemTransactionRecord history_at(TestStation& st, int record) {
  return decode_item_transaction_record(record_of(st, "INBKET.RND", kHistoryRecordLength, record));
}

// Sales history has one file for each year, so the year code is part of the name: "91" reads
// INSALE91.RND. Its count is 16 bits wide, where INBKET's is 32.
inline int16_t sales_count(TestStation& st, const std::string& year_code) {
  const std::string h = record_of(st, "INSALE" + year_code + ".RND", kSalesRecordLength, 1);
  return h.empty() ? 0 : codec::get_i16(h, 0);
}

inline SalesHistoryRecord sales_at(TestStation& st, const std::string& year_code, int record) {
  return decode_sales_history_record(record_of(st, "INSALE" + year_code + ".RND", kSalesRecordLength, record));
}

// The record numbers of an item's chain, from history_first by next_for_item (at most limit).
inline std::vector<int32_t> item_chain(TestStation& st, const ItemRecord& item, size_t limit = 100000) {
  std::vector<int32_t> chain;
  // Record 1 is the header, so a link of 1 or less ends the chain. The limit keeps a circular
  // chain from running forever.
  for (int32_t k = item.history_first; k > 1 && chain.size() < limit; k = history_at(st, k).next_for_item)
    chain.push_back(k);
  return chain;
}

// A save in division 01 at the block's date and period, history on, years 90, 91 and 92.
inline zqtx::PostingSetup posting_setup(const ContextBlock& cb) {
  zqtx::PostingSetup ps;
  ps.division = "01";
  ps.accounting_date = cb.accounting_date;
  ps.keep_history = true;
  ps.period = SalesPeriodOf(cb.fiscal_period, "909192");
  return ps;
}

}  // namespace cvx::zqtx_test
