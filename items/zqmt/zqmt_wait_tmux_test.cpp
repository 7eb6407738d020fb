// What a clerk sees on a real terminal (tmux) while item maintenance waits for a file that another
// station holds: the start-up message during the silent wait, the file-in-use question after it, and
// the question gone as soon as "Y" is typed, while the file is still held.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/files.h"
#include "platform/test_station.h"
#include "tools/tmux_harness.h"

namespace cvx {
namespace {

namespace fs = std::filesystem;
using cvx::testing::DemoInstallation;
using cvx::testing::TmuxSession;

TEST(ZqmtWaitOnATerminal, MessagesShowWhileAnotherStationHoldsTheItemFile) {
  DemoInstallation demo({"CORVANEX", "MENU", "ZQMT"}, "user_level = 9\nfile_wait_seconds = 2\n");
  if (!demo.missing.empty()) GTEST_SKIP() << demo.missing;
  const fs::path dir = demo.dir;

  // The other station: the item file open exclusive.
  std::unique_ptr<FileSystem> other = make_posix_file_system();
  std::unique_ptr<File> held;
  ASSERT_EQ(other->open((dir / "data" / "INVENTOR.RND").string(), Share::Exclusive, false, &held), FsStatus::Ok);

  TmuxSession t("'" + (dir / "programs" / "CORVANEX").string() + "'; exec sleep 60", 80, 25,
                (dir / "station").string());
  ASSERT_TRUE(t.started());
  auto row = [&](int r) {
    const auto rows = t.rows();
    return static_cast<int>(rows.size()) >= r ? rows[static_cast<size_t>(r - 1)] : std::string();
  };
  ASSERT_TRUE(t.wait_for_text("Inventory Management Menu")) << t.text();
  t.keys({"a"});

  // The silent wait: the start-up message is on the terminal, no question yet.
  ASSERT_TRUE(t.wait_for([&] { return row(1) == "Reading data from files. Please wait ..."; }, 1500)) << t.text();
  EXPECT_EQ(row(25), "");
  ASSERT_TRUE(t.wait_for([&] { return row(25).find("File is in use in program ZQMT line") != std::string::npos; }))
      << t.text();
  // "Y": the question leaves the terminal at once, though the file is still held.
  t.keys({"y"});
  ASSERT_TRUE(t.wait_for([&] { return row(25).empty(); }, 1500)) << t.text();
  EXPECT_EQ(row(1), "Reading data from files. Please wait ...");

  held.reset();
  EXPECT_TRUE(t.wait_for([&] { return row(24).find("Enter product code:") != std::string::npos; })) << t.text();
}

}  // namespace
}  // namespace cvx
