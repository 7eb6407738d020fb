/*
 * Drives the reports menu with typed keys on a test station and checks the program it chains to,
 * the context block it hands over and the screens shown on the way. Most runs come from one table
 * of cases, each started from menu_block, whose menu_item of 4 must survive when the user leaves
 * without choosing a report. Two further tests look at the menu tables directly and at an entry
 * whose program is absent.
 */
#include "reports/zqmn/zqmn.h"

#include <gtest/gtest.h>

#include "lib/frame/host.h"
#include "lib/toolkit_test_support.h"
#include "platform/test_names.h"
#include "platform/test_station.h"

namespace cvx {
namespace {

// One run: country, level and keys going in, then what must come out. The target is written
// without its suffix, which the test adds.
struct MenuCase {
  const char* name;
  const char* country;
  int level_in;
  const char* keys;
  int level_out;
  int item_out;  // the start value 4 when no entry was chosen
  const char* target;
  const char* message;
  const char* title;  // of the menu shown last
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name in place of its
// raw bytes.
void PrintTo(const MenuCase& c, std::ostream* os) { *os << c.name; }

struct ReportsMenu : ::testing::TestWithParam<MenuCase> {};

// Searches the recorded screens and not just the final one, because a menu or notice may have been
// replaced by the time the program ends. The text must lie within one row.
bool shown_somewhere(const TestStation& st, const std::string& text) {
  for (const auto& shot : st.screen_mem.shown())
    for (int row = 1; row <= 25; ++row)
      if (shot.row_text(row).find(text) != std::string::npos) return true;
  return false;
}

// The suffix is fixed here because the expected targets are compared with ".EXE" at the end.
ContextBlock menu_block() {
  ContextBlock cb = testing_support::filled_block();
  cb.program_suffix = ".EXE";
  cb.menu_item = 4;
  return cb;
}

TEST_P(ReportsMenu, LevelEntryAndTarget) {
  const MenuCase& c = GetParam();
  TestStation st;
  ContextBlock cb = menu_block();
  cb.country_code = c.country;
  cb.menu_level = static_cast<int16_t>(c.level_in);
  st.type(c.keys);
  const RunResult res = run_program(st, cb, "ZQMN", run_zqmn);
  // Stops the case here if the program did not end by chaining, since the target and block checks
  // below would then mean nothing.
  ASSERT_EQ(res.kind, ProgramEnd::Kind::Chain) << st.dump();
  EXPECT_EQ(res.target, std::string(c.target) + ".EXE");
  EXPECT_EQ(res.block.menu_level, c.level_out);
  EXPECT_EQ(res.block.menu_item, c.item_out);
  EXPECT_EQ(res.block.return_program, "ZQMN");
  // Leading blanks are cut but the rest of the row is compared whole, so remains of earlier text
  // behind the message would fail the case.
  EXPECT_EQ(st.trimmed_row(24).substr(st.trimmed_row(24).find_first_not_of(' ')),
            std::string(c.message) + ". Please wait ...");
  EXPECT_TRUE(shown_somewhere(st, c.title)) << st.dump();
}

// With "52" the 5 only changes the level, so the entry stored is 2 at level 2. With two Esc keys
// from level 2 the first steps back to level 1 and the second leaves, which is why level_out is 1
// and the item is still 4.
INSTANTIATE_TEST_SUITE_P(
    Keys, ReportsMenu,
    ::testing::Values(
        MenuCase{"LevelZeroOpensLevelOne", "U", 0, "1", 1, 1, "ZQRE", "Loading inventory item report",
                 "Inventory Reports Menu"},
        MenuCase{"LevelTwoOpensLevelTwo", "U", 2, "3", 2, 3, "ZQRE", "Loading product margin/sales analysis report",
                 "Sales Analysis Reports Menu"},
        MenuCase{"EntryFiveOpensLevelTwo", "U", 1, "52", 2, 2, "ZQRE", "Loading sales comparison by units report",
                 "Sales Analysis Reports Menu"},
        MenuCase{"EscAtLevelTwoShowsLevelOneThenLeaves", "U", 2, "{Esc}{Esc}", 1, 4, "MENU",
                 "Returning to inventory management menu", "Inventory Reports Menu"},
        MenuCase{"MasterMenuKeepsLevelTwo", "U", 2, "M", 2, 4, "MENU", "Loading master menu",
                 "Sales Analysis Reports Menu"},
        MenuCase{"LabelsEntryStartsTheLabelProgram", "U", 1, "8", 1, 8, "ZQLB",
                 "Loading product labels printing program", "Inventory Reports Menu"},
        MenuCase{"SerialEntryStartsTheSerialReport", "U", 1, "9", 1, 9, "ZQSQ",
                 "Loading serial inventory report program", "Inventory Reports Menu"},
        MenuCase{"PromotionsEntry", "U", 1, "7", 1, 7, "ZQPM", "Loading special promotions report",
                 "Inventory Reports Menu"},
        MenuCase{"StockWordingEsc", "B", 1, "{Esc}", 1, 4, "MENU", "Returning to stock management menu",
                 "Stock Reports Menu"},
        MenuCase{"StockWordingLabelsInAnyCase", "B", 1, "8", 1, 8, "ZQLB", "Loading product labels printing program",
                 "Stock Reports Menu"},
        MenuCase{"StockWordingFirstEntry", "B", 1, "1", 1, 1, "ZQRE", "Loading stock item report", "Stock Reports Menu"},
        MenuCase{"CanadianWordingIsInventory", "C", 1, "3", 1, 3, "ZQRE", "Loading inventory valuation report",
                 "Inventory Reports Menu"},
        MenuCase{"LevelAboveTwoOpensLevelOne", "U", 7, "4", 1, 4, "ZQRE", "Loading inventory stock level report",
                 "Inventory Reports Menu"}),
    [](const auto& i) { return testing_names::Name(i.index, i.param.name); });

// The equal counts matter because run_zqmn uses one number for the sales analysis entry in both
// wordings.
TEST(MenuTables, BothWordingsHoldNineEntriesAndLevelTwoThree) {
  for (const char* country : {"U", "B"}) {
    EXPECT_EQ(zqmn::MenuTableOf(1, country).entries.size(), 9u) << country;
    EXPECT_EQ(zqmn::MenuTableOf(2, country).entries.size(), 3u) << country;
  }
  EXPECT_EQ(zqmn::MenuTableOf(1, "B").entries[0].text, "Print an stock item listing");
  EXPECT_EQ(zqmn::MenuTableOf(1, "U").entries[8].text, "Print serial inventory requirement report");
  EXPECT_EQ(zqmn::MenuTableOf(1, "B").entries[8].message, "Loading serial stock report program");
}

TEST(MenuNotInstalled, SaysSoAndTheMenuComesBack) {
  TestStation st;
  // The missing program is listed with its suffix, as the context block's program_suffix is
  // ".EXE".
  st.test_programs.missing.insert("ZQPM.EXE");
  ContextBlock cb = menu_block();
  cb.menu_level = 1;
  // The 7 is refused, the blank answers the notice and Esc then leaves from level 1.
  st.type("7 {Esc}");
  const RunResult res = run_program(st, cb, "ZQMN", run_zqmn);
  EXPECT_EQ(res.target, "MENU.EXE");
  // Still the start value: the refused entry 7 must not be stored.
  EXPECT_EQ(res.block.menu_item, 4);
  EXPECT_TRUE(shown_somewhere(st, "Print special promotions report (ZQPM) is not installed yet.")) << st.dump();
  EXPECT_EQ(st.keyboard.bells(), 1);
}

}  // namespace
}  // namespace cvx
