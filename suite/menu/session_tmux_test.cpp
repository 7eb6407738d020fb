// A whole session on a real terminal (tmux): the master program, the menu, one program and back,
// and Esc leaving the terminal as it was.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "platform/test_station.h"
#include "tools/tmux_harness.h"

namespace cvx {
namespace {

namespace fs = std::filesystem;
using cvx::testing::TmuxSession;

class SessionSmoke : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
    const fs::path bin = CVX_BIN_DIR;
    for (const char* exe : {"CORVANEX", "MENU", "ZRJA"})
      if (!fs::exists(bin / exe)) GTEST_SKIP() << exe << " is not built";
    char tmpl[] = "/tmp/cvx-session-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    // The programs directory holds the master and the menu, and ZRJA standing in for item
    // maintenance: it shows a line and returns to MENU.
    fs::create_directories(dir_ / "programs");
    fs::create_directories(dir_ / "data");
    fs::create_directories(dir_ / "station");
    fs::create_symlink(bin / "CORVANEX", dir_ / "programs" / "CORVANEX");
    fs::create_symlink(bin / "MENU", dir_ / "programs" / "MENU");
    fs::create_symlink(bin / "ZRJA", dir_ / "programs" / "ZQMT");
    write_host_file((dir_ / "station" / "STATION.INI").string(),
                    "programs = " + (dir_ / "programs").string() + "\ndrive.F = " + (dir_ / "data").string() +
                        "\ndata_drive = F\ndata_path = \\\nuser_level = 5\ncompany_name = Smoke Test Ltd\n");
  }
  void TearDown() override {
    if (!dir_.empty()) fs::remove_all(dir_);
  }
  // The program between two snapshots of the terminal settings, its exit status shown after it.
  std::string wrapped(const char* program) const {
    return "stty -g > before; '" + (dir_ / "programs" / program).string() +
           "'; echo \"rc=$?\"; stty -g > after; exec sleep 60";
  }
  void expect_restored(TmuxSession& t, const std::string& rc) {
    const std::string station = (dir_ / "station").string();
    ASSERT_TRUE(t.wait_for_text("rc=")) << t.text();
    EXPECT_NE(t.text().find("rc=" + rc), std::string::npos) << t.text();
    EXPECT_EQ(t.format("#{alternate_on}"), "0");
    EXPECT_EQ(t.format("#{cursor_flag}"), "1");
    ASSERT_TRUE(t.wait_for([&] { return !read_host_file(station + "/after").empty(); }));
    EXPECT_EQ(read_host_file(station + "/after"), read_host_file(station + "/before")) << "terminal modes not restored";
  }
  fs::path dir_;
};

TEST_F(SessionSmoke, MasterMenuProgramBackAndEscRestoresTheTerminal) {
  TmuxSession t(wrapped("CORVANEX"), 80, 25, (dir_ / "station").string());
  ASSERT_TRUE(t.started());
  ASSERT_TRUE(t.wait_for_text("Inventory Management Menu")) << t.text();
  EXPECT_NE(t.text().find("Smoke Test Ltd"), std::string::npos) << t.text();
  EXPECT_EQ(t.format("#{alternate_on}"), "1");

  t.keys({"a"});
  ASSERT_TRUE(t.wait_for_text("not part of the inventory module")) << t.text();
  t.keys({"Space"});
  ASSERT_TRUE(t.wait_for_text("Inventory Management Menu")) << t.text();
  EXPECT_FALSE(fs::exists(dir_ / "station" / "HANDOFF.CVX"));  // taken by the menu

  t.keys({"Escape"});
  expect_restored(t, "0");
}

TEST_F(SessionSmoke, AProgramStartedWithoutTheBlockRestartsTheMaster) {
  TmuxSession t(wrapped("MENU"), 80, 25, (dir_ / "station").string());
  ASSERT_TRUE(t.wait_for_text("must be started from the menu")) << t.text();
  t.keys({"Space"});
  ASSERT_TRUE(t.wait_for_text("Inventory Management Menu")) << t.text();
  t.keys({"Escape"});
  expect_restored(t, "0");
}

TEST_F(SessionSmoke, AMissingProgramLeavesTheFatalMessageOnTheNormalScreen) {
  fs::remove(dir_ / "programs" / "MENU");
  TmuxSession t(wrapped("CORVANEX"), 80, 25, (dir_ / "station").string());
  expect_restored(t, "1");
  EXPECT_NE(t.text().find("CORVANEX: Error code   81 occured at line"), std::string::npos) << t.text();
  EXPECT_FALSE(fs::exists(dir_ / "station" / "HANDOFF.CVX"));
}

}  // namespace
}  // namespace cvx
