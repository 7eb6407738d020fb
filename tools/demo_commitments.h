// The demo's serial and lot commitments: two grid items of division 01 with their opening cells
// in INSERIAL and the quantities that open orders and a credit note of two customers have
// committed (types 11 and 12), one commitment of an order already gone from its customer's
// chain; the customers in ARCUSTS and ARINDEX, their documents in IVTOP. Files that are there
// already keep their records: the customers and documents are added behind them.
#pragma once

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "formats/arfiles.h"
#include "formats/codec.h"
#include "formats/inserial.h"
#include "formats/inventor.h"
#include "formats/ivfiles.h"
#include "lib/common.h"

namespace cvx::demo {

struct DemoDocument {
  int type;  // 1 or 2 an order, 5 a credit note
  const char* number;
};
struct DemoCustomer {
  const char* code;
  const char* name;
  std::vector<DemoDocument> documents;
};
struct DemoCell {
  const char* lot;
  const char* column;
  float quantity;
  int type;  // 10 the cell's opening, 11 an order's commitment, 12 a credit note's
  const char* customer;
  const char* document;
  const char* date;
};
struct DemoGrid {
  const char* code;
  std::vector<DemoCell> cells;
};

inline std::string read_demo_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void write_demo_file(const std::string& path, const std::string& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  f.close();
  if (!f) throw std::runtime_error("cannot write " + path);
}

// The file's records after its 2-byte counted header (a header of blanks when the file is new).
inline std::vector<std::string> counted_records(const std::string& bytes, size_t length) {
  std::vector<std::string> out;
  if (bytes.size() < length) return out;
  const int n = codec::get_i16(bytes, 0);
  for (int k = 1; k <= n && (static_cast<size_t>(k) + 1) * length <= bytes.size(); ++k)
    out.push_back(bytes.substr(static_cast<size_t>(k) * length, length));
  return out;
}

inline std::string with_count(const std::string& old, size_t length, const std::vector<std::string>& records) {
  std::string head = old.size() >= length ? old.substr(0, length) : std::string(length, ' ');
  codec::put_i16(head, 0, static_cast<int16_t>(records.size()));
  for (const std::string& r : records) head += r;
  return head;
}

inline void WriteDemoCommitments(const std::string& base) {
  const std::vector<DemoCustomer> customers = {
      {"C00100", "Harbour Builders Ltd", {{1, "  4711"}, {5, "  4720"}}},
      {"C00200", "Meadow Gardens", {{2, "  4730"}}},
  };
  const std::vector<DemoGrid> grids = {
      {"EL-2020",
       {{"L-9501", "ORANGE", 20, 10, "", "", "950105"},
        {"L-9501", "BLACK", 15, 10, "", "", "950105"},
        {"L-9502", "ORANGE", 25, 10, "", "", "950105"},
        {"L-9501", "ORANGE", 4, 11, "C00100", "  4711", "950601"},
        {"L-9501", "BLACK", 2, 11, "C00100", "  4711", "950601"},
        {"L-9502", "ORANGE", 6, 11, "C00200", "  4730", "950605"},
        {"L-9501", "BLACK", 1, 12, "C00100", "  4720", "950607"},
        // Invoiced since: no longer in its customer's chain.
        {"L-9502", "ORANGE", 3, 11, "C00200", "  4699", "950520"}}},
      {"PL-3002",
       {{"B-11", "EACH", 300, 10, "", "", "950105"},
        {"B-12", "EACH", 300, 10, "", "", "950105"},
        {"B-13", "EACH", 300, 10, "", "", "950105"},
        {"B-11", "EACH", 50, 11, "C00100", "  4711", "950601"},
        {"B-12", "EACH", 120, 11, "C00200", "  4730", "950605"},
        {"B-13", "EACH", 30, 11, "C00200", "  4730", "950605"}}},
  };

  // Customers and their documents, behind any already there.
  const std::string cust_old = read_demo_file(base + "ARCUSTS.RND");
  const std::string top_old = read_demo_file(base + "IVTOP.RND");
  const std::string index_old = read_demo_file(base + "ARINDEX.RND");
  std::vector<std::string> custs = counted_records(cust_old, kCustomerRecordLength);
  std::vector<std::string> docs = counted_records(top_old, kDocumentHeaderRecordLength);
  std::vector<std::string> keys = counted_records(index_old, kPartyIndexRecordLength);
  for (const DemoCustomer& c : customers) {
    CustomerRecord rec;
    rec.account_code = c.code;
    rec.customer_code = c.code;
    rec.customer_name = c.name;
    rec.open_document_first = static_cast<int16_t>(docs.size() + 2);
    for (size_t d = 0; d < c.documents.size(); ++d) {
      DocumentHeaderRecord h;
      h.document_type = static_cast<int16_t>(c.documents[d].type);
      (h.document_type == kDocumentCreditNote ? h.credit_number : h.order_number) = c.documents[d].number;
      h.bill_to_name = c.name;
      h.division = "01";
      h.document_date = "950601";
      h.next_for_customer = d + 1 < c.documents.size() ? static_cast<int16_t>(docs.size() + 3) : 0;
      docs.push_back(encode(h));
    }
    custs.push_back(encode(rec));
    keys.push_back(encode(PartyIndexEntry{c.code, static_cast<int16_t>(custs.size() + 1)}));
  }
  std::sort(keys.begin(), keys.end(), [](const std::string& a, const std::string& b) {
    return a.substr(0, 6) < b.substr(0, 6);
  });
  write_demo_file(base + "ARCUSTS.RND", with_count(cust_old, kCustomerRecordLength, custs));
  write_demo_file(base + "IVTOP.RND", with_count(top_old, kDocumentHeaderRecordLength, docs));
  write_demo_file(base + "ARINDEX.RND", with_count(index_old, kPartyIndexRecordLength, keys));
  if (read_demo_file(base + "AROVER.RND").empty()) write_demo_file(base + "AROVER.RND", "");

  // The grids' chains in INSERIAL, each item's serial_first set to its first record.
  std::string serial = read_demo_file(base + "INSERIAL.RND");
  if (serial.size() < kSerialLotRecordLength) {
    serial = std::string(kSerialLotRecordLength, ' ');
    codec::put_i32(serial, 0, 0);
  }
  int32_t count = codec::get_i32(serial, 0);
  serial.resize((static_cast<size_t>(count) + 1) * kSerialLotRecordLength, ' ');
  std::string inv = read_demo_file(base + "INVENTOR.RND");
  for (const DemoGrid& g : grids) {
    const int32_t first = count + 2;
    for (size_t k = 0; k < g.cells.size(); ++k) {
      const DemoCell& c = g.cells[k];
      SerialLotRecord s;
      s.product_code = g.code;
      s.division = "01";
      s.lot_label = c.lot;
      s.column_label = c.column;
      s.party_code = c.customer;
      s.document_number = c.document;
      s.quantity = c.quantity;
      s.unit_factor = 1;
      s.movement_date = c.date;
      s.trans_type = static_cast<int16_t>(c.type);
      s.source_module = c.type == 10 ? "IN" : "IV";
      ++count;
      s.next_for_item = k + 1 < g.cells.size() ? count + 2 : 0;
      serial += encode(s);
    }
    for (size_t at = kItemRecordLength; at + kItemRecordLength <= inv.size(); at += kItemRecordLength) {
      ItemRecord it = decode_item_record(std::string_view(inv).substr(at, kItemRecordLength));
      if (it.product_code != PadRight(g.code, 12) || it.division != "01") continue;
      it.serial_first = first;
      inv.replace(at, kItemRecordLength, encode(it));
    }
  }
  codec::put_i32(serial, 0, count);
  write_demo_file(base + "INSERIAL.RND", serial);
  write_demo_file(base + "INVENTOR.RND", inv);
}

}  // namespace cvx::demo
