// Price adjustment and stock entry at two stations that are two processes on one data directory,
// rewriting the same item at once under the real whole-file locks.
#include <gtest/gtest.h>

#include "items/zqpa/zqpa.h"
#include "lib/base/record_file.h"
#include "lib/base/run.h"
#include "lib/common.h"
#include "lib/frame/host.h"
#include "platform/process_test_support.h"
#include "transactions/zqtx/posting.h"
#include "transactions/zqtx/test_support.h"

namespace cvx {
namespace {

// Both stations must have work left while the other runs; each round marks the list price up once
// more.
constexpr int kRounds = 15;
constexpr int kReceipts = 200;
// Has to divide kReceipts evenly, since each pass of the loop posts a full transaction: 200 / 10
// gives 20, while 205 receipts would post 210.
constexpr int kLinesPerTransaction = 10;

// Runs in its own process and reports by exit code: 0 for done, 5 for a transaction posted short;
// the caller turns a thrown ProgramEnd into 3.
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
      // Record 2 is the item written by the test, and the one the price adjustment rewrites.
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
  // Any end other than a chain to the menu counts as failure 6.
  return res.kind == ProgramEnd::Kind::Chain && res.target == "MENU" ? 0 : 6;
}

TEST(ZqpaProcesses, PricesAndQuantitiesWrittenAtOnceAreBothKept) {
  TestStation st;
  zqtx_test::write_items(st, {{"ALPHA", "01", 100, 1.0, 0, 0, "EA", 10.0}});
  const std::vector<int> codes = RunStationsTogether({
      [&] {
        try {
          return receive_as_station(st);
        } catch (const ProgramEnd&) {
          return 3;
        }
      },
      [&] { return adjust_as_station(st); },
  });
  EXPECT_EQ(codes, (std::vector<int>{0, 0}));
  // Replayed round by round because each result is rounded to 4 places: the sixth gives 17.7156,
  // not 17.71561.
  double price = 10;
  for (int i = 0; i < kRounds; ++i) price = zqpa::MarkedUpPrice(10, price);
  const ItemRecord it = zqtx_test::item_at(st, 2);
  EXPECT_DOUBLE_EQ(it.list_price, price);
  // A stale record written back by either station would lose receipts here or a mark-up above.
  EXPECT_FLOAT_EQ(stock_on_hand(it), 100 + kReceipts);
}

}  // namespace
}  // namespace cvx
