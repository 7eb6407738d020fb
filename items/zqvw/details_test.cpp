/*
 * Checks the displays at two levels: heading cells and serial helpers called directly, and whole
 * screens driven by key scripts against data files written for the test. The fixture prepares one
 * item and the fiscal years, a test adds its history or serial chain, and run() feeds the keys.
 * Assertions then read the screen as it stands or look back through the recorded ones. A script
 * that runs out at a prompt is thus the normal way to stop on a screen and inspect it.
 */
#include "items/zqvw/details.h"
#include "items/zqvw/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "formats/codec.h"
#include "formats/inbket.h"
#include "formats/inserial.h"
#include "items/zqvw/zqvw.h"
#include "lib/common.h"
#include "lib/frame/host.h"
#include "lib/screen/grid_frame.h"
#include "platform/test_names.h"
#include "platform/test_station.h"
#include "tools/demo_data.h"

namespace cvx::zqvw {
namespace {

// Bytes above 126 become one # apiece, so the expected rows need not name the frame characters
// while the columns stay in place. The cast matters where char is signed and such bytes would be
// negative.
std::string frame_text(const std::string& row) {
  std::string out = row;
  for (char& c : out)
    if (static_cast<unsigned char>(c) > 126) c = '#';
  return out;
}

// ---- The grid frame ----

TEST(ZqvwGridFrame, HeadingsAreLetterSpacedWhenShortAndCentredHalfToEven) {
  EXPECT_EQ(GridHeadingCell("Date", 9), " D a t e ");
  EXPECT_EQ(GridHeadingCell("Date", 8), "  Date  ");
  // Spaced out the word takes 13 of 30; the margin of 17 halves to 8.5, which rounds to the even 8
  // on the left and leaves 9 on the right.
  EXPECT_EQ(GridHeadingCell("Comment", 30), "        C o m m e n t         ");
  EXPECT_EQ(GridHeadingCell("Amount", 12), "   Amount   ");
  EXPECT_EQ(GridHeadingCell("Quantity", 10), " Quantity ");  // a margin of 1: no tie
  EXPECT_EQ(GridHeadingCell("Su", 2), "Su");
}

// Holds the state that the screen tests share: the station with its files and recorded screens,
// the context block, and the item that a test may change and write again before it runs.
struct ZqvwScreens : ::testing::Test {
  TestStation st;
  ContextBlock cb = zqvw_test::block();
  bool exhausted = false;
  ItemRecord item = new_item_record("BOLT", "01", "U", 0);

  void SetUp() override {
    cb.keep_history = "Y";
    cb.sales_orders_on = "Y";
    for (size_t y = 0; y < 3; ++y) cb.fiscal_year_records[y] = demo::fiscal_year_record(std::to_string(90 + y));
    zqvw_test::write_fiscal_years(st);
    item.description = "Hex bolt M8";
    item.qty_1 = 10;
    item.cost_1 = 2;
    // Record 1 of the history file is its header, so the chain starts at 2. A link above 0 is also
    // what brings the transaction details into the menu.
    item.history_first = 2;
    zqvw_test::write_items(st, {item});
  }
  void run(const std::string& script) { exhausted = zqvw_test::run_to_keys_end(st, cb, script); }
  std::string at(int row, int col, size_t len) const { return st.row(row).substr(static_cast<size_t>(col - 1), len); }
  // Also finds text that a later screen has replaced, which the current rows alone would miss.
  bool seen(int row, const std::string& text) const {
    for (const RecordingScreen::Shown& s : st.screen_mem.shown())
      if (s.row_text(row).find(text) != std::string::npos) return true;
    return st.row(row).find(text) != std::string::npos;
  }
};

TEST_F(ZqvwScreens, BothGridsSpanColumnsOneTo79) {
  // Option 2 (orders), then option 3 (details), each left at its first prompt.
  run("BOLT{Enter}2");
  ASSERT_TRUE(exhausted);
  EXPECT_EQ(frame_text(st.row(3)).substr(0, 80), "#" + std::string(77, '#') + "# ");
  EXPECT_EQ(frame_text(st.row(4)).substr(0, 80),
            "#Order ## D a t e #     C u s t o m e r   N a m e     #  Qty Ord #   Amount   # ");
  // An empty label, the description, the division and the page, 5 columns apart; the last ends at 78.
  EXPECT_EQ(at(1, 1, 10), std::string(9, ' ') + "H");
  EXPECT_EQ(at(1, 51, 13), " Division 01 ");
  EXPECT_EQ(at(1, 70, 9), " Page    ");

  run("BOLT{Enter}3");
  ASSERT_TRUE(exhausted);
  EXPECT_EQ(frame_text(st.row(2)).substr(0, 80), std::string(79, '#') + " ");
  EXPECT_EQ(frame_text(st.row(3)).substr(0, 80),
            "#  Date  #Tran Type#Su# Code # Inv# #        C o m m e n t         # Quantity # ");
  EXPECT_EQ(frame_text(st.row(21)).substr(0, 80), std::string(79, '#') + " ");
  // The labels' values: division and code at 15, the page number at 75.
  EXPECT_EQ(at(1, 1, 21), "  Produc Code 01-BOLT");
  EXPECT_EQ(at(1, 69, 10), " Page   1 ");
}

// ---- Transaction details ----

std::string history(const char* date, int16_t type, float qty, int32_t next, const char* text = "Sale") {
  ItemTransactionRecord t;
  t.product_code = "BOLT";
  t.division = "01";
  t.trans_type = type;
  t.source_module = "IN";
  t.party_code = "C00010";
  t.entry_text = text;
  t.posting_date = date;
  t.quantity = qty;
  t.invoice_number = "I00001";
  t.next_for_item = next;
  return encode(t);
}

void write_history(TestStation& st, const std::vector<std::string>& recs) {
  // The header takes a whole record and holds the number of records after it, so recs[0] becomes
  // record 2.
  std::string h(kHistoryRecordLength, ' ');
  codec::put_i32(h, 0, static_cast<int32_t>(recs.size()));
  for (const std::string& r : recs) h += r;
  write_host_file(st.data_file("INBKET.RND"), h);
}

TEST_F(ZqvwScreens, SeventeenLinesInRangeFillTwoPages) {
  // Records 2..20: a type 0 record and one dated April among 17 movements of March 91.
  std::vector<std::string> recs;
  for (int i = 0; i < 19; ++i) {
    // Index i is stored as record i + 2, so its follower is i + 3; 0 ends the chain at record 20.
    const int32_t next = i == 18 ? 0 : i + 3;
    if (i == 4)
      recs.push_back(history("910305", 0, 1, next));
    else if (i == 9)
      recs.push_back(history("910402", 1, 1, next));
    else
      recs.push_back(history(("9103" + demo::two_digits(i + 1)).c_str(), 1, -static_cast<float>(i + 1), next));
  }
  write_history(st, recs);
  run("BOLT{Enter}3{Enter}{Enter}");
  ASSERT_TRUE(exhausted) << st.dump();
  // Page one takes indexes 0 to 3, 5 to 8 and 10 to 17, which makes 4 + 4 + 8 = 16 rows; index 18
  // is left for page two.
  EXPECT_EQ(at(5, 2, 77).substr(0, 8), "91.03.01");
  EXPECT_EQ(at(5, 11, 9), "Sales    ");
  EXPECT_EQ(at(5, 21, 2), "IN");
  EXPECT_EQ(at(5, 24, 6), "C00010");
  EXPECT_EQ(at(5, 31, 6), "I00001");
  EXPECT_EQ(at(5, 69, 10), "      1.00");  // the absolute quantity
  EXPECT_EQ(at(9, 2, 8), "91.03.06");    // the type 0 record of the 5th is passed over
  EXPECT_EQ(at(20, 2, 8), "91.03.18");   // 16 lines, the April one passed over
  EXPECT_NE(st.row(24).find("Press <space> for the next page, or <f10> to exit."), std::string::npos);

  run("BOLT{Enter}3{Enter}{Enter} ");
  ASSERT_TRUE(exhausted) << st.dump();
  EXPECT_TRUE(seen(24, "End of transaction detail display."));
  EXPECT_EQ(at(5, 2, 8), "91.03.19");
  // An empty second row shows that the first page was wiped when the page turned.
  EXPECT_EQ(at(6, 2, 8), "        ");
  EXPECT_EQ(at(1, 75, 3), "  2");

  // Esc at the prompt ends the display without the end message.
  st.screen_mem.forget_shown();
  run("BOLT{Enter}3{Enter}{Enter}{Esc}");
  ASSERT_TRUE(exhausted) << st.dump();
  // The shown screens were forgotten before this run, otherwise the end message of the run before
  // would be found.
  EXPECT_FALSE(seen(24, "End of transaction detail display."));
  EXPECT_EQ(at(1, 58, 22), "Inventory Item Display");
}

TEST_F(ZqvwScreens, AHistoryChainAtABadLinkStopsWithTheDamagedFileMessage) {
  // The second record links to 9 in a file of 2 records; the run stops there by itself, before the
  // keys give out.
  write_history(st, {history("910301", 1, 1, 3), history("910302", 1, 1, 9)});
  run("BOLT{Enter}3{Enter}{Enter}");
  EXPECT_FALSE(exhausted);
  EXPECT_NE(st.row(25).find("INBKET.RND is damaged: the item's history links to record 9 of 2."), std::string::npos)
      << st.dump();
}

// ---- Serial information ----

SerialLotRecord movement(const char* lot, const char* column, const char* date, int16_t type, float qty) {
  // next_for_item is left for the caller, since it depends on where the record is stored.
  SerialLotRecord s;
  s.product_code = "BOLT";
  s.division = "01";
  s.lot_label = lot;
  s.column_label = column;
  s.movement_date = date;
  s.trans_type = type;
  s.quantity = qty;
  s.source_module = "IN";
  return s;
}

TEST(ZqvwSerialLines, SortLettersOrderADaysMovementsAndTheIvQuantityIsTheSecond) {
  // Every letter once, in the order of the table; unknown types last.
  std::string letters;
  // The types are given in table order, so the letters come out in sequence; 13 and 0 are outside
  // the table and get Z.
  for (int t : {10, 3, 8, 7, 11, 1, 2, 9, 12, 4, 5, 6, 13, 0}) letters += SerialSortLetter(t);
  EXPECT_EQ(letters, "ABCDEFGHIJKLZZ");
  // A receipt sorts before a sale of the same cell and day.
  EXPECT_LT(SerialInfoLine(movement("LOT1", "RED", "910301", 3, 5)).substr(0, 54),
            SerialInfoLine(movement("LOT1", "RED", "910301", 1, -1)).substr(0, 54));

  SerialLotRecord s = movement("LOT1", "RED", "910301", 12, 4);
  s.source_module = "IV";
  s.quantity_2 = -2;
  s.document_number = "  5001";
  s.reference_a = "REFA";
  const std::string line = SerialInfoLine(s);
  EXPECT_EQ(line.substr(38, 3), "I12");
  EXPECT_EQ(line.substr(47, 7), "   5001");
  EXPECT_EQ(codec::get_f32(line, 54), -2);
  s.trans_type = 1;
  EXPECT_EQ(SerialInfoLine(s).substr(47, 7), " REFA  ");
  s.trans_type = 3;
  EXPECT_EQ(SerialInfoLine(s).substr(47, 7), "       ");
}

TEST(ZqvwSerialWindow, HeightTopAndPagesByRecordCount) {
  // At 31 records the pages hold 1 to 16, 16 to 31 and then 31 alone, hence a third page; at 16
  // the same overlap gives a second page with record 16 on it.
  struct Case {
    int n, height, top, lines, last_page;
  } cases[] = {{1, 5, 17, 1, 1}, {4, 8, 14, 4, 2}, {10, 14, 8, 10, 2}, {16, 20, 2, 16, 2}, {20, 20, 2, 16, 2},
               {31, 20, 2, 16, 3}, {32, 20, 2, 16, 3}};
  for (const Case& c : cases) {
    const SerialWindow w = SerialWindowFor(c.n);
    EXPECT_EQ(w.height, c.height) << c.n;
    EXPECT_EQ(w.top, c.top) << c.n;
    EXPECT_EQ(w.lines, c.lines) << c.n;
    EXPECT_EQ(SerialLastPage(c.n), c.last_page) << c.n;
  }
}

TEST(ZqvwSerialWindow, CursorKeysAndTheCloseOnTheLastRecord) {
  const ContextBlock cb = zqvw_test::block();
  struct Case {
    const char* what;
    int n;
    SerialCursor from;
    std::string key;
    int page, line;
    bool done;
  } cases[] = {
      {"enter moves down", 10, {1, 3}, "", 1, 4, false},
      {"down from line 9 reaches the last", 10, {1, 9}, cb.key_down, 1, 10, false},
      {"down on the tenth line closes", 10, {1, 10}, cb.key_down, 2, 2, true},
      {"any key on the last record closes", 10, {1, 10}, cb.key_up, 1, 9, true},
      {"last field: page 2 line 1 repeats record 10", 10, {1, 2}, cb.key_last_field, 2, 1, false},
      {"down from line 16 turns the page onto line 2", 40, {1, 16}, cb.key_down, 2, 2, false},
      {"up from line 2 of page 2 goes to line 16 of page 1", 40, {2, 2}, cb.key_up, 1, 16, false},
      {"up from line 2 of page 1", 40, {1, 2}, cb.key_up, 1, 1, false},
      {"up on line 1 of page 1 does nothing", 40, {1, 1}, cb.key_up, 1, 1, false},
      {"page down onto line 2", 40, {1, 5}, cb.key_page_down, 2, 2, false},
      {"page up onto page 1 line 1", 40, {2, 5}, cb.key_page_up, 1, 1, false},
      {"first field", 40, {3, 5}, cb.key_first_field, 1, 1, false},
      {"exit", 40, {1, 5}, cb.key_exit, 1, 5, true},
  };
  for (const Case& c : cases) {
    const SerialCursor to = MoveSerialCursor(cb, c.from, c.key, c.n);
    EXPECT_EQ(to.page, c.page) << c.what;
    EXPECT_EQ(to.line, c.line) << c.what;
    EXPECT_EQ(to.done, c.done) << c.what;
  }
}

TEST_F(ZqvwScreens, TheSerialWindowShowsSortedMovementsWithRepeatsBlanked) {
  InventoryHeader h = new_inventory_header("  ", "910101");
  h.serial_grid_on = "Y";
  set_grid_size(h, 10, 3);
  // With no history the transaction details are not offered, so serial information moves up to
  // choice 3.
  item.history_first = 0;
  item.serial_first = 2;
  zqvw_test::write_items(st, {item}, h);
  // Chain 2 -> 3 -> 4 -> 5 -> 6; record 4 deleted.
  std::vector<SerialLotRecord> recs = {movement("LOT1", "RED", "910302", 1, -1), movement("LOT1", "BLUE", "910301", 3, 5),
                                       movement(kDeletedLotLabel, "RED", "910301", 3, 9),
                                       movement("LOT1", "RED", "910302", 3, 4), movement("LOT2", "BLUE", "910303", 3, 2)};
  std::string file(kSerialLotRecordLength, ' ');
  codec::put_i32(file, 0, static_cast<int32_t>(recs.size()));
  for (size_t i = 0; i < recs.size(); ++i) {
    // The deleted record keeps its place in the chain, so the walk has to pass through it to reach
    // the two behind it.
    recs[i].next_for_item = i + 1 < recs.size() ? static_cast<int32_t>(i + 3) : 0;
    file += encode(recs[i]);
  }
  write_host_file(st.data_file("INSERIAL.RND"), file);
  // The options: 1 item, 2 orders, 3 serial information.
  run("BOLT{Enter}3");
  ASSERT_TRUE(exhausted) << st.dump();
  // Four records: a window of 8 rows from row 14, the lines on rows 17 to 20.
  EXPECT_EQ(frame_text(st.row(14)).substr(0, 79), std::string(78, '#') + " ");
  EXPECT_EQ(at(17, 2, 16), "LOT1************");  // the cursor's field
  EXPECT_EQ(at(17, 19, 16), PadRight("BLUE", 16));
  EXPECT_EQ(at(17, 36, 8), "91.03.01");
  EXPECT_EQ(at(17, 45, 9), "Stock Rec");
  EXPECT_EQ(at(18, 2, 16), std::string(16, ' '));  // LOT1 again: blanked
  EXPECT_EQ(at(18, 19, 16), PadRight("RED", 16));
  EXPECT_EQ(at(18, 45, 9), "Stock Rec");         // the receipt of the 2nd before its sale
  EXPECT_EQ(at(19, 19, 16), std::string(16, ' '));  // RED again: blanked on its own
  EXPECT_EQ(at(19, 45, 9), "Sales    ");
  EXPECT_EQ(at(19, 70, 8), RightJustify("-1", 8));
  EXPECT_EQ(at(20, 2, 16), PadRight("LOT2", 16));
  // BLUE appears again because the label above it was RED.
  EXPECT_EQ(at(20, 19, 16), PadRight("BLUE", 16));
  EXPECT_EQ(frame_text(st.row(22)).substr(1, 78), std::string(78, '#'));  // the shadow

  // Down to the fourth line and one key more: the window closes, the item screen is back.
  run("BOLT{Enter}3{Down}{Down}{Down}{Enter}");
  ASSERT_TRUE(exhausted) << st.dump();
  EXPECT_EQ(at(17, 3, 19), "Substitute Product:") << st.dump();
  EXPECT_EQ(at(14, 9, 13), "Product Line:") << st.dump();
}

}  // namespace
}  // namespace cvx::zqvw
