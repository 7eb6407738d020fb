/*
 * Checks the price adjustment at two depths. The first tests call the pure functions directly:
 * which cost or price a mark-up builds on, the limits of a mark-up, its rounding, and the pattern
 * matching of the item selection. The later ones write an inventory, feed a script of keys to the
 * whole program through a Session, then read back the records or the screen. A script that runs
 * out before the program ends sets the session's exhausted flag, so most tests assert it is false
 * before trusting the records, while those that stop in mid-dialogue to inspect the screen assert
 * it is true.
 */
#include <gtest/gtest.h>

#include <optional>

#include "items/zqpa/test_support.h"
#include "items/zqpa/zqpa.h"
#include "lib/data/item_selection.h"
#include "platform/test_names.h"

namespace cvx::pricetax_test {
namespace {

using zqpa::MarkedUpPrice;
using zqpa::MarkupBase;

// One row of the table below: an option, the level to be priced and the item's two cost layers,
// with the base expected from them. The first layer is the older one, the second the newer.
struct BaseCase {
  const char* name;
  int option;
  int level;
  double cost_1, cost_2;
  float qty_1, qty_2;
  std::optional<double> base;  // none: the item keeps its prices
};
// Found by GoogleTest through argument-dependent lookup, so a failing case prints its name rather
// than the bytes of the struct.
void PrintTo(const BaseCase& c, std::ostream* os) { *os << c.name; }

// Every level's price differs, so that a base read from the wrong level shows.
ItemRecord BaseItem(const BaseCase& c) {
  ItemRecord it = item("A");
  it.list_price = 20;
  it.price_1 = 19;
  it.price_2 = 18;
  it.price_3 = 17;
  it.price_4 = 16;
  it.cost_1 = c.cost_1;
  it.cost_2 = c.cost_2;
  it.qty_1 = c.qty_1;
  it.qty_2 = c.qty_2;
  return it;
}

class ZqpaBase : public ::testing::TestWithParam<BaseCase> {};

TEST_P(ZqpaBase, IsTheCostOrPriceOfTheOption) {
  const BaseCase& c = GetParam();
  const std::optional<double> base = MarkupBase(c.option, BaseItem(c), c.level);
  // Fatal on a mismatch, so that below both optionals are known to hold a value and c.base can be
  // dereferenced.
  ASSERT_EQ(base.has_value(), c.base.has_value());
  if (base) {
    EXPECT_DOUBLE_EQ(*base, *c.base);
  }
}

// The average weighs each cost by its quantity: costs 1 and 2 with quantities 2 and 1 give (2 + 2)
// / 3 = 1.3333. With quantities -5 and 5 the total is 0, nothing can be divided, and the older
// cost 2 is expected. Option 5 reads the level being priced, so level 4 gives price_3 = 17.
// Options 6 to 10 ignore that level and read their own: 7 gives price_1 = 19 and 10 gives price_4
// = 16.
INSTANTIATE_TEST_SUITE_P(
    Options, ZqpaBase,
    ::testing::Values(
        BaseCase{"LatestIsTheNewerLayer", 2, 1, 2, 4, 10, 10, 4.0},
        BaseCase{"LatestFallsBackToTheOlderLayer", 2, 1, 2, 0, 10, 0, 2.0},
        BaseCase{"LatestWithBothLayersZeroKeepsThePrices", 2, 1, 0, 0, 10, 10, std::nullopt},
        BaseCase{"AverageOfTwoLayers", 3, 1, 2, 4, 10, 10, 3.0},
        BaseCase{"AverageWithoutNewerQuantityIsTheOlderCost", 3, 1, 2, 4, 10, 0, 2.0},
        BaseCase{"AverageWithNewerCostZeroIsTheOlderCost", 3, 1, 2, 0, 10, 10, 2.0},
        BaseCase{"AverageWithoutStockIsTheOlderCost", 3, 1, 2, 4, -5, 5, 2.0},
        BaseCase{"AverageRoundedToFourPlaces", 3, 1, 1, 2, 2, 1, 1.3333},
        BaseCase{"AverageOfAnItemNeverReceivedKeepsThePrices", 3, 1, 0, 0, 0, 0, std::nullopt},
        BaseCase{"FifoIsTheOlderLayer", 4, 1, 2, 4, 10, 10, 2.0},
        BaseCase{"FifoZeroKeepsThePrices", 4, 1, 0, 4, 0, 10, std::nullopt},
        BaseCase{"SellingPriceOfTheListPrice", 5, 1, 2, 4, 1, 1, 20.0},
        BaseCase{"SellingPriceOfLevelFour", 5, 4, 2, 4, 1, 1, 17.0},
        BaseCase{"BasedOnListForLevelThree", 6, 3, 2, 4, 1, 1, 20.0},
        BaseCase{"BasedOnBreakOneForTheList", 7, 1, 2, 4, 1, 1, 19.0},
        BaseCase{"BasedOnBreakFourForLevelTwo", 10, 2, 2, 4, 1, 1, 16.0}),
    [](const auto& i) { return testing_names::Name(i.index, i.param.name); });

// The zero counts only where the option reads it. Option 6 takes the list price of 0 even for
// level 2, option 5 takes it for level 1, but for level 2 option 5 finds price_1 = 5 and has a
// base.
TEST(ZqpaBaseLevel, OfZeroKeepsThePrices) {
  ItemRecord it = item("A");
  it.list_price = 0;
  it.price_1 = 5;
  EXPECT_FALSE(MarkupBase(6, it, 2).has_value());
  EXPECT_FALSE(MarkupBase(5, it, 1).has_value());
  EXPECT_TRUE(MarkupBase(5, it, 2).has_value());
}

// Pairs each refused limit with the nearest two-decimal value inside it. The prices show the
// mark-up as a percentage added to the base: 3 at 50 % is 4.5, and a negative one lowers it, 20 at
// -10 % is 18.
TEST(ZqpaMarkup, TheLimitsThemselvesAreRefused) {
  EXPECT_FALSE(zqpa::MarkupTaken(999.99));
  EXPECT_TRUE(zqpa::MarkupTaken(999.98));
  EXPECT_FALSE(zqpa::MarkupTaken(-99.99));
  EXPECT_TRUE(zqpa::MarkupTaken(-99.98));
  EXPECT_DOUBLE_EQ(MarkedUpPrice(50, 3), 4.5);
  EXPECT_DOUBLE_EQ(MarkedUpPrice(-10, 20), 18);
  EXPECT_DOUBLE_EQ(MarkedUpPrice(10, 0.35), 0.385);
}

// The last argument is the field width. At width 6 the pattern "?B" demands blanks after the B, so
// "ABC" fails on its C; at width 3 "1?" fails on the last 0 of "100". A question mark therefore
// stands for exactly one position and a short pattern is no prefix search.
TEST(ItemSelection, QuestionMarksStandForAnyCharacterAndShortPatternsArePadded) {
  EXPECT_TRUE(MatchesSelection("A?C", "ABC", 3));
  EXPECT_TRUE(MatchesSelection("A?C", "AXC", 3));
  EXPECT_FALSE(MatchesSelection("A?C", "ABD", 3));
  EXPECT_TRUE(MatchesSelection("?B", "AB", 6));
  EXPECT_TRUE(MatchesSelection("?B", "XB    ", 6));
  EXPECT_FALSE(MatchesSelection("?B", "ABC", 6));
  EXPECT_TRUE(MatchesSelection("1?", "1A ", 3));
  EXPECT_FALSE(MatchesSelection("1?", "100", 3));
}

// ---- The program ----

constexpr const char* kAllItems = "{Enter}{Enter}{Enter}{Enter}Y";

Session zqpa_session() { return Session("ZQPA", run_zqpa); }

TEST(Zqpa, MarksUpTheChosenLevelOfEveryItemInEveryDivisionAndReturnsToMenu) {
  Session s = zqpa_session();
  // Records are numbered from 2 in the order given here, hence the k + 2 below.
  write_inventory(s.st, {priced("A", "01", 10, 9), priced("B", "01", 20, 18), priced("B", "02", 30, 27)});
  // Option 5 on the list price and level 1 with 10 %.
  const RunResult res = s.run(std::string(kAllItems) + "5" + "YYNNN" "Y" "10{Enter}5{Enter}Y" + "{Esc}");
  ASSERT_FALSE(s.exhausted) << s.st.dump();
  EXPECT_EQ(res.target, "MENU");
  EXPECT_EQ(res.block.return_program, "ZQPA");
  EXPECT_EQ(s.row(24), centred("Returning to inventory management menu. Please wait ..."));
  // The list price rises by 10 % and price_1 by its own 5 %: 10 becomes 11 and 9 becomes 9.45.
  const double list[] = {11, 22, 33}, p1[] = {9.45, 18.9, 28.35};
  for (int k = 0; k < 3; ++k) {
    EXPECT_DOUBLE_EQ(item_at(s.st, k + 2).list_price, list[k]) << k;
    EXPECT_DOUBLE_EQ(item_at(s.st, k + 2).price_1, p1[k]) << k;
    // Levels answered with N stay as they were.
    EXPECT_EQ(item_at(s.st, k + 2).price_2, 0) << k;
  }
}

TEST(Zqpa, TheScreenShowsTheSelectionEchoesAndTheLastItem) {
  Session s = zqpa_session();
  write_lines(s.st, {"HW "});
  write_inventory(s.st, {priced("A", "01", 10), priced("B", "01", 20)});
  s.run(std::string("{Enter}{Enter}HW{Enter}XY{Enter}"));
  // The keys end at the confirmation question, which leaves the screen standing for the checks.
  ASSERT_TRUE(s.exhausted);
  EXPECT_EQ(s.row(1).substr(6, 15), " Division : 01 ");
  EXPECT_EQ(s.row(15), "    Start with product code 'A           '.");
  EXPECT_EQ(s.row(16), "    Stop with product code 'B           '.");
  EXPECT_EQ(s.row(17), "    Select product line 'HW '.");
  EXPECT_EQ(s.row(18), "    Select items supplied by 'XY    '.");
  EXPECT_NE(s.row(23).find("Are the above correct (y/n)?"), std::string::npos) << s.st.dump();
  EXPECT_EQ(s.row(8).substr(1, 22), "List Price            ");
}

TEST(Zqpa, ATypedStartCodeInTwoDivisionsIsAdjustedInBoth) {
  // The start code in both divisions, the end code too: all four entries lie at the edges.
  Session s = zqpa_session();
  write_inventory(s.st, {priced("A", "01", 1), priced("B", "01", 10), priced("B", "02", 10), priced("C", "01", 10),
                         priced("C", "02", 10), priced("D", "02", 1)});
  // Only four level answers follow option 6, against five after option 5, because the list price
  // is the base and is not offered. An extra answer would be taken by the next question.
  s.run("B{Enter}C{Enter}{Enter}{Enter}Y" "6" "YNNN" "Y" "-10{Enter}Y" "{Esc}");
  ASSERT_FALSE(s.exhausted) << s.st.dump();
  for (int rec = 2; rec <= 7; ++rec) {
    // Records 3 to 6 hold B and C of both divisions; A before them and D after them must stay
    // untouched.
    const bool inside = rec >= 3 && rec <= 6;
    EXPECT_DOUBLE_EQ(item_at(s.st, rec).price_1, inside ? 9.0 : 0.0) << rec;
    EXPECT_DOUBLE_EQ(item_at(s.st, rec).list_price, inside ? 10 : 1) << "the base level is never chosen";
  }
}

// The index holds further entries pointing to record 2. Option 5 builds on the price it changes,
// so each extra visit would show: one visit gives 11, a second would give 12.1.
TEST(Zqpa, AStaleAliasBringsNoItemBackUnderTheSellingPriceOption) {
  for (bool alias_on : {false, true}) {
    Session s = zqpa_session();
    ItemRecord a = priced("A", "01", 10);
    a.vendor_product_code = "NEWBAR";
    // "OLDBAR" is left in the index from an earlier vendor product code; "NEWBAR" is the alias.
    write_inventory(s.st, {a}, alias_on, {entry("OLDBAR", "01", 2), entry("NEWBAR", "01", 2)});
    s.run(std::string(kAllItems) + "5" "YNNNN" "Y" "10{Enter}Y" "{Esc}");
    ASSERT_FALSE(s.exhausted) << s.st.dump();
    EXPECT_DOUBLE_EQ(item_at(s.st, 2).list_price, 11) << "alias switch " << alias_on;
  }
}

TEST(Zqpa, AnItemWithoutCostsKeepsItsPriceUnderTheAverageCost) {
  Session s = zqpa_session();
  ItemRecord bought = priced("A", "01", 10);
  bought.cost_1 = 2;
  bought.cost_2 = 4;
  bought.qty_1 = 10;
  bought.qty_2 = 10;
  write_inventory(s.st, {bought, priced("B", "01", 10)});
  s.run(std::string(kAllItems) + "3" "YNNNN" "Y" "50{Enter}Y" "{Esc}");
  ASSERT_FALSE(s.exhausted) << s.st.dump();
  // The average cost is (2 * 10 + 4 * 10) / 20 = 3, and 50 % on it gives 4.5; the old list price
  // plays no part.
  EXPECT_DOUBLE_EQ(item_at(s.st, 2).list_price, 4.5);
  EXPECT_DOUBLE_EQ(item_at(s.st, 3).list_price, 10);
}

TEST(Zqpa, AMarkupAtItsLimitIsEditedAgainFromThePreviousText) {
  Session s = zqpa_session();
  write_inventory(s.st, {priced("A", "01", 10)});
  s.run(std::string(kAllItems) + "5" "YNNNN" "Y" "999.99{Enter}" "999.98{Enter}Y" "{Esc}");
  ASSERT_FALSE(s.exhausted) << s.st.dump();
  // One bell for the refused 999.99; the second entry is accepted and gives 10 * 10.9998 =
  // 109.998.
  EXPECT_EQ(s.st.keyboard.bells(), 1);
  EXPECT_DOUBLE_EQ(item_at(s.st, 2).list_price, 109.998);
}

TEST(Zqpa, LineAndVendorPatternsPickTheItems) {
  Session s = zqpa_session();
  write_lines(s.st, {"ABC", "ABD", "AXC"});
  auto it = [](const char* code, const char* line, const char* vendor) {
    ItemRecord r = priced(code, "01", 10);
    r.product_line = line;
    r.vendor_code = vendor;
    return r;
  };
  write_inventory(s.st, {it("A", "ABC", "AB"), it("B", "AXC", "XB"), it("C", "ABD", "AB"), it("D", "ABC", "ABC"),
                         it("E", "   ", "AB")});
  s.run("{Enter}{Enter}A?C{Enter}?B{Enter}Y" "5" "YNNNN" "Y" "10{Enter}Y" "{Esc}");
  ASSERT_FALSE(s.exhausted) << s.st.dump();
  // A and B match both patterns. C fails on its line ABD, D on the third character of its vendor
  // code, and E on its blank line.
  const double expected[] = {11, 11, 10, 10, 10};
  for (int k = 0; k < 5; ++k) EXPECT_DOUBLE_EQ(item_at(s.st, k + 2).list_price, expected[k]) << k;
}

TEST(Zqpa, AProductLineNotListedIsAskedAgain) {
  Session s = zqpa_session();
  write_lines(s.st, {"HW "});
  write_inventory(s.st, {priced("A", "01", 10)});
  // Left with a movement key, the unknown line would otherwise keep "none" as the selection.
  s.run("{Enter}{Enter}ZZ{Down}");
  ASSERT_TRUE(s.exhausted);
  EXPECT_EQ(s.st.keyboard.bells(), 1);
  // Both prompts still stand, so the movement key did not carry the entry on to the vendor code.
  EXPECT_EQ(s.row(17).substr(0, 35), "    Please specify line of product?") << s.st.dump();
  EXPECT_EQ(s.row(18), "    Please specify the vendor code?");
}

TEST(Zqpa, TheManualOptionTakesPricesAndBreaksOfTheChosenLevels) {
  Session s = zqpa_session();
  ItemRecord a = priced("A", "01", 10, 9);
  a.qty_break_1 = 5;
  a.price_2 = 8;
  a.qty_break_2 = 10;
  write_inventory(s.st, {a, priced("B", "01", 20)});
  // Scroll through both items; levels 2 and 3. The second item is cut short by Esc.
  s.run(std::string(kAllItems) + "1Y" "NYYNN" "Y" "{Tab}8.5{Enter}{Tab}6{Enter}{Enter}{Tab}12{Enter}" "7{Esc}" "{Esc}");
  ASSERT_FALSE(s.exhausted) << s.st.dump();
  // Levels 2 and 3 are price_1 and price_2 with their breaks. The keys set 8.5 and 6 for the
  // first, keep the price of 8 with a bare Enter, then set the break to 12.
  const ItemRecord got = item_at(s.st, 2);
  EXPECT_DOUBLE_EQ(got.list_price, 10);
  EXPECT_DOUBLE_EQ(got.price_1, 8.5);
  EXPECT_FLOAT_EQ(got.qty_break_1, 6);
  EXPECT_DOUBLE_EQ(got.price_2, 8);
  EXPECT_FLOAT_EQ(got.qty_break_2, 12);
  // Compares the whole encoded record, so a change to any stored field would show, not only the
  // abandoned 7.
  EXPECT_EQ(encode(item_at(s.st, 3)), encode(priced("B", "01", 20))) << "Esc in an entry writes nothing";
}

// The N after option 1 asks for product codes instead of scrolling, so B can be priced without
// passing through A.
TEST(Zqpa, OneCodeAtATimeAdjustsTheItemsTyped) {
  Session s = zqpa_session();
  write_inventory(s.st, {priced("A", "01", 10), priced("B", "01", 20)});
  s.run(std::string(kAllItems) + "1N" "YNNNN" "Y" "B{Enter}{Tab}25{Enter}" "{Esc}" "{Esc}");
  ASSERT_FALSE(s.exhausted) << s.st.dump();
  EXPECT_DOUBLE_EQ(item_at(s.st, 2).list_price, 10);
  EXPECT_DOUBLE_EQ(item_at(s.st, 3).list_price, 25);
}

// The single key could not answer the selection questions, so reaching the menu with it shows they
// were skipped.
TEST(Zqpa, AnEmptyIndexLeavesAtOnce) {
  Session s = zqpa_session();
  write_inventory(s.st, {});
  const RunResult res = s.run("{Enter}");
  ASSERT_FALSE(s.exhausted) << s.st.dump();
  EXPECT_EQ(res.target, "MENU");
}

}  // namespace
}  // namespace cvx::pricetax_test
