/*
 * Runs the item program on scripted keys and checks the edit screen by what it leaves behind:
 * screen text, stored records and the bell count. Each screen test first writes its files into the
 * session's station, then runs the keys, then reads the result. When `exhausted` is true the keys
 * ran out while the program still waited for one, so the screen can be examined at that point;
 * when it is false the program has ended by itself. The mask table calls `MaskFor` directly,
 * without a session.
 */
#include "items/zqmt/edit_screen.h"

#include <gtest/gtest.h>

#include "items/zqmt/test_support.h"

namespace cvx::zqmt_test {
namespace {

using zqmt::MaskFor;

// An Enter keeps a field as it is and moves on, so n is the number of open fields to pass; closed
// fields are skipped and must not be counted.
std::string enters(int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += "{Enter}";
  return out;
}

// One division, the multiplier and alias switches off, and the items on file under INDEX.
void with_items(Session& s, const std::vector<ItemRecord>& items) {
  write_sysparam(s.st, {"01"});
  write_items(s.st, header(), items);
  std::vector<IndexEntry> keys;
  // Record 1 is the header, so the first item is record 2. Nothing sorts the keys here, so callers
  // list the items in code order.
  for (size_t i = 0; i < items.size(); ++i) keys.push_back(entry(items[i].product_code, "01", static_cast<int>(i) + 2));
  write_index(s.st, "INDEX.RND", keys);
}

struct MaskCase {
  int field;
  double value;
  const char* mask;
};

TEST(ItemScreenMasks, FollowTheDecimalsOfTheValue) {
  const MaskCase cases[] = {
      {7, 12.3456, "#######.####"}, {7, 12.5, "  #######.##"}, {7, 12.125, "########.###"},
      {7, 12, "  #######.##"},      {23, 0.0001, "#######.####"}, {10, 3, "#######"},
      {10, 2.5, "#####.#"},         {28, 0.25, "####.##"},        {17, 1.125, "###.###"},
      {17, 1.12345, "###.###"},     {24, 2.5, "########"},       {20, 7, "#####"},
  };
  for (const MaskCase& c : cases) EXPECT_EQ(MaskFor(c.field, c.value), c.mask) << c.field << " " << c.value;
}

TEST(ItemScreen, ShowsPricesWithTheDecimalRule) {
  Session s;
  ItemRecord it = item("ABC");
  it.list_price = 12.3456;
  it.price_1 = 12.5;
  it.qty_break_1 = 2.5f;
  with_items(s, {it});
  s.run("ABC{Enter}");  // stops at the option window
  ASSERT_TRUE(s.exhausted);
  // Columns 42 to 53 hold a right-aligned price: 12.3456 needs its four places, while 12.5 is
  // filled out to 12.50.
  EXPECT_EQ(s.st.screen_mem.text(9, 42, 12), "     12.3456");
  EXPECT_EQ(s.st.screen_mem.text(10, 42, 12), "       12.50");
  EXPECT_EQ(s.st.screen_mem.text(10, 57, 7), "    2.5");
  EXPECT_EQ(s.st.screen_mem.text(1, 17, 12), "ABC         ");
  EXPECT_EQ(s.st.screen_mem.text(4, 42, 12), "Purchased   ");
}

TEST(ItemScreen, TypeAcceptsOnlyMPAndSInCapitals) {
  Session s;
  with_items(s, {});
  // Y agrees to add the unknown code. At the type field Q rings the bell and m is taken at once,
  // without Enter; Esc and Y then accept the screen and the last Esc leaves the program.
  s.run("ABC{Enter}Y" "WIDGET{Enter}Qm{Esc}Y{Esc}");
  ASSERT_FALSE(s.exhausted) << s.st.dump();
  EXPECT_EQ(item_at(s.st, 2).product_type, "M");
  EXPECT_EQ(s.st.keyboard.bells(), 1);
}

TEST(ItemScreen, PerBelowOneIsRefused) {
  Session s;
  with_items(s, {});
  // Fields 4 to 23 (the multiplier off) are passed with Enter to reach "Per".
  s.run("ABC{Enter}Y" "WIDGET{Enter}P{Enter}" + enters(19) + "{Tab}.5{Enter}{Tab}1{Enter}{Esc}Y{Esc}");
  // The refused .5 keeps the cursor on the field, so the second Tab can empty it for the 1.
  ASSERT_FALSE(s.exhausted) << s.st.dump();
  EXPECT_EQ(item_at(s.st, 2).per_quantity, 1);
  EXPECT_EQ(s.st.keyboard.bells(), 1);
}

TEST(ItemScreen, CostAboveListPriceIsWarnedEqualIsNot) {
  // The fourteen Enters cover fields 9 to 22, as field 8 is off. The cost is ended with Esc
  // instead of Enter, so the check must also run when the walk is left from that field.
  for (const char* cost : {"10", "9.99"}) {
    Session s;
    with_items(s, {});
    // List price 9.99 in field 7; then to the landed cost, field 23.
    s.run("ABC{Enter}Y" "WIDGET{Enter}P{Enter}{Enter}{Enter}{Enter}9.99{Enter}" + enters(14) + cost + "{Esc}");
    ASSERT_TRUE(s.exhausted);
    if (std::string(cost) == "10")
      EXPECT_NE(s.st.row(24).find("The COST is greater than the LIST PRICE."), std::string::npos) << s.st.dump();
    else
      EXPECT_NE(s.st.row(24).find("Is the above correct"), std::string::npos) << s.st.dump();
  }
}

struct CountryCase {
  const char* country;
  const char* row21;
  const char* row22;
  const char* prompt;
};

TEST(ItemScreen, TaxRowsAndRatePromptFollowTheCountry) {
  const CountryCase cases[] = {
      {"U", "State Tax", "City Tax", "Enter the City Sales Tax rate."},
      {"C", "PST Exempt", "GST Exempt", "Enter the GST rate."},
      {"B", "PST Exempt", "GST Exempt", "Enter the VAT rate."},
  };
  for (const CountryCase& c : cases) {
    Session s;
    s.cb.country_code = c.country;
    ItemRecord it = item("ABC");
    // With this flag at E the rate is open, so End lands on it and its prompt is shown.
    it.tax_flag_1 = "E";
    with_items(s, {it});
    s.run("ABC{Enter}1{End}");  // the last field: the rate
    ASSERT_TRUE(s.exhausted);
    EXPECT_EQ(s.st.screen_mem.text(21, 3, 20), PadRight(c.row21, 20)) << c.country;
    EXPECT_EQ(s.st.screen_mem.text(22, 3, 20), PadRight(c.row22, 20)) << c.country;
    EXPECT_EQ(s.row(24), centred(c.prompt)) << c.country;
  }
}

TEST(ItemScreen, ExemptFirstTaxFlagBlanksTheRate) {
  Session s;
  ItemRecord it = item("ABC");
  it.tax_flag_1 = "E";
  it.default_tax_rate = 5;
  with_items(s, {it});
  // End goes to the rate, field 28, and Up to the first tax flag, field 27. X closes the rate,
  // which leaves no field to move on to, so the question follows.
  s.run("ABC{Enter}1{End}{Up}X");
  ASSERT_TRUE(s.exhausted);
  EXPECT_EQ(s.st.screen_mem.text(22, 60, 7), "       ");
  EXPECT_NE(s.row(24).find("Is the above correct"), std::string::npos) << s.st.dump();
}

TEST(ItemScreen, ExemptFirstTaxFlagPassesOverTheRate) {
  Session s;
  ItemRecord it = item("ABC");
  it.tax_flag_1 = "E";
  it.default_tax_rate = 5;
  with_items(s, {it});
  // From the rate up to the flag, "X": the walk ends at once with the question.
  s.run("ABC{Enter}1{End}{Up}XY{Esc}");
  ASSERT_FALSE(s.exhausted) << s.st.dump();
  EXPECT_EQ(item_at(s.st, 2).tax_flag_1, "X");
  // Closing the rate blanks it on the screen, but the 5 on file survives the save.
  EXPECT_FLOAT_EQ(item_at(s.st, 2).default_tax_rate, 5);
}

TEST(ItemScreen, TheRateOfAnExemptItemIsOpenAgainForTheNextItem) {
  Session s;
  ItemRecord taxed = item("ABC");
  taxed.tax_flag_1 = "E";
  with_items(s, {item("AAA"), taxed});
  // Showing AAA closes the rate. Both items pass through one run, so showing ABC must open it
  // again, or End would stop on the flag before it.
  s.run("AAA{Enter}3" "ABC{Enter}1{End}");
  ASSERT_TRUE(s.exhausted);
  EXPECT_EQ(s.row(24), centred("Enter the City Sales Tax rate.")) << s.st.dump();
}

TEST(ItemScreen, LandedCostIsEditedOnlyForACostOfZero) {
  // From the first tax flag (the rate is off) four fields up: the landed cost when it is open,
  // else the order quantity.
  const std::string keys = "ABC{Enter}1{End}{Up}{Up}{Up}{Up}{Tab}4.25{Enter}{Esc}Y{Esc}";
  {
    Session s;
    ItemRecord it = item("ABC");
    // A list price of 10 stays above the 4.25 typed as cost, so no cost warning breaks into the
    // keys.
    it.list_price = 10;
    with_items(s, {it});
    s.run(keys);
    ASSERT_FALSE(s.exhausted) << s.st.dump();
    EXPECT_DOUBLE_EQ(item_at(s.st, 2).cost_1, 4.25);
  }
  {
    Session s;
    // With a cost on file field 23 is closed, so the same four Ups reach field 22 and the 4.25
    // becomes the order quantity.
    ItemRecord it = item("ABC");
    it.qty_1 = 5;
    it.cost_1 = 2;
    it.qty_2 = 5;
    it.cost_2 = 3;
    it.list_price = 10;
    with_items(s, {it});
    s.run(keys);
    ASSERT_FALSE(s.exhausted) << s.st.dump();
    const ItemRecord out = item_at(s.st, 2);
    EXPECT_DOUBLE_EQ(out.cost_1, 2);
    EXPECT_FLOAT_EQ(out.order_quantity, 4.25f);
    // The screen has a single quantity field, yet saving a change must leave the record's two
    // quantities at 5 and 5, not joined into one 10.
    EXPECT_FLOAT_EQ(out.qty_1, 5);
    EXPECT_FLOAT_EQ(out.qty_2, 5);
  }
}

}  // namespace
}  // namespace cvx::zqmt_test

namespace cvx::zqmt_test {
namespace {

TEST(ItemScreen, MultiplierQuestionDecidesWhetherTheMultiplierIsEdited) {
  // A first run writes a header with the multiplier switch on; fields 3 to 7 are passed with Enter.
  const std::string to_question = "ABC{Enter}Y" "WIDGET{Enter}P{Enter}{Enter}{Enter}{Enter}{Enter}";
  {
    Session s;
    write_sysparam(s.st, {"01"});
    s.run(to_question);
    ASSERT_TRUE(s.exhausted);
    EXPECT_EQ(s.st.screen_mem.text(24, 17, 43), "Is price based on a price multiplier (Y/N)?");
    EXPECT_EQ(s.st.screen_mem.text(9, 3, 30), "List Price    Price Multiplier");
  }
  {
    Session s;
    write_sysparam(s.st, {"01"});
    s.run(to_question + "N");
    ASSERT_TRUE(s.exhausted);
    EXPECT_EQ(s.st.screen_mem.text(9, 58, 20), "Not using multiplier");
    EXPECT_EQ(s.st.screen_mem.cursor_row(), 10);  // on price 1: the multiplier is passed over
  }
  {
    Session s;
    write_sysparam(s.st, {"01"});
    // Y opens field 8, so the 3 goes into the multiplier; the answer itself is stored with the
    // item too.
    s.run(to_question + "Y3{Enter}{Esc}Y{Esc}");
    ASSERT_FALSE(s.exhausted) << s.st.dump();
    const ItemRecord it = item_at(s.st, 2);
    EXPECT_EQ(it.multiplier_priced, "Y");
    EXPECT_FLOAT_EQ(it.price_multiplier, 3);
  }
}

}  // namespace
}  // namespace cvx::zqmt_test
