// Item maintenance on a real terminal (tmux), as a clerk meets it: the master program and the menu
// on the demo data, items added in both divisions, one changed, one deleted, and back out; then the
// records as the programs left them.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "formats/index.h"
#include "formats/inventor.h"
#include "platform/test_station.h"
#include "tools/tmux_harness.h"

namespace cvx {
namespace {

namespace fs = std::filesystem;
using cvx::testing::DemoInstallation;
using cvx::testing::TmuxSession;

// Record fields come out of the files padded with blanks, so they are trimmed before they are
// compared with plain text. Only trailing blanks go; a field of nothing but blanks becomes empty.
std::string trim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

class ZqmtOnATerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    demo_ = std::make_unique<DemoInstallation>(std::vector<std::string>{"CORVANEX", "MENU", "ZQMT"},
                                               "user_level = 9\ncompany_name = Demo Trading Company\n");
    // A skip in SetUp keeps the test body from running, so dir_ is not used when a program or the
    // data is not there.
    if (!demo_->missing.empty()) GTEST_SKIP() << demo_->missing;
    dir_ = demo_->dir;
  }

  std::string data(const char* file) const { return read_host_file((dir_ / "data" / file).string()); }
  std::string station(const char* file) const { return read_host_file((dir_ / "station" / file).string()); }

  // Waits until the row shows the text; the screen in the message when it does not.
  ::testing::AssertionResult row_shows(TmuxSession& t, int row, const std::string& text) {
    if (t.wait_for_row(row, text)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "row " << row << " never showed \"" << text << "\":\n" << t.text();
  }

  // From the code prompt: a new item with a description, type "P" and product line "HW".
  void add_item(TmuxSession& t, const std::string& code, const std::string& description) {
    t.literal(code);
    t.keys({"Enter"});
    // Keys go out only once the prompt they answer is on the screen; sent sooner, they could land
    // in the field before it.
    ASSERT_TRUE(row_shows(t, 24, "Item not on file. Do you wish to add"));
    t.keys({"y"});
    ASSERT_TRUE(row_shows(t, 3, "***"));
    t.literal(description);
    t.keys({"Enter"});
    ASSERT_TRUE(row_shows(t, 24, "Enter 'M'anufactured, 'P'urchased or 'S'ervice."));
    t.keys({"p"});
    ASSERT_TRUE(row_shows(t, 24, "Press <F3> or <F4> to scroll."));
    t.literal("HW");
    t.keys({"Enter"});
    ASSERT_TRUE(row_shows(t, 5, "HW  Hardware"));
    // Escape leaves the fields after the product line as they are and goes straight to the
    // confirming question.
    t.keys({"Escape"});
    ASSERT_TRUE(row_shows(t, 24, "Is the above correct"));
    t.keys({"y"});
    ASSERT_TRUE(row_shows(t, 24, "Enter product code:"));
  }

  std::unique_ptr<DemoInstallation> demo_;
  fs::path dir_;
};

TEST_F(ZqmtOnATerminal, AddChangeAndDeleteInBothDivisionsFromTheMenu) {
  // The shell writes the terminal modes to "before" and "after" in the station directory, where
  // station() reads them. The final sleep keeps the session alive, so that the screen and the exit
  // code can still be read once the program has ended.
  TmuxSession t("stty -g > before; '" + (dir_ / "programs" / "CORVANEX").string() +
                    "'; echo \"rc=$?\"; stty -g > after; exec sleep 60",
                80, 25, (dir_ / "station").string());
  ASSERT_TRUE(t.started());
  ASSERT_TRUE(row_shows(t, 1, "Inventory Management Menu"));
  ASSERT_TRUE(row_shows(t, 2, "Division 01 Head Office"));

  t.keys({"a"});
  ASSERT_TRUE(row_shows(t, 1, "Division 01"));
  ASSERT_TRUE(row_shows(t, 24, "Enter product code:"));
  add_item(t, "TMUX-01", "Widget of the first division");

  // Change: a new description; the demo items have no type yet, so one is given.
  t.literal("HW-1001");
  t.keys({"Enter"});
  ASSERT_TRUE(row_shows(t, 3, "Hex bolt M8 x 40, zinc plated"));
  ASSERT_TRUE(t.wait_for_text("Update this item"));
  t.keys({"1"});
  // The open field is filled up with asterisks. Waiting for them tells the field being edited from
  // the same description already shown before the question.
  ASSERT_TRUE(row_shows(t, 3, "zinc plated******"));
  t.keys({"Tab"});
  // The old description is longer than the new one, and the record check below expects the new
  // text alone, so no tail of the old one may remain.
  t.literal("Hex bolt M8 x 40, changed");
  t.keys({"Enter"});
  ASSERT_TRUE(row_shows(t, 24, "Enter 'M'anufactured"));
  t.keys({"m"});
  ASSERT_TRUE(row_shows(t, 24, "Press <F3> or <F4> to scroll."));
  t.keys({"Escape"});
  ASSERT_TRUE(row_shows(t, 24, "Is the above correct"));
  t.keys({"y"});
  ASSERT_TRUE(row_shows(t, 24, "Enter product code:"));

  // Delete: the item has stock, which is asked about.
  t.literal("EL-2001");
  t.keys({"Enter"});
  ASSERT_TRUE(t.wait_for_text("Delete this item"));
  t.keys({"2"});
  ASSERT_TRUE(row_shows(t, 24, "Are you sure"));
  t.keys({"y"});
  // The stock notice stands between two confirmations, so each of the three needs its own key.
  ASSERT_TRUE(row_shows(t, 24, "Item has stock."));
  t.keys({"Space"});
  ASSERT_TRUE(row_shows(t, 24, "Are you sure you want to delete this item"));
  t.keys({"y"});
  // The message shows the code at its full field width: seven characters and five blanks make 12.
  ASSERT_TRUE(row_shows(t, 24, "The item 'EL-2001     ' has been deleted."));
  t.keys({"Space"});
  ASSERT_TRUE(row_shows(t, 24, "Enter product code:"));

  t.keys({"Escape"});
  ASSERT_TRUE(row_shows(t, 1, "Inventory Management Menu"));
  t.keys({"F6"});
  ASSERT_TRUE(row_shows(t, 24, "Which division are you working on now?"));
  t.keys({"Tab"});
  t.literal("02");
  t.keys({"Enter"});
  ASSERT_TRUE(row_shows(t, 2, "Division 02 Northern Branch"));
  t.keys({"a"});
  ASSERT_TRUE(row_shows(t, 1, "Division 02"));
  ASSERT_TRUE(row_shows(t, 24, "Enter product code:"));
  add_item(t, "TMUX-02", "Widget of the second division");

  t.keys({"Escape"});
  ASSERT_TRUE(row_shows(t, 1, "Inventory Management Menu"));
  t.keys({"Escape"});
  ASSERT_TRUE(t.wait_for_text("rc=")) << t.text();
  // The wait above takes any exit code, so that a failing one is reported here with its screen
  // instead of running into the timeout.
  EXPECT_NE(t.text().find("rc=0"), std::string::npos) << t.text();
  // tmux gives 1 here while the alternate screen is showing; 0 means that the program has switched
  // back to the normal one.
  EXPECT_EQ(t.format("#{alternate_on}"), "0");
  // The shell creates "after" empty and stty fills it later than the exit code appears, so the
  // content is waited for, not the file.
  ASSERT_TRUE(t.wait_for([&] { return !station("after").empty(); }));
  EXPECT_EQ(station("after"), station("before")) << "terminal modes not restored";

  // The records, through the layouts.
  const std::string inventor = data("INVENTOR.RND");
  const std::string index = data("INDEX.RND");
  EXPECT_EQ(data("INOVER.RND"), "");  // merged on leaving
  const int count = decode_inventory_header(inventor.substr(0, kItemRecordLength)).item_count;
  // The deleted item still counts because its record stays: 50 items and the two added make 52.
  EXPECT_EQ(count, 52);
  ASSERT_GE(inventor.size(), static_cast<size_t>(count + 1) * kItemRecordLength);
  // Record numbers start at 1 and record 1 is the header, so the first item, record 2, begins one
  // record length into the file.
  auto item = [&](int k) { return decode_item_record(inventor.substr(static_cast<size_t>(k - 1) * kItemRecordLength, kItemRecordLength)); };

  const int entries = decode_index_header(index.substr(0, kIndexRecordLength)).entry_count;
  ASSERT_GE(index.size(), static_cast<size_t>(entries + 1) * kIndexRecordLength);
  std::map<std::string, int> keys;  // code/division -> item record
  std::string previous;
  for (int k = 2; k <= entries + 1; ++k) {
    const IndexEntry e = decode_index_entry(index.substr(static_cast<size_t>(k - 1) * kIndexRecordLength, kIndexRecordLength));
    // The strict comparison catches a key that stands twice as well as one out of order. The first
    // key is compared with the empty string.
    EXPECT_LT(previous, e.key()) << "INDEX out of order at entry " << k - 1;
    previous = e.key();
    keys[trim(e.key_code) + "/" + e.key_division] = e.item_record;
  }
  // Unlike the item count, the index does lose the deleted item: 50 entries, two added, one
  // removed.
  EXPECT_EQ(entries, 50 + 2 - 1);
  EXPECT_EQ(keys.count("EL-2001/01"), 0u);
  // Deleting in division 01 must leave the same code in division 02, with its entry still pointing
  // at the right record.
  ASSERT_EQ(keys.count("EL-2001/02"), 1u);
  EXPECT_EQ(trim(item(keys["EL-2001/02"]).product_code), "EL-2001");

  const std::pair<const char*, const char*> added[] = {{"TMUX-01/01", "Widget of the first division"},
                                                         {"TMUX-02/02", "Widget of the second division"}};
  for (const auto& [key, description] : added) {
    ASSERT_EQ(keys.count(key), 1u) << key;
    const ItemRecord it = item(keys[key]);
    // Follows the index entry to its record, which shows that the merge kept key and record number
    // together.
    EXPECT_EQ(trim(it.product_code) + "/" + it.division, key);
    EXPECT_EQ(trim(it.description), description);
    EXPECT_EQ(it.product_type, "P");
    EXPECT_EQ(it.product_line, "HW ");
  }

  const ItemRecord changed = item(keys["HW-1001/01"]);
  EXPECT_EQ(trim(changed.description), "Hex bolt M8 x 40, changed");
  EXPECT_EQ(changed.product_type, "M");
  // The quantity was not touched on the screen, so it must come through the rewriting of the
  // record unchanged.
  EXPECT_FLOAT_EQ(changed.qty_1, 1200);
  EXPECT_EQ(trim(item(keys["HW-1001/02"]).description), "Hex bolt M8 x 40, zinc plated");

  // The deleted item keeps its record, marked.
  int marked = 0;
  // Items are records 2 to count + 1; each comparison adds 1 when true and 0 when not.
  for (int k = 2; k <= count + 1; ++k) marked += item(k).product_code == kDeletedProductCode;
  EXPECT_EQ(marked, 1);
}

}  // namespace
}  // namespace cvx
