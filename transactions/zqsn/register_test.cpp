// The register's changes as the files show them: a new number and its duplicate received into the
// layers, the history receipt, a change, a deletion; a step stopped at any write; two stations.
#include <gtest/gtest.h>

#include <set>

#include "platform/process_test_support.h"
#include "platform/test_names.h"
#include "transactions/zqsn/test_support.h"

namespace cvx::zqsn {
namespace {

using namespace zqsn_test;

// q1 and c1 fill layer 1 before anything is received, while layer 2 starts empty. Both expected
// sets are read back from INVENTOR, so a layer changed in memory and not written would fail.
struct ReceiptCase {
  const char* name;
  float q1;
  double c1;
  // Layers after the new number (5 at 2.00) and after its duplicate (5 at 2.00).
  Layers after_new, after_duplicate;
};
void PrintTo(const ReceiptCase& c, std::ostream* os) { *os << c.name; }

class NewNumber : public ::testing::TestWithParam<ReceiptCase> {};

TEST_P(NewNumber, IsReceivedIntoLayerTwoWithOneHistoryRecord) {
  const ReceiptCase& c = GetParam();
  TestStation st;
  make_register_site(st);
  write_items(st, {{"WIDGET", "01", c.q1, c.c1}});
  ContextBlock cb = block();
  Opened o(st, cb);
  auto layers_are = [&](const Layers& want) {
    const ItemRecord it = item_at(st, 2);
    EXPECT_FLOAT_EQ(it.qty_1, static_cast<float>(want.q1));
    EXPECT_DOUBLE_EQ(it.cost_1, want.c1);
    EXPECT_FLOAT_EQ(it.qty_2, static_cast<float>(want.q2));
    EXPECT_DOUBLE_EQ(it.cost_2, want.c2);
  };

  int32_t first = 0, second = 0;
  // Record 1 of INSERIAL holds the count, so the first number gets record 2 and the next one
  // record 3. The first call asks for history and the second does not, which is why two numbers
  // leave one receipt.
  ASSERT_EQ(AddNumber(o.r, 2, number_form("SN-1", 5, 2.004), true, &first), Outcome::Saved);
  EXPECT_EQ(first, 2);
  layers_are(c.after_new);
  ASSERT_EQ(AddNumber(o.r, 2, number_form("SN-2", 5, 2), false, &second), Outcome::Saved);
  EXPECT_EQ(second, 3);
  layers_are(c.after_duplicate);

  // The records: the form's fields, the item's code and division, linked head to tail.
  EXPECT_EQ(serial_count(st), 2);
  EXPECT_EQ(item_at(st, 2).serial_first, 2);
  const std::string rec = record_of(st, "INSERIAL.RND", kSerialNumberRecordLength, 2);
  // The raw bytes pin the layout: 12 characters of code, 2 of division and 12 of number make 26.
  // The 35 of description follow, so country (3) and vendor (6) begin at 61.
  EXPECT_EQ(rec.substr(0, 26), "WIDGET      01SN-1        ");
  EXPECT_EQ(rec.substr(61, 9), "U  VEN1  ");
  const SerialNumberRecord n1 = serial_at(st, 2);
  EXPECT_FLOAT_EQ(n1.quantity, 5);
  EXPECT_DOUBLE_EQ(n1.cost, 2.004);  // the record keeps the cost as typed; the layers round it
  EXPECT_EQ(n1.commitment_link, 0);
  EXPECT_EQ(n1.next_for_item, 3);
  EXPECT_EQ(serial_at(st, 3).next_for_item, 0);
  EXPECT_EQ(chain_numbers(st, 2), (std::vector<std::string>{"SN-1        ", "SN-2        "}));

  // One history record, for the confirmed form only.
  ASSERT_EQ(history_count(st), 1);
  const ItemTransactionRecord h = history_at(st, 2);
  EXPECT_EQ(h.product_code, "WIDGET      ");
  EXPECT_EQ(h.division, "01");
  EXPECT_EQ(h.trans_type, 3);
  EXPECT_EQ(h.source_module, "IN");
  EXPECT_EQ(h.party_code, "VEN1  ");
  EXPECT_EQ(h.entry_text, PadRight("Serial Inventory SN-1.", 30));
  EXPECT_EQ(h.posting_date, "910310");
  EXPECT_FLOAT_EQ(h.quantity, 5);
  EXPECT_DOUBLE_EQ(h.price, 2.004);
  EXPECT_DOUBLE_EQ(h.unit_cost, 2.004);
  EXPECT_DOUBLE_EQ(h.purchase_cost, 2.004);
  EXPECT_EQ(h.item_description, std::string(35, ' '));
  EXPECT_EQ(h.next_for_item, 0);
  EXPECT_EQ(h.next_for_party, 0);
  EXPECT_EQ(item_at(st, 2).history_first, 2);
  EXPECT_EQ(item_at(st, 2).history_last, 2);
}

// StockInLayerOne: the first 5 at 2.00 go to the empty layer 2. For the second 5 that layer is
// emptied into layer 1, which becomes 10 + 5 = 15 at (10 x 1.00 + 5 x 2.00) / 15 = 1.333, kept as
// 1.33. NoStock: layer 1 is empty, so the first receipt ends there and the second finds layer 2
// free.
INSTANTIATE_TEST_SUITE_P(Layers, NewNumber,
                         ::testing::Values(ReceiptCase{"StockInLayerOne", 10, 1.0, {10, 1, 5, 2}, {15, 1.33, 5, 2}},
                                           ReceiptCase{"NoStock", 0, 0, {5, 2, 0, 0}, {5, 2, 5, 2}}),
                         [](const auto& i) { return testing_names::Name(i.index, i.param.name); });

TEST(NewNumber, AServiceItemKeepsItsQuantities) {
  TestStation st;
  make_register_site(st);
  ItemSpec s{"LABOUR", "01", 3, 1.0};
  s.type = "S";
  write_items(st, {s});
  ContextBlock cb = block();
  Opened o(st, cb);
  ASSERT_EQ(AddNumber(o.r, 2, number_form("X1", 5, 2), true), Outcome::Saved);
  EXPECT_FLOAT_EQ(item_at(st, 2).qty_1, 3);
  EXPECT_FLOAT_EQ(item_at(st, 2).qty_2, 0);
}

// One station plays both parts: AddNumber is given no list of known numbers, so the refusal has to
// come from the files. Counts of 1 show that the refused call appended neither number nor receipt.
TEST(NewNumber, ANumberAnotherStationAddedIsRefused) {
  TestStation st;
  make_register_site(st);
  write_items(st, {{"WIDGET", "01", 0, 0}});
  ContextBlock cb = block();
  Opened o(st, cb);
  ASSERT_EQ(AddNumber(o.r, 2, number_form("SN-1", 1, 1), true), Outcome::Saved);
  EXPECT_EQ(AddNumber(o.r, 2, number_form("SN-1", 1, 1), true), Outcome::AlreadyOnFile);
  EXPECT_EQ(serial_count(st), 1);
  EXPECT_EQ(history_count(st), 1);
}

TEST(ChangedNumber, KeepsQuantityCostAndCommitmentAndAppendsItsReceipt) {
  TestStation st;
  make_register_site(st);
  write_items(st, {{"WIDGET", "01", 0, 0}});
  ContextBlock cb = block();
  Opened o(st, cb);
  int32_t k = 0;
  ASSERT_EQ(AddNumber(o.r, 2, number_form("SN-1", 4, 3), true, &k), Outcome::Saved);
  std::string all = read_host_file(st.data_file("INSERIAL.RND"));
  // Record 2 starts at byte 150, one record length into the file, and its commitment link lies 114
  // bytes further. The form knows nothing of this link, so ChangeNumber must re-read the record to
  // keep 77.
  codec::put_i32(all, 150 + 114, 77);  // committed meanwhile by another module
  write_host_file(st.data_file("INSERIAL.RND"), all);
  const ItemRecord before = item_at(st, 2);

  // Quantity and cost of 99 are decoys: the record's 4 and 3 must survive, and the receipt must
  // show 4.
  SerialNumberRecord form = number_form("SN-1", 99, 99);
  form.description = "CHANGED";
  form.bin_location = "Z9";
  form.days_to_expiry = 30;
  ASSERT_EQ(ChangeNumber(o.r, 2, k, form), Outcome::Saved);
  const SerialNumberRecord n = serial_at(st, k);
  EXPECT_EQ(n.description, PadRight("CHANGED", 35));
  EXPECT_EQ(n.bin_location, "Z9    ");
  EXPECT_EQ(n.days_to_expiry, 30);
  EXPECT_FLOAT_EQ(n.quantity, 4);
  EXPECT_DOUBLE_EQ(n.cost, 3);
  EXPECT_EQ(n.commitment_link, 77);
  // The layers stay; a second receipt is linked behind the first.
  EXPECT_FLOAT_EQ(item_at(st, 2).qty_1, before.qty_1);
  ASSERT_EQ(history_count(st), 2);
  EXPECT_EQ(history_at(st, 2).next_for_item, 3);
  EXPECT_EQ(item_at(st, 2).history_last, 3);
  EXPECT_FLOAT_EQ(history_at(st, 3).quantity, 4);
}

struct DeleteCase {
  const char* name;
  float q1, q2;
  float after_q1, after_q2;
};
void PrintTo(const DeleteCase& c, std::ostream* os) { *os << c.name; }
class Deletion : public ::testing::TestWithParam<DeleteCase> {};

TEST_P(Deletion, TakesTheQuantityFromLayerTwoThenLayerOneAndWritesNoHistory) {
  const DeleteCase& c = GetParam();
  TestStation st;
  make_register_site(st);
  write_items(st, {{"WIDGET", "01", 0, 0}});
  ContextBlock cb = block();
  Opened o(st, cb);
  int32_t k = 0;
  ASSERT_EQ(AddNumber(o.r, 2, number_form("SN-1", 3, 1), false, &k), Outcome::Saved);
  ASSERT_EQ(AddNumber(o.r, 2, number_form("SN-2", 1, 1), false), Outcome::Saved);
  // Adding the two numbers has already filled the layers, so the case's quantities are written
  // over them. The item is record 2 and begins at byte 256 of INVENTOR.
  std::string inv = read_host_file(st.data_file("INVENTOR.RND"));
  codec::put_f32(inv, 256 + kItemQty1, c.q1);
  codec::put_f32(inv, 256 + kItemQty2, c.q2);
  write_host_file(st.data_file("INVENTOR.RND"), inv);

  ASSERT_EQ(DeleteNumber(o.r, 2, k, "SN-1"), Outcome::Saved);
  EXPECT_FLOAT_EQ(item_at(st, 2).qty_1, c.after_q1);
  EXPECT_FLOAT_EQ(item_at(st, 2).qty_2, c.after_q2);
  // The number keeps its place with the marker; nothing is appended.
  EXPECT_EQ(chain_numbers(st, 2), (std::vector<std::string>{kDeletedSerialNumber, "SN-2        "}));
  EXPECT_EQ(serial_count(st), 2);
  EXPECT_EQ(history_count(st), 0);
  EXPECT_EQ(ItemNumbers(o.r, 2).size(), 1u);
}

// The deleted number has a quantity of 3. FromLayerTwo: 5 - 3 = 2 stay in layer 2 and layer 1
// keeps its 4. LayerTwoShortTakesLayerOne: layer 2 gives its 2 and falls to 0, and the missing 1
// leaves 4 - 1 = 3 in layer 1.
INSTANTIATE_TEST_SUITE_P(Layers, Deletion,
                         ::testing::Values(DeleteCase{"FromLayerTwo", 4, 5, 4, 2},
                                           DeleteCase{"LayerTwoShortTakesLayerOne", 4, 2, 3, 0}),
                         [](const auto& i) { return testing_names::Name(i.index, i.param.name); });

TEST(Deletion, ACommittedNumberIsRefusedAndKept) {
  TestStation st;
  make_register_site(st);
  write_items(st, {{"WIDGET", "01", 0, 0}});
  ContextBlock cb = block();
  Opened o(st, cb);
  int32_t k = 0;
  ASSERT_EQ(AddNumber(o.r, 2, number_form("SN-1", 3, 1), false, &k), Outcome::Saved);
  std::string all = read_host_file(st.data_file("INSERIAL.RND"));
  codec::put_i32(all, 150 + 114, 5);
  write_host_file(st.data_file("INSERIAL.RND"), all);
  const std::string inv = read_host_file(st.data_file("INVENTOR.RND"));
  EXPECT_EQ(DeleteNumber(o.r, 2, k, "SN-1"), Outcome::Committed);
  EXPECT_EQ(serial_at(st, k).serial_number, "SN-1        ");
  EXPECT_EQ(read_host_file(st.data_file("INVENTOR.RND")), inv);
}

TEST(Register, AChainLinkOutOfTheFileIsDamageWithNothingWritten) {
  TestStation st;
  make_register_site(st);
  write_items(st, {{"WIDGET", "01", 0, 0}});
  ContextBlock cb = block();
  {
    Opened o(st, cb);
    ASSERT_EQ(AddNumber(o.r, 2, number_form("SN-1", 1, 1), false), Outcome::Saved);
  }
  std::string all = read_host_file(st.data_file("INSERIAL.RND"));
  // Byte 118 of the record is the link to the item's next number. With one number on file, record
  // 2 is the last, so a link to 9 spoils the chain whose tail AddNumber needs.
  codec::put_i32(all, 150 + 118, 9);  // beyond the count
  write_host_file(st.data_file("INSERIAL.RND"), all);
  const std::string inv = read_host_file(st.data_file("INVENTOR.RND"));
  Opened o(st, cb);
  // Damage ends the program by an exception, not by an Outcome, and before the first write: both
  // files are compared whole. Row 25 must name the damaged file.
  EXPECT_THROW(AddNumber(o.r, 2, number_form("SN-2", 1, 1), true), ProgramEnd);
  EXPECT_EQ(read_host_file(st.data_file("INSERIAL.RND")), all);
  EXPECT_EQ(read_host_file(st.data_file("INVENTOR.RND")), inv);
  EXPECT_NE(st.row(25).find("INSERIAL"), std::string::npos) << st.row(25);
}

// ---- Stopped at a write ----

// WIDGET with one number and one history record on file, so that a save links behind tails.
void write_stop_data(TestStation& st) {
  make_register_site(st);
  write_items(st, {{"WIDGET", "01", 10, 1.0}});
  ContextBlock cb = block();
  Opened o(st, cb);
  ASSERT_EQ(AddNumber(o.r, 2, number_form("OLD", 2, 1), true), Outcome::Saved);
}

enum class Work { Add, Change, Delete };
struct StopCase {
  const char* name;
  Work work;
};
void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

// The Outcome is dropped: in a stopped run the process ends before the call returns, and the test
// judges by the files. Change and Delete work on record 2, the number OLD from write_stop_data.
void do_work(cvx::Run& r, Work w) {
  if (w == Work::Add) AddNumber(r, 2, number_form("NEW", 5, 2), true);
  if (w == Work::Change) {
    SerialNumberRecord f = number_form("OLD", 2, 1);
    f.description = "CHANGED";
    ChangeNumber(r, 2, 2, f);
  }
  if (w == Work::Delete) DeleteNumber(r, 2, 2, "OLD");
}

class StoppedStep : public ::testing::TestWithParam<StopCase> {};

// A first run without a stop counts the writes and keeps the finished item. The loop repeats the
// work on fresh data, stopping before write 1, 2 and so on to the last, then lets another station
// finish what is left. The files must then match the state before or after, not a mixture.
TEST_P(StoppedStep, IsWholeOrNotBegunAfterTheNextStart) {
  const Work w = GetParam().work;
  int writes = 0;
  ItemRecord done_item;
  {
    FaultStation st;
    write_stop_data(st);
    ContextBlock cb = block();
    Opened o(st, cb);
    const int before = st.fault.writes();
    do_work(o.r, w);
    writes = st.fault.writes() - before;
    done_item = item_at(st, 2);
  }
  // A single write could not leave a half-done step, and with none the loop would not run at all.
  ASSERT_GE(writes, 2);
  for (int k = 1; k <= writes; ++k) {
    TestStation st;
    write_stop_data(st);
    const ItemRecord old_item = item_at(st, 2);
    const int rc = RunStoppedBeforeWrite(st, k, [&](FaultStation& fs) {
      ContextBlock cb = block();
      Opened o(fs, cb);
      do_work(o.r, w);
    });
    ASSERT_EQ(rc, FaultFileSystem::kStopExitCode) << "k=" << k;
    TestStation other(st, 0);
    ContextBlock cb = block();
    Opened o(other, cb);
    // The first call completes a step left in ZQSNSTEP.RND, if there is one. The second must find
    // nothing more to report.
    FinishLeftStep(o.r);
    EXPECT_TRUE(FinishLeftStep(o.r).empty()) << "k=" << k;

    // Counts match the records; the step is all there or not at all.
    const int32_t sc = serial_count(st), hc = history_count(st);
    // The record holding the count comes on top of the numbers, hence sc + 1: two numbers make
    // exactly 3 records. An append without its count, or a count without its record, is caught
    // here.
    EXPECT_EQ(read_host_file(st.data_file("INSERIAL.RND")).size(), (sc + 1) * kSerialNumberRecordLength) << k;
    EXPECT_EQ(read_host_file(st.data_file("INBKET.RND")).size(), (hc + 1) * kHistoryRecordLength) << k;
    const ItemRecord now = item_at(st, 2);
    // One mark decides which side the step fell on: a second record for Add, the new description
    // for Change, the deleted marker for Delete. The checks below are held against that side.
    const bool whole = w == Work::Add      ? sc == 2
                       : w == Work::Change ? serial_at(st, 2).description == PadRight("CHANGED", 35)
                                           : serial_at(st, 2).serial_number == kDeletedSerialNumber;
    const ItemRecord& want = whole ? done_item : old_item;
    EXPECT_FLOAT_EQ(now.qty_1, want.qty_1) << "k=" << k;
    EXPECT_FLOAT_EQ(now.qty_2, want.qty_2) << "k=" << k;
    EXPECT_DOUBLE_EQ(now.cost_1, want.cost_1) << "k=" << k;
    EXPECT_EQ(now.history_last, want.history_last) << "k=" << k;
    EXPECT_EQ(hc, whole && w != Work::Delete ? 2 : 1) << "k=" << k;
    if (hc == 2) EXPECT_EQ(history_at(st, 2).next_for_item, 3) << "k=" << k;
    if (w == Work::Add)
      EXPECT_EQ(chain_numbers(st, 2).size(), static_cast<size_t>(sc)) << "k=" << k;
  }
}

INSTANTIATE_TEST_SUITE_P(Steps, StoppedStep,
                         ::testing::Values(StopCase{"NewNumberWithHistory", Work::Add},
                                           StopCase{"ChangedNumber", Work::Change},
                                           StopCase{"Deletion", Work::Delete}),
                         [](const auto& i) { return testing_names::Name(i.index, i.param.name); });

// ---- Two stations ----

TEST(Register, TwoStationsAddingToOneItemLoseNothing) {
  constexpr int kEach = 100;
  TestStation st;
  make_register_site(st);
  write_items(st, {{"WIDGET", "01", 0, 0}});
  std::vector<std::function<int()>> stations;
  for (int s = 0; s < 2; ++s)
    stations.push_back([&st, s] {
      // Each station has its own Run and opens the files itself, so the two meet at the files and
      // their locks.
      RealClockStation own(st);
      ContextBlock cb = block();
      Opened o(own, cb);
      for (int i = 0; i < kEach; ++i) {
        const std::string number = "S" + std::to_string(s) + "-" + std::to_string(i);
        if (AddNumber(o.r, 2, number_form(number, 1, 2), true) != Outcome::Saved) return 5;
      }
      return 0;
    });
  for (const int code : RunStationsTogether(stations)) EXPECT_EQ(code, 0);

  const std::vector<std::string> chain = chain_numbers(st, 2);
  EXPECT_EQ(chain.size(), 2u * kEach);
  EXPECT_EQ(std::set<std::string>(chain.begin(), chain.end()).size(), 2u * kEach);
  EXPECT_EQ(serial_count(st), 2 * kEach);
  const ItemRecord it = item_at(st, 2);
  // Each receipt adds 1, to whichever layer, so the sum of the two must be 200. A lost update of
  // INVENTOR would leave it short.
  EXPECT_FLOAT_EQ(it.qty_1 + it.qty_2, 2.0f * kEach);
  EXPECT_EQ(history_count(st), 2 * kEach);
  // The count alone would miss a broken link, so walking the item's history chain must reach 200
  // receipts as well.
  EXPECT_EQ(item_chain(st, it).size(), 2u * kEach);
}

}  // namespace
}  // namespace cvx::zqsn
