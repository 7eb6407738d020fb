/*
 * Checks posting at three levels: the cost-layer rules alone, as a table of before and after
 * figures; whole saves through data files; and the text of a history record. The fixture writes
 * four items, and its save() builds the Run and the setup from the context block at each call, so
 * a test changes the block's period or history switch first and then saves. Results are read back
 * from the files. Saves within one test build on each other, so their order matters, and a save
 * that will show a message needs its key typed beforehand.
 */
#include "transactions/zqtx/posting.h"

#include <gtest/gtest.h>

#include "lib/common.h"
#include "lib/data/item_history.h"
#include "lib/base/record_file.h"
#include "lib/base/run.h"
#include "transactions/zqtx/test_support.h"

namespace cvx::zqtx {
namespace {

using namespace zqtx_test;

// ---- The cost-layer rules ----

struct LayerCase {
  // One row of the table: the rule and its inputs, then the expected layers and the expected cost
  // taken per unit. Costs are written to four decimals.
  const char* what;
  int rules;
  bool receiving;
  Layers before;
  double q, nc;
  Layers after;
  double tc;
};

// Sales use up layer 1 first. Selling 12 from 10 at 1.00 and 5 at 2.00 costs (10 + 4) / 12 =
// 1.1667, and the 3 left move up into layer 1 at 2.00. Selling 20 averages only the 15 on hand, 20
// / 15 = 1.3333, and leaves layer 1 at -5 with the last cost.
TEST(LayerRules, EachMovementTakesAndFillsTheLayersByItsRule) {
  const Layers ten_and_five{10, 1.0, 5, 2.0, 0};
  // A receipt first merges the old layers, here (10 + 10) / 15 = 1.3333, then fills layer 2 with
  // the new goods; on order drops by the quantity but not below zero, so 3 less 4 gives 0. With
  // nothing or less on hand it goes to layer 1 instead: -2 plus 10 is 8 at the new cost. A removal
  // works from layer 2 backwards: 7 units cost (5 x 2 + 2 x 1) / 7 = 1.7143.
  const LayerCase cases[] = {
      {"sale within layer 1", kSales, false, ten_and_five, 4, 0, {6, 1.0, 5, 2.0, 0}, 1.0},
      {"sale of exactly layer 1 moves layer 2 up", kSales, false, ten_and_five, 10, 0, {5, 2.0, 0, 0, 0}, 1.0},
      {"sale into layer 2", kSales, false, ten_and_five, 12, 0, {3, 2.0, 0, 0, 0}, 1.1667},
      {"sale beyond on hand", kSales, false, ten_and_five, 20, 0, {-5, 2.0, 0, 0, 0}, 1.3333},
      {"sale with both layers empty", kSales, false, {0, 1.5, 0, 0, 0}, 2, 0, {-2, 1.5, 0, 0, 0}, 1.5},
      {"return sales goes to layer 1", kReturnSales, false, ten_and_five, 3, 9, {13, 1.0, 5, 2.0, 0}, 1.0},
      {"receipt merges the layers", kReceiveStock, false, {10, 1.0, 5, 2.0, 3}, 4, 3.0, {15, 1.3333, 4, 3.0, 0},
       1.3333},
      {"receipt keeps the rest on order", kReceiveStock, false, {10, 1.0, 5, 2.0, 10}, 4, 3.0,
       {15, 1.3333, 4, 3.0, 6}, 1.3333},
      {"receipt beside a lone layer 1", kReceiveStock, false, {10, 1.0, 0, 0, 0}, 4, 3.0, {10, 1.0, 4, 3.0, 0}, 1.0},
      {"receipt onto a negative on hand", kReceiveStock, false, {-2, 1.5, 0, 0, 0}, 10, 2.0, {8, 2.0, 0, 0, 0}, 2.0},
      {"zero-cost receipt", kReceiveStock, false, {0, 1.5, 0, 0, 0}, 5, 0, {5, 0, 0, 0, 0}, 0},
      {"receiving side of a transfer keeps on order", kReceiveStock, true, {10, 1.0, 0, 0, 7}, 6, 2.0,
       {10, 1.0, 6, 2.0, 7}, 1.0},
      {"receipt keeps a negative layer 2", kReceiveStock, false, {10, 1.0, -2, 1.0, 0}, 4, 3.0,
       {8, 1.0, 4, 3.0, 0}, 1.0},
      {"return to stock onto stock keeps the cost", kReturnToStock, false, {4, 1.0, 0, 0, 0}, 3, 9.0,
       {7, 1.0, 0, 0, 0}, 1.0},
      {"return to stock onto none takes the cost", kReturnToStock, false, {0, 1.0, 0, 0, 0}, 3, 9.0,
       {3, 9.0, 0, 0, 0}, 9.0},
      {"removal within layer 2", kRemoveStock, false, ten_and_five, 3, 0, {10, 1.0, 2, 2.0, 0}, 2.0},
      {"removal into layer 1", kRemoveStock, false, ten_and_five, 7, 0, {8, 1.0, 0, 0, 0}, 1.7143},
      {"on order adds", kOnOrder, false, {10, 1.0, 0, 0, 2}, 5, 0, {10, 1.0, 0, 0, 7}, 0},
      {"on order takes back", kOnOrder, false, {10, 1.0, 0, 0, 5}, -3, 0, {10, 1.0, 0, 0, 2}, 0},
  };
  for (const LayerCase& c : cases) {
    const LayerOutcome out = ApplyLayerRules(c.rules, c.receiving, c.before, c.q, c.nc);
    // The cost taken must come back already rounded to four decimals, since 14 / 12 itself would
    // miss 1.1667 by far more than the tolerance.
    EXPECT_NEAR(out.taken_cost, c.tc, 1e-9) << c.what;
    EXPECT_NEAR(out.after.q1, c.after.q1, 1e-9) << c.what;
    // Layer 1's cost may carry more decimals after a merge, so it is rounded here before the
    // comparison.
    EXPECT_NEAR(RoundDouble(out.after.c1, 4), c.after.c1, 1e-9) << c.what;
    EXPECT_NEAR(out.after.q2, c.after.q2, 1e-9) << c.what;
    EXPECT_NEAR(out.after.c2, c.after.c2, 1e-9) << c.what;
    EXPECT_NEAR(out.after.on_order, c.after.on_order, 1e-9) << c.what;
  }
}

// ---- Posting into the files ----

struct Posting : ::testing::Test {
  TestStation st;
  // Tests change this block between saves; save() reads it afresh each time.
  ContextBlock cb = block();

  void SetUp() override {
    // Record 1 is the header, so these are records 2 to 5, the numbers the tests pass to line()
    // and item_at(). BOLT in 02 starts with 7 on order, NUT's costs are per 10 units, and SERVICE
    // is a service item.
    write_items(st, {
                        {"BOLT", "01", 10, 1.0, 5, 2.0, "EA", 12.5, 1},
                        {"BOLT", "02", 3, 4.0, 0, 0, "EA", 12.5, 1, 7},
                        {"NUT", "01", 0, 0.5, 0, 0, "EA", 1, 10},
                        {"SERVICE", "01", 0, 0, 0, 0, "HR", 40, 1, 0, "S"},
                    });
  }

  SaveOutcome save(int type, std::vector<TransactionLine> lines) {
    // The Run is local, so it is gone before the test reads the files back.
    cvx::Run r(cb, st, "ZQTX");
    r.files().open(2, DataFileName(cb, "INDEX"), kIndexRecordLength);
    r.files().open(4, DataFileName(cb, "INVENTOR"), kItemRecordLength);
    PostingSetup ps;
    ps.division = cb.division;
    ps.accounting_date = cb.accounting_date;
    ps.keep_history = cb.keep_history == "Y";
    ps.period = SalesPeriodOf(cb.fiscal_period, "909192");
    return SaveTransaction(r, ps, type, lines);
  }

  // The record argument is the item's expected place in INVENTOR; some tests pass a wrong one on
  // purpose. For a transfer, unit carries the target division.
  static TransactionLine line(const std::string& code, float qty, double price, int16_t record,
                              const std::string& unit = "EA", double factor = 1) {
    TransactionLine l;
    l.product_code = PadRight(code, 12);
    l.quantity = qty;
    l.unit = unit;
    l.price = price;
    l.factor = factor;
    l.record = record;
    l.extension = RoundDouble(qty * price, 4);
    return l;
  }
};

TEST_F(Posting, ASaleCreatesTheYearsRecordThenAddsToIt) {
  SaveOutcome out = save(kSales, {line("BOLT", 12, 12.5, 2)});
  EXPECT_EQ(out.posted, 1);
  ItemRecord bolt = item_at(st, 2);
  EXPECT_FLOAT_EQ(bolt.qty_1, 3);
  EXPECT_DOUBLE_EQ(bolt.cost_1, 2.0);
  EXPECT_FLOAT_EQ(bolt.qty_2, 0);
  // The pointer leads to the first record after the header of the 91 file, which this sale
  // created. The pointer of the neighbouring year stays 0.
  EXPECT_EQ(bolt.sales_rec_year2, 2);
  EXPECT_EQ(bolt.sales_rec_year1, 0);
  ASSERT_EQ(sales_count(st, "91"), 1);
  SalesHistoryRecord s = sales_at(st, "91", 2);
  EXPECT_EQ(s.product_code, "BOLT        ");
  EXPECT_EQ(s.division, "01");
  EXPECT_DOUBLE_EQ(s.units_sold[2], 12);
  EXPECT_DOUBLE_EQ(s.sales_value[2], 150);
  // The figure is built from the rounded unit cost: 12 x 1.1667 = 14.0004, not 14.
  EXPECT_DOUBLE_EQ(s.cost_of_sales[2], RoundDouble(12 * 1.1667, 4));
  EXPECT_EQ(s.reserved_tail, "  ");

  // A return of 2 at 15 in the same month: the same record, the figures down.
  TransactionLine ret = line("BOLT", 2, 15, 2);
  // The return is valued at its own price, 150 - 2 x 15 = 120, but at layer 1's current cost of
  // 2.00, so cost of sales falls by 4.
  out = save(kReturnSales, {ret});
  EXPECT_EQ(sales_count(st, "91"), 1);
  s = sales_at(st, "91", 2);
  EXPECT_DOUBLE_EQ(s.units_sold[2], 10);
  EXPECT_DOUBLE_EQ(s.sales_value[2], 120);
  EXPECT_DOUBLE_EQ(s.cost_of_sales[2], RoundDouble(12 * 1.1667 - 2 * 2.0, 4));
  EXPECT_FLOAT_EQ(item_at(st, 2).qty_1, 5);
}

TEST_F(Posting, TheFiscalPeriodChoosesTheYearFileAndMonth) {
  // Periods 1 to 36 run through three years of twelve months: 24 gives year (24 - 1) / 12 = 1, the
  // 91 file, and month (24 - 1) % 12 + 1 = 12. The cases sit at the edges of the years.
  const std::pair<int, std::pair<const char*, int>> cases[] = {{1, {"90", 1}}, {13, {"91", 1}},
                                                               {24, {"91", 12}}, {36, {"92", 12}}};
  for (const auto& [period, where] : cases) {
    cb.fiscal_period = static_cast<int16_t>(period);
    save(kReceiveStock, {line("NUT", 1, 0.5, 4)});
    const auto& [code, month] = where;
    const ItemRecord nut = item_at(st, 4);
    const int16_t ptr = code == std::string("90") ? nut.sales_rec_year1
                        : code == std::string("91") ? nut.sales_rec_year2
                                                    : nut.sales_rec_year3;
    // Periods 13 and 24 share the 91 file, so the second of them must add to record 2 and not
    // append another.
    ASSERT_EQ(ptr, 2) << period;
    EXPECT_DOUBLE_EQ(sales_at(st, code, 2).units_received[month - 1], 1) << period;
  }
}

TEST_F(Posting, RemovalsAndReturnsToStockCreateAnEmptyRecord) {
  save(kRemoveStock, {line("BOLT", 7, 1.7143, 2)});
  ItemRecord bolt = item_at(st, 2);
  EXPECT_FLOAT_EQ(bolt.qty_1, 8);
  EXPECT_FLOAT_EQ(bolt.qty_2, 0);
  // A removal creates and links the year's record even though it adds nothing to the figures.
  ASSERT_EQ(bolt.sales_rec_year2, 2);
  const SalesHistoryRecord s = sales_at(st, "91", 2);
  for (int m = 0; m < 12; ++m) {
    EXPECT_EQ(s.units_sold[m] + s.sales_value[m] + s.cost_of_sales[m] + s.units_received[m], 0);
  }
  // Remove Stock goes out with a negative quantity and price 0.
  const ItemTransactionRecord h = history_at(st, 2);
  EXPECT_EQ(h.trans_type, 5);
  EXPECT_FLOAT_EQ(h.quantity, -7);
  EXPECT_EQ(h.price, 0);
}

TEST_F(Posting, AHistoryChainGrowsAtItsTail) {
  // The three lines append records 2, 3 and 4, so BOLT's chain has to skip over NUT's record 3.
  save(kSales, {line("BOLT", 5, 12.5, 2), line("NUT", 2, 1, 4), line("BOLT", 1, 12.5, 2)});
  ASSERT_EQ(history_count(st), 3);
  const ItemRecord bolt = item_at(st, 2);
  EXPECT_EQ(bolt.history_first, 2);
  EXPECT_EQ(bolt.history_last, 4);
  EXPECT_EQ(item_chain(st, bolt), (std::vector<int32_t>{2, 4}));
  EXPECT_EQ(history_at(st, 4).next_for_item, 0);
  const ItemRecord nut = item_at(st, 4);
  EXPECT_EQ(nut.history_first, 3);
  EXPECT_EQ(nut.history_last, 3);

  const ItemTransactionRecord h = history_at(st, 2);
  EXPECT_EQ(h.entry_text, PadRight("Sales 5 @ $ 12.5EA", 30));
  EXPECT_EQ(h.trans_type, 1);
  EXPECT_EQ(h.source_module, "IN");
  EXPECT_EQ(h.party_code, "      ");
  EXPECT_EQ(h.posting_date, "910315");
  EXPECT_FLOAT_EQ(h.quantity, -5);
  EXPECT_DOUBLE_EQ(h.price, 12.5);
  // The history keeps the cost taken from the layer, 1.00, beside the selling price of 12.5.
  EXPECT_DOUBLE_EQ(h.unit_cost, 1.0);
  EXPECT_EQ(h.next_for_party, 0);
  EXPECT_EQ(h.item_description, PadRight("ITEM BOLT", 35));
}

TEST_F(Posting, AppendsLeaveThePartyChainsAndTheHeaderOfOtherModules) {
  // Purchasing wrote two records of BOLT for vendor V1, chained per item and per vendor.
  std::string file = encode(HistoryHeader{2, PadRight("PURCHASING HEADER BYTES", 196)});
  // These become records 2 and 3; in both chains the first links to 3 and the second ends with 0.
  for (int k = 0; k < 2; ++k) {
    ItemTransactionRecord h;
    h.product_code = "BOLT";
    h.division = "01";
    h.trans_type = 3;
    h.source_module = "PO";
    h.party_code = "V1";
    h.quantity = 5;
    h.next_for_item = k == 0 ? 3 : 0;
    h.next_for_party = k == 0 ? 3 : 0;
    file += encode(h);
  }
  write_host_file(st.data_file("INBKET.RND"), file);
  std::string inv = read_host_file(st.data_file("INVENTOR.RND"));
  // BOLT 01 is record 2, which starts at byte 256; its first and last history pointers are set to
  // match the two records.
  codec::put_i32(inv, 256 + 242, 2);
  codec::put_i32(inv, 256 + 246, 3);
  write_host_file(st.data_file("INVENTOR.RND"), inv);

  save(kSales, {line("BOLT", 1, 12.5, 2)});
  ASSERT_EQ(history_count(st), 3);
  // Only the four count bytes at the front of the header may change.
  EXPECT_EQ(record_of(st, "INBKET.RND", kHistoryRecordLength, 1).substr(4), PadRight("PURCHASING HEADER BYTES", 196));
  // Linking record 4 means rewriting record 3, whose party link shares the record and must
  // survive.
  EXPECT_EQ(item_chain(st, item_at(st, 2)), (std::vector<int32_t>{2, 3, 4}));
  EXPECT_EQ(history_at(st, 2).next_for_party, 3);
  EXPECT_EQ(history_at(st, 3).next_for_party, 0);  // ZQTX joins no party chain
  EXPECT_EQ(history_at(st, 4).next_for_party, 0);
  EXPECT_EQ(history_at(st, 4).party_code, "      ");
}

TEST_F(Posting, WithoutTheHistorySwitchNothingIsAppended) {
  cb.keep_history = "N";
  save(kSales, {line("BOLT", 5, 12.5, 2)});
  EXPECT_EQ(history_count(st), 0);
  EXPECT_EQ(item_at(st, 2).history_first, 0);
  EXPECT_FLOAT_EQ(item_at(st, 2).qty_1, 5);
}

TEST_F(Posting, ATransferRemovesInOneDivisionAndReceivesInTheOther) {
  SaveOutcome out = save(kTransferStock, {line("BOLT", 12, 1.1667, 2, "02")});
  EXPECT_EQ(out.posted, 1);
  const ItemRecord from = item_at(st, 2);
  EXPECT_FLOAT_EQ(from.qty_1, 3);
  EXPECT_DOUBLE_EQ(from.cost_1, 2.0);
  const ItemRecord to = item_at(st, 3);
  // The target already holds 3 at 4.00, so the 12 received go beside them into layer 2.
  EXPECT_FLOAT_EQ(to.qty_1, 3);
  EXPECT_FLOAT_EQ(to.qty_2, 12);
  EXPECT_DOUBLE_EQ(to.cost_2, 1.1667);
  EXPECT_FLOAT_EQ(to.qty_on_order, 7);  // the receiving side leaves on order alone

  ASSERT_EQ(sales_count(st, "91"), 2);
  // A transfer counts as received units on both sides, negative where the goods leave.
  EXPECT_DOUBLE_EQ(sales_at(st, "91", from.sales_rec_year2).units_received[2], -12);
  EXPECT_DOUBLE_EQ(sales_at(st, "91", to.sales_rec_year2).units_received[2], 12);
  EXPECT_EQ(sales_at(st, "91", to.sales_rec_year2).division, "02");

  ASSERT_EQ(history_count(st), 2);
  const ItemTransactionRecord sent = history_at(st, from.history_first);
  const ItemTransactionRecord came = history_at(st, to.history_first);
  EXPECT_EQ(sent.trans_type, 6);
  EXPECT_FLOAT_EQ(sent.quantity, -12);
  // No unit follows the price, because the line's unit field holds the division.
  EXPECT_EQ(sent.entry_text, PadRight("Transfer to 02 12 @ $ 1.1667", 30));
  EXPECT_EQ(came.trans_type, 6);
  EXPECT_EQ(came.division, "02");
  EXPECT_FLOAT_EQ(came.quantity, 12);
  EXPECT_EQ(came.entry_text, PadRight("Transfer from 01 12 @ $ 1.1667", 30));
}

TEST_F(Posting, ATransferWithoutItsTargetItemPostsNeitherSide) {
  // The message about unposted lines waits for a key, so one is queued before the save.
  st.type(" ");
  SaveOutcome out = save(kTransferStock, {line("NUT", 1, 0.5, 4, "02")});
  EXPECT_EQ(out.posted, 0);
  EXPECT_EQ(out.not_posted, std::vector<int>{1});
  // NUT exists only in division 01. Had the removal gone ahead before the target was looked up,
  // this would be -1.
  EXPECT_FLOAT_EQ(item_at(st, 4).qty_1, 0);
  EXPECT_EQ(history_count(st), 0);
}

TEST_F(Posting, ALineWhoseItemIsGoneIsSkippedAndCounted) {
  // The record now holds another item and the code is in no index entry.
  TransactionLine gone = line("WASHER", 1, 1, 2);
  st.type(" ");
  // Lines are reported by number, counted from 1. The third has record number 0 and is not posted
  // although BOLT 01 is on file; a wrong but nonzero number does lead to a search by code.
  SaveOutcome out = save(kSales, {line("NUT", 1, 1, 4), gone, line("BOLT", 1, 12.5, 0)});
  EXPECT_EQ(out.posted, 1);
  EXPECT_EQ(out.not_posted, (std::vector<int>{2, 3}));
  EXPECT_FLOAT_EQ(item_at(st, 2).qty_1, 10);
  EXPECT_EQ(history_count(st), 1);
  // The message waited for its key, then the row was cleared.
  EXPECT_EQ(st.keyboard.pending(), 0u);
}

TEST_F(Posting, AMovedItemIsFoundAgainByItsCode) {
  // The line's record number is stale (it names NUT): the code and division find BOLT again.
  save(kSales, {line("BOLT", 1, 12.5, 4)});
  EXPECT_FLOAT_EQ(item_at(st, 2).qty_1, 9);
  // Posting by the stale number alone would have taken this to -1.
  EXPECT_FLOAT_EQ(item_at(st, 4).qty_1, 0);
}

TEST_F(Posting, APeriodOutsideTheThreeYearsSavesNothing) {
  // 0 and 37 lie just outside the range 1 to 36.
  for (int16_t period : {int16_t(0), int16_t(37), int16_t(-4)}) {
    cb.fiscal_period = period;
    st.type(" ");
    SaveOutcome out = save(kSales, {line("BOLT", 1, 12.5, 2)});
    EXPECT_TRUE(out.refused) << period;
    EXPECT_FLOAT_EQ(item_at(st, 2).qty_1, 10) << period;
  }
  EXPECT_FALSE(st.fs().exists(st.data_file("INSALE00.RND")));
  // On Order touches no sales figures: it is saved whatever the period.
  SaveOutcome out = save(kOnOrder, {line("BOLT", 4, 1, 2)});
  // The block still holds period -4 from the loop.
  EXPECT_FALSE(out.refused);
  EXPECT_FLOAT_EQ(item_at(st, 2).qty_on_order, 4);
  EXPECT_EQ(history_count(st), 0);
}

TEST_F(Posting, UnitsOfMeasureServiceItemsAndCostBasis) {
  // 2 cases of 12 for an item kept in units: 24 units received at 36 per case = 3 per unit.
  save(kReceiveStock, {line("BOLT", 2, 36, 2, "CS", 12)});
  ItemRecord bolt = item_at(st, 2);
  // The old 10 and 5 merge into layer 1, which leaves layer 2 to the new goods.
  EXPECT_FLOAT_EQ(bolt.qty_2, 24);
  EXPECT_DOUBLE_EQ(bolt.cost_2, 3.0);
  EXPECT_DOUBLE_EQ(sales_at(st, "91", bolt.sales_rec_year2).units_received[2], 24);

  // NUT's costs are per 10 units: a cost of 6 per case of 12 is 5 per 10.
  save(kReceiveStock, {line("NUT", 1, 6, 4, "CS", 12)});
  // 6 / 12 = 0.50 per unit, times 10 gives 5.00. With none on hand the receipt fills layer 1.
  EXPECT_DOUBLE_EQ(item_at(st, 4).cost_1, 5.0);
  EXPECT_FLOAT_EQ(item_at(st, 4).qty_1, 12);
  // Count plus one is the last record's number, as the header is record 1.
  EXPECT_DOUBLE_EQ(history_at(st, history_count(st) + 1).unit_cost, 5.0);

  // A service item keeps its layers; its on-order quantity still moves.
  save(kOnOrder, {line("SERVICE", 5, 40, 5, "HR")});
  save(kReceiveStock, {line("SERVICE", 2, 40, 5, "HR")});
  const ItemRecord svc = item_at(st, 5);
  EXPECT_FLOAT_EQ(svc.qty_1, 0);
  EXPECT_FLOAT_EQ(svc.qty_2, 0);
  // 5 ordered less 2 received.
  EXPECT_FLOAT_EQ(svc.qty_on_order, 3);
}

TEST(HistoryText, NamesQuantityPriceAndUnit) {
  // The arguments are movement type, sign, quantity, price and unit. Numbers drop trailing zeros
  // and the zero before the point, and the price is rounded to four decimals.
  EXPECT_EQ(HistoryEntryText(1, -1, 5, 12.5, "EA"), PadRight("Sales 5 @ $ 12.5EA", 30));
  EXPECT_EQ(HistoryEntryText(6, -1, 5, 3.25, "02"), PadRight("Transfer to 02 5 @ $ 3.25", 30));
  EXPECT_EQ(HistoryEntryText(4, 1, 0.25, 1.23456, "KG"), PadRight("Return To Stock .25 @ $ 1.2346KG", 30));
  EXPECT_EQ(HistoryEntryText(3, 1, 1234567, 0, "EA"), PadRight("Receive Stock 1234567 @ $ 0EA", 30));
  EXPECT_EQ(HistoryEntryText(2, 1, 3, 100, "EA").size(), 30u);
}

}  // namespace
}  // namespace cvx::zqtx
