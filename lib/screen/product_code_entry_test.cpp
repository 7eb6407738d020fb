/*
 * Drives the product code field with scripted keys over a small index of two divisions and checks
 * the returned code, item record, exit key, bells and screen text. The fixture writes the items,
 * input() builds a request over them, and enter() queues the keys before it calls the entry, which
 * reads them as it runs. Entry n sits in record n + 1, and the expected item records follow the
 * same numbering. The two parameterized suites cover the choice of the offered code and the scroll
 * keys.
 */
#include "lib/screen/product_code_entry.h"

#include <gtest/gtest.h>

#include "platform/test_names.h"

#include "lib/screen/code_lookup_test_support.h"

namespace cvx {
namespace {

using testing_support::Item;

// Returned codes are always 12 characters wide, so the short codes in the case tables are padded
// before comparing.
std::string PadRightForTest(std::string s) {
  s.resize(12, ' ');
  return s;
}

// Code field at row 5, column 20; the description beside it from column 35.
struct ProductCode : ::testing::Test, testing_support::ItemFiles {
  void SetUp() override {
    // Keys in order: A100 01, A200 02, A300 01, B100 02, B200 01, C100 01 (dead), C200 01.
    write_items({{"A100", "01", "Bolt"},
                 {"A200", "02", "Nut"},
                 {"A300", "01", "Washer"},
                 {"B100", "02", "Rivet"},
                 {"B200", "01", "Screw"},
                 {"-C100", "01", "Gone"},
                 {"C200", "01", "Pin"}});
  }
  // Points at the fixture's own overflow list, so the request must not outlive the fixture. Counts
  // are taken at the time of the call: a test that writes other items has to do so first.
  ProductCodeEntryIn input(const std::string& code = "", const std::string& division = "01") {
    ProductCodeEntryIn in;
    in.index_file = testing_support::kIndex;
    in.overflow_list = &overflow;
    in.index_count = index_count;
    in.list_count = static_cast<int>(overflow.size());
    in.code_row = 5;
    in.code_column = 20;
    in.description_row = 5;
    in.description_column = 35;
    in.inventory_file = testing_support::kInventor;
    in.description_offset = 14;
    in.display_width = 12;
    in.division = division;
    in.code = code;
    in.browse_top_row = 8;
    in.browse_left_column = 10;
    in.browse = product_layout(division);
    // Anything but ZQMT, so that an unknown code is refused and a neighbour offered.
    in.program_code = "ZQTX";
    return in;
  }
  // All keys are queued up front. A script that ends while the field is still open makes the entry
  // throw ScriptExhausted.
  ProductCodeEntryOut enter(const ProductCodeEntryIn& in, const std::string& keys) {
    st.type(keys);
    return EnterProductCode(r, in);
  }
  std::string description() { return screen(5, 35, 35); }
};

// Typed in lower case to show the default upper-casing. A300 is the third entry, hence record 4,
// and "Washer" leaves 35 - 6 = 29 blanks.
TEST_F(ProductCode, KnownCodeIsFoundWithItsDescription) {
  ProductCodeEntryOut out = enter(input(), "a300{Enter}");
  EXPECT_TRUE(out.found);
  EXPECT_FALSE(out.found_in_list);
  EXPECT_EQ(out.code, "A300        ");
  EXPECT_EQ(out.item_record, 4);
  EXPECT_EQ(out.exit_key, "");
  EXPECT_EQ(out.key_length, 12);
  EXPECT_EQ(out.rest_length, 0);
  EXPECT_EQ(description(), "Washer" + std::string(29, ' '));
}

// The search key includes the division, so A200 under 01 misses although A200 exists under 02. The
// first Enter rings and puts the offer in the field, the second accepts it.
TEST_F(ProductCode, CodeOfAnotherDivisionIsOfferedTheNearestOfOurs) {
  ProductCodeEntryOut out = enter(input(), "A200{Enter}{Enter}");
  EXPECT_TRUE(out.found);
  EXPECT_EQ(out.code, "A100        ");  // A100 and A300 share one character with A200: the lower wins
  EXPECT_EQ(out.item_record, 2);
  EXPECT_EQ(st.keyboard.bells(), 1);
}

// No bell shows that the code returned before the offering step.
TEST_F(ProductCode, NonStockCodeNeedsNoItem) {
  ProductCodeEntryOut out = enter(input("", "02"), "NON{Enter}");
  EXPECT_FALSE(out.found);
  EXPECT_EQ(out.code, kNonStockCode);
  EXPECT_EQ(out.item_record, 0);
  EXPECT_EQ(st.keyboard.bells(), 0);
}

// Under another program code Z999 would ring and be replaced by C200, the last live code of the
// division.
TEST_F(ProductCode, ItemMaintenanceTakesANewCode) {
  ProductCodeEntryIn in = input();
  in.program_code = "ZQMT";
  ProductCodeEntryOut out = enter(in, "Z999{Enter}");
  EXPECT_FALSE(out.found);
  EXPECT_EQ(out.item_record, 0);
  EXPECT_EQ(out.code, "Z999        ");
}

// A blank code sorts before all entries, so there is no neighbour below and the first one above,
// A100, is offered.
TEST_F(ProductCode, BlankCodeOnlyWithTheBlankFlag) {
  ProductCodeEntryIn in = input();
  in.blank_code_ok = -1;
  ProductCodeEntryOut out = enter(in, "{Enter}");
  EXPECT_FALSE(out.found);
  EXPECT_EQ(out.code, std::string(12, ' '));
  // Without the flag a blank code is unknown: the nearest code is offered.
  out = enter(input(), "{Enter}{Enter}");
  EXPECT_EQ(out.code, "A100        ");
}

struct OfferCase {
  const char* typed;
  const char* offered;
};
// GoogleTest finds this by argument-dependent lookup and uses it to print the case in failure
// messages, so it has to stay in the type's namespace.
void PrintTo(const OfferCase& c, std::ostream* os) { *os << testing_names::Name(0, c.typed, "offers", c.offered).substr(2); }
class ProductCodeOffer : public ProductCode, public ::testing::WithParamInterface<OfferCase> {};

// Esc ends the field with the offer still in it, so the test sees what was offered without a
// second Enter. The single bell is that of the offer.
TEST_P(ProductCodeOffer, SharesTheLongerBeginning) {
  ProductCodeEntryOut out = enter(input(), std::string(GetParam().typed) + "{Enter}{Esc}");
  EXPECT_EQ(out.code, PadRightForTest(GetParam().offered));
  EXPECT_EQ(out.exit_key, cb.key_exit);
  EXPECT_EQ(st.keyboard.bells(), 1);
}

// A310 shares two characters with A300. B150 and C150 share one with the code above and none with
// the one below. A250 ties at one and takes the lower. ZZZ and 0 lie beyond the ends, where only
// one neighbour exists.
INSTANTIATE_TEST_SUITE_P(Codes, ProductCodeOffer,
                         ::testing::Values(OfferCase{"A310", "A300"}, OfferCase{"B150", "B200"},
                                           OfferCase{"A250", "A100"}, OfferCase{"C150", "C200"},
                                           OfferCase{"ZZZ", "C200"}, OfferCase{"0", "A100"}),
    [](const auto& i) { return testing_names::Name(i.index, i.param.typed, "offers", i.param.offered); });

struct ScrollCase {
  const char* start;
  const char* keys;
  const char* code;
};
void PrintTo(const ScrollCase& c, std::ostream* os) { *os << testing_names::Name(0, c.start, c.keys, "to", c.code).substr(2); }
class ProductCodeScroll : public ProductCode, public ::testing::WithParamInterface<ScrollCase> {};

// The closing Enter accepts the code the scroll left in the field, which proves it is a live entry
// and not just text on the screen.
TEST_P(ProductCodeScroll, StepsThroughTheDivisionsLiveCodes) {
  const ScrollCase& c = GetParam();
  ProductCodeEntryOut out = enter(input(c.start), std::string(c.keys) + "{Enter}");
  EXPECT_TRUE(out.found);
  EXPECT_EQ(out.code, PadRightForTest(c.code)) << c.start << c.keys;
}

// F4 goes forward and F3 back. From A300 forward, B100 is passed over as division 02; from B200,
// the dead C100 is. At A100 and C200 the code stays put. A250 is not in the index, so those cases
// start from its place between A200 and A300.
INSTANTIATE_TEST_SUITE_P(Keys, ProductCodeScroll,
                         ::testing::Values(ScrollCase{"A300", "{F4}", "B200"}, ScrollCase{"A300", "{F4}{F4}", "C200"},
                                           ScrollCase{"C200", "{F4}", "C200"}, ScrollCase{"A300", "{F3}", "A100"},
                                           ScrollCase{"A100", "{F3}", "A100"}, ScrollCase{"C200", "{F3}{F3}", "A300"},
                                           ScrollCase{"A250", "{F4}", "A300"}, ScrollCase{"A250", "{F3}", "A100"}),
    [](const auto& i) { return testing_names::Name(i.index, i.param.start, i.param.keys, "to", i.param.code); });

// No Enter follows, so the field is still open when the keys run out; the exception leaves the
// screen as the scroll painted it.
TEST_F(ProductCode, ScrollShowsTheDescription) {
  st.type("{F4}");
  EXPECT_THROW(EnterProductCode(r, input("A300")), ScriptExhausted);
  EXPECT_EQ(screen(5, 20, 4), "B200");
  EXPECT_EQ(description().substr(0, 5), "Screw");
}

// Down is looked up as Enter would be, yet the caller is told which key it was.
TEST_F(ProductCode, NavigationKeyAfterAValidCodeReturnsFoundWithTheKey) {
  ProductCodeEntryOut out = enter(input(), "B200{Down}");
  EXPECT_TRUE(out.found);
  EXPECT_EQ(out.code, "B200        ");
  EXPECT_EQ(out.exit_key, cb.key_down);
}

// Esc does not skip the search: the code in the field is still looked up, and found tells whether
// it exists.
TEST_F(ProductCode, EscFinishesWithTheLookupOfTheCodeShown) {
  ProductCodeEntryOut out = enter(input("B200"), "{Esc}");
  EXPECT_TRUE(out.found);
  EXPECT_EQ(out.item_record, 6);
  EXPECT_EQ(out.exit_key, cb.key_exit);
  out = enter(input("B150"), "{Esc}");
  EXPECT_FALSE(out.found);
  EXPECT_EQ(out.item_record, 0);  // not the record of the entry below the code
}

TEST_F(ProductCode, LookupKeyChoosesFromTheDivisionsCodes) {
  // Division 01 has four live codes: A100, A300, B200, C200.
  ProductCodeEntryOut out = enter(input(), "{F5}{Down}{Down}{Enter}");
  EXPECT_TRUE(out.found);
  EXPECT_EQ(out.code, "B200        ");
  EXPECT_EQ(out.item_record, 6);
  EXPECT_EQ(out.exit_key, "");
  EXPECT_EQ(description().substr(0, 5), "Screw");
}

// The window offers A200 between A100 and A300, so one Down reaches it. The choice ends the field
// at once, without a bell or an offer, although the index search misses.
TEST_F(ProductCode, OverflowCodeIsChosenInTheWindowButNotFound) {
  write_items({{"A100", "01", "Bolt"}, {"A300", "01", "Washer"}, {"+A200", "01", "New"}, {"B200", "01", "Screw"}});
  ProductCodeEntryOut out = enter(input(), "{F5}{Down}{Enter}");
  EXPECT_EQ(out.code, "A200        ");
  EXPECT_FALSE(out.found);
  EXPECT_FALSE(out.found_in_list);
  EXPECT_EQ(out.item_record, 0);
}

// Enter finds nothing to offer, so it rings and leaves A100 in the field; F5 then ends the field.
TEST_F(ProductCode, EmptyIndexMakesEveryCodeUnknown) {
  ProductCodeEntryIn in = input();
  in.index_count = 0;
  in.list_count = 0;
  ProductCodeEntryOut out = enter(in, "A100{Enter}{F5}");
  EXPECT_FALSE(out.found);
  EXPECT_EQ(out.code, "A100        ");
  EXPECT_EQ(out.exit_key, cb.key_lookup);  // no window over nothing
  EXPECT_EQ(st.keyboard.bells(), 1);
}

}  // namespace
}  // namespace cvx
