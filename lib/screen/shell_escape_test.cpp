/*
 * Checks that a trip to the shell gives the program back its screen, colours, cursor position and
 * open files, and that closing a program's files keeps the right numbers and hands over a print
 * job. SetUp paints a screen and gives the fake shell a callback that spoils it, so ShellToDos has
 * something to restore. The printing test builds its own station and block instead of using the
 * fixture.
 */
#include "lib/screen/shell_escape.h"

#include <gtest/gtest.h>

#include "lib/base/record_file.h"
#include "lib/base/run.h"
#include "lib/printing/print_job.h"
#include "lib/printing/printing_test_support.h"
#include "lib/toolkit_test_support.h"
#include "platform/test_station.h"

namespace cvx {
namespace {

struct ShellEscape : ::testing::Test {
  ContextBlock cb = testing_support::filled_block();
  TestStation st;
  cvx::Run r{cb, st, "ZQMT"};
  std::string help_row_1;

  void SetUp() override {
    st.screen_mem.color(cb.colour_input, cb.colour_background);
    st.screen_mem.set_border(cb.colour_border);
    for (int row = 1; row <= kRows; ++row) {
      st.screen_mem.locate(row, 1);
      // Neighbouring rows differ in colour, so that more than one text colour has to survive the
      // trip.
      st.screen_mem.color_fg(row % 16);
      st.screen_mem.print("row " + std::to_string(row) + " of the program screen");
    }
    st.screen_mem.color(cb.colour_input, cb.colour_background);
    st.screen_mem.locate(7, 33);
    // The cursor starts hidden, yet the first test expects it visible, because ShellToDos ends by
    // turning it on.
    st.screen_mem.show_cursor(false);
    // The shell scribbles over the screen and changes the colours, as a real one does.
    st.fake_shell.on_run = [this] {
      // The help text has to be read here, before cls wipes it and the program's screen comes
      // back.
      help_row_1 = st.trimmed_row(1);
      st.screen_mem.color(2, 4);
      st.screen_mem.set_border(6);
      st.screen_mem.cls();
      st.screen_mem.print("C:\\> dir");
    };
  }
};

TEST_F(ShellEscape, ComesBackToTheSameScreenColoursAndCursor) {
  const Screen::Memory before = st.screen_mem.memory();
  ShellToDos(r);
  EXPECT_EQ(st.screen_mem.memory(), before);
  EXPECT_EQ(st.screen_mem.fg(), cb.colour_input);
  EXPECT_EQ(st.screen_mem.bg(), cb.colour_background);
  EXPECT_EQ(st.screen_mem.border(), cb.colour_border);
  EXPECT_EQ(st.screen_mem.cursor_row(), 7);
  EXPECT_EQ(st.screen_mem.cursor_col(), 33);
  EXPECT_TRUE(st.screen_mem.cursor_visible());
  EXPECT_EQ(help_row_1, "This function automatically executes a batch file 'CVXSHELL.BAT' if you have");
}

// The file counts only when it opens and its size is above 0, so the first two calls go to the
// interactive shell.
TEST_F(ShellEscape, RunsTheStationsCommandFileOnlyWhenItHoldsSomething) {
  ShellToDos(r);  // missing
  write_host_file(st.station_file("CVXSHELL.BAT"), "");
  ShellToDos(r);  // empty
  write_host_file(st.station_file("CVXSHELL.BAT"), "cd /tmp\n");
  ShellToDos(r);
  EXPECT_EQ(st.fake_shell.calls, (std::vector<std::string>{"interactive", "interactive",
                                                           "file:" + st.station_file("CVXSHELL.BAT")}));
}

TEST_F(ShellEscape, OpenFilesStayOpen) {
  r.files().open(3, "F:\\WORK.RND", 16);
  r.files().write(3, 2, "abc");
  ShellToDos(r);
  ASSERT_TRUE(r.files().is_open(3));
  EXPECT_EQ(r.files().read(3, 2).substr(0, 3), "abc");
}

// The numbers opened are the edges of the ranges: "N" keeps 50 to 98 and closes 1 to 49 and 99.
TEST_F(ShellEscape, CloseModeNKeepsTheSuitesFileNumbers) {
  for (const char* mode : {"N", ""}) {
    cb.close_mode = mode;
    for (int n : {1, 49, 50, 98, 99}) r.files().open(n, "F:\\F" + std::to_string(n) + ".RND", 16);
    CloseProgramFiles(r);
    const bool keep = cb.close_mode == "N";
    EXPECT_FALSE(r.files().is_open(1));
    EXPECT_FALSE(r.files().is_open(49));
    EXPECT_FALSE(r.files().is_open(99));
    EXPECT_EQ(r.files().is_open(50), keep) << mode;
    EXPECT_EQ(r.files().is_open(98), keep) << mode;
    // The "N" round leaves 50 and 98 open, and the next round opens the same numbers again.
    r.files().close_all();
  }
}

TEST(ShellEscapeStations, ClosingTheProgramFilesHandsOverTheJob) {
  TestStation st;
  ContextBlock cb = printing_test::block();
  cb.printer_code = -3;
  cvx::Run r(cb, st, "ZQRE");
  InReportMode(r);
  OpenPrintFile(r, "COM1:");
  BracketPrintJob(r, 1, 1, -1);
  PrintLine(r, "kept");
  // The print file is closed first inside this call, which sends the collected line, ended with CR
  // LF, to its port.
  CloseProgramFiles(r);
  EXPECT_EQ(st.captured_printers.output["COM1"], "kept\r\n");
  EXPECT_FALSE(PrintFileOpen(r));
}

}  // namespace
}  // namespace cvx
