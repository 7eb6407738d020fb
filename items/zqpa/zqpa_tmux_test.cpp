// Price adjustment on a real terminal (tmux), as a clerk meets it on the demo data: from the menu,
// the list price of one product line marked up by 10 % in both divisions, and back to the menu.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "formats/inventor.h"
#include "items/zqpa/zqpa.h"
#include "lib/common.h"
#include "platform/test_station.h"
#include "tools/tmux_harness.h"

namespace cvx {
namespace {

using cvx::testing::DemoInstallation;
using cvx::testing::TmuxSession;

::testing::AssertionResult row_shows(TmuxSession& t, int row, const std::string& text) {
  // Success returns at once; a wait that runs out puts the whole screen into the failure message,
  // so the log tells which prompt stood there instead.
  if (t.wait_for_row(row, text)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "row " << row << " never showed \"" << text << "\":\n" << t.text();
}

// The first record of the file is the header, so reading starts one record length in: a file of 21
// records gives 20 items. A last record that is cut short is left out.
std::vector<ItemRecord> items_of(const std::string& inventor) {
  std::vector<ItemRecord> out;
  for (size_t off = kItemRecordLength; off + kItemRecordLength <= inventor.size(); off += kItemRecordLength)
    out.push_back(decode_item_record(std::string_view(inventor).substr(off, kItemRecordLength)));
  return out;
}

TEST(ZqpaOnATerminal, MarksUpOneProductLineFromTheMenu) {
  DemoInstallation demo({"CORVANEX", "MENU", "ZQPA"}, "user_level = 9\ncompany_name = Demo Trading Company\n");
  if (!demo.missing.empty()) GTEST_SKIP() << demo.missing;
  const std::string inventor = (demo.data / "INVENTOR.RND").string();
  // Taken before the program starts, as the baseline against which the prices are compared at the
  // end.
  const std::vector<ItemRecord> before = items_of(read_host_file(inventor));

  // The sleep keeps the session alive after the program ends, so that its last screen can still be
  // read.
  TmuxSession t("'" + demo.program("CORVANEX") + "'; exec sleep 60", 80, 25, demo.station.string());
  ASSERT_TRUE(t.started());
  ASSERT_TRUE(row_shows(t, 1, "Inventory Management Menu"));
  t.keys({"b"});
  ASSERT_TRUE(row_shows(t, 1, "Price Adjustment"));
  ASSERT_TRUE(row_shows(t, 24, "Clear any entry, press <enter> for first product."));
  t.keys({"Enter"});
  // Waiting for a prompt's row before typing the next answer keeps keys from reaching a prompt
  // that is not yet up.
  ASSERT_TRUE(row_shows(t, 15, "Start with product code 'EL-2001"));
  t.keys({"Enter"});
  t.literal("HW");
  t.keys({"Enter"});
  ASSERT_TRUE(row_shows(t, 17, "Select product line 'HW '."));
  t.keys({"Enter"});
  ASSERT_TRUE(row_shows(t, 23, "Are the above correct"));
  t.keys({"y"});
  ASSERT_TRUE(t.wait_for_text("O P T I O N S"));
  t.keys({"5"});
  ASSERT_TRUE(row_shows(t, 9, "No "));
  // One yes and four noes; the loop at the end expects the list price to move and price_1 to stay
  // as it was.
  t.literal("ynnnn");
  ASSERT_TRUE(row_shows(t, 24, "Is the above correct"));
  t.keys({"y"});
  ASSERT_TRUE(row_shows(t, 24, "Enter mark-up percentage"));
  t.literal("10");
  t.keys({"Enter"});
  ASSERT_TRUE(row_shows(t, 24, "Is the above correct"));
  t.keys({"y"});
  // The walk is done when the first prompt is asked again.
  ASSERT_TRUE(row_shows(t, 24, "Clear any entry, press <enter> for first product."));
  t.keys({"Escape"});
  ASSERT_TRUE(row_shows(t, 1, "Inventory Management Menu"));

  // Read once the menu is back, when the price program has finished its writes.
  const std::vector<ItemRecord> after = items_of(read_host_file(inventor));
  ASSERT_EQ(after.size(), before.size());
  int marked = 0;
  for (size_t i = 0; i < after.size(); ++i) {
    const bool hw = before[i].product_line == "HW ";
    // The expected price comes from the program's own function, so its rounding is matched; an
    // item of another product line must keep its price unchanged.
    EXPECT_DOUBLE_EQ(after[i].list_price, hw ? zqpa::MarkedUpPrice(10, before[i].list_price) : before[i].list_price)
        << before[i].product_code << before[i].division;
    EXPECT_DOUBLE_EQ(after[i].price_1, before[i].price_1);
    marked += hw ? 1 : 0;
  }
  // Without this count the loop would also pass on demo data that held no item of the line.
  EXPECT_EQ(marked, 10);  // five hardware items in each division
}

}  // namespace
}  // namespace cvx
