#include <gtest/gtest.h>

#include "items/zqmt/test_support.h"

namespace cvx::zqmt_test {
namespace {

TEST(ZqmtFirstRun, WritesTheHeaderAddsTheFirstItemAndChainsToMenu) {
  Session s;
  write_sysparam(s.st, {"01"});
  const RunResult res = s.run("ABC{Enter}Y" + new_item_keys() + "Y{Esc}");
  ASSERT_FALSE(s.exhausted) << s.st.dump();
  EXPECT_EQ(res.kind, ProgramEnd::Kind::Chain);
  EXPECT_EQ(res.target, "MENU");
  EXPECT_EQ(res.block.return_program, "ZQMT");

  const InventoryHeader h = header_of(s.st);
  EXPECT_EQ(h.item_count, 1);
  EXPECT_EQ(h.central_division, "01");
  EXPECT_EQ(h.created_date, "910315");
  EXPECT_EQ(h.price_multiplier_on + h.vendor_code_alias_on + h.serial_grid_on, "YNN");

  ItemRecord expected = new_item_record("ABC", "01", "U", 0);
  expected.description = "WIDGET";
  expected.product_type = "P";
  EXPECT_EQ(record_of(s.st, "INVENTOR.RND", kItemRecordLength, 2), encode(expected));

  EXPECT_EQ(keys_of(entries_of(s.st, "INDEX.RND")), "ABC/01/2 ");
  EXPECT_TRUE(entries_of(s.st, "INOVER.RND").empty());
  EXPECT_EQ(s.row(24), centred("Returning to inventory management menu. Please wait ..."));
}

}  // namespace
}  // namespace cvx::zqmt_test
