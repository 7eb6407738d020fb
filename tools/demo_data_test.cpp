/*
 * Writes the whole demo set into a test station's data directory and checks that it holds
 * together. Some tests read it through the suite's own loaders and product lookup; others decode
 * the raw files and follow their links. The longest check walks the history chains from items,
 * customers and vendors and counts how often each record is reached. Two tests write again, once
 * the full set and once only the ledger part, to show what is replaced and what is added.
 */
#include "tools/demo_data.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "formats/apfiles.h"
#include "formats/arfiles.h"
#include "formats/codec.h"
#include "formats/inbket.h"
#include "formats/ivfiles.h"
#include "formats/inventor.h"
#include "lib/common.h"
#include "lib/data/product_index.h"
#include "lib/data/product_lines.h"
#include "lib/base/record_file.h"
#include "lib/base/run.h"
#include "lib/data/sysparam.h"
#include "platform/test_station.h"

namespace cvx {
namespace {

// r is built from cb and st and works on them, so it must stay declared after both. Each test
// starts with a freshly written set.
struct DemoData : ::testing::Test {
  ContextBlock cb;
  TestStation st;
  cvx::Run r{cb, st, "ZQMT"};
  void SetUp() override {
    cb.data_drive = "F";
    cb.data_path = "\\";
    demo::WriteDemoData(st.data_dir());
  }
};

// Takes yymmdd with six digits; stoi throws on text that is not a number. The month table has two
// characters a month, and the month is checked before it is used as an offset. 960229 passes,
// 950229 does not, and years up to 10 are refused.
bool date_form_ok(const std::string& d) {
  static const std::string kMonths = "312831303130313130313031";
  const int yy = std::stoi(d.substr(0, 2)), mm = std::stoi(d.substr(2, 2)), dd = std::stoi(d.substr(4, 2));
  if (yy <= 10 || mm < 1 || mm > 12) return false;
  int days = std::stoi(kMonths.substr(2 * (mm - 1), 2)) + (mm == 2 && IsLeapYear(yy));
  return dd >= 1 && dd <= days;
}

TEST_F(DemoData, DivisionsAndFiscalYearsLoad) {
  std::vector<std::string> list = LoadDivisionTable(r, 4, 31);
  EXPECT_EQ(cb.division_count, 3);  // division 01 has two profit centres
  // The three division records fold into two list entries, as division 01 is listed once for its
  // two profit centres.
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].substr(0, 2), "01");
  EXPECT_EQ(list[1].substr(0, 2), "02");
  EXPECT_EQ(cb.division_table[2].substr(39, 2), "20");

  EXPECT_EQ(LoadSalesYearCodes(r, 4), "949596");
  LoadFiscalYearRecords(r, 4);
  for (const std::string& year : cb.fiscal_year_records) {
    ASSERT_EQ(year[0], '@');
    std::string previous;
    for (int k = 0; k < 12; ++k) {
      // A year record is the marker and twelve six-character dates, so month k, counted from 0,
      // starts at 1 + 6 * k.
      std::string end = year.substr(1 + 6 * k, 6);
      EXPECT_TRUE(date_form_ok(end)) << end;
      // Dates as yymmdd sort as text in calendar order within a century. January is compared with
      // an empty string, which is below any date.
      EXPECT_LT(previous, end);
      previous = end;
    }
  }
  // The master program's default accounting date lies in the current year.
  EXPECT_LE(cb.fiscal_year_records[1].substr(1, 6), std::string("950131"));
  // December's end is at 1 + 6 * 11 = 67. With the line above, this puts 950615 between the year's
  // first and last period ends.
  EXPECT_GE(cb.fiscal_year_records[1].substr(67, 6), std::string("950615"));
  EXPECT_EQ(ReadCentralWarehouseFlag(r, 4), "N");
  EXPECT_EQ(LoadProductLineList(r, 7, 200, ProductLineForm::Record, true).entries.size(), 5u);
}

TEST_F(DemoData, EveryItemIsFoundByCodeAndDivision) {
  ProductIndex px;
  OpenProductIndex(r, px);
  // 25 products in two divisions.
  EXPECT_EQ(px.index_count, 50);
  EXPECT_EQ(px.overflow_count, 0);
  r.files().open(1, DataFileName(cb, "INVENTOR"), kItemRecordLength);
  InventoryHeader h = decode_inventory_header(r.files().read(1, 1));
  EXPECT_EQ(h.item_count, 50);
  EXPECT_EQ(h.central_division, "  ");
  for (const char* div : demo::kDivisions)
    for (const demo::DemoProduct& p : demo::kProducts) {
      ProductLookup f = LookUpProduct(r, px, p.code, div);
      ASSERT_EQ(f.where, ProductLookup::Where::Index) << p.code << div;
      ItemRecord item = decode_item_record(r.files().read(1, f.item_record));
      // index_key pads the code, and its first 12 characters are the form in which the item stores
      // it.
      EXPECT_EQ(item.product_code, index_key(p.code, "").substr(0, 12));
      EXPECT_EQ(item.division, div);
    }
  EXPECT_FALSE(IndexHasDeadEntry(r, px));
  EXPECT_EQ(read_host_file(st.data_file("INOVER.RND")), "");
}

TEST_F(DemoData, WritingAgainGivesTheSameFiles) {
  const std::string index = read_host_file(st.data_file("INDEX.RND"));
  // Gives the overflow file some content, so the check below proves that rewriting empties it.
  write_host_file(st.data_file("INOVER.RND"), "stale");
  // Files that several parts of the set add records to.
  const char* const kBuiltUp[] = {"ARCUSTS.RND", "ARINDEX.RND", "APVEND.RND", "APINDEX.RND", "ARSALREP.RND",
                                  "INBKET.RND",  "INSERIAL.RND", "INSALE94.RND", "INVENTOR.RND"};
  // Taken before the second write: a file that was added to instead of started afresh would come
  // out longer or with other links.
  std::vector<std::string> before;
  for (const char* f : kBuiltUp) before.push_back(read_host_file(st.data_file(f)));
  demo::WriteDemoData(st.data_dir());
  EXPECT_EQ(read_host_file(st.data_file("INDEX.RND")), index);
  EXPECT_EQ(read_host_file(st.data_file("INOVER.RND")), "");
  for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(read_host_file(st.data_file(kBuiltUp[i])), before[i]) << kBuiltUp[i];
}

// A party file's live records by code, through its sorted index.
std::map<std::string, std::string> parties_by_code(const TestStation& st, const char* file, const char* index,
                                                   size_t length) {
  const std::string f = read_host_file(st.data_file(file)), x = read_host_file(st.data_file(index));
  std::map<std::string, std::string> out;
  const int n = codec::get_i16(x, 0);
  EXPECT_EQ(x.size(), static_cast<size_t>(n + 1) * kPartyIndexRecordLength) << index;
  EXPECT_EQ(f.size(), static_cast<size_t>(codec::get_i16(f, 0) + 1) * length) << file;
  std::string previous;
  for (int k = 1; k <= n && static_cast<size_t>(k + 1) * kPartyIndexRecordLength <= x.size(); ++k) {
    const PartyIndexEntry e = decode_party_index_entry(std::string_view(x).substr(static_cast<size_t>(k) * 8, 8));
    EXPECT_LT(previous, e.party_code) << index << " not sorted, or a code twice";
    previous = e.party_code;
    // Record 1 is the header, so 2 is the lowest valid number. Record p ends at byte p * length,
    // which must lie within the file.
    EXPECT_TRUE(e.party_record >= 2 && static_cast<size_t>(e.party_record) * length <= f.size()) << e.party_code;
    // The expectation above does not stop the loop, so a number past the end is reported and then
    // left out of the map.
    if (static_cast<size_t>(e.party_record) * length <= f.size())
      out[e.party_code] = f.substr(static_cast<size_t>(e.party_record - 1) * length, length);
  }
  return out;
}

// Every history record lies in its item's chain and in its customer's or vendor's chain, once,
// and the customers and vendors of the other parts of the set are kept beside the ledger's.
void ExpectChainedHistory(const TestStation& st, int32_t records) {
  const std::string bk = read_host_file(st.data_file("INBKET.RND"));
  // A failed ASSERT leaves only this function, which therefore has to return void; the calling
  // test carries on.
  ASSERT_GE(bk.size(), kHistoryRecordLength);
  const int32_t n = decode_history_header(std::string_view(bk).substr(0, kHistoryRecordLength)).record_count;
  ASSERT_EQ(bk.size(), static_cast<size_t>(n + 1) * kHistoryRecordLength);
  EXPECT_EQ(n, records);
  // k is a file record number with the header as 1, so the movements are records 2 to n + 1.
  auto rec = [&](int32_t k) {
    return decode_item_transaction_record(std::string_view(bk).substr(static_cast<size_t>(k - 1) * kHistoryRecordLength,
                                                                      kHistoryRecordLength));
  };
  // How often each record was reached, summed over all item chains and over all party chains.
  std::map<int32_t, int> in_item, in_party;
  // Walks a chain from first, checking each record's key, and returns its last record.
  auto walk = [&](int32_t first, bool item, const std::string& key, std::map<int32_t, int>& seen) {
    // An empty chain returns 0, so an item or party without history must have 0 as its last record
    // too.
    int32_t at = first, last = 0;
    // The step limit ends a chain that loops back on itself; its records are then counted more
    // than once and fail the check at the end.
    for (int steps = 0; at != 0 && steps <= n; ++steps) {
      if (at < 2 || at > n + 1) {
        ADD_FAILURE() << key << " links to " << at;
        break;
      }
      const ItemTransactionRecord t = rec(at);
      // An item chain is keyed by product code and division together, since each division has its
      // own item and its own chain.
      EXPECT_EQ(item ? t.product_code + t.division : t.party_code, key) << at;
      ++seen[at];
      last = at;
      at = item ? t.next_for_item : t.next_for_party;
    }
    return last;
  };
  const std::string inv = read_host_file(st.data_file("INVENTOR.RND"));
  for (size_t at = kItemRecordLength; at + kItemRecordLength <= inv.size(); at += kItemRecordLength) {
    const ItemRecord it = decode_item_record(std::string_view(inv).substr(at, kItemRecordLength));
    EXPECT_EQ(walk(it.history_first, true, it.product_code + it.division, in_item), it.history_last) << it.product_code;
  }
  const auto customers = parties_by_code(st, "ARCUSTS.RND", "ARINDEX.RND", kCustomerRecordLength);
  const auto vendors = parties_by_code(st, "APVEND.RND", "APINDEX.RND", kVendorRecordLength);
  for (const auto& [code, bytes] : customers) {
    const CustomerRecord c = decode_customer_record(bytes);
    EXPECT_EQ(c.customer_code, code);
    // Customers and vendors count into the same map, because a history record names one party and
    // must lie in the chain of just that one.
    EXPECT_EQ(walk(c.history_first, false, code, in_party), c.history_last) << code;
  }
  for (const auto& [code, bytes] : vendors) {
    const VendorRecord v = decode_vendor_record(bytes);
    EXPECT_EQ(v.vendor_code, code);
    EXPECT_EQ(walk(v.history_first, false, code, in_party), v.history_last) << code;
  }
  // Looking up a record that was never reached creates a count of 0, so this finds records missing
  // from the chains as well as those in two places.
  for (int32_t k = 2; k <= n + 1; ++k) {
    EXPECT_EQ(in_item[k], 1) << k;
    EXPECT_EQ(in_party[k], 1) << k;
  }
  // The open orders' customers keep their documents; the vendors of the products stay, PIPECO once.
  const std::string top = read_host_file(st.data_file("IVTOP.RND"));
  // A record number as in the files' other links, so 2 is the first document after the header.
  // at() throws, and so fails the test, if the customer is gone.
  const size_t doc = static_cast<size_t>(decode_customer_record(customers.at("C00100")).open_document_first);
  ASSERT_GE(doc, 2u);
  ASSERT_LE(doc * kDocumentHeaderRecordLength, top.size());
  EXPECT_EQ(decode_document_header_record(std::string_view(top).substr((doc - 1) * kDocumentHeaderRecordLength,
                                                                       kDocumentHeaderRecordLength))
                .order_number,
            "  4711");
  // Codes are six characters, hence the blank in the first. The sum of 1 means that each is in
  // exactly one of the two files.
  for (const char* code : {"ELSUP ", "FIXALL", "PIPECO", "TOOLMK", "NORDEL", "BRIGHT"})
    EXPECT_TRUE(vendors.count(code) + customers.count(code) == 1) << code;
  EXPECT_EQ(decode_vendor_record(vendors.at("PIPECO")).vendor_name, PadRight("Pipeco Plumbing", 30));
  const std::string ap = read_host_file(st.data_file("APVEND.RND"));
  // The number at offset 2 of the vendor header must keep pace with the record count at offset 0.
  EXPECT_EQ(codec::get_i16(ap, 2), codec::get_i16(ap, 0));
}

TEST_F(DemoData, TheHistoryIsChainedIntoItsItemsAndParties) {
  // Each row of kDemoMovements must give one history record.
  ExpectChainedHistory(st, static_cast<int32_t>(std::size(demo::kDemoMovements)));
}

// Added to files that hold its parties and chains already: the parties are reused, the chains
// carried on behind their records.
TEST_F(DemoData, LedgerHistoryAddedAgainGoesBehindTheChainsThere) {
  const std::string customers = read_host_file(st.data_file("ARCUSTS.RND"));
  // The path goes in with its trailing slash, as WriteDemoData passes it.
  demo::AddDemoLedger(st.data_dir() + "/");
  // Twice the movements, while the walks still have to find each record once in its chains and the
  // last links moved on to the new ends.
  ExpectChainedHistory(st, 2 * static_cast<int32_t>(std::size(demo::kDemoMovements)));
  // An unchanged size shows that the customers were found again and not added a second time; only
  // their links may differ.
  EXPECT_EQ(read_host_file(st.data_file("ARCUSTS.RND")).size(), customers.size());
}

}  // namespace
}  // namespace cvx
