// Several stations posting to the same items at once, as separate processes on one data directory.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "lib/common.h"
#include "lib/base/record_file.h"
#include "lib/base/run.h"
#include "platform/process_test_support.h"
#include "transactions/zqtx/posting.h"
#include "transactions/zqtx/test_support.h"

namespace cvx::zqtx {
namespace {

using namespace zqtx_test;

constexpr int kStations = 4;
constexpr int kLinesEach = 250;
// kLinesEach must stay a multiple of this: post_as_station reads a full block of moves each time
// and would index past the end of the list on a shorter last block.
constexpr int kLinesPerTransaction = 50;
const char* const kCodes[] = {"ALPHA", "BETA", "GAMMA"};

struct Move {
  int type;
  int item;  // 0..2, record item + 2
  int qty;
};

// The lines of station s: a fixed mix of sales, receipts and removals over the three items.
std::vector<Move> moves_of(int s) {
  // The seed depends on s alone, so the parent can call this again later and get exactly the lines
  // that the station posted. The state must not start at zero, where shift and xor would keep it
  // for good.
  std::vector<Move> out;
  uint32_t x = 2463534242u + static_cast<uint32_t>(s) * 7919u;
  for (int i = 0; i < kLinesEach; ++i) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    const int kind = static_cast<int>(x % 3);
    // The quantity is a remainder of 0 to 4 plus 1, so 1 to 5 units.
    out.push_back({kind == 0 ? kSales : kind == 1 ? kReceiveStock : kRemoveStock, static_cast<int>((x >> 4) % 3),
                   static_cast<int>((x >> 8) % 5) + 1});
  }
  return out;
}

// The result becomes the station's exit code and tells failures apart: 5 when a transaction posted
// fewer lines than it was given, 3 (from the caller) when the program ended early, 0 when all went
// through.
int post_as_station(const TestStation& parent, int s) {
  RealClockStation st(parent);
  ContextBlock cb = block();
  cvx::Run r(cb, st, "ZQTX");
  r.files().open(2, DataFileName(cb, "INDEX"), kIndexRecordLength);
  r.files().open(4, DataFileName(cb, "INVENTOR"), kItemRecordLength);
  PostingSetup ps;
  ps.division = "01";
  ps.accounting_date = cb.accounting_date;
  ps.keep_history = true;
  ps.period = SalesPeriodOf(cb.fiscal_period, "909192");
  const std::vector<Move> moves = moves_of(s);
  for (int from = 0; from < kLinesEach; from += kLinesPerTransaction) {
    // A transaction has one movement type, so each block of 50 moves is saved as three
    // transactions. That reorders moves within the block, which the totals checked at the end do
    // not depend on.
    for (int type : {kSales, kReceiveStock, kRemoveStock}) {
      std::vector<TransactionLine> lines;
      for (int i = from; i < from + kLinesPerTransaction; ++i) {
        if (moves[static_cast<size_t>(i)].type != type) continue;
        const Move& m = moves[static_cast<size_t>(i)];
        TransactionLine l;
        l.product_code = PadRight(kCodes[m.item], 12);
        l.quantity = static_cast<float>(m.qty);
        l.unit = "EA";
        l.price = type == kSales ? 3.0 : 1.5;
        l.extension = m.qty * l.price;
        l.record = static_cast<int16_t>(m.item + 2);
        lines.push_back(l);
      }
      const SaveOutcome out = SaveTransaction(r, ps, type, lines);
      if (out.posted != static_cast<int>(lines.size())) return 5;
    }
  }
  return 0;
}

TEST(PostingReliability, FourStationsPostingAtOnceLoseNothing) {
  TestStation st;
  constexpr float kOpening = 5000;
  // Four stations times 250 lines times at most 5 units is 5000, so on hand cannot fall below zero
  // whatever the mix of moves and the order in which the stations post.
  write_items(st, {{"ALPHA", "01", kOpening, 1.0}, {"BETA", "01", kOpening, 1.0}, {"GAMMA", "01", kOpening, 1.0}});

  std::vector<std::function<int()>> stations;
  for (int s = 0; s < kStations; ++s)
    stations.push_back([&st, s] {
      try {
        return post_as_station(st, s);
      } catch (const ProgramEnd&) {
        return 3;
      }
    });
  for (const int code : RunStationsTogether(stations)) EXPECT_EQ(code, 0);

  // What every station posted, by item.
  double delta[3] = {0, 0, 0}, sold[3] = {0, 0, 0}, received[3] = {0, 0, 0}, lines[3] = {0, 0, 0};
  for (int s = 0; s < kStations; ++s) {
    for (const Move& m : moves_of(s)) {
      lines[m.item] += 1;
      if (m.type == kReceiveStock) {
        delta[m.item] += m.qty;
        received[m.item] += m.qty;
      } else {
        delta[m.item] -= m.qty;
        if (m.type == kSales) sold[m.item] += m.qty;
      }
    }
  }

  ASSERT_EQ(history_count(st), kStations * kLinesEach);
  std::set<int32_t> seen;
  std::set<int16_t> sales_records;
  for (int i = 0; i < 3; ++i) {
    const ItemRecord item = item_at(st, i + 2);
    // How stock is split between the two layers depends on the order of receipts and removals;
    // only their sum is the same for every interleaving.
    EXPECT_FLOAT_EQ(item.qty_1 + item.qty_2, kOpening + static_cast<float>(delta[i])) << kCodes[i];

    // The chain runs from first to last through the item's records only, in the order appended.
    const std::vector<int32_t> chain = item_chain(st, item);
    EXPECT_EQ(chain.size(), static_cast<size_t>(lines[i])) << kCodes[i];
    ASSERT_FALSE(chain.empty());
    EXPECT_EQ(chain.back(), item.history_last);
    double chain_delta = 0;
    for (size_t k = 0; k < chain.size(); ++k) {
      // Records are numbered as they are appended, so a chain must climb. A step back would mean
      // that the numbers and the links behind the tail were taken in different orders.
      if (k > 0) {
        EXPECT_GT(chain[k], chain[k - 1]);
      }
      const ItemTransactionRecord h = history_at(st, chain[k]);
      EXPECT_EQ(h.product_code, PadRight(kCodes[i], 12));
      chain_delta += h.quantity;
      seen.insert(chain[k]);
    }
    EXPECT_DOUBLE_EQ(chain_delta, delta[i]) << kCodes[i];

    // One sales-figure record per item, holding every line's units.
    ASSERT_GE(item.sales_rec_year2, 2);
    sales_records.insert(item.sales_rec_year2);
    const SalesHistoryRecord fig = sales_at(st, "91", item.sales_rec_year2);
    EXPECT_EQ(fig.product_code, PadRight(kCodes[i], 12));
    EXPECT_DOUBLE_EQ(fig.units_sold[2], sold[i]) << kCodes[i];
    EXPECT_DOUBLE_EQ(fig.sales_value[2], sold[i] * 3.0) << kCodes[i];
    EXPECT_DOUBLE_EQ(fig.units_received[2], received[i]) << kCodes[i];
  }
  EXPECT_EQ(seen.size(), static_cast<size_t>(kStations * kLinesEach));  // every record in exactly one chain
  // Two stations may both find an item without a sales record. If each appended one, the count
  // would pass three even though the item can point to only one of them.
  EXPECT_EQ(sales_records.size(), 3u);
  EXPECT_EQ(sales_count(st, "91"), 3);
}

}  // namespace
}  // namespace cvx::zqtx
