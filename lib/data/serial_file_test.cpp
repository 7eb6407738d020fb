/*
 * Exercises the writers of INSERIAL against files built byte by byte on a test station. Each test
 * writes INVENTOR and usually INSERIAL, opens both through Files, runs a writer and then reads the
 * raw files back, so that the result is judged by what is stored. The sale tests go through
 * WriteSerialMovements. The grid tests load the cells, plan a rewrite from the chain as it stands
 * at that moment and write it under the file lock. A chain starts at the item's serial_first and
 * runs through next_for_item until 0; records count from 1, and record 1 is the header.
 */
#include "lib/data/serial_file.h"

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "formats/codec.h"
#include "formats/inserial.h"
#include "formats/inventor.h"
#include "lib/base/record_file.h"
#include "lib/base/run.h"
#include "lib/common.h"
#include "lib/toolkit_test_support.h"
#include "platform/test_names.h"
#include "platform/test_station.h"

namespace cvx {
namespace {

constexpr int kSerial = 11, kInventory = 4;

ContextBlock block() {
  ContextBlock cb = testing_support::filled_block();
  cb.data_drive = "F";
  cb.data_path = "\\";
  cb.division = "01";
  cb.file_wait_seconds = 60;
  return cb;
}

// INVENTOR with BOLT (record 2) and NUT (record 3) in division 01.
void write_items(TestStation& st, int32_t bolt_first = 0) {
  // The header is record 1, so BOLT becomes record 2 and NUT record 3, the numbers the tests pass
  // to the writers. With bolt_first 0 BOLT has no serial chain yet; the tests that also write
  // INSERIAL pass 2, its first record behind the header.
  InventoryHeader h = new_inventory_header("01", "910101");
  h.item_count = 2;
  ItemRecord bolt = new_item_record("BOLT", "01", "U", 0);
  bolt.serial_first = bolt_first;
  const ItemRecord nut = new_item_record("NUT", "01", "U", 0);
  write_host_file(st.data_file("INVENTOR.RND"), encode(h) + encode(bolt) + encode(nut));
}

// The last argument is the record number of the item's next movement, not an index into the list
// given to write_serial: the first list entry is record 2. A next of 0 ends the chain.
SerialLotRecord movement(const std::string& lot, const std::string& col, float q, int type, int32_t next) {
  SerialLotRecord s;
  s.product_code = "BOLT";
  s.division = "01";
  s.lot_label = lot;
  s.column_label = col;
  s.quantity = q;
  s.trans_type = static_cast<int16_t>(type);
  s.source_module = "IN";
  s.next_for_item = next;
  return s;
}

// INSERIAL with the records as 2.., the header's rest "KEEP".
void write_serial(TestStation& st, const std::vector<SerialLotRecord>& recs) {
  SerialLotHeader h;
  h.record_count = static_cast<int32_t>(recs.size());
  // These four characters land right behind the 4-byte count. Tests read them back there to see
  // that a writer which changes the count keeps the rest of the header.
  h.rest = "KEEP";
  std::string out = encode(h);
  for (const SerialLotRecord& r : recs) out += encode(r);
  write_host_file(st.data_file("INSERIAL.RND"), out);
}

// Record k starts at byte (k - 1) * 120, so record 3 starts at 240 and k = 1 would be the header.
// The file is read anew on each call, so the result shows what is stored now.
SerialLotRecord serial_at(TestStation& st, int k) {
  const std::string all = read_host_file(st.data_file("INSERIAL.RND"));
  return decode_serial_lot_record(all.substr(static_cast<size_t>(k - 1) * 120, 120));
}
int32_t serial_count(TestStation& st) {
  return codec::get_i32(read_host_file(st.data_file("INSERIAL.RND")), 0);
}
ItemRecord item_at(TestStation& st, int k) {
  return decode_item_record(read_host_file(st.data_file("INVENTOR.RND")).substr(static_cast<size_t>(k - 1) * 256, 256));
}
// (lot, quantity, type) along the item's chain.
std::vector<std::tuple<std::string, float, int>> chain_of(TestStation& st, int item) {
  std::vector<std::tuple<std::string, float, int>> out;
  // The limit of 100 entries ends the walk when a faulty writer has linked the chain into a loop;
  // the comparison then fails instead of the test hanging.
  for (int32_t k = item_at(st, item).serial_first; k != 0 && out.size() < 100;) {
    const SerialLotRecord s = serial_at(st, k);
    // Labels come back padded with blanks. An entirely blank label gives npos, and npos + 1 wraps
    // to 0, so it becomes an empty string.
    out.emplace_back(s.lot_label.substr(0, s.lot_label.find_last_not_of(' ') + 1), s.quantity, s.trans_type);
    k = s.next_for_item;
  }
  return out;
}

struct Files {
  Files(TestStation& st, ContextBlock& cb) : r(cb, st, "ZQTX") {
    r.files().open(kInventory, DataFileName(cb, "INVENTOR"), kItemRecordLength);
    OpenSerialFile(r, kSerial, SerialForm::Grid);
  }
  cvx::Run r;
};

// Carries no quantity: that comes with each entry, and its stored sign from the block's credit
// flag. The cost of 2 and the date serve as marks by which a test recognizes a record written from
// this sale.
SerialMovement sale() {
  SerialMovement m;
  m.movement_date = "910315";
  m.division = "01";
  m.price = 5;
  m.cost = 2;
  m.movement_type = 1;
  return m;
}

struct SignCase {
  const char* credit;
  float typed;
  float stored;
};
// GoogleTest finds this by argument-dependent lookup and prints the flag and the typed quantity in
// place of the raw bytes of the struct.
void PrintTo(const SignCase& c, std::ostream* os) { *os << c.credit << c.typed; }
class MovementSign : public ::testing::TestWithParam<SignCase> {};

// Starts with no INSERIAL contents and a serial_first of 0, so it also covers the first movement
// of all. The stored sign depends on the flag alone: without credit both 3 and -3 are stored as
// -3, with "CN" both as 3.
TEST_P(MovementSign, FollowsTheCreditFlag) {
  const SignCase& c = GetParam();
  TestStation st;
  write_items(st);
  ContextBlock cb = block();
  cb.credit_flag = c.credit;
  Files f(st, cb);
  ASSERT_TRUE(WriteSerialMovements(f.r, kSerial, kInventory, 2, sale(), {{"L1", "RED", c.typed, 0}}));
  EXPECT_FLOAT_EQ(serial_at(st, 2).quantity, c.stored);
  EXPECT_EQ(item_at(st, 2).serial_first, 2);  // the first movement heads the chain
  EXPECT_EQ(serial_count(st), 1);
  // A header the writer creates is blank behind its count.
  EXPECT_EQ(read_host_file(st.data_file("INSERIAL.RND")).substr(4, 116), std::string(116, ' '));
}

INSTANTIATE_TEST_SUITE_P(Signs, MovementSign,
                         ::testing::Values(SignCase{"", 3, -3}, SignCase{"CN", 3, 3}, SignCase{"CN", -3, 3},
                                           SignCase{"", -3, -3}),
                         [](const auto& i) { return testing_names::Name(i.index, i.param.credit, i.param.typed); });

// The chain is 2, 3, 4 with record 3 deleted. Of the four entries, the one with quantity 0 and the
// one with blank labels write nothing. L1's sale of 1 takes over record 3 and L2's sale of 2
// becomes record 5, so the count rises only from 3 to 4.
TEST(SerialMovements, ADeletedRecordIsReusedZeroCellsSkippedAndTheHeaderKept) {
  TestStation st;
  write_items(st, 2);
  write_serial(st, {movement("L1", "RED", 5, 10, 3), movement(kDeletedLotLabel, "", 0, 10, 4),
                    movement("L2", "RED", 5, 10, 0)});
  ContextBlock cb = block();
  Files f(st, cb);
  ASSERT_TRUE(WriteSerialMovements(f.r, kSerial, kInventory, 2, sale(),
                                   {{"L2", "RED", 2, 0}, {"L1", "RED", 0, 0}, {"", "", 4, 0}, {"L1", "RED", 1, 0}}));
  // L1 first (the entries' order), into the deleted record 3; L2 appended at the tail.
  EXPECT_EQ(serial_count(st), 4);
  using T = std::tuple<std::string, float, int>;
  EXPECT_EQ(chain_of(st, 2), (std::vector<T>{{"L1", 5, 10}, {"L1", -1, 1}, {"L2", 5, 10}, {"L2", -2, 1}}));
  EXPECT_EQ(read_host_file(st.data_file("INSERIAL.RND")).substr(4, 4), "KEEP");
  // Cost and date are those of sale(), which shows that record 3 itself was overwritten and not
  // merely skipped by the chain.
  EXPECT_EQ(serial_at(st, 3).cost, 2);
  EXPECT_EQ(serial_at(st, 3).movement_date, "910315");
}

TEST(SerialChain, ALinkOutOfTheFileOrBackIntoTheChainIsDamage) {
  // The file holds records 1 to 3. A link of 9 is past the end, 1 is the header, and 2 leads back
  // to the start of the chain.
  for (int32_t bad : {9, 1, 2}) {
    TestStation st;
    write_items(st, 2);
    write_serial(st, {movement("L1", "", 5, 10, 3), movement("L2", "", 5, 10, bad)});
    const std::string before = read_host_file(st.data_file("INSERIAL.RND"));
    ContextBlock cb = block();
    {
      Files f(st, cb);
      EXPECT_THROW(WriteSerialMovements(f.r, kSerial, kInventory, 2, sale(), {{"L1", "", 1, 0}}), ProgramEnd) << bad;
    }
    // Only the first 39 characters are compared, the part of the message shared by all three kinds
    // of bad link.
    EXPECT_EQ(st.trimmed_row(25).substr(0, 39), "INSERIAL.RND is damaged: the serial cha") << bad;
    // The damage has to be found before the first write, so the file must be the same byte for
    // byte.
    EXPECT_EQ(read_host_file(st.data_file("INSERIAL.RND")), before);
  }
}

// ---- The grid set-up's rewrite ----

struct SetUpFixture {
  TestStation st;
  ContextBlock cb = block();
  std::unique_ptr<Files> f;
  LoadedCells loaded;

  void load() {
    // As the set-up loads: every live record adds to its cell.
    f = std::make_unique<Files>(st, cb);
    for (const auto& [lot, q, type] : chain_of(st, 2)) {
      if (lot == kDeletedLotLabel) continue;
      LoadedCell& c = loaded[{GridLabel(lot, 16), GridLabel("", 16)}];
      // The total takes in movements of every type, while setup sums type 10 alone. With 10 set up
      // and 3 sold, the cell gets a total of 7 and a setup of 10.
      c.total += q;
      if (type == 10) c.setup += q;
    }
  }
  void write(const std::vector<ConfirmedCell>& cells) {
    // Held from the reading of the count to the last write, so that no other station can change
    // the chain between planning and writing.
    ScopedFileLock held(f->r, kSerial);
    int32_t count = 0;
    std::string header;
    // A failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_TRUE(SerialCountInStep(f->r, kSerial, &count, &header));
    const ItemRecord item = decode_item_record(f->r.files().read(kInventory, 2));
    // Walked now and not at load time, so the plan sees movements posted since, while the loaded
    // totals still show what the user saw.
    const std::vector<SerialLink> chain = WalkSerialChain(f->r, kSerial, item.serial_first, count, "BOLT");
    SetUpValues su;
    su.code = "BOLT";
    su.division = "01";
    su.date = "910315";
    const SerialPlan plan = PlanGridSetUp(count, header, chain, item.serial_first, su, loaded, cells);
    SerialSteps(f->r, kSerial, kInventory).write(plan, 2, PadRight("BOLT", 12) + "01");
  }
};

ConfirmedCell cell(const std::string& lot, double q) { return {GridLabel(lot, 16), GridLabel("", 16), q}; }

using T = std::tuple<std::string, float, int>;

// All five set-up records are in the chain and three cells are confirmed. The first three records
// are written again in place; the other two stay in the chain under the deleted label, so the
// count remains 5.
TEST(GridSetUp, ARewriteReusesTheSetUpRecordsAndMarksTheRest) {
  SetUpFixture s;
  write_items(s.st, 2);
  std::vector<SerialLotRecord> recs;
  // Entry k is record k + 2 and links to record k + 3; the fifth, record 6, ends the chain.
  for (int k = 0; k < 5; ++k) recs.push_back(movement("L" + std::to_string(k + 1), "", 1, 10, k < 4 ? k + 3 : 0));
  write_serial(s.st, recs);
  s.load();
  s.write({cell("L1", 1), cell("L2", 1), cell("L3", 1)});
  EXPECT_EQ(serial_count(s.st), 5);
  EXPECT_EQ(chain_of(s.st, 2), (std::vector<T>{{"L1", 1, 10}, {"L2", 1, 10}, {"L3", 1, 10},
                                               {kDeletedLotLabel, 1, 10}, {kDeletedLotLabel, 1, 10}}));
  EXPECT_EQ(read_host_file(s.st.data_file("INSERIAL.RND")).substr(4, 4), "KEEP");
}

// The rewrite must apply the user's change and not the absolute figure. The cell went from 7 to 8,
// so the set-up record grows by 1, from 10 to 11. With the sales of 3 and 2 that leaves 6, which
// is the confirmed 8 less the 2 sold meanwhile.
TEST(GridSetUp, AMovementPostedWhileTheGridIsOpenStaysCountedOnce) {
  SetUpFixture s;
  write_items(s.st, 2);
  // L1 set up with 10, 3 sold: the grid shows 7.
  write_serial(s.st, {movement("L1", "", 10, 10, 3), movement("L1", "", -3, 1, 0)});
  s.load();
  ASSERT_DOUBLE_EQ(s.loaded.begin()->second.total, 7);
  // Another 2 are sold at another station meanwhile.
  {
    // A block and a Run of its own play the second station on the same files; the scope ends them
    // before the first one writes.
    ContextBlock cb = block();
    Files other(s.st, cb);
    ASSERT_TRUE(WriteSerialMovements(other.r, kSerial, kInventory, 2, sale(), {{"L1", "", 2, 0}}));
  }
  // The user raises the cell to 8 (one found) and adds L2.
  s.write({cell("L1", 8), cell("L2", 4)});
  float sum = 0;
  for (const auto& [lot, q, type] : chain_of(s.st, 2))
    if (lot == "L1") sum += q;
  EXPECT_FLOAT_EQ(sum, 8 - 2);
  EXPECT_EQ(chain_of(s.st, 2), (std::vector<T>{{"L1", 11, 10}, {"L2", 4, 10}, {"L1", -3, 1}, {"L1", -2, 1}}));
}

// With no confirmed cells the set-up records leave the chain. If a sale exists, the item's chain
// then starts at that sale. If there is none, serial_first goes back to 0 and the old record stays
// in the file under the deleted label.
TEST(GridSetUp, AnEmptiedGridLeavesItsMovementsOrNothing) {
  {
    SetUpFixture s;
    write_items(s.st, 2);
    write_serial(s.st, {movement("L1", "", 10, 10, 3), movement("L1", "", -3, 1, 0)});
    s.load();
    s.write({});
    EXPECT_EQ(chain_of(s.st, 2), (std::vector<T>{{"L1", -3, 1}}));
  }
  {
    SetUpFixture s;
    write_items(s.st, 2);
    write_serial(s.st, {movement("L1", "", 10, 10, 3), movement("L2", "", 3, 10, 0)});
    s.load();
    s.write({});
    EXPECT_EQ(item_at(s.st, 2).serial_first, 0);
    EXPECT_EQ(serial_at(s.st, 2).lot_label, kDeletedLotLabel);
  }
}

// A label missing from the loaded cells was never shown to the user, so its absence from the
// confirmed cells does not mean it was emptied. FAR keeps its 6, while L1 goes from 1 to 2.
TEST(GridSetUp, SetUpRecordsOfLabelsNotLoadedStay) {
  SetUpFixture s;
  write_items(s.st, 2);
  write_serial(s.st, {movement("L1", "", 1, 10, 3), movement("FAR", "", 6, 10, 0)});
  s.load();
  s.loaded.erase({GridLabel("FAR", 16), GridLabel("", 16)});  // beyond the grid's size when loaded
  s.write({cell("L1", 2)});
  EXPECT_EQ(chain_of(s.st, 2), (std::vector<T>{{"L1", 2, 10}, {"FAR", 6, 10}}));
}

// A rewrite stopped at each of its writes is finished by the next writer of INSERIAL.
TEST(GridSetUp, ARewriteStoppedAtAnyWriteIsFinishedByTheNextWriter) {
  // The old grid: L1 and L2 set up with 1 each and one L1 sold, 1 in all.
  auto prepare = [](TestStation& st) {
    write_items(st, 2);
    write_serial(st, {movement("L1", "", 1, 10, 3), movement("L2", "", 1, 10, 4), movement("L1", "", -1, 1, 0)});
  };
  auto rewrite = [](TestStation& st) {
    ContextBlock cb = block();
    Files f(st, cb);
    LoadedCells loaded;
    // The loaded cells are given by hand: L1 has 1 set up but shows 0 after its sale, L2 shows its
    // 1.
    loaded[{GridLabel("L1", 16), GridLabel("", 16)}] = {1, 0};
    loaded[{GridLabel("L2", 16), GridLabel("", 16)}] = {1, 1};
    ScopedFileLock held(f.r, kSerial);
    int32_t count = 0;
    std::string header;
    SerialCountInStep(f.r, kSerial, &count, &header);
    const ItemRecord item = decode_item_record(f.r.files().read(kInventory, 2));
    const auto chain = WalkSerialChain(f.r, kSerial, item.serial_first, count, "BOLT");
    SetUpValues su;
    su.code = "BOLT";
    su.division = "01";
    const SerialPlan plan = PlanGridSetUp(count, header, chain, item.serial_first, su, loaded,
                                          {cell("L9", 5), cell("L1", 3), cell("L7", 2), cell("L8", 1)});
    SerialSteps(f.r, kSerial, kInventory).write(plan, 2, PadRight("BOLT", 12) + "01");
  };
  int writes = 0;
  {
    FaultStation st;
    prepare(st);
    // An undisturbed run counts the writes of the rewrite alone, leaving out those of prepare().
    // That number is the range of stopping points tried below.
    const int before = st.fault.writes();
    rewrite(st);
    writes = st.fault.writes() - before;
  }
  // Guards the loop below, which would pass without testing anything if no writes were counted.
  ASSERT_GT(writes, 4);
  for (int k = 1; k <= writes; ++k) {
    TestStation st;
    prepare(st);
    // The exit code shows that the child really stopped at the fault and did not run to its end.
    // Each k starts from newly prepared files.
    ASSERT_EQ(RunStoppedBeforeWrite(st, k, [&](FaultStation& child) { rewrite(child); }), FaultFileSystem::kStopExitCode) << k;
    // The next writer finishes the step, then writes its own.
    {
      ContextBlock cb = block();
      Files f(st, cb);
      // The sale is booked on NUT, record 3, so that BOLT's chain shows only the outcome of the
      // interrupted rewrite.
      ASSERT_TRUE(WriteSerialMovements(f.r, kSerial, kInventory, 3, sale(), {{"N1", "", 1, 0}})) << k;
    }
    const auto chain = chain_of(st, 2);
    // The two sums tell the grids apart: the old one adds up to 1 + 1 - 1 = 1, the new one to 5 +
    // 4 + 2 + 1 - 1 = 11, with 4 - 1 = 3 of it in L1.
    float l1 = 0, all = 0;
    for (const auto& [lot, q, type] : chain) {
      if (lot == kDeletedLotLabel) continue;
      all += q;
      if (lot == "L1") l1 += q;
    }
    // Either the old grid (a stop before the step was kept) or the new one, never a mix.
    const bool old_grid = all == 1;
    // New: L9 5, L1 1 + (3 - 0) = 4, L7 2, L8 1, then L1's sale of 1.
    EXPECT_TRUE(old_grid || (all == 11 && l1 == 3)) << k << " all " << all;
    // The file must be exactly the header and the counted records, with no stray record left
    // behind by the stopped run.
    EXPECT_EQ(read_host_file(st.data_file("INSERIAL.RND")).size(), static_cast<size_t>(serial_count(st) + 1) * 120) << k;
  }
}

}  // namespace
}  // namespace cvx
