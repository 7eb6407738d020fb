// A small installation for the serial requirement report's tests: items with their INDEX entries,
// their serial chains in INSERIAL, customers with their index and their open documents in IVTOP,
// and a run of ZQSQ that keeps its selection readable.
#pragma once

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "formats/arfiles.h"
#include "formats/codec.h"
#include "formats/index.h"
#include "formats/inserial.h"
#include "formats/inventor.h"
#include "formats/ivfiles.h"
#include "lib/base/run.h"
#include "lib/common.h"
#include "lib/printing/printing_test_support.h"
#include "platform/test_station.h"
#include "stockreports/zqsq/zqsq.h"

namespace cvx::zqsq_test {

inline ContextBlock block() {
  ContextBlock cb = printing_test::block();
  cb.user_level = "9";
  cb.division = "01";
  cb.central_warehouse = "N";
  cb.accounting_date = "910315";
  cb.printer_code = 4;
  cb.division_count = 3;
  cb.division_table[1] = "01Head office           10";
  cb.division_table[2] = "01Head office           20";
  cb.division_table[3] = "02Northern branch       10";
  // Month ends of 1990 to 1992.
  static const char* const kEnds[12] = {"0131", "0228", "0331", "0430", "0531", "0630",
                                        "0731", "0831", "0930", "1031", "1130", "1231"};
  for (int y = 0; y < 3; ++y) {
    std::string rec = "@";
    for (const char* e : kEnds) rec += std::to_string(90 + y) + e;
    cb.fiscal_year_records[static_cast<size_t>(y)] = rec;
  }
  return cb;
}

// A movement of an item's chain; the chain links the records of an item in the order given.
struct Movement {
  Movement(std::string l, std::string c, float q, int t = 11, std::string p = "AAA001", std::string d = "   101",
           std::string on = "910301")
      : lot(std::move(l)), column(std::move(c)), quantity(q), type(t), party(std::move(p)), document(std::move(d)),
        date(std::move(on)) {}
  std::string lot, column;
  float quantity = 0;
  int type = 11;
  std::string party;
  std::string document;
  std::string date;
  std::string division = "01";
};

struct Item {
  Item(std::string c, std::string d, std::vector<Movement> m, std::string key = "")
      : code(std::move(c)), division(std::move(d)), movements(std::move(m)), index_key(std::move(key)) {}
  std::string code;
  std::string division;
  std::vector<Movement> movements;
  std::string index_key;  // "": the code; else an entry under another key (an alias) for this item
};

// Items and INDEX: one INVENTOR record per item, INDEX sorted on the keys. Each item's movements
// are chained in INSERIAL in the order given; loop_back links the last record of the first item
// with movements to its first.
inline void write_items(TestStation& st, const std::vector<Item>& items, bool loop_back = false,
                        const std::string& central_division = "  ") {
  InventoryHeader h = new_inventory_header("01", "910101");
  h.central_division = central_division;
  std::string inv;
  std::vector<std::string> serial;  // records 2..
  std::vector<IndexEntry> keys;
  int16_t item_count = 0;
  bool looped = false;
  for (size_t i = 0; i < items.size(); ++i) {
    const Item& it = items[i];
    const int16_t record = static_cast<int16_t>(i + 2);
    ItemRecord rec = new_item_record(it.code, it.division, "U", 0);
    rec.description = "Item " + it.code;
    const int32_t first = static_cast<int32_t>(serial.size()) + 2;
    for (size_t m = 0; m < it.movements.size(); ++m) {
      const Movement& mv = it.movements[m];
      SerialLotRecord s;
      s.product_code = it.code;
      s.division = mv.division;
      s.lot_label = mv.lot;
      s.column_label = mv.column;
      s.party_code = mv.party;
      s.document_number = mv.document;
      s.quantity = mv.quantity;
      s.movement_date = mv.date;
      s.trans_type = static_cast<int16_t>(mv.type);
      s.source_module = mv.type >= 11 ? "IV" : "IN";
      const bool last = m + 1 == it.movements.size();
      s.next_for_item = last ? (loop_back && !looped ? first : 0) : static_cast<int32_t>(serial.size()) + 3;
      serial.push_back(encode(s));
    }
    if (!it.movements.empty()) {
      rec.serial_first = first;
      looped = looped || loop_back;
    }
    inv += encode(rec);
    ++item_count;
    IndexEntry e;
    e.key_code = it.index_key.empty() ? it.code : it.index_key;
    e.key_division = it.division;
    e.item_record = record;
    keys.push_back(e);
  }
  h.item_count = item_count;
  write_host_file(st.data_file("INVENTOR.RND"), encode(h) + inv);
  std::sort(keys.begin(), keys.end(), [](const IndexEntry& a, const IndexEntry& b) {
    return PadRight(a.key_code, 12) + a.key_division < PadRight(b.key_code, 12) + b.key_division;
  });
  std::string idx = encode(IndexHeader{static_cast<int16_t>(keys.size()), std::string(14, ' ')});
  for (const IndexEntry& e : keys) idx += encode(e);
  write_host_file(st.data_file("INDEX.RND"), idx);
  std::string ser(kSerialLotRecordLength, ' ');
  codec::put_i32(ser, 0, static_cast<int32_t>(serial.size()));
  for (const std::string& s : serial) ser += s;
  write_host_file(st.data_file("INSERIAL.RND"), ser);
}

// A document of a customer's chain: type 1 or 2 an order, 5 a credit note.
struct Document {
  int type = 1;
  std::string number;  // 6, right-justified
};
struct Customer {
  std::string code;
  std::string name;
  std::vector<Document> documents;
};

// ARCUSTS, ARINDEX (sorted; the caller lists the customers in code order), an empty AROVER, IVTOP.
inline void write_customers(TestStation& st, const std::vector<Customer>& customers) {
  std::string head(kCustomerRecordLength, ' ');
  codec::put_i16(head, 0, static_cast<int16_t>(customers.size()));
  std::string cust = head;
  std::string index(kPartyIndexRecordLength, ' ');
  codec::put_i16(index, 0, static_cast<int16_t>(customers.size()));
  std::vector<std::string> docs;
  for (size_t i = 0; i < customers.size(); ++i) {
    const Customer& c = customers[i];
    CustomerRecord rec;
    rec.account_code = c.code;
    rec.customer_code = c.code;
    rec.customer_name = c.name;
    rec.open_document_first = c.documents.empty() ? 0 : static_cast<int16_t>(docs.size() + 2);
    for (size_t d = 0; d < c.documents.size(); ++d) {
      DocumentHeaderRecord h;
      h.document_type = static_cast<int16_t>(c.documents[d].type);
      (h.document_type == kDocumentCreditNote ? h.credit_number : h.order_number) = c.documents[d].number;
      h.bill_to_name = c.name;
      h.division = "01";
      h.document_date = "910301";
      h.next_for_customer = d + 1 < c.documents.size() ? static_cast<int16_t>(docs.size() + 3) : 0;
      docs.push_back(encode(h));
    }
    cust += encode(rec);
    index += encode(PartyIndexEntry{c.code, static_cast<int16_t>(i + 2)});
  }
  write_host_file(st.data_file("ARCUSTS.RND"), cust);
  write_host_file(st.data_file("ARINDEX.RND"), index);
  write_host_file(st.data_file("AROVER.RND"), "");
  std::string top(kDocumentHeaderRecordLength, ' ');
  codec::put_i16(top, 0, static_cast<int16_t>(docs.size()));
  for (const std::string& d : docs) top += d;
  write_host_file(st.data_file("IVTOP.RND"), top);
}

struct ReportRun {
  ProgramEnd end;
  zqsq::Selection sel;
};

inline ReportRun run_zqsq_on(ContextBlock& cb, TestStation& st) {
  cvx::Run r(cb, st, "ZQSQ");
  zqsq::SerialRequirement p(r);
  ReportRun out;
  try {
    p.run();
  } catch (const ProgramEnd& e) {
    out.end = e;
  }
  out.sel = p.sel;
  return out;
}

// The printed lines, without the line ends.
inline std::vector<std::string> lines_of(const std::string& out) {
  std::vector<std::string> v;
  size_t at = 0;
  for (size_t nl; (nl = out.find("\r\n", at)) != std::string::npos; at = nl + 2) v.push_back(out.substr(at, nl - at));
  if (at < out.size()) v.push_back(out.substr(at));
  return v;
}

}  // namespace cvx::zqsq_test
