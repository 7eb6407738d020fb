// A save stopped at each of its writes, then ZQTX started again; damaged counts and pointers
// refused before the first write; a full file system during a save.
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <set>

#include "lib/base/record_file.h"
#include "lib/base/run.h"
#include "lib/common.h"
#include "transactions/zqtx/line_journal.h"
#include "transactions/zqtx/posting.h"
#include "transactions/zqtx/test_support.h"

namespace cvx::zqtx {
namespace {

using namespace zqtx_test;

constexpr float kOpening = 100;

// BOLT and NUT in division 01, BOLT also in 02; NUT already has a history record and a sales
// record of the year, so that lines append, link behind a tail and add to a record in place.
void write_data(TestStation& st) {
  write_items(st, {{"BOLT", "01", kOpening, 1.0, 0, 0, "EA", 12.5, 1},
                   {"BOLT", "02", kOpening, 1.0, 0, 0, "EA", 12.5, 1},
                   {"NUT", "01", kOpening, 0.5, 0, 0, "EA", 1, 1}});
  ItemTransactionRecord h;
  h.product_code = "NUT";
  h.division = "01";
  h.trans_type = 3;
  h.source_module = "IN";
  h.quantity = 1;
  write_host_file(st.data_file("INBKET.RND"), encode(HistoryHeader{1, std::string(196, ' ')}) + encode(h));
  SalesHistoryRecord s;
  s.product_code = "NUT";
  s.division = "01";
  s.reserved_tail = "  ";
  s.units_sold[2] = 4;
  write_host_file(st.data_file("INSALE91.RND"), encode(SalesHeader{1, std::string(398, ' ')}) + encode(s));
  std::string inv = read_host_file(st.data_file("INVENTOR.RND"));
  codec::put_i16(inv, 3 * 256 + 225, 2);  // NUT: sales_rec_year2
  codec::put_i32(inv, 3 * 256 + 242, 2);
  codec::put_i32(inv, 3 * 256 + 246, 2);
  write_host_file(st.data_file("INVENTOR.RND"), inv);
}

TransactionLine line_of(const std::string& code, float qty, int16_t record, const std::string& unit = "EA") {
  TransactionLine l;
  l.product_code = PadRight(code, 12);
  l.quantity = qty;
  l.unit = unit;
  l.price = 2;
  l.extension = qty * 2;
  l.record = record;
  return l;
}

struct Save {
  int type;
  std::vector<TransactionLine> lines;
};
const Save kSales3{kSales, {line_of("BOLT", 5, 2), line_of("NUT", 2, 4), line_of("BOLT", 1, 2)}};
const Save kTransfer3{kTransferStock, {line_of("BOLT", 5, 2, "02"), line_of("BOLT", 3, 2, "02"), line_of("BOLT", 1, 2, "02")}};

struct Opened {
  Opened(TestStation& st, ContextBlock& cb) : r(cb, st, "ZQTX") {
    r.files().open(2, DataFileName(cb, "INDEX"), kIndexRecordLength);
    r.files().open(4, DataFileName(cb, "INVENTOR"), kItemRecordLength);
  }
  cvx::Run r;
};

// The save on a station whose file system stops the process before its k-th write (0: never);
// the child's exit status.
int save_in_child(const TestStation& data, const Save& save, int k) {
  const pid_t pid = fork();
  if (pid == 0) {
    int rc = 0;
    try {
      FaultStation st(data);
      ContextBlock cb = block();
      Opened o(st, cb);
      st.fault.stop_before_write(k);
      SaveTransaction(o.r, posting_setup(cb), save.type, save.lines);
    } catch (...) {
      rc = 3;
    }
    _exit(rc);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int writes_of(const Save& save) {
  FaultStation st;
  write_data(st);
  ContextBlock cb = block();
  Opened o(st, cb);
  const int before = st.fault.writes();
  SaveTransaction(o.r, posting_setup(cb), save.type, save.lines);
  return st.fault.writes() - before;
}

// The effect of the first n lines of the save: on hand and history quantities per item record.
std::map<int, double> moved_by(const Save& save, int n) {
  std::map<int, double> m;
  for (int i = 0; i < n; ++i) {
    const TransactionLine& l = save.lines[static_cast<size_t>(i)];
    if (save.type == kTransferStock) {
      m[2] -= l.quantity;
      m[3] += l.quantity;
    } else {
      m[l.record] -= l.quantity;
    }
  }
  return m;
}

// The files' counts match their records, every history record is in exactly one chain whose
// last pointer is its end, and each item's on hand moved by its chain's quantities. Returns how
// many lines the files show posted (-1 when no prefix of the save matches).
int check_invariants(TestStation& st, const Save& save) {
  const int32_t hc = history_count(st);
  EXPECT_EQ(read_host_file(st.data_file("INBKET.RND")).size(), static_cast<size_t>(hc + 1) * kHistoryRecordLength);
  const int16_t sc = sales_count(st, "91");
  EXPECT_EQ(read_host_file(st.data_file("INSALE91.RND")).size(), static_cast<size_t>(sc + 1) * kSalesRecordLength);
  std::set<int32_t> seen;
  std::map<int, double> chain_moves;
  for (int rec = 2; rec <= 4; ++rec) {
    const ItemRecord item = item_at(st, rec);
    const std::vector<int32_t> chain = item_chain(st, item);
    if (!chain.empty()) {
      EXPECT_EQ(chain.back(), item.history_last) << rec;
      EXPECT_EQ(chain.front(), item.history_first) << rec;
    }
    for (int32_t k : chain) {
      EXPECT_TRUE(seen.insert(k).second) << "record " << k << " twice";
      if (k > 2) chain_moves[rec] += history_at(st, k).quantity;  // record 2 is NUT's opening
    }
    EXPECT_NEAR(item.qty_1 + item.qty_2 - kOpening, chain_moves[rec], 1e-4) << rec;
  }
  EXPECT_EQ(seen.size(), static_cast<size_t>(hc));
  for (int n = 0; n <= static_cast<int>(save.lines.size()); ++n) {
    std::map<int, double> want = moved_by(save, n);
    bool same = true;
    for (int rec = 2; rec <= 4; ++rec) same = same && std::abs(want[rec] - chain_moves[rec]) < 1e-4;
    if (same) return n;
  }
  return -1;
}

struct StopCase {
  const char* name;
  const Save* save;
};

void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

class StoppedSave : public ::testing::TestWithParam<StopCase> {};

TEST_P(StoppedSave, EveryStopIsFinishedOrToldAtTheNextStart) {
  const Save& save = *GetParam().save;
  const int writes = writes_of(save);
  ASSERT_GT(writes, 6);
  for (int k = 1; k <= writes + 1; ++k) {
    TestStation st;
    write_data(st);
    const int rc = save_in_child(st, save, k);
    ASSERT_EQ(rc, k <= writes ? FaultFileSystem::kStopExitCode : 0) << "k=" << k;

    // ZQTX starts again on another station: the line file of the stopped one is unlocked.
    TestStation other(st, 0);
    ContextBlock cb = block();
    std::vector<std::string> notes;
    {
      Opened o(other, cb);
      LineJournal journal(o.r, RecoveryFiles{});
      notes = journal.notes();
    }
    const int posted = check_invariants(st, save);
    ASSERT_GE(posted, 0) << "k=" << k << ": a line is half posted";
    const int n = static_cast<int>(save.lines.size());
    if (posted < n && k > 1) {
      // The lines that are not posted are named (a stop before the save's first write leaves
      // nothing to tell).
      EXPECT_FALSE(notes.empty()) << "k=" << k;
      bool named = false;
      for (const std::string& t : notes) named = named || t.find(std::to_string(posted + 1)) != std::string::npos;
      EXPECT_TRUE(named) << "k=" << k << ": " << (notes.empty() ? "" : notes[0]);
    }
    // Nothing is left in hand: a second start has nothing to say, and a new save posts.
    {
      Opened o(other, cb);
      EXPECT_TRUE(LineJournal(o.r, RecoveryFiles{}).notes().empty()) << "k=" << k;
      EXPECT_EQ(SaveTransaction(o.r, posting_setup(cb), kSales, {line_of("NUT", 1, 4)}).posted, 1) << "k=" << k;
    }
    check_invariants(st, save);
  }
}

INSTANTIATE_TEST_SUITE_P(ThreeLines, StoppedSave,
                         ::testing::Values(StopCase{"Sales", &kSales3}, StopCase{"Transfers", &kTransfer3}),
                         [](const ::testing::TestParamInfo<StopCase>& i) { return std::string(i.param.name); });

TEST(StoppedSave, ALineChangedByAnotherStationSinceIsLeftAndTold) {
  TestStation st;
  write_data(st);
  // Stop just after the item (the line file, the two headers, the item).
  ASSERT_EQ(save_in_child(st, {kSales, {line_of("BOLT", 5, 2)}}, 5), FaultFileSystem::kStopExitCode);
  ASSERT_FLOAT_EQ(item_at(st, 2).qty_1, kOpening - 5);
  // Someone sets BOLT's stock meanwhile.
  std::string inv = read_host_file(st.data_file("INVENTOR.RND"));
  codec::put_f32(inv, 256 + 187, 77);
  write_host_file(st.data_file("INVENTOR.RND"), inv);

  TestStation other(st, 0);
  ContextBlock cb = block();
  Opened o(other, cb);
  LineJournal journal(o.r, RecoveryFiles{});
  ASSERT_EQ(journal.notes().size(), 1u);
  EXPECT_EQ(journal.notes()[0], "Line 1 of 1 (BOLT 01) was interrupted and changed since; not posted: stock.");
  EXPECT_FLOAT_EQ(item_at(st, 2).qty_1, 77);
  // The records the headers had counted are there, so the files can be used again.
  EXPECT_EQ(read_host_file(st.data_file("INBKET.RND")).size(), 3u * kHistoryRecordLength);
}

// ---- Damaged headers and pointers ----

std::map<std::string, std::string> data_files(const TestStation& st) {
  std::map<std::string, std::string> out;
  DIR* d = opendir(st.data_dir().c_str());
  while (dirent* e = d ? readdir(d) : nullptr) {
    const std::string name = e->d_name;
    if (name == "." || name == ".." || name.rfind("ZQTXLN", 0) == 0) continue;
    out[name] = read_host_file(st.data_dir() + "/" + name);
  }
  if (d) closedir(d);
  return out;
}

void patch(TestStation& st, const std::string& file, size_t off, int width, int64_t v) {
  std::string bytes = read_host_file(st.data_file(file));
  if (width == 2) codec::put_i16(bytes, off, static_cast<int16_t>(v));
  else codec::put_i32(bytes, off, static_cast<int32_t>(v));
  write_host_file(st.data_file(file), bytes);
}

struct DamageCase {
  const char* name;
  const char* file;
  size_t offset;
  int width;
  int64_t value;
  const char* message;  // row 25 begins with it
  bool via_index = false;  // the line's record number is stale, so INDEX is searched
};

void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

class DamagedFile : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamagedFile, IsNamedBeforeAnythingIsWritten) {
  const DamageCase& c = GetParam();
  TestStation st;
  write_data(st);
  patch(st, c.file, c.offset, c.width, c.value);
  const auto before = data_files(st);
  ContextBlock cb = block();
  {
    Opened o(st, cb);
    const TransactionLine l = c.via_index ? line_of("BOLT", 1, 3) : line_of("NUT", 1, 4);
    EXPECT_THROW(SaveTransaction(o.r, posting_setup(cb), kSales, {l}), ProgramEnd);
  }
  EXPECT_EQ(st.trimmed_row(25).substr(0, std::string(c.message).size()), c.message) << st.row(25);
  EXPECT_EQ(data_files(st), before);
}

constexpr size_t kNut = 3 * 256;
const DamageCase kDamage[] = {
    {"HistoryCountAtItsLimit", "INBKET.RND", 0, 4, 2147483647, "INBKET.RND is damaged: count 2147483647 is at its limit."},
    {"HistoryCountNegative", "INBKET.RND", 0, 4, -3, "INBKET.RND is damaged: count -3 is negative."},
    {"HistoryCountBelowItsRecords", "INBKET.RND", 0, 4, 0, "INBKET.RND is damaged: count 0 is below its 1 records."},
    {"HistoryCountPastItsRecords", "INBKET.RND", 0, 4, 5, "INBKET.RND is damaged: count 5 is past its 1 records."},
    {"SalesCountZero", "INSALE91.RND", 0, 2, 0, "INSALE91.RND is damaged: count 0 is below its 1 records."},
    {"SalesCountPast", "INSALE91.RND", 0, 2, 9, "INSALE91.RND is damaged: count 9 is past its 1 records."},
    {"SalesCountAtItsLimit", "INSALE91.RND", 0, 2, 32767, "INSALE91.RND is damaged: count 32767 is at its limit."},
    {"SalesPointerPastTheFile", "INVENTOR.RND", kNut + 225, 2, 50,
     "INVENTOR.RND is damaged: item NUT 01 points to sales record 50 of 1."},
    {"HistoryLastFarPastTheFile", "INVENTOR.RND", kNut + 246, 4, 999999,
     "INVENTOR.RND is damaged: item NUT 01 has history pointers 2 and 999999."},
    {"HistoryLastAtTheRecordToBeWritten", "INVENTOR.RND", kNut + 246, 4, 3,
     "INVENTOR.RND is damaged: item NUT 01 has history pointers 2 and 3."},
    {"HistoryChainLinkedToItself", "INBKET.RND", 200 + 183, 4, 2, "INBKET.RND is damaged: the chain of item NUT 01"},
    {"IndexCountPastTheFile", "INDEX.RND", 0, 2, 40, "INDEX.RND is damaged: count 40 is past its 3 records.", true},
};
INSTANTIATE_TEST_SUITE_P(Posting, DamagedFile, ::testing::ValuesIn(kDamage),
                         [](const ::testing::TestParamInfo<DamageCase>& i) { return std::string(i.param.name); });

// ---- A full file system ----

TEST(FullDisk, ASaveCutShortByAFullDiskIsWholeAfterTheNextStart) {
  if (geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root";
  TestStation st;
  if (mount("cvxfull", st.data_dir().c_str(), "tmpfs", 0, "size=96k") != 0) GTEST_SKIP() << "no tmpfs here";
  write_data(st);
  // Fill what is left, then give back two pages, so that the history file runs out of room mid-save.
  {
    const int fd = ::open(st.data_file("FILLER").c_str(), O_WRONLY | O_CREAT, 0644);
    const std::string block(1024, 'x');
    off_t size = 0;
    while (::write(fd, block.data(), block.size()) == static_cast<ssize_t>(block.size())) size += 1024;
    ASSERT_EQ(::ftruncate(fd, size - 8192), 0);
    ::close(fd);
  }
  Save many{kSales, {}};
  for (int i = 0; i < 60; ++i) many.lines.push_back(line_of(i % 2 ? "NUT" : "BOLT", 1, i % 2 ? 4 : 2));
  ContextBlock cb = block();
  bool stopped = false;
  {
    Opened o(st, cb);
    try {
      SaveTransaction(o.r, posting_setup(cb), many.type, many.lines);
    } catch (const ProgramEnd&) {
      stopped = true;
    }
  }
  std::remove(st.data_file("FILLER").c_str());
  if (stopped) {
    TestStation other(st, 0);
    Opened o(other, cb);
    LineJournal journal(o.r, RecoveryFiles{});
    EXPECT_FALSE(journal.notes().empty());
  }
  EXPECT_TRUE(stopped) << "the disk never filled";
  EXPECT_GE(check_invariants(st, many), 0);
  umount(st.data_dir().c_str());
}

}  // namespace
}  // namespace cvx::zqtx
