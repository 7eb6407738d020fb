// The demo's customers, vendors and salesreps with their history: a few sales to customers and
// receipts from vendors as the receivables and payables modules would have written them, each
// record in its item's chain and in its customer's or vendor's chain, so that the transactions
// ledger has something to print in all three orders. Only items of division 01 that the terminal
// tests of stock entry do not post to carry such history.
// The files may hold other records already: a party there under its code is reused, new parties
// and history go behind what is there, and a chain that exists is carried on, not restarted.
#pragma once

#include <algorithm>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "formats/apfiles.h"
#include "formats/arfiles.h"
#include "formats/codec.h"
#include "formats/inbket.h"
#include "formats/inventor.h"
#include "lib/common.h"
#include "tools/demo_commitments.h"

namespace cvx::demo {

struct DemoParty {
  const char* code;
  const char* name;
};
inline constexpr DemoParty kLedgerCustomers[] = {
    {"BRIGHT", "Bright Homes Ltd"}, {"CORNER", "Corner Hardware"}, {"GREENS", "Greens Landscaping"}};
inline constexpr DemoParty kLedgerVendors[] = {{"NORDEL", "Nordic Electrical Supply"}, {"PIPECO", "Pipe Company"}};
inline constexpr DemoParty kLedgerSalesreps[] = {{"AM ", "Alice Moreno"}, {"TK ", "Tom Keller"}};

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

// A chain being carried on: its first and last record, 0 while empty.
struct DemoChain {
  int32_t first = 0, last = 0;
};

// A chain that the file holds; one whose last record lies past the file starts again.
inline DemoChain held_chain(int32_t first, int32_t last, int32_t held) {
  return last >= 2 && last <= held + 1 && first >= 2 ? DemoChain{first, last} : DemoChain{};
}

// Appends record k to the chain, linking the chain's last record to it through the field at
// link_offset (a 4-byte record number) in the INBKET bytes.
inline void extend_demo_chain(std::string& history, DemoChain& c, int32_t k, size_t link_offset) {
  if (c.last > 0) codec::put_i32(history, static_cast<size_t>(c.last - 1) * kHistoryRecordLength + link_offset, k);
  else c.first = k;
  c.last = k;
}

// A party file and its index as records behind their counted headers.
struct DemoPartyFile {
  std::string name, index_name;
  size_t length;
  bool payables;  // APVEND: the payables module's own count at offset 2 follows the records
  std::string old_file, old_index;
  std::vector<std::string> records, keys;

  DemoPartyFile(const std::string& base, const char* file, const char* index, size_t record_length)
      : name(base + file + ".RND"), index_name(base + index + ".RND"), length(record_length),
        payables(record_length == kVendorRecordLength),
        old_file(read_demo_file(name)), old_index(read_demo_file(index_name)),
        records(counted_records(old_file, length)), keys(counted_records(old_index, kPartyIndexRecordLength)) {}

  // The record number of the live party with this code, 0 when there is none.
  int16_t find(const std::string& code) const {
    for (const std::string& k : keys) {
      const PartyIndexEntry e = decode_party_index_entry(k);
      if (!e.dead() && e.party_code == PadRight(code, 6) && e.party_record >= 2 &&
          static_cast<size_t>(e.party_record - 1) <= records.size())
        return e.party_record;
    }
    return 0;
  }
  int16_t add(const std::string& code, const std::string& record) {
    records.push_back(record);
    const auto n = static_cast<int16_t>(records.size() + 1);
    keys.push_back(encode(PartyIndexEntry{code, n}));
    return n;
  }
  std::string& record(int16_t n) { return records[static_cast<size_t>(n - 2)]; }
  void write() {
    std::stable_sort(keys.begin(), keys.end(),
                     [](const std::string& a, const std::string& b) { return a.substr(0, 6) < b.substr(0, 6); });
    std::string bytes = with_count(old_file, length, records);
    if (payables) codec::put_i16(bytes, 2, static_cast<int16_t>(records.size()));
    write_demo_file(name, bytes);
    write_demo_file(index_name, with_count(old_index, kPartyIndexRecordLength, keys));
  }
};

// Adds the ledger's parties, salesreps and history to the files in the directory `base` (ending
// in "/"), and carries the chains of the items in INVENTOR.RND on to the new records.
inline void AddDemoLedger(const std::string& base) {
  std::string inv = read_demo_file(base + "INVENTOR.RND");
  std::string history = read_demo_file(base + "INBKET.RND");
  if (history.size() < kHistoryRecordLength) history = encode(HistoryHeader{0, std::string(196, ' ')});
  const int32_t held = decode_history_header(std::string_view(history).substr(0, kHistoryRecordLength)).record_count;
  history.resize((static_cast<size_t>(held) + 1) * kHistoryRecordLength, ' ');

  DemoPartyFile customers(base, kCustomerFile, kCustomerIndexFile, kCustomerRecordLength);
  DemoPartyFile vendors(base, kVendorFile, kVendorIndexFile, kVendorRecordLength);
  // Each party's record number: the one there under its code, or a new record from new_record.
  auto records_of = [](DemoPartyFile& file, const auto& list, auto new_record) {
    std::map<std::string, int16_t> at;
    for (const DemoParty& p : list) {
      const int16_t n = file.find(p.code);
      at[p.code] = n != 0 ? n : file.add(p.code, new_record(p));
    }
    return at;
  };
  std::map<std::string, int16_t> customer_at = records_of(customers, kLedgerCustomers, [](const DemoParty& p) {
    CustomerRecord c;
    c.account_code = p.code;
    c.customer_code = p.code;
    c.customer_name = p.name;
    return encode(c);
  });
  std::map<std::string, int16_t> vendor_at = records_of(vendors, kLedgerVendors, [](const DemoParty& p) {
    VendorRecord v;
    v.vendor_code = p.code;
    v.vendor_name = p.name;
    return encode(v);
  });

  // Each item's and party's chain as it stands, carried on by the new records.
  std::map<size_t, DemoChain> item_chains;  // by the item's offset in INVENTOR
  std::map<std::pair<bool, int16_t>, DemoChain> party_chains;
  int32_t k = held + 1;
  for (const DemoMovement& m : kDemoMovements) {
    size_t at = kItemRecordLength;
    ItemRecord it;
    for (; at + kItemRecordLength <= inv.size(); at += kItemRecordLength) {
      it = decode_item_record(std::string_view(inv).substr(at, kItemRecordLength));
      if (it.product_code == PadRight(m.code, 12) && it.division == "01") break;
    }
    if (at + kItemRecordLength > inv.size()) continue;  // no such item in this set
    ++k;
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
    t.item_description = it.description;  // as the invoicing module copies it
    history += encode(t);

    auto chain = item_chains.try_emplace(at, held_chain(it.history_first, it.history_last, held)).first;
    extend_demo_chain(history, chain->second, k, kHistoryNextForItem);
    const int16_t party = (m.vendor ? vendor_at : customer_at)[m.party];
    auto pc = party_chains.find({m.vendor, party});
    if (pc == party_chains.end()) {
      DemoChain c;
      if (m.vendor) {
        const VendorRecord v = decode_vendor_record(vendors.record(party));
        c = held_chain(v.history_first, v.history_last, held);
      } else {
        const CustomerRecord cr = decode_customer_record(customers.record(party));
        c = held_chain(cr.history_first, cr.history_last, held);
      }
      pc = party_chains.emplace(std::make_pair(m.vendor, party), c).first;
    }
    extend_demo_chain(history, pc->second, k, field_spec(kItemTransactionRecordFields, "next_for_party").offset);
  }
  codec::put_i32(history, 0, k - 1);

  for (const auto& [at, c] : item_chains) {
    ItemRecord it = decode_item_record(std::string_view(inv).substr(at, kItemRecordLength));
    it.history_first = c.first;
    it.history_last = c.last;
    inv.replace(at, kItemRecordLength, encode(it));
  }
  for (const auto& [key, c] : party_chains) {
    if (key.first) {
      VendorRecord v = decode_vendor_record(vendors.record(key.second));
      v.history_first = c.first;
      v.history_last = c.last;
      vendors.record(key.second) = encode(v);
    } else {
      CustomerRecord cr = decode_customer_record(customers.record(key.second));
      cr.history_first = c.first;
      cr.history_last = c.last;
      customers.record(key.second) = encode(cr);
    }
  }

  // Salesreps behind those there, each code once.
  const std::string reps_old = read_demo_file(base + kSalesrepFile + ".RND");
  std::vector<std::string> reps = counted_records(reps_old, kSalesrepRecordLength);
  for (const DemoParty& p : kLedgerSalesreps) {
    const bool there = std::any_of(reps.begin(), reps.end(), [&](const std::string& r) {
      return decode_salesrep_record(r).salesrep_code == PadRight(p.code, 3);
    });
    if (there) continue;
    SalesrepRecord s;
    s.salesrep_code = p.code;
    s.salesrep_name = p.name;
    reps.push_back(encode(s));
  }

  customers.write();
  vendors.write();
  if (read_demo_file(base + kCustomerOverflowFile + ".RND").empty())
    write_demo_file(base + kCustomerOverflowFile + ".RND", "");
  write_demo_file(base + kSalesrepFile + ".RND", with_count(reps_old, kSalesrepRecordLength, reps));
  write_demo_file(base + "INBKET.RND", history);
  write_demo_file(base + "INVENTOR.RND", inv);
}

}  // namespace cvx::demo
