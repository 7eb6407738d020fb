/*
 * Checks the default cut-off date as a plain function, then runs the purge on a small set of data
 * files built on a test station. The Purge fixture writes the files, starts the program with typed
 * keys or calls PurgeHistory directly, and reads the results back from disk. write_data gives
 * known stale links and heads, and expect_purged holds the one correct outcome for the cut-off
 * 910228, so the normal run and the runs stopped part way are judged alike. The expected record
 * numbers follow from kPostings, so a change there has to be carried into expect_purged.
 */
#include "utilities/zqpg/zqpg.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <map>

#include "formats/apfiles.h"
#include "formats/arfiles.h"
#include "formats/codec.h"
#include "formats/inbket.h"
#include "formats/index.h"
#include "formats/inventor.h"
#include "formats/sysparam.h"
#include "lib/base/run.h"
#include "lib/common.h"
#include "lib/frame/host.h"
#include "lib/toolkit_test_support.h"
#include "platform/test_names.h"
#include "platform/test_processes.h"
#include "platform/test_station.h"

namespace cvx {
namespace {

using Kind = ProgramEnd::Kind;

// Builds a record that starts with @ and holds the same date, December 31 of yy, in twelve
// six-byte places from byte 1 on.
std::string year_record(const std::string& yy) {
  std::string fy(kSysparamRecordLength, ' ');
  fy[0] = '@';
  for (int p = 0; p < 12; ++p) codec::put_text(fy, 1 + 6 * static_cast<size_t>(p), 6, yy + "1231");
  return fy;
}

// The accounting date 910315 makes 910228 the default cut-off, which the data and the screen test
// count on. The short file wait keeps the test with a held file from taking long.
ContextBlock block() {
  ContextBlock cb = testing_support::filled_block();
  cb.program_suffix = "";
  cb.user_level = "9";
  cb.data_drive = "F";
  cb.data_path = "\\";
  cb.accounting_date = "910315";
  cb.fiscal_year_records = {year_record("90"), year_record("91"), year_record("92")};
  cb.file_wait_seconds = 1;
  return cb;
}

struct CutOffCase {
  const char* accounting_date;
  const char* cut_off;
};
// Lets a failing case print as its two dates.
void PrintTo(const CutOffCase& c, std::ostream* os) { *os << c.accounting_date << " -> " << c.cut_off; }

struct DefaultCutOff : ::testing::TestWithParam<CutOffCase> {};

TEST_P(DefaultCutOff, IsTheLastDayOfTheMonthBefore) {
  EXPECT_EQ(zqpg::DefaultCutOff(GetParam().accounting_date), GetParam().cut_off);
}

// The cases cover a common and a leap February, January going back to December of the year before,
// months of 30 days, and year 00, where no earlier year can be written.
INSTANTIATE_TEST_SUITE_P(AccountingDates, DefaultCutOff,
                         ::testing::Values(CutOffCase{"910315", "910228"}, CutOffCase{"920315", "920229"},
                                           CutOffCase{"910115", "901231"}, CutOffCase{"920101", "911231"},
                                           CutOffCase{"911231", "911130"}, CutOffCase{"910501", "910430"},
                                           CutOffCase{"000115", "000101"}),
                         [](const auto& i) {
                           return testing_names::Name(i.index, i.param.accounting_date, i.param.cut_off);
                         });

// ---- The purge on a small data set ----

struct Posting {
  const char* code;
  int16_t type;
  const char* source;
  const char* party;
  const char* date;
};

// INBKET records 2..10; the cut-off 910228 keeps 3, 4, 5, 7, 8, 9, 10 as the new 2 .. 8.
const Posting kPostings[] = {
    {"ALPHA", 1, "IN", "", "910101"},     // before the cut-off: removed
    {"ALPHA", 1, "IN", "", "910228"},     // on the cut-off: kept (new 2)
    {"BRAVO", 1, "AR", "C1", "910301"},   // customer C1 (new 3)
    {"ALPHA", 3, "PO", "V1", "910302"},   // vendor V1 (new 4)
    {"BRAVO", 9, "AR", "C1", "910305"},   // type 9: removed whatever its date
    {"ALPHA", 1, "AR", "C2", "910306"},   // C2 is marked deleted: no party chain (new 5)
    {"BRAVO", 1, "AR", "C3", "910307"},   // C3 found in AROVER only (new 6)
    {"NONSTOCK", 1, "AR", "C1", "910308"},  // no such item: no item chain (new 7)
    {"ALPHA", 2, "IN", "C1", "910309"},   // "IN": no party chain (new 8)
};

// Each test gets its own station and block, but the files exist only after write_data has been
// called.
struct Purge : ::testing::Test {
  TestStation st;
  ContextBlock cb = block();

  // The count takes four bytes when wide, as in INBKET, and two in the other files built with it.
  // It counts data records only, not the header itself.
  static std::string header(size_t len, int32_t count, bool wide) {
    std::string h(len, ' ');
    if (wide)
      codec::put_i32(h, 0, count);
    else
      codec::put_i16(h, 0, static_cast<int16_t>(count));
    return h;
  }

  // Entries are written in the order given, so for a sorted index the caller must pass them sorted
  // by code.
  static std::string party_index(const std::vector<std::pair<std::string, int16_t>>& entries) {
    std::string out = header(kPartyIndexRecordLength, static_cast<int32_t>(entries.size()), false);
    for (const auto& [code, rec] : entries) out += encode(PartyIndexEntry{PadRight(code, 6), rec});
    return out;
  }

  // Rewrites the data files in full, so it can be called again inside a test to undo an earlier
  // run. It does not touch INBKET.NEW.
  void write_data() {
    // Items 2 ALPHA, 3 BRAVO, 4 CHARLIE (no history kept), old heads pointing anywhere.
    InventoryHeader ih = new_inventory_header("01", "910101");
    ih.item_count = 3;
    std::string inv = encode(ih);
    for (const char* code : {"ALPHA", "BRAVO", "CHARLIE"}) {
      ItemRecord it = new_item_record(code, "01", "U", 0);
      // Old heads that are wrong for the purged file: CHARLIE has no postings, so its 2 and 9 must
      // become 0, which shows that the reset reaches items without a chain.
      it.history_first = 2;
      it.history_last = 9;
      inv += encode(it);
    }
    write_host_file(st.data_file("INVENTOR.RND"), inv);
    std::string ix = header(kIndexRecordLength, 3, false);
    ix += encode(IndexEntry{PadRight("ALPHA", 12), "01", 2});
    ix += encode(IndexEntry{PadRight("BRAVO", 12), "01", 3});
    ix += encode(IndexEntry{PadRight("CHARLIE", 12), "01", 4});
    write_host_file(st.data_file("INDEX.RND"), ix);
    write_host_file(st.data_file("INOVER.RND"), "");

    std::string hist = header(kHistoryRecordLength, 9, true);
    // A letter pattern after the count lets expect_purged see that the rest of the header was
    // carried over byte for byte.
    for (size_t i = 4; i < kHistoryRecordLength; ++i) hist[i] = static_cast<char>('A' + i % 26);
    for (const Posting& p : kPostings) {
      ItemTransactionRecord t;
      t.product_code = p.code;
      t.division = "01";
      t.trans_type = p.type;
      t.source_module = p.source;
      t.party_code = p.party;
      t.posting_date = p.date;
      t.entry_text = std::string("posted ") + p.date;
      t.next_for_item = 77;  // stale links the copy must not carry
      t.next_for_party = 78;
      t.reserved_link = 79;
      hist += encode(t);
    }
    write_host_file(st.data_file("INBKET.RND"), hist);

    // Customers 2 C1, 3 deleted (its index entry C2 still points to it), 4 C3 (in AROVER only).
    std::string cust = header(kCustomerRecordLength, 3, false);
    for (const char* code : {"C1", "*@*@*@", "C3"}) {
      // The filler bytes should survive decoding and encoding, so that a head written at a wrong
      // place or a rebuilt record would show up in expect_purged.
      std::string rec(kCustomerRecordLength, 'x');
      CustomerRecord c = decode_customer_record(rec);
      c.account_code = std::string("A-") + code;
      c.customer_code = code;
      // Customer 3, the deleted one, must still have 40 and 41 after the purge; the other two must
      // lose them.
      c.history_first = 40;
      c.history_last = 41;
      cust += encode(c);
    }
    write_host_file(st.data_file("ARCUSTS.RND"), cust);
    // C2 leads to the deleted record 3 and C3 is missing here, so one posting tests the refusal of
    // a deleted customer and another the search in the overflow.
    write_host_file(st.data_file("ARINDEX.RND"), party_index({{"C1", 2}, {"C2", 3}}));
    write_host_file(st.data_file("AROVER.RND"), party_index({{"C3", 4}}));

    std::string vend = header(kVendorRecordLength, 1, false);
    VendorRecord v = decode_vendor_record(std::string(kVendorRecordLength, 'y'));
    v.vendor_code = "V1";
    v.history_first = 50;
    v.history_last = 51;
    vend += encode(v);
    write_host_file(st.data_file("APVEND.RND"), vend);
    write_host_file(st.data_file("APINDEX.RND"), party_index({{"V1", 2}}));
  }

  std::string data(const std::string& name) const { return read_host_file(st.data_file(name)); }
  bool exists(const std::string& name) const { return access(st.data_file(name).c_str(), F_OK) == 0; }
  // k counts from 1, so 1 is the header and 2 the first data record, as in the program.
  std::string record(const std::string& file, size_t len, int k) const {
    return data(file).substr(static_cast<size_t>(k - 1) * len, len);
  }
  ItemTransactionRecord history(int k) const {
    return decode_item_transaction_record(record("INBKET.RND", kHistoryRecordLength, k));
  }
  ItemRecord item(int k) const { return decode_item_record(record("INVENTOR.RND", kItemRecordLength, k)); }
  CustomerRecord customer(int k) const { return decode_customer_record(record("ARCUSTS.RND", kCustomerRecordLength, k)); }
  VendorRecord vendor(int k) const { return decode_vendor_record(record("APVEND.RND", kVendorRecordLength, k)); }

  // Keeps the full bytes of the data files but only the presence of INBKET.NEW. A missing file is
  // noted as such, so its disappearance also counts as a difference.
  std::map<std::string, std::string> snapshot() const {
    std::map<std::string, std::string> m;
    for (const char* f : {"INBKET.RND", "INVENTOR.RND", "INDEX.RND", "ARCUSTS.RND", "APVEND.RND", "ARINDEX.RND",
                          "AROVER.RND", "APINDEX.RND"})
      m[f] = exists(f) ? data(f) : "(none)";
    m["INBKET.NEW"] = exists("INBKET.NEW") ? "there" : "(none)";
    return m;
  }

  // Queues the keys and runs the whole program by name, including its screens and questions.
  RunResult run(const std::string& keys) {
    st.type(keys);
    return run_program(st, cb, "ZQPG");
  }

  // The chain of next links from first, as record numbers.
  std::vector<int32_t> chain(int32_t first, bool party) const {
    std::vector<int32_t> out;
    // Stops at 0, the end of a chain, and after 20 records, so links that run in a circle fail the
    // comparison and do not hang the test.
    for (int32_t k = first; k > 1 && out.size() < 20;) {
      out.push_back(k);
      const ItemTransactionRecord t = history(k);
      k = party ? t.next_for_party : t.next_for_item;
    }
    return out;
  }

  // Holds for the cut-off 910228 only. Of the 9 postings, the one dated 910101 and the one of type
  // 9 go, which leaves 7 records and, with the header, 8 record lengths.
  void expect_purged() const {
    const std::string hdr = record("INBKET.RND", kHistoryRecordLength, 1);
    ASSERT_EQ(codec::get_i32(hdr, 0), 7);
    std::string want_rest;
    for (size_t i = 4; i < kHistoryRecordLength; ++i) want_rest += static_cast<char>('A' + i % 26);
    EXPECT_EQ(hdr.substr(4), want_rest) << "bytes 4-199 of the old header";
    EXPECT_EQ(data("INBKET.RND").size(), 8 * kHistoryRecordLength);
    const char* dates[] = {"910228", "910301", "910302", "910306", "910307", "910308", "910309"};
    for (int k = 2; k <= 8; ++k) {
      EXPECT_EQ(history(k).posting_date, dates[k - 2]) << k;
      EXPECT_EQ(history(k).reserved_link, 0) << k;
    }
    EXPECT_FALSE(exists("INBKET.NEW"));

    const ItemRecord alpha = item(2), bravo = item(3), charlie = item(4);
    // ALPHA's kept postings of 910228, 910302, 910306 and 910309 are the new records 2, 4, 5 and
    // 8. Comparing the whole chain proves both membership and order.
    EXPECT_EQ(chain(alpha.history_first, false), (std::vector<int32_t>{2, 4, 5, 8}));
    EXPECT_EQ(alpha.history_last, 8);
    // BRAVO keeps its postings of 910301 and 910307; the one between them was of type 9.
    EXPECT_EQ(chain(bravo.history_first, false), (std::vector<int32_t>{3, 6}));
    EXPECT_EQ(bravo.history_last, 6);
    EXPECT_EQ(charlie.history_first, 0);
    EXPECT_EQ(charlie.history_last, 0);
    EXPECT_EQ(history(7).next_for_item, 0) << "an item not in INDEX joins no chain";

    const CustomerRecord c1 = customer(2), gone = customer(3), c3 = customer(4);
    // C1 is named by three kept records, but number 8 has the source IN, so only 3 and 7 are
    // linked.
    EXPECT_EQ(chain(c1.history_first, true), (std::vector<int32_t>{3, 7}));
    EXPECT_EQ(c1.history_last, 7);
    EXPECT_EQ(gone.history_first, 40) << "a deleted customer keeps its old heads";
    EXPECT_EQ(gone.history_last, 41);
    EXPECT_EQ(history(5).next_for_party, 0) << "and takes no record";
    // C3 can be found only through AROVER, so this chain fails if the overflow is not searched.
    EXPECT_EQ(chain(c3.history_first, true), (std::vector<int32_t>{6}));
    EXPECT_EQ(c3.history_last, 6);
    EXPECT_EQ(customer(2).raw.substr(42, 265), std::string(265, 'x')) << "the other module's bytes";

    const VendorRecord v1 = vendor(2);
    EXPECT_EQ(chain(v1.history_first, true), (std::vector<int32_t>{4}));
    EXPECT_EQ(v1.history_last, 4);
    EXPECT_EQ(history(8).next_for_party, 0) << "\"IN\" joins no party chain";
  }
};

// Enter accepts the date on offer and Y confirms, so this covers the path from screen to replaced
// file.
TEST_F(Purge, KeepsTheRecordsFromTheCutOffAndRelinksEveryChainInTheirOldOrder) {
  write_data();
  // The default cut-off 91.02.28 taken as it stands.
  const RunResult res = run("{Enter}Y");
  EXPECT_EQ(res.kind, Kind::Chain);
  EXPECT_EQ(res.target, "MENU");
  EXPECT_EQ(res.block.return_program, "ZQPG");
  expect_purged();
}

TEST_F(Purge, ShowsItsScreenWithTheDefaultDate) {
  write_data();
  // With no keys typed the program gets as far as the date entry and runs out of script there,
  // which leaves the screen drawn for the checks.
  EXPECT_THROW(run(""), ScriptExhausted);
  // Screen columns count from 1 and string positions from 0, so column 25 is position 24.
  EXPECT_EQ(st.row(3).substr(24, 30), "Remove Advanced Sales Analysis");
  EXPECT_EQ(st.row(4).substr(24, 30), std::string(30, '\xC4'));
  EXPECT_EQ(st.row(6).substr(7, 63), "This routine goes through the inventory advanced sales analysis");
  EXPECT_EQ(st.row(15).substr(7, 19), "program is running.");
  EXPECT_NE(st.row(17).find("Only entries after 91.02.28 will be"), std::string::npos) << st.dump();
  EXPECT_NE(st.row(18).find("available for recall."), std::string::npos);
}

TEST_F(Purge, EscapeOrAnyAnswerButYesLeavesEverythingAsItWas) {
  // Esc leaves at the date; Enter with N goes on to the question and refuses there.
  for (const char* keys : {"{Esc}", "{Enter}N"}) {
    SCOPED_TRACE(keys);
    write_data();
    const auto before = snapshot();
    const RunResult res = run(keys);
    EXPECT_EQ(res.kind, Kind::Chain);
    EXPECT_EQ(res.target, "MENU");
    EXPECT_EQ(snapshot(), before);
  }
}

// The cut-off 921231 is later than the last posting, 910309, so the copy is a header alone with a
// count of 0. The heads of live items and parties must be cleared, while the deleted customer
// keeps its 40.
TEST_F(Purge, ACutOffAfterEveryPostingEmptiesTheHistory) {
  write_data();
  {
    // The inner block ends the Run before the files are read back.
    cvx::Run r(cb, st, "ZQPG");
    zqpg::PurgeHistory(r, "921231");
  }
  const std::string all = data("INBKET.RND");
  ASSERT_EQ(all.size(), kHistoryRecordLength);
  EXPECT_EQ(codec::get_i32(all, 0), 0);
  for (int k = 2; k <= 4; ++k) {
    EXPECT_EQ(item(k).history_first, 0);
    EXPECT_EQ(item(k).history_last, 0);
  }
  EXPECT_EQ(customer(2).history_first, 0);
  EXPECT_EQ(customer(4).history_last, 0);
  EXPECT_EQ(customer(3).history_first, 40);
  EXPECT_EQ(vendor(2).history_first, 0);
}

// ---- A stop at any write ----

TEST_F(Purge, AStopDuringTheCopyLeavesINBKETAndAStopAfterItIsFinishedByTheNextStart) {
  // Blocks of two records split the work over many writes and so give many places to stop. Copying
  // the 9 records takes five block writes and one for the header. The old value is put back at the
  // end because purge_block is shared by the whole test program.
  const int32_t saved_block = zqpg::purge_block;
  zqpg::purge_block = 2;
  write_data();
  const auto original = snapshot();
  int writes = 0;
  {
    FaultStation f(st);
    ContextBlock c = block();
    cvx::Run r(c, f, "ZQPG");
    zqpg::PurgeHistory(r, "910228");
    // An undisturbed run counts the writes, which sets how many stopping points the loop below
    // tries.
    writes = f.fault.writes();
  }
  expect_purged();
  ASSERT_GT(writes, 8);

  int as_it_was = 0, finished = 0;
  for (int k = 1; k <= writes; ++k) {
    SCOPED_TRACE("stopped before write " + std::to_string(k));
    write_data();
    ::unlink(st.data_file("INBKET.NEW").c_str());
    // Repeats the purge on fresh data and ends it just before write k; the exit code proves that
    // it was stopped there and did not run to its end.
    ASSERT_EQ(RunStoppedBeforeWrite(st, k,
                                    [](FaultStation& f) {
                                      ContextBlock c = block();
                                      cvx::Run r(c, f, "ZQPG");
                                      zqpg::PurgeHistory(r, "910228");
                                    }),
              FaultFileSystem::kStopExitCode);
    // The next start finishes a complete copy at once; otherwise it drops the copy and asks, and
    // Esc leaves.
    TestStation again(st, 0);
    ContextBlock c = block();
    // The one Esc tells the two outcomes apart: if it was read, the program reached the date entry
    // and the old files must be unchanged; if it is still waiting, the stopped purge was finished
    // without a question.
    again.type("{Esc}");
    const RunResult res = run_program(again, c, "ZQPG");
    EXPECT_EQ(res.kind, Kind::Chain);
    if (again.keyboard.pending() == 0) {
      // Once one stop has left a complete copy, each later stop must leave one too, so no
      // unchanged case may follow a finished one.
      EXPECT_EQ(finished, 0) << "a stop in the copy after one the next start finished";
      ++as_it_was;
      EXPECT_EQ(snapshot(), original);
    } else {
      ++finished;
      expect_purged();
    }
  }
  // Both outcomes must occur more than once, or the stops would not have fallen on both sides of
  // the complete copy.
  EXPECT_GT(as_it_was, 1);
  EXPECT_GT(finished, 1);
  zqpg::purge_block = saved_block;
}

// While INBKET is held elsewhere, the purge shows its message and waits for a key. The script has
// none left, so the run ends there, and INBKET must still have its old bytes.
TEST_F(Purge, AStationHoldingINBKETMakesThePurgeWaitAndAsk) {
  write_data();
  FileHeldElsewhere held(st, "INBKET.RND");
  ASSERT_TRUE(held.held());
  const std::string before = data("INBKET.RND");
  EXPECT_THROW(run("{Enter}Y"), ScriptExhausted);
  EXPECT_NE(st.row(25).find("File is in use"), std::string::npos) << st.dump();
  EXPECT_EQ(data("INBKET.RND"), before);
}

}  // namespace
}  // namespace cvx
