// Price adjustment and stock entry at two stations that are two processes on one data directory,
// rewriting the same item at once under the real whole-file locks.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "items/zqpa/zqpa.h"
#include "lib/base/record_file.h"
#include "lib/base/run.h"
#include "lib/common.h"
#include "lib/frame/host.h"
#include "transactions/zqtx/posting.h"
#include "transactions/zqtx/test_support.h"

namespace cvx {
namespace {

struct RealClockStation : TestStation {
  explicit RealClockStation(const TestStation& same) : TestStation(same, 0) { clock_ = &system_clock; }
  SystemClock system_clock;
};

constexpr int kRounds = 15;
constexpr int kReceipts = 200;
constexpr int kLinesPerTransaction = 10;

int receive_as_station(const TestStation& parent) {
  RealClockStation st(parent);
  ContextBlock cb = zqtx_test::block();
  Run r(cb, st, "ZQTX");
  r.files().open(2, DataFileName(cb, "INDEX"), kIndexRecordLength);
  r.files().open(4, DataFileName(cb, "INVENTOR"), kItemRecordLength);
  const zqtx::PostingSetup ps = zqtx_test::posting_setup(cb);
  for (int from = 0; from < kReceipts; from += kLinesPerTransaction) {
    std::vector<zqtx::TransactionLine> lines;
    for (int i = 0; i < kLinesPerTransaction; ++i) {
      zqtx::TransactionLine l;
      l.product_code = PadRight("ALPHA", 12);
      l.quantity = 1;
      l.unit = "EA";
      l.price = 1.5;
      l.extension = 1.5;
      l.record = 2;
      lines.push_back(l);
    }
    if (zqtx::SaveTransaction(r, ps, zqtx::kReceiveStock, lines).posted != kLinesPerTransaction) return 5;
  }
  return 0;
}

int adjust_as_station(const TestStation& parent) {
  RealClockStation st(parent);
  ContextBlock cb = zqtx_test::block();
  std::string script;
  // Each round: the whole index, the selling price option, 10 % on the list price.
  for (int i = 0; i < kRounds; ++i) script += "{Enter}{Enter}{Enter}{Enter}Y" "5" "YNNNN" "Y" "10{Enter}Y";
  st.type(script + "{Esc}");
  const RunResult res = run_program(st, cb, "ZQPA", run_zqpa);
  return res.kind == ProgramEnd::Kind::Chain && res.target == "MENU" ? 0 : 6;
}

TEST(ZqpaProcesses, PricesAndQuantitiesWrittenAtOnceAreBothKept) {
  TestStation st;
  zqtx_test::write_items(st, {{"ALPHA", "01", 100, 1.0, 0, 0, "EA", 10.0}});
  int go[2];
  ASSERT_EQ(pipe(go), 0);
  std::vector<pid_t> pids;
  for (int s = 0; s < 2; ++s) {
    const pid_t pid = fork();
    if (pid == 0) {
      ::close(go[1]);
      char b;
      int rc = 9;
      if (::read(go[0], &b, 1) == 0) {  // the parent closes the pipe: both start together
        try {
          rc = s == 0 ? receive_as_station(st) : adjust_as_station(st);
        } catch (const ProgramEnd&) {
          rc = 3;
        } catch (...) {
          rc = 4;
        }
      }
      _exit(rc);
    }
    pids.push_back(pid);
  }
  ::close(go[0]);
  ::close(go[1]);
  for (pid_t pid : pids) {
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
  double price = 10;
  for (int i = 0; i < kRounds; ++i) price = zqpa::MarkedUpPrice(10, price);
  const ItemRecord it = zqtx_test::item_at(st, 2);
  EXPECT_DOUBLE_EQ(it.list_price, price);
  EXPECT_FLOAT_EQ(stock_on_hand(it), 100 + kReceipts);
}

}  // namespace
}  // namespace cvx
