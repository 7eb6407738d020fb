// A small data set for the ledger's tests: divisions and fiscal years 90 to 92 with month ends,
// product lines, items with their INDEX entries, customers (ARINDEX and AROVER), vendors,
// salesreps, and history records linked into their item and party chains in the order given.
#pragma once

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "formats/apfiles.h"
#include "formats/arfiles.h"
#include "formats/codec.h"
#include "formats/inbket.h"
#include "formats/index.h"
#include "formats/inprline.h"
#include "formats/inventor.h"
#include "formats/sysparam.h"
#include "lib/base/run.h"
#include "lib/common.h"
#include "lib/printing/printing_test_support.h"
#include "platform/test_station.h"
#include "stockreports/zqld/zqld.h"
#include "tools/demo_data.h"

namespace cvx::zqld_test {

// The tests' default date range, 91.03.01 to 91.03.31, is the month of this accounting date, so a
// test that moves the date must place its history records to match.
inline ContextBlock block() {
  ContextBlock cb = printing_test::block();
  cb.user_level = "9";
  cb.division = "01";
  cb.central_warehouse = "N";
  cb.accounting_date = "910315";
  cb.fiscal_period = 15;
  cb.printer_code = 4;
  // Slots 0, 1 and 2 get years 90, 91 and 92, the same years that Data lists by default. A test
  // that changes one side must change the other, because write_data fills only SYSPARAM.
  for (int y = 0; y < 3; ++y) cb.fiscal_year_records[static_cast<size_t>(y)] = demo::fiscal_year_record(std::to_string(90 + y));
  return cb;
}

// A party's place in its list fixes its record number: the first is record 2, after the count
// record.
struct Party {
  std::string code, name;
  bool deleted = false;
  bool in_index = true;     // ARINDEX / APINDEX
  bool in_overflow = false; // AROVER (customers)
};

// One history record. Its place in the list fixes its record number, and the list order is also
// the order of the item and party chains.
struct Move {
  std::string code, division = "01";
  // Must be spelled exactly as in Party::code: party chains are keyed on the text as given,
  // without padding, so a trailing blank would leave the party without history.
  std::string party;        // a customer's or vendor's code; blank for none
  // Chooses the chain prefix "V" or "C", so a customer and a vendor with the same code keep
  // separate chains.
  bool vendor = false;      // the party is a vendor
  std::string date = "910310";
  int type = 1;
  float quantity = 1;
  double price = 0, unit_cost = 0, purchase_cost = 0;
  float discount = 0;
  std::string invoice, vendor_reference, salesrep, text;
};

struct Item {
  std::string code, division = "01", line = "HW ";
  // False writes the INDEX pointer negative; the item record itself is still written.
  bool live = true;
};

struct Data {
  std::vector<std::string> divisions = {"01", "02"};
  std::vector<std::string> fiscal_years = {"90", "91", "92"};  // "-yy": its dates, but not set up
  std::vector<std::pair<std::string, std::string>> lines = {{"HW ", "Hardware"}, {"EL ", "Electrical"}};
  std::vector<Item> items;
  std::vector<Party> customers, vendors;
  // JB stands before AK on purpose of the data: the list is not in code order, and a prompt test
  // looks up AK to show that this does not matter.
  std::vector<std::pair<std::string, std::string>> salesreps = {{"JB ", "John Baker"}, {"AK ", "Ann King"}};
  std::vector<Move> moves;
};

// Makes record 1 of a file: blanks with the count in the first 2 or 4 bytes. The data records
// therefore start at number 2.
inline std::string with_count(size_t length, int32_t count, int width = 2) {
  std::string h(length, ' ');
  if (width == 4) codec::put_i32(h, 0, count);
  else codec::put_i16(h, 0, static_cast<int16_t>(count));
  return h;
}

// Writes the whole set before a run starts. History comes before items and parties because their
// records carry the first and last record numbers of the chains built from the moves.
inline void write_data(TestStation& st, const Data& d) {
  // SYSPARAM
  std::string sp = with_count(kSysparamRecordLength, static_cast<int32_t>(d.divisions.size())) +
                   std::string(kSysparamRecordLength, ' ');
  // SYSPARAM is put together as a count record, a blank record, the years, another blank record
  // and the divisions. With three years, the first division is the seventh piece.
  for (const std::string& yy : d.fiscal_years) {
    const bool not_set_up = yy[0] == '-';
    std::string rec = demo::fiscal_year_record(not_set_up ? yy.substr(1) : yy);
    // "-90" becomes the record of year 90 with its first character blanked. The dates stay, but
    // load() no longer finds the "@" that marks a year as set up.
    if (not_set_up) rec[0] = ' ';
    sp += rec;
  }
  sp += std::string(kSysparamRecordLength, ' ');
  for (const std::string& code : d.divisions) {
    DivisionRecord r;
    r.division_code = code;
    r.division_title = "DIVISION " + code;
    sp += encode(r);
  }
  write_host_file(st.data_file("SYSPARAM.RND"), sp);

  std::string pl = with_count(kProductLineRecordLength, static_cast<int32_t>(d.lines.size()));
  for (const auto& [code, text] : d.lines) pl += encode(ProductLineRecord{code, text});
  write_host_file(st.data_file("INPRLINE.RND"), pl);

  // History with its chains.
  std::vector<ItemTransactionRecord> recs;
  std::map<std::string, std::pair<int32_t, int32_t>> item_chain, party_chain;  // first, last
  for (size_t i = 0; i < d.moves.size(); ++i) {
    const Move& m = d.moves[i];
    // Record 1 is the header, so moves[0] is record 2, and record k sits at recs[k - 2].
    const int32_t k = static_cast<int32_t>(i + 2);
    ItemTransactionRecord t;
    t.product_code = m.code;
    t.division = m.division;
    t.trans_type = static_cast<int16_t>(m.type);
    t.source_module = "IV";
    t.party_code = m.party;
    // The default text carries the record number, so a printed "Entry 4" can be traced to
    // moves[2].
    t.entry_text = m.text.empty() ? "Entry " + std::to_string(k) : m.text;
    t.posting_date = m.date;
    t.quantity = m.quantity;
    t.price = m.price;
    t.discount_percent = m.discount;
    t.unit_cost = m.unit_cost;
    t.purchase_cost = m.purchase_cost;
    t.invoice_number = m.invoice;
    t.vendor_reference = m.vendor_reference;
    t.salesrep_code = m.salesrep;
    recs.push_back(t);
    // Appends record k to the chain of a key. With AAA-100 at records 2 and 4, the first call
    // stores (2, 2); the second sets next_for_item of recs[0] to 4 and stores (2, 4).
    auto link = [&](std::map<std::string, std::pair<int32_t, int32_t>>& chains, const std::string& key, bool item) {
      auto& c = chains[key];
      // A new map entry starts as (0, 0). Record numbers begin at 2, so 0 can only mean that the
      // chain is still empty.
      if (c.second > 0) {
        ItemTransactionRecord& prev = recs[static_cast<size_t>(c.second - 2)];
        (item ? prev.next_for_item : prev.next_for_party) = k;
      } else {
        c.first = k;
      }
      c.second = k;
    };
    link(item_chain, PadRight(m.code, 12) + PadRight(m.division, 2), true);
    // A blank party joins no party chain, yet the record stays reachable through its item.
    if (m.party.find_first_not_of(' ') != std::string::npos) link(party_chain, (m.vendor ? "V" : "C") + m.party, false);
  }
  std::string bk = encode(HistoryHeader{static_cast<int32_t>(recs.size()), std::string(196, ' ')});
  for (const ItemTransactionRecord& t : recs) bk += encode(t);
  write_host_file(st.data_file("INBKET.RND"), bk);

  // Items and INDEX.
  InventoryHeader h = new_inventory_header("01", "910101");
  h.item_count = static_cast<int16_t>(d.items.size());
  std::string inv = encode(h);
  std::vector<std::pair<std::string, int16_t>> keys;
  for (size_t i = 0; i < d.items.size(); ++i) {
    const Item& it = d.items[i];
    ItemRecord r = new_item_record(it.code, it.division, "U", 0);
    r.description = "ITEM " + it.code;
    r.product_line = it.line;
    // The key is padded to 12 + 2 just as when the chain was linked; otherwise a short code would
    // not be found. An item without moves keeps the pointers of a new record.
    const auto c = item_chain.find(PadRight(it.code, 12) + PadRight(it.division, 2));
    if (c != item_chain.end()) {
      r.history_first = c->second.first;
      r.history_last = c->second.second;
    }
    inv += encode(r);
    const int16_t rec = static_cast<int16_t>(i + 2);
    // Item 1 of the list is record 3; if it is not live its entry gets the pointer -3.
    keys.push_back({index_key(it.code, it.division), it.live ? rec : static_cast<int16_t>(-rec)});
  }
  // INDEX is put in key order while INVENTOR keeps the list order, so entry numbers and record
  // numbers can differ.
  std::sort(keys.begin(), keys.end());
  std::string idx = encode(IndexHeader{static_cast<int16_t>(keys.size()), std::string(14, ' ')});
  for (const auto& [key, rec] : keys) idx += encode(IndexEntry{key.substr(0, 12), key.substr(12, 2), rec});
  write_host_file(st.data_file("INVENTOR.RND"), inv);
  write_host_file(st.data_file("INDEX.RND"), idx);

  // Customers and vendors with their indexes.
  auto parties = [&](const std::vector<Party>& list, bool vendor) {
    const size_t len = vendor ? kVendorRecordLength : kCustomerRecordLength;
    std::string file = with_count(len, static_cast<int32_t>(list.size()));
    std::vector<std::pair<std::string, int16_t>> index, overflow;
    for (size_t i = 0; i < list.size(); ++i) {
      const Party& p = list[i];
      const auto c = party_chain.find((vendor ? "V" : "C") + p.code);
      // Without a chain both pointers are 0.
      const int32_t first = c == party_chain.end() ? 0 : c->second.first;
      const int32_t last = c == party_chain.end() ? 0 : c->second.second;
      // Only the record takes the deleted code. The index entry and the chain lookup use the
      // original one, so a deleted party can still be reached through its index and is recognised
      // by its record.
      const std::string code = p.deleted ? std::string(kDeletedPartyCode) : p.code;
      if (vendor) {
        VendorRecord v;
        v.vendor_code = code;
        v.vendor_name = p.name;
        v.history_first = first;
        v.history_last = last;
        file += encode(v);
      } else {
        CustomerRecord cr;
        cr.account_code = "A" + p.code.substr(0, 5);
        cr.customer_code = code;
        cr.customer_name = p.name;
        cr.history_first = first;
        cr.history_last = last;
        file += encode(cr);
      }
      const int16_t rec = static_cast<int16_t>(i + 2);
      if (p.in_index) index.push_back({PadRight(p.code, 6), rec});
      if (p.in_overflow) overflow.push_back({PadRight(p.code, 6), rec});
    }
    // ARINDEX and APINDEX are sorted; AROVER keeps the order of the list.
    std::sort(index.begin(), index.end());
    auto index_bytes = [](const std::vector<std::pair<std::string, int16_t>>& e) {
      std::string b = with_count(kPartyIndexRecordLength, static_cast<int32_t>(e.size()));
      for (const auto& [k, rec] : e) b += encode(PartyIndexEntry{k, rec});
      return b;
    };
    write_host_file(st.data_file(vendor ? "APVEND.RND" : "ARCUSTS.RND"), file);
    write_host_file(st.data_file(vendor ? "APINDEX.RND" : "ARINDEX.RND"), index_bytes(index));
    // AROVER is written even when no customer is in it, as a file with a count of 0. The overflow
    // flag of a vendor has no effect.
    if (!vendor) write_host_file(st.data_file("AROVER.RND"), index_bytes(overflow));
  };
  parties(d.customers, false);
  parties(d.vendors, true);

  std::string sr = with_count(kSalesrepRecordLength, static_cast<int32_t>(d.salesreps.size()));
  for (const auto& [code, name] : d.salesreps) {
    SalesrepRecord s;
    s.salesrep_code = code;
    s.salesrep_name = name;
    sr += encode(s);
  }
  write_host_file(st.data_file("ARSALREP.RND"), sr);
}

// What a test can still look at after the program object is gone: how it ended, the answers and
// the tag in the work file's name.
struct LedgerRun {
  ProgramEnd end;
  zqld::Selection sel;
  std::string work_tag;
};

// Runs the ledger as run_zqld does, but keeps the ProgramEnd instead of passing it on, so that the
// selection can be copied out first. Keys must be queued before the call.
inline LedgerRun run_ledger(ContextBlock& cb, Station& st) {
  LedgerRun out;
  cvx::Run r(cb, st, "ZQLD");
  zqld::Ledger p(r);
  try {
    p.run();
  } catch (const ProgramEnd& e) {
    p.delete_work_file();
    out.end = e;
  }
  out.sel = p.sel;
  out.work_tag = cb.work_tag;
  return out;
}

// Printed lines ("\r\n" apart).
inline std::vector<std::string> lines_of(const std::string& out) {
  std::vector<std::string> v;
  size_t at = 0;
  // Splits at each line end, so empty lines are kept: "a\r\n\r\nb" gives "a", "" and "b". A final
  // line end adds no extra empty line.
  for (size_t nl; (nl = out.find("\r\n", at)) != std::string::npos; at = nl + 2) v.push_back(out.substr(at, nl - at));
  if (at < out.size()) v.push_back(out.substr(at));
  return v;
}

}  // namespace cvx::zqld_test
