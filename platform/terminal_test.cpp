// The demonstration program on a real terminal (tmux): screen, keys, and the terminal put back on
// the way out.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <filesystem>

#include "platform/test_station.h"
#include "tools/tmux_harness.h"

namespace cvx {
namespace {

using cvx::testing::TmuxSession;

// dir_ is the session's working directory, so the relative names before and after in the demo's
// command line land where expect_restored reads them.
class TerminalSmoke : public ::testing::Test {
 protected:
  void SetUp() override {
    // The skip returns before dir_ is set, and TearDown still runs, hence its test for an empty
    // dir_.
    if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
    char tmpl[] = "/tmp/cvx-term-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override {
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }
  // The demo between two snapshots of the terminal settings, its exit status shown after it.
  std::string wrapped_demo() const {
    // The closing sleep keeps the session alive, so that its screen and terminal state can still
    // be queried once the demo has ended.
    return "stty -g > before; '" + std::string(CVX_BIN_DIR) +
           "/termdemo'; echo \"rc=$?\"; stty -g > after; exec sleep 60";
  }
  void expect_restored(TmuxSession& t, const std::string& rc) {
    ASSERT_TRUE(t.wait_for_text("rc=")) << t.text();
    EXPECT_NE(t.text().find("rc=" + rc), std::string::npos) << t.text();
    EXPECT_EQ(t.format("#{alternate_on}"), "0");
    EXPECT_EQ(t.format("#{cursor_flag}"), "1");
    // "rc=" appears before the second stty runs, and the shell creates after empty before stty
    // fills it. Waiting for content avoids comparing too early.
    ASSERT_TRUE(t.wait_for([&] { return !read_host_file(dir_ + "/after").empty(); }));
    EXPECT_EQ(read_host_file(dir_ + "/after"), read_host_file(dir_ + "/before")) << "terminal modes not restored";
  }
  std::string dir_;
};

TEST_F(TerminalSmoke, ShowsScreenNamesKeysAndEscEndsWithTerminalRestored) {
  TmuxSession t(wrapped_demo(), 80, 25, dir_);
  ASSERT_TRUE(t.started());
  ASSERT_TRUE(t.wait_for_text("Esc ends")) << t.text();
  auto rows = t.rows();
  ASSERT_GE(rows.size(), 25u);
  // One corner, 78 bars and one corner make the full 80 columns.
  EXPECT_EQ(rows[0], "\xE2\x95\x94" + [] { std::string s; for (int i = 0; i < 78; ++i) s += "\xE2\x95\x90"; return s; }() + "\xE2\x95\x97");
  EXPECT_NE(rows[2].find("Terminal demonstration   \xE2\x96\xBA code page 437: \xE2\x96\x91\xE2\x96\x92\xE2\x96\x93 "
                         "\xE2\x94\x8C\xE2\x94\x80\xE2\x94\x90 \xE2\x86\x91\xE2\x86\x93\xE2\x86\x92\xE2\x86\x90"),
            std::string::npos) << rows[2];
  EXPECT_EQ(rows[23], " Press any key to see its name.  Esc ends.");
  EXPECT_EQ(t.format("#{alternate_on}"), "1");
  // tmux counts the cursor from 0, so this is column 15 of row 6.
  EXPECT_EQ(t.format("#{cursor_flag} #{cursor_x} #{cursor_y}"), "1 14 5");

  // The running number shows that each key was counted exactly once. Ctrl-C must arrive as a key
  // with code 3 and not interrupt the demo.
  struct Step { std::vector<std::string> keys; const char* shown; } steps[] = {
      {{"x"}, "Key 1: 'x' (120)"}, {{"F5"}, "Key 2: F5"}, {{"Up"}, "Key 3: Up"},
      {{"BSpace"}, "Key 4: Backspace"}, {{"BTab"}, "Key 5: Shift-Tab"}, {{"PPage"}, "Key 6: PgUp"},
      {{"Enter"}, "Key 7: Enter"}, {{"C-c"}, "Key 8: Ctrl-C (3)"},
  };
  for (const auto& s : steps) {
    t.keys(s.keys);
    EXPECT_TRUE(t.wait_for_text(s.shown)) << s.shown << "\n" << t.text();
  }
  t.literal("\xC3\xA9");  // é arrives as UTF-8, reaches the program as its code page byte
  EXPECT_TRUE(t.wait_for_text("Key 9: '")) << t.text();
  // 130 is the code page 437 byte for é.
  EXPECT_NE(t.text().find("(130)"), std::string::npos) << t.text();

  t.keys({"Escape"});
  expect_restored(t, "0");
  // Eight steps and the é make nine; the closing Esc is not counted.
  EXPECT_NE(t.text().find("termdemo ended after 9 keys"), std::string::npos) << t.text();
}

TEST_F(TerminalSmoke, TermSignalRestoresTerminalThenEndsByIt) {
  TmuxSession t(wrapped_demo(), 80, 25, dir_);
  ASSERT_TRUE(t.wait_for_text("Esc ends")) << t.text();
  std::string text = t.text();
  size_t at = text.find("Process ");
  ASSERT_NE(at, std::string::npos);
  // "Process " is 8 characters long, so the digits start at at + 8, and atoi stops at the first
  // character that is not a digit.
  pid_t pid = static_cast<pid_t>(std::atoi(text.c_str() + at + 8));
  // atoi gives 0 when no number follows, and kill with 0 would signal the test's own process
  // group.
  ASSERT_GT(pid, 1);
  ASSERT_EQ(::kill(pid, SIGTERM), 0);
  expect_restored(t, "143");  // 128 + SIGTERM: it died by the signal
}

TEST_F(TerminalSmoke, TooSmallTerminalGetsAMessage) {
  {
    TmuxSession t(wrapped_demo(), 60, 20, dir_);
    ASSERT_TRUE(t.wait_for_text("rc=")) << t.text();
    // Dropping spaces and line breaks lets the message match wherever the terminal broke it.
    std::string squeezed;  // the terminal wrapped the message at 60 columns
    for (char c : t.text())
      if (c != ' ' && c != '\n') squeezed.push_back(c);
    EXPECT_NE(squeezed.find("needsaterminalofatleast80columnsby25rows;thisonehas60columnsby20rows"), std::string::npos)
        << t.text();
    expect_restored(t, "1");
  }
  // Both sessions share dir_. Left in place, the first run's after would end the wait in
  // expect_restored before the second run had written its own.
  std::filesystem::remove(dir_ + "/after");
  TmuxSession t(wrapped_demo(), 80, 25, dir_);
  ASSERT_TRUE(t.wait_for_text("Esc ends")) << t.text();
  t.resize(70, 25);
  ASSERT_TRUE(t.wait_for_text("Please make it larger")) << t.text();
  t.keys({"z"});  // not taken while nothing can be seen
  t.resize(80, 25);
  // The prompt's return shows that the demo has redrawn at the new size, so y is sent to a usable
  // screen.
  ASSERT_TRUE(t.wait_for_text("Esc ends")) << t.text();
  t.keys({"y"});
  // Had z been taken, y would be key 2.
  EXPECT_TRUE(t.wait_for_text("Key 1: 'y'")) << t.text();
  t.keys({"Escape"});
  expect_restored(t, "0");
}

}  // namespace
}  // namespace cvx
