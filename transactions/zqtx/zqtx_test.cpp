/*
 * Drives the whole stock entry program with typed key scripts on a test station, then checks what
 * the user would see and what the data files hold. Two fixtures write small parameter and item
 * files first; a test then either runs the program to its end and reads the records back, or lets
 * the script run dry and inspects the screen at that moment. Keys, screen and files belong to the
 * one station object, so a second run in the same test starts from the files the first one left.
 * Crash cases fork a child that stops at a chosen write, and the parent then starts the program on
 * the half-written files.
 */
#include "transactions/zqtx/zqtx.h"

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "lib/common.h"
#include "lib/base/record_file.h"
#include "lib/base/run.h"
#include "lib/data/product_index.h"
#include "lib/frame/host.h"
#include "transactions/zqtx/entry.h"
#include "transactions/zqtx/test_support.h"

namespace cvx {
namespace {

using namespace zqtx_test;
using Kind = ProgramEnd::Kind;

// Expected record numbers follow the order of the item list in SetUp: the first item is record 2,
// so BOLT 01 is 2, BOLT 02 is 3, NUT is 4 and WASHER is 5. Adding or reordering items there shifts
// the numbers the tests pass to item_at.
struct Zqtx : ::testing::Test {
  TestStation st;
  ContextBlock cb = block();

  // Some tests call this again inside a loop to put the stock back to its starting figures before
  // the next case.
  void SetUp() override {
    // Division 01 appears twice on purpose: two entries with the same division are two profit
    // centres of one division, so this set holds two divisions, not three.
    write_sysparam(st, {{"01", "Head Office"}, {"01", "Head Office Sales"}, {"02", "Warehouse"}});
    // Fields in order: code, division, quantity and cost of layer 1, quantity and cost of layer 2,
    // unit, price, the number of units that price is for, and the quantity on order. BOLT 01 thus
    // has 15 on hand in two layers, and NUT costs 60 per 10.
    write_items(st, {
                        {"BOLT", "01", 10, 1.0, 5, 2.0, "EA", 12.5, 1},
                        {"BOLT", "02", 3, 4.0, 0, 0, "EA", 12.5, 1, 7},
                        {"NUT", "01", 0, 0.5, 0, 0, "EA", 60, 10},
                        {"WASHER", "01", 20, 0.1, 0, 0, "EA", 0.25, 1, 4},
                    });
  }

  // The keys must carry the program to its end. If they run out earlier, ScriptExhausted escapes
  // from here and fails the test.
  RunResult run(const std::string& keys) {
    st.type(keys);
    return run_program(st, cb, "ZQTX");
  }

  // Runs until the script runs out (a message or a field waits): the screen shows that moment.
  void run_until_waiting(const std::string& keys) {
    st.type(keys);
    // Running out of keys is the success condition here. A program that ends by itself fails the
    // check, and the screen dump shows where it went.
    EXPECT_THROW(run_program(st, cb, "ZQTX"), ScriptExhausted) << st.dump();
  }

  bool screen_has(const std::string& text) const { return st.dump().find(text) != std::string::npos; }
};

// A line: code, the quantity typed over the default, the unit and price as they come.
std::string sale_line(const std::string& code, const std::string& qty) {
  // Tab clears the offered quantity before the new one is typed. The last three Enters close the
  // quantity, accept the unit and accept the price. Returns to stock and removals do not ask for a
  // cost, so their scripts have one Enter fewer.
  return code + "{Enter}{Tab}" + qty + "{Enter}{Enter}{Enter}";
}
// Esc ends the line entry, the first y confirms that the lines are correct and the second saves
// them. The program is then back at the movement types, which is why scripts add one more Esc to
// leave.
const char* const kSave = "{Esc}yy";

TEST_F(Zqtx, StartsWithTheMovementTypesAndLeavesToTheMenu) {
  const std::pair<const char*, const char*> cases[] = {
      {"U", "Returning to inventory management menu. Please wait ..."},
      {"B", "Returning to stock management menu. Please wait ..."},
  };
  for (const auto& [country, leaving] : cases) {
    cb.country_code = country;
    cb.work_tag = "";
    // With the tag blank on entry, the program makes one from the clock: 09:12:34 gives 1234, the
    // minutes and seconds.
    st.fake_clock.set(9 * 3600 + 12 * 60 + 34);
    RunResult res = run("{Esc}");
    EXPECT_EQ(res.kind, Kind::Chain) << country;
    EXPECT_EQ(res.target, "MENU") << country;
    EXPECT_EQ(res.block.return_program, "ZQTX") << country;
    EXPECT_EQ(res.block.work_tag, "1234") << country;
    EXPECT_NE(st.trimmed_row(24).find(leaving), std::string::npos) << st.dump();
    const std::string title = country == std::string("B") ? " Stock Transaction Entry " : " Inventory Transaction Entry ";
    // The title is set flush right, so its start depends on its length: 54 + 25 characters and 50
    // + 29 characters both end just before offset 79.
    EXPECT_EQ(st.row(1).substr(country == std::string("B") ? 54 : 50, title.size()), title) << st.dump();
    EXPECT_EQ(st.row(1).substr(0, 15), " Division: 01  ");
  }
}

// With the ledger interface on, entry is allowed when the special accounts file has both a count
// and its mark. If either is absent, the program chains to ZRKP instead of showing the movement
// types.
TEST_F(Zqtx, TheLedgerSwitchSendsTheUserToTheSpecialAccountsSetUp) {
  cb.gl_interface = "Y";
  struct Case {
    const char* what;
    int count;
    bool marked;
    bool file;
    const char* target;
  };
  const Case cases[] = {
      {"no file", 0, false, false, "ZRKP"},
      {"marked but no count", 0, true, true, "ZRKP"},
      {"counted but not marked", 3, false, true, "ZRKP"},
      {"set up", 3, true, true, "MENU"},
  };
  for (const Case& c : cases) {
    // The cases share one station, so the file of the previous case has to go before the next one
    // is set up.
    std::remove(st.data_file("GLSPACCT.RND").c_str());
    if (c.file) write_glspacct(st, c.count, c.marked);
    // A refused start waits on its message and one space answers it; an accepted start stands at
    // the movement types, which Esc leaves.
    RunResult res = run(std::string(c.target) == "ZRKP" ? " " : "{Esc}");
    EXPECT_EQ(res.target, c.target) << c.what;
    EXPECT_EQ(res.block.return_program, "ZQTX") << c.what;
    if (std::string(c.target) == "ZRKP") {
      EXPECT_NE(st.trimmed_row(24).find("Loading special accounts setup program. Please wait..."), std::string::npos)
          << st.dump();
      // Looking for the file must not create it: afterwards it exists just where the case wrote
      // it.
      EXPECT_EQ(c.file, st.fs().exists(st.data_file("GLSPACCT.RND"))) << c.what;
    }
  }
  // Seen by the user before the chain.
  std::remove(st.data_file("GLSPACCT.RND").c_str());
  run_until_waiting("");
  EXPECT_TRUE(screen_has("GL special accounts are not set up ...")) << st.dump();
}

TEST_F(Zqtx, AfterTheSetUpTheLedgerProgramComesBackToStockEntry) {
  cb.gl_interface = "Y";
  // One script feeds three programs in turn: the first space answers the message in ZQTX,
  // "1400{Enter}y " belongs to ZRKP, and Esc leaves the second ZQTX for the menu.
  st.type(" 1400{Enter}y {Esc}");
  std::vector<RunResult> runs = run_chain(st, cb, "ZQTX", 3);
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[0].target, "ZRKP");
  EXPECT_EQ(runs[1].target, "ZQTX");
  EXPECT_EQ(runs[2].target, "MENU");
}

TEST_F(Zqtx, ASaleIsEnteredSavedAndPosted) {
  RunResult res = run("1" + sale_line("BOLT", "5") + sale_line("WASHER", "2") + kSave + "{Esc}");
  EXPECT_EQ(res.target, "MENU");
  EXPECT_FLOAT_EQ(item_at(st, 2).qty_1, 5);
  EXPECT_FLOAT_EQ(item_at(st, 5).qty_1, 18);
  ASSERT_EQ(history_count(st), 2);
  // History record 1 is the header, so the first posted line is record 2. Its text is padded to
  // the full field width of 30.
  EXPECT_EQ(history_at(st, 2).entry_text, PadRight("Sales 5 @ $ 12.5EA", 30));
  const SalesHistoryRecord s = sales_at(st, "91", item_at(st, 2).sales_rec_year2);
  // 5 at 12.50 is 62.50. The monthly figures count from zero, so index 2 is the third month.
  EXPECT_DOUBLE_EQ(s.sales_value[2], 62.5);
}

// Sales use up layer 1 first, and what is left of layer 2 then moves up into its place. Removals
// take layer 2 first. A receipt merges the two old layers at their average cost and becomes the
// new layer 2.
TEST_F(Zqtx, EachMovementTypeMovesTheLayersByItsRule) {
  // BOLT in 01: layer 1 = 10 at 1.00, layer 2 = 5 at 2.00, nothing on order.
  struct Case {
    const char* what;
    std::string keys;
    float q1;
    double c1;
    float q2;
    double c2;
    float on_order;
  };
  // Sale of 12: layer 1 gives 10, layer 2 gives 2, and the remaining 3 at 2.00 become layer 1.
  // Sale of 20: 15 - 20 leaves -5 at the last cost. Receipt: (10 x 1.00 + 5 x 2.00) / 15 = 1.3333,
  // with the new goods in layer 2. Two cases of 12 at 36.00 are 24 units at 3.00. Removal of 7: 5
  // from layer 2 and 2 from layer 1 leave 8.
  const Case cases[] = {
      {"sale into layer 2", "1BOLT{Enter}{Tab}12{Enter}{Enter}{Enter}", 3, 2.0, 0, 0, 0},
      {"sale beyond on hand", "1BOLT{Enter}{Tab}20{Enter}{Enter}{Enter}", -5, 2.0, 0, 0, 0},
      {"return sales", "2BOLT{Enter}{Tab}3{Enter}{Enter}{Enter}", 13, 1.0, 5, 2.0, 0},
      {"receipt at a typed cost", "3BOLT{Enter}{Tab}4{Enter}{Enter}{Tab}3{Enter}", 15, 1.3333, 4, 3.0, 0},
      {"zero-cost receipt", "3BOLT{Enter}{Tab}4{Enter}{Enter}{Tab}0{Enter}", 15, 1.3333, 4, 0, 0},
      {"receipt in cases of 12", "3BOLT{Enter}{Tab}2{Enter}{Tab}CS{Enter}{Tab}12{Enter}{Tab}36{Enter}", 15, 1.3333,
       24, 3.0, 0},
      {"return to stock (cost not asked)", "4BOLT{Enter}{Tab}3{Enter}{Enter}", 13, 1.0, 5, 2.0, 0},
      {"removal into layer 1 (cost not asked)", "5BOLT{Enter}{Tab}7{Enter}{Enter}", 8, 1.0, 0, 0, 0},
      {"transfer out of layer 1", "6BOLT{Enter}{Tab}6{Enter}{Tab}02{Enter}", 4, 1.0, 5, 2.0, 0},
      {"on order", "7BOLT{Enter}{Tab}5{Enter}{Enter}{Enter}", 10, 1.0, 5, 2.0, 5},
  };
  for (const Case& c : cases) {
    // Expected figures are worked out from the untouched BOLT, so the stock movements of the
    // previous case must be undone first.
    SetUp();
    run(c.keys + kSave + "{Esc}");
    const ItemRecord bolt = item_at(st, 2);
    EXPECT_FLOAT_EQ(bolt.qty_1, c.q1) << c.what;
    // This compares doubles almost exactly, so an average kept as 1.33333333 would fail: the
    // stored cost has to be rounded to four decimals.
    EXPECT_DOUBLE_EQ(bolt.cost_1, c.c1) << c.what;
    EXPECT_FLOAT_EQ(bolt.qty_2, c.q2) << c.what;
    EXPECT_DOUBLE_EQ(bolt.cost_2, c.c2) << c.what;
    EXPECT_FLOAT_EQ(bolt.qty_on_order, c.on_order) << c.what;
  }
}

TEST_F(Zqtx, TheGridShowsTheLineAndTheItemsFigures) {
  // The second code is entered but its quantity is not, so the grid shows a finished line while
  // the status box already describes the next item.
  run_until_waiting("1" + sale_line("BOLT", "5") + "WASHER{Enter}");
  // Line 1 done: description, quantity, unit, price, extension at their columns.
  const std::string row5 = st.row(5);
  EXPECT_EQ(row5.substr(1, 9), "ITEM BOLT");
  EXPECT_EQ(row5.substr(38, 7), "      5");
  EXPECT_EQ(row5.substr(48, 2), "EA");
  EXPECT_EQ(row5.substr(54, 10), "     12.50");
  EXPECT_EQ(row5.substr(67, 10), "     62.50");
  EXPECT_EQ(st.row(1).substr(17, 20), "Trans: Sales        ");
  EXPECT_EQ(st.row(3).substr(53, 12), " P r i c e  ");
  // The status box shows WASHER: on hand 20, on order 4, committed and back-ordered blank.
  const std::string row24 = st.row(24);
  EXPECT_EQ(row24.substr(2, 6), "WASHER");
  EXPECT_EQ(row24.substr(17, 2), "EA");
  EXPECT_EQ(row24.substr(23, 7), "     20");
  EXPECT_EQ(row24.substr(33, 7), "       ");
  EXPECT_EQ(row24.substr(53, 7), "      4");
  EXPECT_EQ(st.trimmed_row(20).find("Enter desired quantity") != std::string::npos, true) << st.dump();
  // Frame junctions: down from the top line, both ways on the heading rule, up into the bottom line.
  auto at = [&](int row, int col) { return static_cast<int>(st.screen_mem.cell(row, col).ch); };
  // Columns in cell() count from 1, while substr counts from 0: the left border is column 1, and
  // the description right after it starts at offset 1.
  EXPECT_EQ(at(2, 37), 0xCB);
  EXPECT_EQ(at(4, 1), 0xCC);
  EXPECT_EQ(at(4, 37), 0xCE);
  EXPECT_EQ(at(4, 79), 0xB9);
  EXPECT_EQ(at(19, 37), 0xCA);
}

// The limits count both layers: BOLT has 10 + 5 on hand, so 16 is the smallest whole quantity to
// be refused. Backspace takes away the offered 1. WASHER exists in division 01 alone, so a
// transfer to 02 has no record to go to.
TEST_F(Zqtx, FieldChecksRefuseWithTheirMessages) {
  struct Case {
    const char* what;
    const char* keys;
    const char* message;
  };
  const Case cases[] = {
      {"sale of an item with nothing on hand", "1NUT{Enter}", "Quantity on hand is zero."},
      {"removal beyond on hand", "5BOLT{Enter}{Bksp}16{Enter}", "Remove quantity greater than quantity on hand."},
      {"transfer beyond on hand", "6BOLT{Enter}{Bksp}16{Enter}", "Transfer quantity greater than quantity on hand."},
      {"transfer to a division without the item", "6WASHER{Enter}{Enter}{Tab}02{Enter}",
       "This item does not exist in this division."},
  };
  for (const Case& c : cases) {
    run_until_waiting(c.keys);
    EXPECT_TRUE(screen_has(c.message)) << c.what << "\n" << st.dump();
  }
}

TEST_F(Zqtx, TheLookupKeyListsTheDivisionsItemsAndTakesTheChoice) {
  // CLIP of division 02 sorts between BOLT and NUT. If the list counted it, one Down would land on
  // CLIP and not on NUT.
  write_items(st, {{"BOLT", "01", 10, 1.0}, {"CLIP", "02", 10, 1.0}, {"NUT", "01", 10, 1.0},
                   {"PIN", "01", 10, 1.0}, {"WASHER", "01", 10, 1.0}});
  run_until_waiting("1{F5}");
  const std::string screen = st.dump();
  EXPECT_TRUE(screen_has("Description")) << screen;
  EXPECT_TRUE(screen_has("ITEM WASHER")) << screen;
  EXPECT_FALSE(screen_has("ITEM CLIP")) << screen;  // another division's item
  run("1{F5}{Down}{Enter}{Tab}3{Enter}{Enter}{Enter}" + std::string(kSave) + "{Esc}");
  EXPECT_FLOAT_EQ(item_at(st, 4).qty_1, 7);  // NUT, the second code of the division
  EXPECT_FLOAT_EQ(item_at(st, 2).qty_1, 10);
}

TEST_F(Zqtx, RefusalsWithoutAMessageBeepAndAskAgain) {
  // NON, a zero quantity, a negative price: each beeps and the field is entered again.
  const int before = st.keyboard.bells();
  // Each refused entry is followed by a good one for the same field: NON then BOLT, 0 then 3, -1
  // then 2. One line of 3 at 2.00 comes out of it.
  run("1NON{Enter}BOLT{Enter}{Tab}0{Enter}{Tab}3{Enter}{Enter}{Tab}-1{Enter}{Tab}2{Enter}" +
      std::string(kSave) + "{Esc}");
  EXPECT_GE(st.keyboard.bells() - before, 3);
  ASSERT_EQ(history_count(st), 1);
  // A sale is kept in the history as a negative quantity.
  EXPECT_FLOAT_EQ(history_at(st, 2).quantity, -3);
  EXPECT_DOUBLE_EQ(history_at(st, 2).price, 2);
  // A return of the item with nothing on hand is taken.
  run("2" + sale_line("NUT", "2") + kSave + "{Esc}");
  EXPECT_FLOAT_EQ(item_at(st, 4).qty_1, 2);
}

TEST_F(Zqtx, AnOrderIsTakenBackOnlyAsFarAsItIsOnOrder) {
  // WASHER has 4 on order: -5 beeps and is asked again, -3 is taken.
  const int before = st.keyboard.bells();
  // -5 would leave 4 - 5 = -1 on order, so it is refused; -3 leaves 1. The refusal returns to the
  // quantity field, where the next Tab clears the entry.
  run("7WASHER{Enter}{Tab}-5{Enter}{Tab}-3{Enter}{Enter}" + std::string(kSave) + "{Esc}");
  EXPECT_EQ(st.keyboard.bells() - before, 1);
  EXPECT_FLOAT_EQ(item_at(st, 5).qty_on_order, 1);
  EXPECT_FLOAT_EQ(item_at(st, 5).qty_1, 20);
  EXPECT_EQ(history_count(st), 0);  // On Order writes no history and no sales figures
  EXPECT_EQ(item_at(st, 5).sales_rec_year2, 0);
}

TEST_F(Zqtx, ALineInCasesPostsStockUnitsAtTheCasePrice) {
  // NUT: 60 per 10 units; the case holds 12: 72 per case, 2 cases 144.
  write_items(st, {{"NUT", "01", 100, 0.5, 0, 0, "EA", 60, 10}});
  run_until_waiting("1NUT{Enter}{Tab}2{Enter}{Tab}CS{Enter}{Tab}12{Enter}{Enter}");
  EXPECT_EQ(st.row(5).substr(54, 10), "     72.00") << st.dump();
  EXPECT_EQ(st.row(5).substr(67, 10), "    144.00") << st.dump();
  // The first script ended before saving, so the stock is still 100. Two cases of 12 take 24 units
  // and leave 76, while the sales value stays at the 144 shown on the screen.
  run("1NUT{Enter}{Tab}2{Enter}{Tab}CS{Enter}{Tab}12{Enter}{Enter}" + std::string(kSave) + "{Esc}");
  EXPECT_FLOAT_EQ(item_at(st, 2).qty_1, 76);
  EXPECT_DOUBLE_EQ(sales_at(st, "91", item_at(st, 2).sales_rec_year2).sales_value[2], 144);
}

TEST_F(Zqtx, ATransferGoesToTheChosenDivision) {
  run("6BOLT{Enter}{Tab}6{Enter}{Tab}02{Enter}" + std::string(kSave) + "{Esc}");
  // Both layers are added together because this test is about the amount moved, not the layer it
  // lands in: 15 - 6 = 9 here and 3 + 6 = 9 in division 02.
  EXPECT_FLOAT_EQ(item_at(st, 2).qty_1 + item_at(st, 2).qty_2, 9);
  EXPECT_FLOAT_EQ(item_at(st, 3).qty_1 + item_at(st, 3).qty_2, 9);
  // Goods arriving by transfer do not count against the order: the 7 on order stay.
  EXPECT_FLOAT_EQ(item_at(st, 3).qty_on_order, 7);
  ASSERT_EQ(history_count(st), 2);
  // A transfer writes two history records, the sending side first and the receiving side second.
  // The cost of 1 is that of the layer the goods came from.
  EXPECT_EQ(history_at(st, 3).entry_text, PadRight("Transfer from 01 6 @ $ 1", 30));
}

TEST_F(Zqtx, TransfersNeedTwoDivisionsAndNoCentralWarehouse) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> divisions;
    const char* central;
    const char* message;
  };
  // The first case breaks both rules and expects the division message, which fixes the order of
  // the checks. It also shows that divisions are counted, not profit centres.
  const Case cases[] = {
      {"one division with two profit centres", {{"01", "Head Office"}, {"01", "Head Office Sales"}}, "Y",
       "Only one division exists."},
      {"no division records", {}, "N", "Only one division exists."},
      {"a central warehouse", {{"01", "Head Office"}, {"02", "Warehouse"}}, "Y", "You have a central warehouse."},
  };
  for (const Case& c : cases) {
    write_sysparam(st, c.divisions);
    cb.central_warehouse = c.central;
    run_until_waiting("6");
    EXPECT_TRUE(screen_has(c.message)) << c.what << "\n" << st.dump();
    // After the message the window comes back.
    RunResult res = run("6 {Esc}");
    EXPECT_EQ(res.target, "MENU") << c.what;
  }
}

TEST_F(Zqtx, LeavingALineWithoutFinishingItDropsTheChange) {
  // Two lines of BOLT; on line 2 the code becomes WASHER, then Up leaves the line.
  run("1" + sale_line("BOLT", "1") + sale_line("BOLT", "2") + "{Up}{Tab}WASHER{Up}" + kSave +
      "{Esc}");
  EXPECT_FLOAT_EQ(item_at(st, 2).qty_1, 7);
  EXPECT_FLOAT_EQ(item_at(st, 5).qty_1, 20);
}

TEST_F(Zqtx, InsertAndDeleteMoveTheLaterLines) {
  // Lines BOLT 1, WASHER 2; an insert at line 1 takes NUT... returned; then line 2 (BOLT) deleted.
  write_items(st, {{"BOLT", "01", 10, 1.0}, {"NUT", "01", 10, 1.0}, {"WASHER", "01", 10, 1.0}});
  run("1" + sale_line("BOLT", "1") + sale_line("WASHER", "2") + "{Home}{F1}" + sale_line("NUT", "3") + "{F2}" + kSave +
      "{Esc}");
  EXPECT_FLOAT_EQ(item_at(st, 2).qty_1, 10);  // BOLT deleted
  EXPECT_FLOAT_EQ(item_at(st, 3).qty_1, 7);
  EXPECT_FLOAT_EQ(item_at(st, 4).qty_1, 8);
}

TEST_F(Zqtx, PagesOverlapByOneLine) {
  // Odd lines BOLT, even lines WASHER; 15 lines put the cursor on line 16, row 3 of page 2.
  std::string keys = "1";
  for (int i = 1; i <= 15; ++i) keys += sale_line(i % 2 ? "BOLT" : "WASHER", "1");
  run_until_waiting(keys);
  EXPECT_EQ(st.row(5).substr(1, 11), "ITEM WASHER");  // page 2 starts with line 14
  EXPECT_EQ(st.row(6).substr(1, 9), "ITEM BOLT");
  EXPECT_EQ(st.screen_mem.cursor_row(), 7);

  // Page up: row 1 of page 1; page down: row 2 of page 2 (line 15); up onto row 1: page 1, row 14.
  run_until_waiting(keys + "{PgUp}");
  EXPECT_EQ(st.screen_mem.cursor_row(), 5);
  // With codes alternating by line number, the status box tells which line the cursor is on: BOLT
  // means odd, WASHER even.
  EXPECT_EQ(st.row(24).substr(2, 4), "BOLT");
  run_until_waiting(keys + "{PgUp}{PgDn}");
  EXPECT_EQ(st.screen_mem.cursor_row(), 6);
  EXPECT_EQ(st.row(24).substr(2, 4), "BOLT");
  run_until_waiting(keys + "{PgUp}{PgDn}{Up}");
  EXPECT_EQ(st.screen_mem.cursor_row(), 18);
  EXPECT_EQ(st.row(5).substr(1, 9), "ITEM BOLT");  // page 1 again
  EXPECT_EQ(st.row(24).substr(2, 6), "WASHER");
  // Down from row 14 of page 1: row 2 of page 2.
  run_until_waiting(keys + "{PgUp}{PgDn}{Up}{Down}");
  EXPECT_EQ(st.screen_mem.cursor_row(), 6);
  EXPECT_EQ(st.row(5).substr(1, 11), "ITEM WASHER");
}

TEST_F(Zqtx, NoLinesMeansNoQuestions) {
  // The first Esc goes straight back to the movement types and the second leaves. A question in
  // between would take the second Esc as its answer.
  RunResult res = run("1{Esc}{Esc}");
  EXPECT_EQ(res.target, "MENU");
  EXPECT_EQ(history_count(st), 0);
}

TEST_F(Zqtx, ADeclinedSaveWritesNothing) {
  // Both questions get a no: the first directly, the second after a yes to the first.
  run("1" + sale_line("BOLT", "1") + "{Esc}n{Esc}yn{Esc}");
  EXPECT_FLOAT_EQ(item_at(st, 2).qty_1, 10);
  // The history file does not exist before the first posting, so its absence shows that the save
  // was not even begun.
  EXPECT_FALSE(st.fs().exists(st.data_file("INBKET.RND")));
}

TEST(PageCount, ThePageOfTheLineAfterTheLast) {
  const std::pair<int, int> cases[] = {{0, 1}, {13, 1}, {14, 2}, {26, 2}, {27, 3}, {209, 17}, {222, 18}, {399, 31}};
  for (const auto& [lines, pages] : cases) {
    EXPECT_EQ(zqtx::PageCount(lines), pages) << lines;
    const int first = zqtx::FirstLineOfPage(pages);
    EXPECT_LE(first, lines + 1) << lines;
    EXPECT_GE(first + 13, lines + 1) << lines;
  }
}

TEST_F(Zqtx, AfterAnInsertAt209LinesTheNextLineCanBeReached) {
  write_items(st, {{"BOLT", "01", 1000, 1.0}, {"NUT", "01", 1000, 1.0}});
  std::string keys = "1";
  for (int i = 0; i < 208; ++i) keys += "BOLT{Enter}{Enter}{Enter}{Enter}";
  keys += "{Home}{F1}NUT{Enter}{Enter}{Enter}{Enter}{End}NUT{Enter}{Enter}{Enter}{Enter}" + std::string(kSave) + "{Esc}";
  run(keys);
  EXPECT_FLOAT_EQ(item_at(st, 2).qty_1, 1000 - 208);
  EXPECT_FLOAT_EQ(item_at(st, 3).qty_1, 1000 - 2);
}

TEST_F(Zqtx, ATransactionHoldsAtMost400Lines) {
  write_items(st, {{"BOLT", "01", 1000, 1.0}});
  std::string keys = "1";
  for (int i = 0; i < 400; ++i) keys += "BOLT{Enter}{Enter}{Enter}{Enter}";
  // Line 400 again, with a quantity of 2; then an insert, which 400 lines leave no room for.
  keys += "{Tab}BOLT{Enter}{Tab}2{Enter}{Enter}{Enter}{F1}" + std::string(kSave) + "{Esc}";
  run(keys);
  // No line 401: the cursor stayed on line 400, and no insert was made.
  EXPECT_FLOAT_EQ(item_at(st, 2).qty_1, 599);
  EXPECT_EQ(history_count(st), 400);
}

}  // namespace
}  // namespace cvx

namespace cvx {
namespace {

using namespace zqtx_test;

// BOLT is record 2 and BOX record 3 here, so an item appended by a test becomes record 4.
struct ZqtxMore : ::testing::Test {
  TestStation st;
  ContextBlock cb = block();
  void SetUp() override {
    write_sysparam(st, {{"01", "Head Office"}, {"02", "Warehouse"}});
    write_items(st, {{"BOLT", "01", 10, 1.0, 5, 2.0, "EA", 12.5, 1}, {"BOX", "01", 100, 2.0, 0, 0, "EA", 5, 1}});
  }
  RunResult run(const std::string& keys) {
    st.type(keys);
    return run_program(st, cb, "ZQTX");
  }
};

// F6 at the code field runs the shell hook, which rewrites the item files while the program is in
// the middle of a transaction. The code typed afterwards must be looked up in the index as it is
// now, not as it was at the start.
TEST_F(ZqtxMore, ACodeAddedByAnotherStationWhileTheFieldWaitsIsFound) {
  // While the clerk is at the code field (here: in the shell), item maintenance adds ZINC.
  st.fake_shell.on_run = [this] {
    write_items(st, {{"BOLT", "01", 10, 1.0, 5, 2.0, "EA", 12.5, 1}, {"BOX", "01", 100, 2.0, 0, 0, "EA", 5, 1},
                     {"ZINC", "01", 30, 1.0, 0, 0, "EA", 3, 1}});
  };
  run("1{F6}ZINC{Enter}{Tab}4{Enter}{Enter}{Enter}{Esc}yy{Esc}");
  EXPECT_FLOAT_EQ(item_at(st, 4).qty_1, 26);
  EXPECT_FLOAT_EQ(item_at(st, 2).qty_1 + item_at(st, 2).qty_2, 15);  // not its neighbour
}

// Item maintenance adds ZINC, its key into INOVER only, and its shuffle into INDEX is stopped with
// the merged result in the work copy, INDEX not yet written.
void stop_a_shuffle_of_zinc(TestStation& st) {
  // All three items are written in full first, then the index files are taken back to the state
  // before the shuffle. This gives ZINC a real key record to move into the overflow file.
  write_items(st, {{"BOLT", "01", 10, 1.0, 5, 2.0, "EA", 12.5, 1}, {"BOX", "01", 100, 2.0, 0, 0, "EA", 5, 1},
                   {"ZINC", "01", 30, 1.0, 0, 0, "EA", 3, 1}});
  std::string index = read_host_file(st.data_file("INDEX.RND"));
  const std::string zinc = index.substr(3 * kIndexRecordLength, kIndexRecordLength);
  // The header and two keys remain. The count in the header has to be lowered to 2 as well, to
  // agree with the shortened file.
  index.resize(3 * kIndexRecordLength);
  codec::put_i16(index, 0, 2);
  write_host_file(st.data_file("INDEX.RND"), index);
  write_host_file(st.data_file("INOVER.RND"), encode(IndexHeader{1, std::string(14, ' ')}) + zinc);
  // The stop ends the whole process, so it has to happen in a child. The files are on disk, and
  // the parent finds them as the child left them.
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    FaultStation maintenance(st);
    ContextBlock mcb = block();
    cvx::Run r(mcb, maintenance, "ZQMT");
    ProductIndex px;
    px.index_file = 2;
    px.overflow_file = 3;
    px.inventory_file = 4;
    OpenProductIndex(r, px);
    LoadOverflowList(r, px);
    maintenance.fault.stop_before_write(3);  // the work copy and its header written, INDEX not
    ShuffleProductIndex(r, px);
    // Reached only if the shuffle was not stopped. The exit code 0 then fails the check in the
    // parent, and _exit keeps the child from running on into the test framework.
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_EQ(WEXITSTATUS(status), FaultFileSystem::kStopExitCode);
  // Proves that the stop came at the intended moment: with INDEX already written there would be
  // nothing left to finish.
  ASSERT_EQ(read_host_file(st.data_file("INDEX.RND")), index);
}

TEST_F(ZqtxMore, AShuffleOfTheIndexCutShortElsewhereIsFinishedBeforeTheIndexIsRead) {
  for (bool while_running : {false, true}) {
    SCOPED_TRACE(while_running ? "stopped while the code field waits" : "stopped before the start");
    SetUp();
    // Clears the hook left by the previous pass before the new one is chosen.
    st.fake_shell.on_run = [] {};
    if (while_running)
      st.fake_shell.on_run = [this] { stop_a_shuffle_of_zinc(st); };
    else
      stop_a_shuffle_of_zinc(st);
    run(std::string("1") + (while_running ? "{F6}" : "") + "ZINC{Enter}{Tab}4{Enter}{Enter}{Enter}{Esc}yy{Esc}");
    EXPECT_FLOAT_EQ(item_at(st, 4).qty_1, 26);
    // The interrupted merge is complete: INDEX counts all three keys and the overflow file has
    // been emptied.
    EXPECT_EQ(codec::get_i16(read_host_file(st.data_file("INDEX.RND")), 0), 3);
    EXPECT_EQ(read_host_file(st.data_file("INOVER.RND")), "");
  }
}

// The cost shown is per entered unit, the cost in the history per stock unit: one box is 1 x 10 x
// 2.00 = 20.00 on the screen and 20.00 / 10 = 2.00 in the record. Either way 10 units leave the
// stock.
TEST_F(ZqtxMore, ARemovalInAnotherUnitCostsItsFactorOfStockUnits) {
  // BOX: 100 units at 2.00 a unit. One box of 10 costs 20.00, ten units 2.00 each: 20.00 either
  // way, and 2.00 a unit in the history.
  const std::tuple<const char*, const char*, const char*> cases[] = {
      {"a box of 10", "5BOX{Enter}{Tab}1{Enter}{Tab}BX{Enter}{Tab}10{Enter}", "     20.00"},
      {"ten units", "5BOX{Enter}{Tab}10{Enter}{Enter}", "      2.00"},
  };
  for (const auto& [what, keys, cost] : cases) {
    SetUp();
    st.type(keys);
    EXPECT_THROW(run_program(st, cb, "ZQTX"), ScriptExhausted);
    EXPECT_EQ(st.row(5).substr(54, 10), cost) << what << "\n" << st.dump();
    EXPECT_EQ(st.row(5).substr(67, 10), "     20.00") << what << "\n" << st.dump();
    run(std::string(keys) + "{Esc}yy{Esc}");
    EXPECT_FLOAT_EQ(item_at(st, 3).qty_1, 90) << what;
    EXPECT_DOUBLE_EQ(history_at(st, 2).unit_cost, 2.0) << what;
  }
}

TEST_F(ZqtxMore, AStationsInterruptedLineIsFinishedAndToldAtTheNextStart) {
  // A station stopped inside a sale of 4 BOLT: its line file holds the line, the item is written.
  const pid_t pid = fork();
  if (pid == 0) {
    FaultStation other(st);
    ContextBlock c = block();
    // The namespace is needed inside a test body: there, plain Run would find the private member
    // function of ::testing::Test.
    cvx::Run r(c, other, "ZQTX");
    r.files().open(2, DataFileName(c, "INDEX"), kIndexRecordLength);
    r.files().open(4, DataFileName(c, "INVENTOR"), kItemRecordLength);
    const zqtx::PostingSetup ps = posting_setup(c);
    zqtx::TransactionLine l;
    l.product_code = PadRight("BOLT", 12);
    l.quantity = 4;
    l.unit = "EA";
    l.price = 12.5;
    l.extension = 50;
    // The record number of BOLT in the item file; the line carries it along with the code.
    l.record = 2;
    other.fault.stop_before_write(5);  // the line file, two headers and the item are written
    zqtx::SaveTransaction(r, ps, zqtx::kSales, {l});
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_EQ(WEXITSTATUS(status), FaultFileSystem::kStopExitCode);

  st.type("");
  // No keys are typed, so the program stops at the first thing it waits for, which is the message
  // about the interrupted line.
  EXPECT_THROW(run_program(st, cb, "ZQTX"), ScriptExhausted);
  EXPECT_NE(st.dump().find("Line 1 of 1 (BOLT 01) was interrupted; it is posted now."), std::string::npos)
      << st.dump();
  run(" {Esc}");
  const ItemRecord bolt = item_at(st, 2);
  // The item had been written before the stop, so finishing the line must not take the 4 off
  // again: 10 - 4 = 6, with one history record and 4 units sold.
  EXPECT_FLOAT_EQ(bolt.qty_1, 6);
  EXPECT_EQ(item_chain(st, bolt), std::vector<int32_t>{2});
  EXPECT_DOUBLE_EQ(sales_at(st, "91", bolt.sales_rec_year2).units_sold[2], 4);
}

TEST_F(ZqtxMore, AYearThatIsNotSetUpIsRefusedAtSave) {
  write_sysparam(st, {{"01", "Head Office"}, {"02", "Warehouse"}}, false);
  // The space after yy answers the refusal, and Esc then leaves the program.
  run("1BOLT{Enter}{Tab}2{Enter}{Enter}{Enter}{Esc}yy {Esc}");
  EXPECT_FLOAT_EQ(item_at(st, 2).qty_1, 10);
  // A refused save must not leave a sales file for year 00 behind, nor touch the item: the year is
  // checked before the first line is posted.
  EXPECT_FALSE(st.fs().exists(st.data_file("INSALE00.RND")));
  EXPECT_EQ(item_at(st, 2).sales_rec_year2, 0);
}

}  // namespace
}  // namespace cvx
