#include "lib/screen/division_status.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "formats/index.h"
#include "formats/inventor.h"
#include "lib/base/record_file.h"
#include "lib/base/run.h"
#include "lib/common.h"
#include "lib/toolkit_test_support.h"
#include "platform/test_station.h"

namespace cvx {
namespace {

struct Held {
  std::string code, division;
  float qty_1 = 0, qty_2 = 0, committed = 0, back_ordered = 0, on_order = 0;
};

// An index entry as written: code, division, pointer.
struct Key {
  std::string code, division;
  int16_t pointer;
};

class DivisionStatusTest : public ::testing::Test {
 protected:
  DivisionStatusTest() {
    cb = testing_support::filled_block();
    cb.data_drive = "F";
    cb.data_path = "\\";
  }

  // INVENTOR with the items from record 2 on; INDEX with the keys as given and a count (-1: all).
  void write_files(const std::vector<Held>& items, const std::vector<Key>& keys, int count = -1) {
    InventoryHeader h = new_inventory_header("01", "910101");
    h.item_count = static_cast<int16_t>(items.size());
    std::string inv = encode(h);
    for (const Held& it : items) {
      ItemRecord rec = new_item_record(it.code, it.division, "U", 0);
      rec.qty_1 = it.qty_1;
      rec.qty_2 = it.qty_2;
      rec.qty_committed = it.committed;
      rec.qty_back_ordered = it.back_ordered;
      rec.qty_on_order = it.on_order;
      inv += encode(rec);
    }
    write_host_file(st.data_file("INVENTOR.RND"), inv);
    std::string idx = encode(IndexHeader{static_cast<int16_t>(count < 0 ? keys.size() : count), std::string(14, ' ')});
    for (const Key& k : keys) idx += encode(IndexEntry{PadRight(k.code, 12), k.division, k.pointer});
    write_host_file(st.data_file("INDEX.RND"), idx);
  }

  // Item i of n divisions "01".."nn" of code A, each with i in stock, and the sorted index.
  void write_divisions(int n) {
    std::vector<Held> items;
    std::vector<Key> keys;
    for (int i = 1; i <= n; ++i) {
      const std::string div = std::string(1, static_cast<char>('0' + i / 10)) + static_cast<char>('0' + i % 10);
      items.push_back({"A", div, static_cast<float>(i)});
      keys.push_back({"A", div, static_cast<int16_t>(i + 1)});
    }
    write_files(items, keys);
  }

  // Runs the window on the item at record; the script ends while it waits (exhausted) or not.
  bool show(int16_t record, const std::string& keys) {
    cvx::Run r(cb, st, "ZQVW");
    r.files().open(2, DataFileName(cb, "INDEX"), kIndexRecordLength);
    r.files().open(3, DataFileName(cb, "INVENTOR"), kItemRecordLength);
    st.type(keys);
    try {
      ShowDivisionStatus(r, record, 2, 3);
    } catch (const ScriptExhausted&) {
      return true;
    }
    return false;
  }

  std::vector<int16_t> collect(const std::string& code) {
    cvx::Run r(cb, st, "ZQVW");
    r.files().open(2, DataFileName(cb, "INDEX"), kIndexRecordLength);
    r.files().open(3, DataFileName(cb, "INVENTOR"), kItemRecordLength);
    return CollectDivisionRecords(r, 2, 3, code);
  }

  // The 71 characters inside the frame.
  std::string inside(int row) const { return st.row(row).substr(3, 71); }
  static std::string line(const std::string& div, const std::vector<std::string>& columns) {
    std::string s = "  " + div;
    for (const std::string& c : columns) s += " " + RightJustify(c, 12);
    return s + "  ";
  }
  static std::string totals(const std::vector<std::string>& columns) {
    std::string s = "Total" + RightJustify(columns[0], 12);
    for (size_t k = 1; k < columns.size(); ++k) s += " " + RightJustify(columns[k], 12);
    return s + "  ";
  }

  TestStation st;
  ContextBlock cb;
};

TEST_F(DivisionStatusTest, DivisionsInIndexOrderWithFiguresAndTotals) {
  // Neighbouring codes on both sides; division 01 has 10 in stock (6 + 4), 3 committed, 2 back
  // ordered: 5 available.
  write_files({{"9", "01", 1}, {"A", "01", 6, 4, 3, 2, 7}, {"A", "02", 2.5f}, {"A", "05", 0, 0, 1}, {"B", "01", 9}},
              {{"9", "01", 2}, {"A", "01", 3}, {"A", "02", 4}, {"A", "05", 5}, {"B", "01", 6}});
  ASSERT_TRUE(show(4, ""));
  const int top = 13;  // 16 - three lines
  EXPECT_EQ(st.row(top).substr(2, 73), cb.box_top_left + std::string(71, cb.box_horizontal[0]) + cb.box_top_right);
  EXPECT_EQ(inside(top + 1), "  Dv     In stock    Committed   Back order    Available     On order  ");
  EXPECT_EQ(inside(top + 3), line("01", {"10", "3", "2", "5", "7"}));
  EXPECT_EQ(inside(top + 4), line("02", {"2.5", "0", "0", "2.5", "0"}));
  EXPECT_EQ(inside(top + 5), line("05", {"0", "1", "0", "-1", "0"}));
  EXPECT_EQ(inside(top + 7), totals({"12.5", "4", "2", "6.5", "7"}));
  EXPECT_EQ(st.row(top + 8)[2], cb.box_bottom_left[0]);
  // The shadow: down column 76 and along the row below the frame.
  EXPECT_EQ(static_cast<unsigned char>(st.row(top + 1)[75]), 176);
  EXPECT_EQ(st.row(top + 9).substr(3, 73), std::string(73, static_cast<char>(176)));
  // One page: no prompt.
  EXPECT_EQ(st.trimmed_row(24), "");
}

TEST_F(DivisionStatusTest, EntriesThatAreNotThisItemsDivisionsAreLeftOut) {
  // Records: 2 A/01, 3 A/03, 4 X (whose vendor-code alias is "A" in 02), 5 A/04 of the stale tail.
  write_files({{"A", "01", 1}, {"A", "03", 3}, {"X", "02", 2}, {"A", "04", 4}},
              {{"A", "01", 0},    // dead
               {"A", "01", 2},    // the live entry after it: one line for 01
               {"A", "01", 2},    // the same division again
               {"A", "02", 4},    // another item's alias
               {"A", "03", 3},
               {"A", "04", 5}},   // past the count: left by a shuffle
              5);
  EXPECT_EQ(collect("A"), (std::vector<int16_t>{2, 3}));
  ASSERT_TRUE(show(2, ""));
  const int top = 14;
  EXPECT_EQ(inside(top + 3), line("01", {"1", "0", "0", "1", "0"}));
  EXPECT_EQ(inside(top + 4), line("03", {"3", "0", "0", "3", "0"}));
  EXPECT_EQ(inside(top + 6), totals({"4", "0", "0", "4", "0"}));
}

TEST_F(DivisionStatusTest, AnItemWithoutLiveEntriesShowsAnEmptyWindow) {
  write_files({{"A", "01", 5}}, {{"A", "01", 0}});
  ASSERT_TRUE(show(2, ""));
  // Top row 16: the heading, the two separators and the blank totals.
  EXPECT_EQ(inside(19), std::string(71, cb.box3_chars[1][0]));
  EXPECT_EQ(inside(20), "Total" + std::string(66, ' '));
}

TEST_F(DivisionStatusTest, ElevenDivisionsOnTwoPagesWithTheTotalsOfAll) {
  write_divisions(11);
  ASSERT_TRUE(show(2, ""));
  const int top = 8;
  for (int i = 1; i <= 8; ++i)
    EXPECT_EQ(inside(top + 2 + i).substr(0, 17), "  " + std::string("0") + std::to_string(i) + RightJustify(std::to_string(i), 13));
  EXPECT_EQ(inside(top + 12).substr(0, 17), "Total" + RightJustify("36", 12));
  EXPECT_EQ(st.trimmed_row(24), std::string(static_cast<size_t>(CenteredColumnBlanks(27)), ' ') + "Press <PgDn> for next page.");

  ASSERT_TRUE(show(2, "{PgDn}"));
  EXPECT_EQ(inside(top + 3).substr(0, 4), "  09");
  EXPECT_EQ(inside(top + 5).substr(0, 4), "  11");
  for (int i = 4; i <= 8; ++i) EXPECT_EQ(inside(top + 2 + i), std::string(71, ' ')) << i;
  EXPECT_EQ(inside(top + 12).substr(0, 17), "Total" + RightJustify("66", 12));
  EXPECT_EQ(st.trimmed_row(24), "");

  // A key after the second page closes the window.
  EXPECT_FALSE(show(2, "{PgDn}{Enter}"));
}

TEST_F(DivisionStatusTest, EscOnTheFirstPageClosesTheWindowAtOnce) {
  write_divisions(11);
  st.screen_mem.locate(10, 5);
  st.screen_mem.print("UNDER THE WINDOW");
  const Screen::Memory before = st.screen_mem.memory();
  EXPECT_FALSE(show(2, "{Esc}"));
  EXPECT_EQ(st.keyboard.pending(), 0u);
  // Rows 1 to 23 as they were, colours too (row 24 is the prompt's, cleared).
  const Screen::Memory& after = st.screen_mem.memory();
  EXPECT_TRUE(std::equal(after.begin(), after.begin() + 23 * kCols, before.begin())) << st.dump();
  EXPECT_EQ(st.trimmed_row(24), "");
  EXPECT_EQ(cb.colour_background, testing_support::filled_block().colour_background);
}

TEST_F(DivisionStatusTest, MoreThanSixteenDivisionsGoOnInPagesOfEight) {
  write_divisions(20);
  ASSERT_TRUE(show(2, "{PgDn}{PgDn}"));
  const int top = 8;
  EXPECT_EQ(inside(top + 3).substr(0, 4), "  17");
  EXPECT_EQ(inside(top + 6).substr(0, 4), "  20");
  EXPECT_EQ(inside(top + 7), std::string(71, ' '));
  EXPECT_EQ(inside(top + 12).substr(0, 17), "Total" + RightJustify("210", 12));
  EXPECT_EQ(st.trimmed_row(24), "");  // the last page asks for no further one

  // The list holds as many divisions as the division table, never more.
  write_divisions(40);
  EXPECT_EQ(collect("A").size(), static_cast<size_t>(kDivisionStatusCapacity));
}

}  // namespace
}  // namespace cvx
