// An add is whole or not made: a damaged INVENTOR count is refused before anything is written, and
// a stop or a full disk at any write of an add leaves files that the next start (or another
// station's next add) puts right.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <utility>

#include "items/zqmt/test_support.h"

namespace cvx::zqmt_test {
namespace {

// AAA and BBB on file and in INDEX; no overflow.
void two_items(TestStation& st) {
  write_sysparam(st, {"01"});
  write_items(st, header(), {item("AAA"), item("BBB")});
  write_index(st, "INDEX.RND", {entry("AAA", "01", 2), entry("BBB", "01", 3)});
}

// A station on the same data that runs `first` once, when its program first waits for a key.
class FirstKeyStation : public TestStation {
 public:
  FirstKeyStation(const TestStation& same_data_as, std::function<void()> first)
      : TestStation(same_data_as, 0), hooked_(keyboard, std::move(first)) {
    keys_ = &hooked_;
  }

 private:
  struct Hooked : Keyboard {
    Hooked(Keyboard& k, std::function<void()> f) : inner(k), first(std::move(f)) {}
    std::string read_key() override {
      if (first) std::exchange(first, nullptr)();
      return inner.read_key();
    }
    std::optional<std::string> poll_key() override { return inner.poll_key(); }
    void bell() override { inner.bell(); }
    Keyboard& inner;
    std::function<void()> first;
  };
  Hooked hooked_;
};

const std::string kAddNew = "NEW{Enter}Y" + new_item_keys("NEW ONE") + "Y";

RunResult run_on(TestStation& st, const std::string& script, bool* exhausted = nullptr) {
  ContextBlock cb = block();
  st.type(script);
  try {
    RunResult res = run_program(st, cb, "ZQMT", run_zqmt);
    if (exhausted) *exhausted = false;
    return res;
  } catch (const ScriptExhausted&) {
    if (exhausted) *exhausted = true;
    return {};
  }
}

std::string data_files(const TestStation& st) {
  std::string all;
  for (const char* f : {"INVENTOR.RND", "INDEX.RND", "INOVER.RND"}) all += std::string(f) + ":" + read_host_file(st.data_file(f)) + "|";
  return all;
}

struct DamagedCountCase {
  const char* what;
  int items;   // item records in the file
  int count;   // the header's count
  const char* message;
};

TEST(ZqmtAdd, ADamagedItemCountIsRefusedBeforeAnythingIsWritten) {
  const DamagedCountCase cases[] = {
      {"below the records", 50, 48, "INVENTOR.RND is damaged: count 48 is below its 50 records. Nothing was written."},
      {"negative", 3, -1, "INVENTOR.RND is damaged: count -1 is negative. Nothing was written."},
  };
  for (const DamagedCountCase& c : cases) {
    TestStation st;
    write_sysparam(st, {"01"});
    std::vector<ItemRecord> items;
    std::vector<IndexEntry> keys;
    for (int i = 1; i <= c.items; ++i) {
      const std::string code = "I" + std::to_string(100 + i);
      items.push_back(item(code));
      keys.push_back(entry(code, "01", i + 1));
    }
    write_items(st, header(), items);
    std::string inv = read_host_file(st.data_file("INVENTOR.RND"));
    codec::put_i16(inv, 0, static_cast<int16_t>(c.count));
    write_host_file(st.data_file("INVENTOR.RND"), inv);
    write_index(st, "INDEX.RND", keys);
    const std::string before = data_files(st);
    const RunResult res = run_on(st, kAddNew);
    EXPECT_EQ(res.kind, ProgramEnd::Kind::Fatal) << c.what << st.dump() << res.error_code << " " << res.line;
    EXPECT_EQ(st.trimmed_row(25), c.message) << c.what << st.dump() << res.error_code << " " << res.line;
    EXPECT_EQ(data_files(st), before) << c.what;
  }
}

// Every live item has exactly one live key, every live key names a live item of its code and
// division, and INVENTOR's and INOVER's counts match their records.
void expect_whole(const TestStation& st, const std::string& when) {
  const std::string inv = read_host_file(st.data_file("INVENTOR.RND"));
  ASSERT_EQ(inv.size() % kItemRecordLength, 0u) << when;
  const int n = header_of(st).item_count;
  EXPECT_EQ(inv.size() / kItemRecordLength, static_cast<size_t>(n) + 1) << when;
  const std::string ov = read_host_file(st.data_file("INOVER.RND"));
  const std::vector<IndexEntry> overflow = entries_of(st, "INOVER.RND");
  EXPECT_TRUE(ov.empty() || ov.size() == (overflow.size() + 1) * kIndexRecordLength) << when;

  std::map<int, int> keys_of_item;
  auto count_key = [&](const IndexEntry& e) {
    const ItemRecord it = item_at(st, e.item_record);
    EXPECT_TRUE(e.item_record >= 2 && e.item_record <= n + 1 && it.product_code == e.key_code &&
                it.division == e.key_division)
        << when << ": key " << e.key_code << " names record " << e.item_record;
    ++keys_of_item[e.item_record];
  };
  for (const IndexEntry& e : entries_of(st, "INDEX.RND"))
    if (e.item_record > 0) count_key(e);
  for (const IndexEntry& e : overflow)
    if (!is_dead_overflow_entry(e)) count_key(e);
  for (int k = 2; k <= n + 1; ++k) {
    if (item_at(st, k).product_code == kDeletedProductCode) continue;
    EXPECT_EQ(keys_of_item[k], 1) << when << ": item " << item_at(st, k).product_code;
  }
}

int live_items_named(const TestStation& st, const std::string& code) {
  int found = 0;
  for (int k = 2; k <= header_of(st).item_count + 1; ++k)
    if (item_at(st, k).product_code == PadRight(code, 12)) ++found;
  return found;
}

// After the interrupted add: the files are whole, and adding NEW (when it is not on file) makes it
// once.
void expect_mended(TestStation& st, const std::string& when) {
  expect_whole(st, when);
  if (live_items_named(st, "NEW") == 0) {
    TestStation again(st, 0);
    run_on(again, kAddNew + "{Esc}");
    expect_whole(st, when + ", added again");
  }
  EXPECT_EQ(live_items_named(st, "NEW"), 1) << when;
}

// The writes of one add on fresh files, counted once.
int writes_of_an_add() {
  FaultStation st;
  two_items(st);
  const int before = st.fault.writes();
  bool exhausted = false;
  run_on(st, kAddNew, &exhausted);
  EXPECT_TRUE(exhausted);
  return st.fault.writes() - before;
}

// Runs the add in a child process that ends just before its k-th write, as a kill would.
int add_stopped_at(const TestStation& data, int k) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    FaultStation st(data);
    st.fault.stop_before_write(k);
    run_on(st, kAddNew);
    _exit(0);
  }
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

enum class Restart { NextStart, AnotherStationsAdd };
void PrintTo(Restart r, std::ostream* os) { *os << (r == Restart::NextStart ? "next start" : "another station's add"); }

class ZqmtInterruptedAdd : public ::testing::TestWithParam<Restart> {};

TEST_P(ZqmtInterruptedAdd, AStopAtAnyWriteIsFinishedOrUndone) {
  const int writes = writes_of_an_add();
  ASSERT_GE(writes, 6);
  for (int k = 1; k <= writes; ++k) {
    const std::string when = "stopped before write " + std::to_string(k);
    TestStation st;
    two_items(st);
    if (GetParam() == Restart::NextStart) {
      ASSERT_EQ(add_stopped_at(st, k), FaultFileSystem::kStopExitCode) << when;
      TestStation next(st, 0);
      const RunResult res = run_on(next, "{Esc}");
      EXPECT_EQ(res.target, "MENU") << when << next.dump();
    } else {
      // Started before the stop, so that only its add's own check meets what the stop left.
      FirstKeyStation other(st, [&] { EXPECT_EQ(add_stopped_at(st, k), FaultFileSystem::kStopExitCode) << when; });
      const RunResult res = run_on(other, "OTHER{Enter}Y" + new_item_keys("OTHER") + "Y{Esc}");
      EXPECT_EQ(res.target, "MENU") << when << other.dump();
      EXPECT_EQ(live_items_named(st, "OTHER"), 1) << when;
    }
    expect_mended(st, when);
  }
}

INSTANTIATE_TEST_SUITE_P(, ZqmtInterruptedAdd, ::testing::Values(Restart::NextStart, Restart::AnotherStationsAdd),
                         [](const auto& info) {
                           return info.param == Restart::NextStart ? std::string("MendedAtTheNextStart")
                                                                   : std::string("MendedByAnotherStationsAdd");
                         });

TEST(ZqmtFullDiskAdd, AFullDiskAtAnyWriteLeavesTheAddWholeOrNotMade) {
  const int writes = writes_of_an_add();
  for (int k = 1; k <= writes; ++k) {
    const std::string when = "disk full at write " + std::to_string(k);
    FaultStation st;
    two_items(st);
    st.fault.fail_after(k - 1, FsOp::Write, "", FsStatus::DiskFull);
    const RunResult res = run_on(st, kAddNew);
    EXPECT_EQ(res.kind, ProgramEnd::Kind::Fatal) << when << st.dump();
    TestStation next(st, 0);
    run_on(next, "{Esc}");
    expect_mended(next, when);
  }
}

}  // namespace
}  // namespace cvx::zqmt_test
