#include "lib/screen/item_code_question.h"

#include <gtest/gtest.h>

#include "lib/screen/code_lookup_test_support.h"

namespace cvx {
namespace {

// Code field at row 5, column 20; the description from column 35.
struct ItemCodeQuestion : ::testing::Test, testing_support::ItemFiles {
  void SetUp() override {
    // Entries in order: A100 01, A200 01, A200 02, A200 03, A200 04, B100 01.
    write_items({{"A100", "01", "Bolt"},
                 {"A200", "03", "Nut three"},
                 {"A200", "01", "Nut one"},
                 {"A200", "04", "Nut four"},
                 {"A200", "02", "Nut two"},
                 {"B100", "01", "Rivet"}});
  }
  ItemCodeQuestionOut ask(const std::string& keys, bool all, const std::string& division = "") {
    ItemCodeQuestionIn in;
    in.index_file = testing_support::kIndex;
    in.inventory_file = testing_support::kInventor;
    in.all_divisions = all;
    in.division = division;
    in.index_count = index_count;
    in.code_row = 5;
    in.code_column = 20;
    in.description_row = 5;
    in.description_column = 35;
    in.browse = product_layout(all ? "??" : division);
    st.type(keys);
    return AskItemCode(r, in);
  }
};

// A code held by several divisions comes back at its first entry with all of them, at its own
// division's entry with one.
TEST_F(ItemCodeQuestion, FoundCodeComesBackWithItsEntry) {
  struct Case {
    bool all;
    std::string division, keys, code;
    int entry;
  };
  const Case cases[] = {
      {true, "", "a200{Enter}", "A200", 2},
      {true, "", "b100{Enter}", "B100", 6},
      {false, "03", "a200{Enter}", "A200", 4},
      {false, "01", "a100{Enter}", "A100", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys + (c.all ? " all divisions" : " division " + c.division));
    const ItemCodeQuestionOut out = ask(c.keys, c.all, c.division);
    EXPECT_TRUE(out.found);
    EXPECT_EQ(out.code, c.code + std::string(12 - c.code.size(), ' '));
    EXPECT_EQ(out.entry, c.entry);
    EXPECT_EQ(out.exit_key, "");
  }
  EXPECT_EQ(screen(5, 35, 9), "Bolt     ");
}

TEST_F(ItemCodeQuestion, BlankCodeIsAcceptedUnfound) {
  for (const bool all : {true, false}) {
    SCOPED_TRACE(all ? "all divisions" : "division 01");
    const ItemCodeQuestionOut out = ask("{Enter}", all, "01");
    EXPECT_FALSE(out.found);
    EXPECT_EQ(out.code, std::string(12, ' '));
    EXPECT_EQ(out.entry, 0);
  }
}

}  // namespace
}  // namespace cvx

namespace cvx {
namespace {

// A blank start or end code stands for the first or last live entry; an index of dead entries has none.
TEST_F(ItemCodeQuestion, FirstAndLastLiveEntries) {
  const LiveItemCode first = FirstLiveItemCode(r, testing_support::kIndex, index_count);
  const LiveItemCode last = LastLiveItemCode(r, testing_support::kIndex, index_count);
  EXPECT_TRUE(first.found);
  EXPECT_EQ(first.code, "A100        ");
  EXPECT_EQ(first.entry, 1);
  EXPECT_TRUE(last.found);
  EXPECT_EQ(last.code, "B100        ");
  EXPECT_EQ(last.entry, 6);
  EXPECT_FALSE(FirstLiveItemCode(r, testing_support::kIndex, 0).found);
  EXPECT_EQ(LastLiveItemCode(r, testing_support::kIndex, 0).code, std::string(12, ' '));
}

}  // namespace
}  // namespace cvx
