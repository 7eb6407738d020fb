// A small data set for the inventory reports' tests: divisions and three fiscal years of month
// ends in SYSPARAM, product lines, items with their INDEX entries (dead ones where asked), and a
// run of ZQRE that ends where the test's keys run out of prompts.
#pragma once

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "formats/codec.h"
#include "formats/index.h"
#include "formats/insale.h"
#include "formats/inprline.h"
#include "formats/inventor.h"
#include "formats/sysparam.h"
#include "lib/base/run.h"
#include "lib/common.h"
#include "lib/printing/printing_test_support.h"
#include "platform/test_station.h"
#include "reports/zqre/zqre.h"

namespace cvx::zqre_test {

inline ContextBlock block(int level, int item) {
  ContextBlock cb = printing_test::block();
  cb.user_level = "9";
  cb.division = "01";
  cb.central_warehouse = "N";
  cb.accounting_date = "910315";
  cb.fiscal_period = 15;
  cb.printer_code = 4;
  cb.menu_level = static_cast<int16_t>(level);
  cb.menu_item = static_cast<int16_t>(item);
  return cb;
}

// Month ends of 19yy.
inline std::string fiscal_year(int yy) {
  static const char* const ends[12] = {"0131", "0228", "0331", "0430", "0531", "0630",
                                       "0731", "0831", "0930", "1031", "1130", "1231"};
  std::string rec = "@";
  for (const char* e : ends) rec += std::to_string(yy) + e;
  rec.resize(kSysparamRecordLength, ' ');
  return rec;
}

inline void write_sysparam(TestStation& st, const std::vector<std::string>& divisions, bool years = true) {
  std::string rec1(kSysparamRecordLength, ' ');
  codec::put_i16(rec1, 0, static_cast<int16_t>(divisions.size()));
  std::string out = rec1 + std::string(kSysparamRecordLength, ' ');
  for (int y = 0; y < 3; ++y) out += years ? fiscal_year(90 + y) : std::string(kSysparamRecordLength, ' ');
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

inline void write_product_lines(TestStation& st, const std::vector<std::pair<std::string, std::string>>& lines) {
  std::string rec1(kProductLineRecordLength, ' ');
  codec::put_i16(rec1, 0, static_cast<int16_t>(lines.size()));
  std::string out = rec1;
  for (const auto& [code, text] : lines) out += encode(ProductLineRecord{code, text});
  write_host_file(st.data_file("INPRLINE.RND"), out);
}

struct Item {
  std::string code;
  std::string division = "01";
  bool live = true;  // false: its INDEX entry is dead
};

// INVENTOR with the items as records 2..; INDEX with their entries in the order given (the caller
// lists them sorted on code and division).
inline void write_items(TestStation& st, const std::vector<Item>& items, const std::string& central_division = "  ") {
  InventoryHeader h = new_inventory_header("01", "910101");
  h.item_count = static_cast<int16_t>(items.size());
  h.central_division = central_division;
  std::string inv = encode(h);
  IndexHeader ih;
  ih.entry_count = static_cast<int16_t>(items.size());
  ih.reserved = std::string(14, ' ');
  std::string idx = encode(ih);
  for (size_t i = 0; i < items.size(); ++i) {
    ItemRecord it = new_item_record(items[i].code, items[i].division, "U", 0);
    it.description = "ITEM " + items[i].code;
    inv += encode(it);
    IndexEntry e;
    e.key_code = items[i].code;
    e.key_division = items[i].division;
    e.item_record = static_cast<int16_t>(items[i].live ? i + 2 : -static_cast<int>(i + 2));
    idx += encode(e);
  }
  write_host_file(st.data_file("INVENTOR.RND"), inv);
  write_host_file(st.data_file("INDEX.RND"), idx);
}

// INDEX's bytes: the header and the entries sorted on code and division.
inline std::string sorted_index_bytes(std::vector<IndexEntry> entries) {
  for (IndexEntry& e : entries) {
    e.key_code = PadRight(e.key_code, 12);
    e.key_division = PadRight(e.key_division, 2);
  }
  std::stable_sort(entries.begin(), entries.end(), [](const IndexEntry& a, const IndexEntry& b) { return a.key() < b.key(); });
  IndexHeader ih;
  ih.entry_count = static_cast<int16_t>(entries.size());
  ih.reserved = std::string(14, ' ');
  std::string idx = encode(ih);
  for (const IndexEntry& e : entries) idx += encode(e);
  return idx;
}

// The item's sales-figure record with twelve months of units, sales value and cost.
inline SalesHistoryRecord sales_record(const ItemRecord& it, const std::array<double, 12>& units,
                                       const std::array<double, 12>& sales, const std::array<double, 12>& cost) {
  SalesHistoryRecord h;
  h.product_code = it.product_code;
  h.division = it.division;
  h.units_sold = units;
  h.sales_value = sales;
  h.cost_of_sales = cost;
  h.reserved_tail = "  ";
  return h;
}

// One run of ZQRE on the block; the prompts' answers stay readable afterwards.
struct ReportRun {
  ProgramEnd end;
  zqre::Selection sel;
  std::string subtitle_1, subtitle_2, report_date;
  int report_period = 0;
  bool costs_shown = false;
};

inline ReportRun run_zqre_on(ContextBlock& cb, TestStation& st) {
  cvx::Run r(cb, st, "ZQRE");
  zqre::InventoryReports p(r);
  zqre::SetUpReport(p);
  ReportRun out;
  try {
    p.run();
  } catch (const ProgramEnd& e) {
    out.end = e;
  }
  out.sel = p.sel;
  out.subtitle_1 = p.subtitle_1;
  out.subtitle_2 = p.subtitle_2;
  out.report_date = p.report_date;
  out.report_period = p.report_period;
  out.costs_shown = p.costs_shown;
  return out;
}

}  // namespace cvx::zqre_test
