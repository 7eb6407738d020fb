// The demo's customers, vendors and salesreps with their history: a few sales to customers and
// receipts from vendors as the receivables and payables modules would have written them, each
// record in its item's chain and in its customer's or vendor's chain, so that the transactions
// ledger has something to print in all three orders. Only items of division 01 that the terminal
// tests of stock entry do not post to carry such history.
#pragma once

#include <fstream>
#include <iterator>
#include <tuple>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "formats/apfiles.h"
#include "formats/arfiles.h"
#include "formats/codec.h"
#include "formats/inbket.h"
#include "formats/inventor.h"
#include "lib/common.h"

namespace cvx::demo {

struct DemoParty {
  const char* code;
  const char* name;
};
inline constexpr DemoParty kDemoCustomers[] = {
    {"BRIGHT", "Bright Homes Ltd"}, {"CORNER", "Corner Hardware"}, {"GREENS", "Greens Landscaping"}};
inline constexpr DemoParty kDemoVendors[] = {{"NORDEL", "Nordic Electrical Supply"}, {"PIPECO", "Pipe Company"}};
inline constexpr DemoParty kDemoSalesreps[] = {{"AM ", "Alice Moreno"}, {"TK ", "Tom Keller"}};

struct DemoMovement {
  const char* code;
  const char* party;
  bool vendor;
  int type;
  const char* date;
  float quantity;
  double price, cost;
  const char* reference;  // invoice number or vendor reference
  const char* salesrep;
};
inline constexpr DemoMovement kDemoMovements[] = {
    {"EL-2001", "NORDEL", true, 3, "950602", 500, 0, 0.41, "PO4711", ""},
    {"EL-2002", "NORDEL", true, 3, "950602", 100, 0, 1.20, "PO4711", ""},
    {"EL-2001", "BRIGHT", false, 1, "950605", -120, 0.95, 0.41, "100231", "AM "},
    {"EL-2002", "CORNER", false, 1, "950607", -12, 3.25, 1.20, "100232", "TK "},
    {"PL-3001", "PIPECO", true, 3, "950608", 40, 0, 5.10, "B-2207", ""},
    {"PL-3001", "BRIGHT", false, 1, "950609", -6, 9.60, 5.10, "100233", "AM "},
    {"EL-2002", "BRIGHT", false, 2, "950612", 2, 3.25, 1.20, "100234", "AM "},
    {"TL-4001", "GREENS", false, 1, "950613", -3, 12.50, 5.40, "100235", "TK "},
};

inline void write_ledger_file(const std::string& path, const std::string& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  f.close();
  if (!f) throw std::runtime_error("cannot write " + path);
}

inline std::string counted_header(size_t length, int count) {
  std::string h(length, ' ');
  codec::put_i16(h, 0, static_cast<int16_t>(count));
  return h;
}

// Writes the parties, their indexes and INBKET, and sets the chain heads of the items in the
// INVENTOR bytes.
inline void AddDemoLedger(const std::string& base, std::string& inventor) {
  std::vector<ItemTransactionRecord> recs;
  std::map<std::string, std::pair<int32_t, int32_t>> items, parties;  // first, last
  auto link = [&](std::map<std::string, std::pair<int32_t, int32_t>>& chains, const std::string& key, int32_t k,
                  bool item) {
    auto& c = chains[key];
    if (c.second > 0) (item ? recs[c.second - 2].next_for_item : recs[c.second - 2].next_for_party) = k;
    else c.first = k;
    c.second = k;
  };
  for (const DemoMovement& m : kDemoMovements) {
    const int32_t k = static_cast<int32_t>(recs.size() + 2);
    ItemTransactionRecord t;
    t.product_code = m.code;
    t.division = "01";
    t.trans_type = static_cast<int16_t>(m.type);
    t.source_module = m.vendor ? "PO" : "IV";
    t.party_code = m.party;
    t.entry_text = std::string(m.vendor ? "Receipt " : "Invoice ") + m.reference;
    t.posting_date = m.date;
    t.quantity = m.quantity;
    t.price = m.price;
    t.unit_cost = m.cost;
    t.purchase_cost = m.vendor ? m.cost : 0;
    (m.vendor ? t.vendor_reference : t.invoice_number) = m.reference;
    t.salesrep_code = m.salesrep;
    recs.push_back(t);
    link(items, PadRight(m.code, 12) + "01", k, true);
    link(parties, std::string(m.vendor ? "V" : "C") + m.party, k, false);
  }
  std::string bk = encode(HistoryHeader{static_cast<int32_t>(recs.size()), std::string(196, ' ')});
  for (const ItemTransactionRecord& t : recs) {
    ItemRecord it;  // the item's description, as the invoicing module copies it
    for (size_t at = kItemRecordLength; at + kItemRecordLength <= inventor.size(); at += kItemRecordLength) {
      it = decode_item_record(std::string_view(inventor).substr(at, kItemRecordLength));
      if (it.product_code == t.product_code && it.division == t.division) break;
    }
    ItemTransactionRecord copy = t;
    copy.item_description = it.description;
    bk += encode(copy);
  }
  write_ledger_file(base + "INBKET.RND", bk);

  for (size_t at = kItemRecordLength; at + kItemRecordLength <= inventor.size(); at += kItemRecordLength) {
    ItemRecord it = decode_item_record(std::string_view(inventor).substr(at, kItemRecordLength));
    const auto c = items.find(it.product_code + it.division);
    if (c == items.end()) continue;
    it.history_first = c->second.first;
    it.history_last = c->second.second;
    inventor.replace(at, kItemRecordLength, encode(it));
  }

  auto chain_of = [&](bool vendor, const char* code) {
    const auto c = parties.find(std::string(vendor ? "V" : "C") + code);
    return c == parties.end() ? std::pair<int32_t, int32_t>{0, 0} : c->second;
  };
  // The codes are listed in order: the indexes are sorted as they stand.
  std::string customers = counted_header(kCustomerRecordLength, static_cast<int>(std::size(kDemoCustomers)));
  std::string customer_index = counted_header(kPartyIndexRecordLength, static_cast<int>(std::size(kDemoCustomers)));
  int16_t k = 2;
  for (const DemoParty& p : kDemoCustomers) {
    CustomerRecord c;
    c.account_code = p.code;
    c.customer_code = p.code;
    c.customer_name = p.name;
    std::tie(c.history_first, c.history_last) = chain_of(false, p.code);
    customers += encode(c);
    customer_index += encode(PartyIndexEntry{p.code, k++});
  }
  std::string vendors = counted_header(kVendorRecordLength, static_cast<int>(std::size(kDemoVendors)));
  codec::put_i16(vendors, 2, static_cast<int16_t>(std::size(kDemoVendors)));  // the payables module's own count
  std::string vendor_index = counted_header(kPartyIndexRecordLength, static_cast<int>(std::size(kDemoVendors)));
  k = 2;
  for (const DemoParty& p : kDemoVendors) {
    VendorRecord v;
    v.vendor_code = p.code;
    v.vendor_name = p.name;
    std::tie(v.history_first, v.history_last) = chain_of(true, p.code);
    vendors += encode(v);
    vendor_index += encode(PartyIndexEntry{p.code, k++});
  }
  std::string salesreps = counted_header(kSalesrepRecordLength, static_cast<int>(std::size(kDemoSalesreps)));
  for (const DemoParty& p : kDemoSalesreps) {
    SalesrepRecord s;
    s.salesrep_code = p.code;
    s.salesrep_name = p.name;
    salesreps += encode(s);
  }
  write_ledger_file(base + "ARCUSTS.RND", customers);
  write_ledger_file(base + "ARINDEX.RND", customer_index);
  write_ledger_file(base + "AROVER.RND", "");
  write_ledger_file(base + "APVEND.RND", vendors);
  write_ledger_file(base + "APINDEX.RND", vendor_index);
  write_ledger_file(base + "ARSALREP.RND", salesreps);
}

}  // namespace cvx::demo
