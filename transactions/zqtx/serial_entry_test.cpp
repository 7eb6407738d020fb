// Serial and lot quantities in stock entry: the line's grid, its work-file cells and their
// movements posted with the line.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <dirent.h>

#include "formats/inserial.h"
#include "lib/base/record_file.h"
#include "lib/base/run.h"
#include "lib/common.h"
#include "lib/data/serial_file.h"
#include "lib/frame/host.h"
#include "transactions/zqtx/line_journal.h"
#include "transactions/zqtx/line_serials.h"
#include "transactions/zqtx/posting.h"
#include "transactions/zqtx/test_support.h"

namespace cvx::zqtx {
namespace {

using namespace zqtx_test;

// Checks how lot and serial quantities travel from the grid into work cells and from there into
// INSERIAL records linked along the item's chain, which starts at its serial_first. Some tests
// type a script at a station and read the files back; others put cells straight into the work file
// and call SaveTransaction, so entry and posting can fail apart. The last tests stop a save before
// each of its writes, or let two processes sell the same item, and then hold INVENTOR's quantity
// against the sum of the chain.
constexpr int kSerial = 11, kWork = 12;

// next is the INSERIAL record number of the item's following movement, and 0 ends the chain.
// Product and division are fixed, so these records suit BOLT in division 01 alone.
SerialLotRecord rec_of(const std::string& lot, const std::string& col, float q, int type, int32_t next,
                       const std::string& source = "IN") {
  SerialLotRecord s;
  s.product_code = "BOLT";
  s.division = "01";
  s.lot_label = lot;
  s.column_label = col;
  s.quantity = q;
  s.trans_type = static_cast<int16_t>(type);
  s.source_module = source;
  s.next_for_item = next;
  return s;
}

// The header is record 1 and is left out of its own count, so the first element of recs becomes
// record 2. Links must be numbered to match: with L1 and L2 given, L1 names 3 as its next and L2
// names 0.
void write_serial(TestStation& st, const std::vector<SerialLotRecord>& recs) {
  SerialLotHeader h;
  h.record_count = static_cast<int32_t>(recs.size());
  std::string out = encode(h);
  for (const SerialLotRecord& r : recs) out += encode(r);
  write_host_file(st.data_file("INSERIAL.RND"), out);
}

SerialLotRecord serial_at(TestStation& st, int k) {
  return decode_serial_lot_record(record_of(st, "INSERIAL.RND", 120, k));
}

// The grid switch on with the header's grid size; BOLT's chain from record 2.
void grid_on(TestStation& st, int rows, int columns, int32_t bolt_first) {
  // Patches the file that write_items built, so a later write_items would lose these settings.
  // Offset 256 + 250 lies in record 2, the first item written, so BOLT must head the item list.
  std::string inv = read_host_file(st.data_file("INVENTOR.RND"));
  inv[12] = 'Y';
  codec::put_i16(inv, 13, static_cast<int16_t>(rows));
  codec::put_i16(inv, 15, static_cast<int16_t>(columns));
  codec::put_i32(inv, 256 + 250, bolt_first);
  write_host_file(st.data_file("INVENTOR.RND"), inv);
}

// (lot, column, quantity, type) along BOLT's chain.
using Move = std::tuple<std::string, std::string, float, int>;
std::vector<Move> chain_of(TestStation& st, int item = 2) {
  std::vector<Move> out;
  // A label of blanks alone comes out empty: find_last_not_of gives npos, and adding 1 wraps it to
  // 0.
  auto t = [](const std::string& s) { return s.substr(0, s.find_last_not_of(' ') + 1); };
  // The size limit ends the walk if a damaged chain runs in a circle, so the test fails on the
  // comparison instead of hanging.
  for (int32_t k = item_at(st, item).serial_first; k != 0 && out.size() < 100000;) {
    const SerialLotRecord s = serial_at(st, k);
    out.emplace_back(t(s.lot_label), t(s.column_label), s.quantity, s.trans_type);
    k = s.next_for_item;
  }
  return out;
}

// Each test starts with BOLT as record 2 (100 in stock, cost 1, list price 12.5) and NUT as record
// 3. INSERIAL is not written here; tests that need opening movements call write_serial themselves.
struct SerialEntryTest : ::testing::Test {
  TestStation st;
  ContextBlock cb = block();
  void SetUp() override {
    write_sysparam(st, {{"01", "Head Office"}, {"02", "Warehouse"}});
    write_items(st, {{"BOLT", "01", 100, 1.0, 0, 0, "EA", 12.5, 1}, {"NUT", "01", 50, 0.5, 0, 0, "EA", 1, 1}});
  }
  bool screen_has(const std::string& text) const { return st.dump().find(text) != std::string::npos; }
};

TEST_F(SerialEntryTest, ALotGridGivesTheQuantityAndIsPostedWithTheLine) {
  grid_on(st, 3, 1, 2);
  write_serial(st, {rec_of("L1", "", 10, 10, 3), rec_of("L2", "", 5, 10, 0)});
  // Sales: BOLT's grid opens at the quantity; 2 of L1, 1 of L2; the second line of BOLT is refused.
  st.type("1BOLT{Enter}2{Enter}1{Enter}{F10}{Enter}{Enter}");
  st.type("BOLT{Enter}");
  // The script ends while the program still wants a key, which surfaces as ScriptExhausted and
  // leaves the screen as it stood for the two checks below.
  EXPECT_THROW(run_program(st, cb, "ZQTX"), ScriptExhausted);
  EXPECT_TRUE(screen_has("This item is on line 1 already. Please change that line.")) << st.dump();
  EXPECT_TRUE(screen_has("    3 ")) << st.dump();

  // A second station over the same data, so what it posts is read back through st.
  TestStation again(st, 0);
  again.type("1BOLT{Enter}2{Enter}1{Enter}{F10}{Enter}{Enter}BOLT{Enter}{Enter}{Esc}{Esc}yy{Esc}");
  const RunResult res = run_program(again, cb, "ZQTX");
  EXPECT_EQ(res.target, "MENU");
  EXPECT_FLOAT_EQ(item_at(st, 2).qty_1, 97);
  // Sales join the end of the chain as negative quantities of type 1, and 100 - 2 - 1 gives the 97
  // above. One set of movements is expected, so the run that broke off must have posted none.
  EXPECT_EQ(chain_of(st), (std::vector<Move>{{"L1", "", 10, 10}, {"L2", "", 5, 10}, {"L1", "", -2, 1}, {"L2", "", -1, 1}}));
  // Record 4 is the first new movement, after the header and the two opening records. It carries
  // BOLT's list price and cost.
  EXPECT_DOUBLE_EQ(serial_at(st, 4).price, 12.5);
  EXPECT_DOUBLE_EQ(serial_at(st, 4).cost, 1);
  // The work file is gone.
  DIR* d = opendir(st.data_dir().c_str());
  while (dirent* e = d ? readdir(d) : nullptr) EXPECT_EQ(std::string(e->d_name).find(".NEW"), std::string::npos) << e->d_name;
  if (d) closedir(d);
}

// Opens the files a grid or a save needs without running the whole program, under the same file
// numbers that RunProgram uses. work lives as long as the object, so a second enter finds the
// cells left by the first.
struct Work {
  Work(TestStation& st, ContextBlock& cb) : r(cb, st, "ZQTX") {
    r.files().open(4, DataFileName(cb, "INVENTOR"), kItemRecordLength);
    r.files().open(2, DataFileName(cb, "INDEX"), kIndexRecordLength);
    OpenSerialFile(r, kSerial, SerialForm::Grid);
    OpenSerialWork(r, kWork);
  }
  cvx::Run r;
  SerialWork work{kWork, 0};
  GridCells labels;
  double total = 0;
  // The keys are queued before the call because EnterLineSerials reads them as it runs. It fills
  // total and labels, which the tests inspect afterwards; first is the chain's starting record,
  // passed directly instead of being read from the item.
  bool enter(TestStation& st, const std::string& mode, int rows, int cols, int32_t first, const std::string& keys) {
    LineSerialsIn in;
    in.mode = mode;
    in.code = "BOLT";
    in.serial_file = kSerial;
    in.serial_first = first;
    in.rows = rows;
    in.columns = cols;
    in.prompt = "Enter quantity sold.";
    st.type(keys);
    return EnterLineSerials(r, in, work, &total, labels);
  }
  // Joins each cell as lot/column with padding cut off, so a serial number without a column reads
  // "S1/".
  std::vector<std::pair<std::string, float>> entries() {
    std::vector<std::pair<std::string, float>> out;
    for (const SerialEntry& e : WorkEntriesOf(r, work, "BOLT"))
      out.emplace_back(e.lot_label.substr(0, e.lot_label.find_last_not_of(' ') + 1) + "/" +
                           e.column_label.substr(0, e.column_label.find_last_not_of(' ') + 1),
                       e.quantity);
    return out;
  }
};

TEST_F(SerialEntryTest, TheLotGridOffersTheReceiptsAndSetUpsAndShowsTheCellsTypedBefore) {
  // Records 2 to 4 supply the grid. The sale of L3, the receipt of L4 whose source is not IN and
  // the deleted lot must add neither a row nor a column, which the blank labels below confirm.
  write_serial(st, {rec_of("L1", "RED", 4, 3, 3), rec_of("L2", "RED", 4, 3, 4), rec_of("L2", "BLUE", 4, 10, 5),
                    rec_of("L3", "RED", -1, 1, 6), rec_of("L4", "GREEN", 4, 3, 7, "IV"),
                    rec_of(kDeletedLotLabel, "RED", 4, 3, 0)});
  Work w(st, cb);
  ASSERT_TRUE(w.enter(st, "A", 10, 5, 2, "{F10}"));
  EXPECT_EQ(w.labels[1][0].substr(0, 2), "L1");
  EXPECT_EQ(w.labels[2][0].substr(0, 2), "L2");
  EXPECT_EQ(w.labels[3][0].find_first_not_of(' '), std::string::npos);
  EXPECT_EQ(w.labels[0][1].substr(0, 3), "RED");
  EXPECT_EQ(w.labels[0][2].substr(0, 4), "BLUE");
  EXPECT_EQ(w.labels[0][3].find_first_not_of(' '), std::string::npos);
  EXPECT_EQ(w.labels[1][2].find_first_not_of(' '), std::string::npos);  // L1/BLUE: no such cell
  EXPECT_EQ(w.total, 0);
  // Every cell is kept, zero ones too.
  EXPECT_EQ(w.entries(), (std::vector<std::pair<std::string, float>>{{"L1/RED", 0}, {"L1/BLUE", 0}, {"L2/RED", 0}, {"L2/BLUE", 0}}));

  // Entered again: the quantities typed the first time.
  ASSERT_TRUE(w.enter(st, "A", 10, 5, 2, "{Right}3{F10}"));
  ASSERT_TRUE(w.enter(st, "A", 10, 5, 2, "{F10}"));
  EXPECT_EQ(w.labels[1][2].substr(w.labels[1][2].find_first_not_of(' ')), "3");
  EXPECT_EQ(w.total, 3);
  // Still 2 lots by 2 columns after three passes: cells entered again are rewritten in place, not
  // added.
  EXPECT_EQ(w.work.count, 4);
}

TEST_F(SerialEntryTest, TheSerialListDropsZeroRowsAndARenamedNumberIsNotPosted) {
  Work w(st, cb);
  ASSERT_TRUE(w.enter(st, "N", 1024, 1, 0, "S1{Enter}1{Enter}S2{Enter}1{Enter}S3{Enter}0{F10}"));
  EXPECT_EQ(w.total, 2);
  // S3 (zero) is not offered again; S2 becomes S9.
  ASSERT_TRUE(w.enter(st, "N", 1024, 1, 0, "{Down}{Tab}S9{F10}"));
  EXPECT_EQ(w.labels[3][0].find_first_not_of(' '), std::string::npos);
  EXPECT_EQ(w.total, 2);
  // The old name S2 stays in the work file at zero while its 1 moves to S9, so the total remains
  // 2.
  EXPECT_EQ(w.entries(), (std::vector<std::pair<std::string, float>>{{"S1/", 1}, {"S2/", 0}, {"S3/", 0}, {"S9/", 1}}));
}

// ---- Posting ----

TransactionLine line_of(const std::string& code, float qty, int16_t record) {
  TransactionLine l;
  l.product_code = PadRight(code, 12);
  l.quantity = qty;
  l.unit = "EA";
  l.price = 2;
  l.extension = qty * 2;
  l.record = record;
  return l;
}

// work_count tells the save how many work records to look through, so it has to match the number
// of cells given to put_work.
PostingSetup serial_setup(const ContextBlock& cb, int32_t work_count) {
  PostingSetup ps = posting_setup(cb);
  ps.serial = true;
  ps.serial_file = kSerial;
  ps.work_file = kWork;
  ps.work_count = work_count;
  return ps;
}

// The work file has no header: cells start at record 1, unlike INSERIAL.
void put_work(cvx::Run& r, const std::vector<SerialWorkRecord>& cells) {
  int k = 0;
  for (const SerialWorkRecord& c : cells) r.files().write(kWork, ++k, EncodeSerialWork(c));
}

// BOLT's cells add up to 3, the quantity of the lines posted with them. NUT's cell is there to
// show that a line takes only the cells of its own product.
const std::vector<SerialWorkRecord> kCells = {{"BOLT", "L1", "", 2, 0}, {"BOLT", "L2", "", 1, 0}, {"NUT", "N1", "", 4, 0}};

TEST_F(SerialEntryTest, AReceiptStoresItsCellsPositiveAndATransferOnBothSides) {
  write_sysparam(st, {{"01", "Head Office"}, {"02", "Warehouse"}});
  write_items(st, {{"BOLT", "01", 100, 1.0, 0, 0, "EA", 12.5, 1}, {"BOLT", "02", 0, 1.0, 0, 0, "EA", 12.5, 1}});
  Work w(st, cb);
  put_work(w.r, kCells);
  SaveTransaction(w.r, serial_setup(cb, 3), kReceiveStock, {line_of("BOLT", 3, 2)});
  EXPECT_EQ(chain_of(st), (std::vector<Move>{{"L1", "", 2, 3}, {"L2", "", 1, 3}}));
  // A receipt has no selling price, and the line's price of 2 becomes the movement's cost.
  EXPECT_DOUBLE_EQ(serial_at(st, 2).price, 0);
  EXPECT_DOUBLE_EQ(serial_at(st, 2).cost, 2);

  TransactionLine t = line_of("BOLT", 3, 2);
  // For a transfer the unit field carries the receiving division, here BOLT's record 3 in division
  // 02.
  t.unit = "02";
  SaveTransaction(w.r, serial_setup(cb, 3), kTransferStock, {t});
  EXPECT_EQ(chain_of(st, 2), (std::vector<Move>{{"L1", "", 2, 3}, {"L2", "", 1, 3}, {"L1", "", -2, 6}, {"L2", "", -1, 6}}));
  EXPECT_EQ(chain_of(st, 3), (std::vector<Move>{{"L1", "", 2, 6}, {"L2", "", 1, 6}}));
  EXPECT_EQ(w.r.cb.credit_flag, "");  // put back after the call
}

// Movements in BOLT's chain equal its stock moved, and INSERIAL's count its records.
void check_serial_invariants(TestStation& st, int lines_possible) {
  const std::string all = read_host_file(st.data_file("INSERIAL.RND"));
  const int32_t count = all.empty() ? 0 : codec::get_i32(all, 0);
  EXPECT_EQ(all.size(), all.empty() ? 0u : static_cast<size_t>(count + 1) * 120);
  float moved = 0;
  std::set<int32_t> seen;
  for (int32_t k = item_at(st, 2).serial_first; k != 0;) {
    // Stops at a record met twice, since a circular chain would otherwise never end.
    ASSERT_TRUE(seen.insert(k).second) << "record " << k << " twice";
    moved += serial_at(st, k).quantity;
    k = serial_at(st, k).next_for_item;
  }
  EXPECT_EQ(static_cast<int32_t>(seen.size()), count);
  EXPECT_FLOAT_EQ(item_at(st, 2).qty_1 - 100, moved);
  EXPECT_LE(-moved, 3.0f * static_cast<float>(lines_possible));
}

TEST_F(SerialEntryTest, ALineStoppedAtAnyWriteIsFinishedWithItsSerialMovements) {
  const std::vector<TransactionLine> lines = {line_of("BOLT", 3, 2), line_of("BOLT", 3, 2)};
  // Opening the files and filling the work file belong to the counted run, so the stops also fall
  // before those writes.
  auto post = [&](TestStation& on) {
    ContextBlock b = block();
    Work w(on, b);
    put_work(w.r, kCells);
    SaveTransaction(w.r, serial_setup(b, 3), kSales, lines);
  };
  int writes = 0;
  {
    FaultStation fs;
    write_sysparam(fs, {{"01", "Head Office"}});
    write_items(fs, {{"BOLT", "01", 100, 1.0, 0, 0, "EA", 12.5, 1}, {"NUT", "01", 50, 0.5, 0, 0, "EA", 1, 1}});
    const int before = fs.fault.writes();
    post(fs);
    writes = fs.fault.writes() - before;
    check_serial_invariants(fs, 2);
  }
  // Guards against a loop that would pass because it had next to nothing to stop.
  ASSERT_GT(writes, 10);
  for (int k = 1; k <= writes; ++k) {
    TestStation one;
    write_sysparam(one, {{"01", "Head Office"}});
    write_items(one, {{"BOLT", "01", 100, 1.0, 0, 0, "EA", 12.5, 1}, {"NUT", "01", 50, 0.5, 0, 0, "EA", 1, 1}});
    ASSERT_EQ(RunStoppedBeforeWrite(one, k, [&](FaultStation& child) { post(child); }), FaultFileSystem::kStopExitCode) << k;
    {
      TestStation other(one, 0);
      ContextBlock b = block();
      cvx::Run r(b, other, "ZQTX");
      r.files().open(4, DataFileName(b, "INVENTOR"), kItemRecordLength);
      // Building the journal is what finishes the lines left in hand, and INVENTOR is opened first
      // for it. Afterwards none, one or both lines may be posted, but none by halves.
      LineJournal journal(r, RecoveryFiles{});
    }
    check_serial_invariants(one, 2);
    // An ASSERT inside the helper leaves only the helper, so the loop checks for failure itself
    // and names the write that caused it.
    if (::testing::Test::HasFailure()) FAIL() << "stopped before write " << k;
  }
}

TEST_F(SerialEntryTest, TwoStationsPostingToOneItemAtOnceKeepEveryMovementOnce) {
  constexpr int kEach = 200;
  std::vector<pid_t> kids;
  for (int s = 0; s < 2; ++s) {
    const pid_t pid = fork();
    if (pid == 0) {
      int rc = 0;
      try {
        TestStation mine(st, 0);
        ContextBlock b = block();
        b.work_tag = "0101";  // the same tag at both: the second takes another
        Work w(mine, b);
        put_work(w.r, {{"BOLT", s == 0 ? "A" : "B", "", 1, 0}});
        // Each sale takes 1 from the single work cell, which is used again for every save. A
        // failure is kept in rc because an expectation failing in the child would not reach the
        // parent's test result.
        for (int i = 0; i < kEach; ++i)
          if (SaveTransaction(w.r, serial_setup(b, 1), kSales, {line_of("BOLT", 1, 2)}).posted != 1) rc = 2;
      } catch (...) {
        rc = 3;
      }
      // Leaves at once, so the child neither runs on into the parent's checks nor destroys its
      // copy of st.
      _exit(rc);
    }
    kids.push_back(pid);
  }
  for (pid_t pid : kids) {
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
  // 400 sales of 1 take the stock from 100 to -300, and the chain must hold 400 records that sum
  // to -400.
  check_serial_invariants(st, 2 * kEach);
  int a = 0, b = 0;
  for (const Move& m : chain_of(st)) (std::get<0>(m) == "A" ? a : b) += 1;
  EXPECT_EQ(a, kEach);
  EXPECT_EQ(b, kEach);
}

}  // namespace
}  // namespace cvx::zqtx
