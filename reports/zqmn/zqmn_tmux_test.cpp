// The reports menu on a real terminal (tmux), from the suite's menu on the demo data: both levels,
// a report's specification screen and back, an entry whose program is not installed, and out.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tools/tmux_harness.h"

namespace cvx {
namespace {

using cvx::testing::DemoInstallation;
using cvx::testing::TmuxSession;

TEST(ZqmnOnATerminal, BothLevelsAReportScreenAndBackToTheMenu) {
  DemoInstallation demo({"CORVANEX", "MENU", "ZQMN", "ZQRE", "ZQRV"}, "user_level = 9\n");
  if (!demo.missing.empty()) GTEST_SKIP() << demo.missing;
  TmuxSession t("'" + demo.program("CORVANEX") + "'; echo \"rc=$?\"; exec sleep 60", 80, 25, demo.station.string());
  ASSERT_TRUE(t.started());
  ASSERT_TRUE(t.wait_for_row(1, "Inventory Management Menu")) << t.text();

  t.keys({"g"});
  ASSERT_TRUE(t.wait_for_text("Inventory Reports Menu")) << t.text();
  t.keys({"5"});
  ASSERT_TRUE(t.wait_for_text("Sales Analysis Reports Menu")) << t.text();
  t.keys({"1"});
  ASSERT_TRUE(t.wait_for_row(1, "Sales Comparison by Dollar Revenue")) << t.text();
  ASSERT_TRUE(t.wait_for_row(3, "Please specify division to be printed?")) << t.text();
  t.keys({"Escape"});
  // Back at the level that was left.
  ASSERT_TRUE(t.wait_for_text("Sales Analysis Reports Menu")) << t.text();
  t.keys({"Escape"});
  ASSERT_TRUE(t.wait_for_text("Inventory Reports Menu")) << t.text();

  t.keys({"7"});
  ASSERT_TRUE(t.wait_for_text("Print special promotions report (ZQPM) is not installed yet.")) << t.text();
  t.keys({"Space"});
  t.keys({"3"});
  ASSERT_TRUE(t.wait_for_row(1, "Inventory Valuation Report")) << t.text();
  t.keys({"Escape"});
  ASSERT_TRUE(t.wait_for_text("Inventory Reports Menu")) << t.text();
  t.keys({"Escape"});
  ASSERT_TRUE(t.wait_for_row(1, "Inventory Management Menu")) << t.text();
  t.keys({"Escape"});
  ASSERT_TRUE(t.wait_for_text("rc=")) << t.text();
  EXPECT_NE(t.text().find("rc=0"), std::string::npos) << t.text();
}

}  // namespace
}  // namespace cvx
