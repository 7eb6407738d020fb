/*
 * Runs the whole program against a scripted keyboard, a fake clock and real data files, then
 * checks the screen, the bells and the stored records. The fixture writes an INVENTOR header and a
 * SYSPARAM file before each test, and a test that needs another setting rewrites them before its
 * run. Keys are normally typed in advance; tests of the preview and of locking act from the
 * clock's pause hook, which is called while the program waits. One test calls PreviewText
 * directly.
 */
#include "reports/zqls/zqls.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "formats/codec.h"
#include "formats/inventor.h"
#include "formats/label_layout.h"
#include "lib/base/record_file.h"
#include "lib/base/run.h"
#include "lib/common.h"
#include "lib/frame/host.h"
#include "lib/toolkit_test_support.h"
#include "platform/files.h"
#include "platform/test_station.h"

namespace cvx {
namespace {

// Builds the expected layout record: the mark, four bytes for each pair and 40 blanks, so eight
// pairs make 1 + 32 + 40 = 73 bytes.
std::string pairs(const std::vector<std::pair<int, int>>& p) {
  std::string out = "@";
  for (auto [line, column] : p) {
    std::string two(4, '\0');
    codec::put_i16(two, 0, static_cast<int16_t>(line));
    codec::put_i16(two, 2, static_cast<int16_t>(column));
    out += two;
  }
  return out + std::string(40, ' ');
}

const std::vector<std::pair<int, int>> kDefaults = {{0, 0}, {1, 5}, {0, 0}, {6, 5}, {1, 20}, {0, 0}, {0, 0}, {0, 0}};

// Builds the expected option record. The eight zeros occupy offsets 5 to 20, between the carried
// values and the preview lines at 21.
std::string option_record(int16_t a, int16_t b, int16_t preview) {
  std::string rec(kLabelRecordLength, ' ');
  rec[0] = '@';
  codec::put_i16(rec, 1, a);
  codec::put_i16(rec, 3, b);
  for (int k = 0; k < 8; ++k) codec::put_i16(rec, 5 + 2 * static_cast<size_t>(k), 0);
  codec::put_i16(rec, 21, preview);
  return rec;
}

struct Zqls : ::testing::Test {
  Zqls() {
    cb = testing_support::filled_block();
    cb.user_level = "9";
    cb.data_drive = "F";
    cb.data_path = "\\";
    cb.country_code = "U";
    cb.program_suffix = "";
    // With bar coding on, all eight fields are shown, so a test needs 16 Enters to walk the grid
    // and one more for the type window.
    write_header(true, true);
    write_sysparam(128);
  }
  TestStation st;
  ContextBlock cb;

  // The program takes bar coding as on only with alias_on set and grid_on clear, whatever
  // bar_coding_on says.
  void write_header(bool alias_on, bool bar_coding_on, bool grid_on = false) {
    InventoryHeader h = new_inventory_header("01", "910101");
    h.vendor_code_alias_on = alias_on ? "Y" : "N";
    h.serial_grid_on = grid_on ? "Y" : "N";
    set_bar_coding(h, bar_coding_on ? "Y" : "N", "UPCA    ");
    write_host_file(st.data_file("INVENTOR.RND"), encode(h));
  }
  // Records of "x", record 127 with blanks at offsets 49 to 52.
  void write_sysparam(int records) {
    std::string bytes;
    for (int k = 1; k <= records; ++k) bytes += std::string(kLabelRecordLength, k == 127 ? ' ' : 'x');
    write_host_file(st.data_file("SYSPARAM.RND"), bytes);
  }
  // Records count from 1, so record 126 starts after 125 record lengths.
  std::string record(int k) {
    return read_host_file(st.data_file("SYSPARAM.RND")).substr((k - 1) * kLabelRecordLength, kLabelRecordLength);
  }
  // The keys have to answer every question up to the end of the program; a script that runs dry
  // throws ScriptExhausted.
  RunResult run(const std::string& keys) {
    st.type(keys);
    return run_program(st, cb, "ZQLS", run_zqls);
  }
  static std::string enters(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "{enter}";
    return s;
  }
};

TEST_F(Zqls, SavingWithoutChangesWritesTheDefaultsAndLeavesForUtilities) {
  // Sixteen cells, "correct", the type window's first entry, save.
  const RunResult res = run(enters(16) + "y{enter}y");
  EXPECT_EQ(res.kind, ProgramEnd::Kind::Chain);
  EXPECT_EQ(res.target, "ZQTL");
  EXPECT_EQ(res.block.return_program.substr(0, 4), "ZQLS");
  EXPECT_EQ(record(126), pairs(kDefaults));
  // Two blanks read as one 16-bit integer give 32 * 256 + 32 = 8224.
  EXPECT_EQ(record(127), option_record(8224, 8224, 0));  // the blanks at 49 and 51 carried over
  // The spare record is read but not written.
  EXPECT_EQ(record(128), std::string(kLabelRecordLength, 'x'));
  EXPECT_NE(st.dump().find("Returning to inventory utilities menu. Please wait ..."), std::string::npos);
}

TEST_F(Zqls, EachSaveCarriesTheValuesAtOffsets49And51ToOffsets1And3) {
  std::string bytes = read_host_file(st.data_file("SYSPARAM.RND"));
  // Record 127 starts at 126 record lengths, counted from 0.
  codec::put_i16(bytes, 126 * kLabelRecordLength + 49, 7);
  codec::put_i16(bytes, 126 * kLabelRecordLength + 51, 9);
  write_host_file(st.data_file("SYSPARAM.RND"), bytes);
  run(enters(16) + "y{enter}y");
  EXPECT_EQ(record(127), option_record(7, 9, 0));
  // The first save wrote blanks at 49 and 51: the second carries them as integers.
  run(enters(16) + "y{enter}y");
  EXPECT_EQ(record(127), option_record(8224, 8224, 0));
}

TEST_F(Zqls, TheGridShowsEightFieldsAndTheTypeWindowWithBarCoding) {
  // Stopping the script here leaves the last screen in place for the checks below. Two Downs move
  // from the first type to the third.
  EXPECT_THROW(run(enters(16) + "y{down}{down}{enter}"), ScriptExhausted);  // at the save question
  EXPECT_NE(st.row(2).find("Inventory Label Set-up"), std::string::npos);
  EXPECT_EQ(st.row(4).substr(1, 30), "          Field Name          ");
  // Bar Code is the eighth field, on row 7 + 6 = 13. Strings count from 0, so screen column 66 is
  // offset 65.
  EXPECT_EQ(st.row(13).substr(1, 30), PadRight("  Bar Code", 30));
  EXPECT_EQ(st.row(13).substr(65, 3), " 20");
  EXPECT_EQ(st.row(16).substr(30, 18), "Interleaved 2 of 5");
  EXPECT_EQ(st.row(17).substr(4, 44), "What is the length of the label (in lines)? ");
}

TEST_F(Zqls, BarCodingOffHidesItsRowAndWindowEvenUnderTheHeaderByte) {
  // The first pair turns bar coding off by the alias switch, the second by the serial grid,
  // although the header has it on both times.
  for (auto [alias_on, grid_on] : {std::pair{false, false}, std::pair{true, true}}) {
    write_header(alias_on, true, grid_on);
    write_sysparam(10);
    // Fourteen cells, "correct", and straight to the save question.
    const RunResult res = run(enters(14) + "yy");
    EXPECT_EQ(res.target, "ZQTL");
    // With seven fields the bottom border takes the row where Bar Code would be.
    EXPECT_EQ(st.row(13).substr(0, 12), std::string(1, cb.box_bottom_left[0]) + std::string(11, cb.box_horizontal[0]));
    EXPECT_EQ(record(126), pairs(kDefaults));  // eighth pair the default
    EXPECT_EQ(record(127), option_record(0, 0, 0));  // too short a file: nothing carried
  }
}

TEST_F(Zqls, LinesAndColumnsOutsideTheirRangesAreAskedAgain) {
  // Field 1: line 11 refused, 10 taken; column 81 refused, 80 taken; then Esc ends the grid.
  const RunResult res = run("11{enter}{bksp}{bksp}10{enter}81{enter}{bksp}{bksp}80{enter}{f10}y{enter}y");
  EXPECT_EQ(res.target, "ZQTL");
  EXPECT_EQ(st.keyboard.bells(), 2);
  auto want = kDefaults;
  want[0] = {10, 80};
  EXPECT_EQ(record(126), pairs(want));
}

TEST_F(Zqls, EnterMovesFromLineToColumnToTheNextLineAndNoGoesBackToTheTop) {
  // Field 1 line 2, column 3; field 2's line (1) becomes 14 and is refused, then 4; "N" starts
  // again at field 1's line, which Up and Home keep there.
  const RunResult res = run("2{enter}3{enter}4{enter}{bksp}{bksp}4{f10}n{up}{home}{bksp}7{f10}y{enter}y");
  EXPECT_EQ(res.target, "ZQTL");
  EXPECT_EQ(st.keyboard.bells(), 1);
  auto want = kDefaults;
  // "N" keeps the edits: the line goes from 2 to 7 on the second pass, while column 3 is still
  // there from the first.
  want[0] = {7, 3};
  want[1] = {4, 5};
  EXPECT_EQ(record(126), pairs(want));
}

TEST(ZqlsPreview, FieldsAreWrittenFromTheirColumnsPaddedToTheirLengths) {
  std::array<int, 8> lines{}, columns{};
  for (size_t i = 0; i < 8; ++i) {
    lines[i] = zqls::kLabelFields[i].line;
    columns[i] = zqls::kLabelFields[i].column;
  }
  const auto text = zqls::PreviewText(lines, columns, 8);
  ASSERT_EQ(text.size(), 35u);
  // The product code starts at column 5 and the price at column 20, each padded to its length,
  // which explains the trailing blanks.
  EXPECT_EQ(text[0], "    20-P-M-BLUE    95.49   ");
  EXPECT_EQ(text[5], "    20 in men's pleasure bicycle - blue");  // cut to 35
  // A later field overwrites an earlier one; the characters behind it stay.
  lines[4] = 1;
  columns[4] = 8;
  // The price covers offsets 7 to 14 of the 16 characters written for the product code, and its
  // padding wipes out the rest of that code.
  EXPECT_EQ(zqls::PreviewText(lines, columns, 8)[0], "    20-95.49    ");
}

TEST_F(Zqls, ThePreviewBlinksOnTheClockAndIsRememberedInTheOptions) {
  int pauses = 0;
  std::string seen_on, seen_off;
  // Only Lookup is typed beforehand, so the preview idles and each 50 ms pause calls this hook.
  // Typing Esc in advance would close the preview before it could blink.
  st.fake_clock.on_pause = [&] {
    ++pauses;
    if (pauses == 1) seen_on = st.row(4).substr(0, 1);
    if (pauses == 7) seen_off = st.row(4).substr(0, 1);  // 0.3 s later
    // Esc returns to the first line cell, so the full 16 Enters are still needed.
    if (pauses == 8) st.type("{esc}" + enters(16) + "y{enter}y");
  };
  st.type("{f5}");
  const RunResult res = run_program(st, cb, "ZQLS", run_zqls);
  EXPECT_EQ(res.target, "ZQTL");
  EXPECT_EQ(seen_on, cb.box3_chars[2]);
  // The label's first line starts with blanks, so a blank shows when the cursor is off.
  EXPECT_EQ(seen_off, " ");
  EXPECT_EQ(record(127), option_record(8224, 8224, 10));
}

TEST_F(Zqls, ThePreviewShowsRulersAndTheLabel) {
  st.fake_clock.on_pause = [&] {
    st.fake_clock.on_pause = nullptr;
    EXPECT_NE(st.row(1).find(" Inventory Label Set-up "), std::string::npos);
    EXPECT_EQ(st.row(2).substr(0, 20), "         1         2");
    EXPECT_EQ(st.row(3).substr(0, 12), "123456789012");
    // Starts at the second column, because the cursor covers the first.
    EXPECT_EQ(st.row(4).substr(1, 26), "   20-P-M-BLUE    95.49   ");
    EXPECT_EQ(st.row(25).substr(29, 19), "Press <Esc> to exit");
    st.type("{esc}{f10}yy{enter}n");
  };
  st.type("{f5}");
  const RunResult res = run_program(st, cb, "ZQLS", run_zqls);
  EXPECT_EQ(res.target, "ZQTL");
  // Answering "N" to the save question leaves the record as the fixture wrote it.
  EXPECT_EQ(record(126), std::string(kLabelRecordLength, 'x'));  // not saved
}

TEST_F(Zqls, ASaveWaitsWhileAnotherStationHoldsTheParameterFile) {
  // One pipe tells the parent that the lock is held, the other tells the child when to let go.
  int ready[2], go[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(go), 0);
  const std::string sysparam = st.data_file("SYSPARAM.RND");
  const pid_t child = ::fork();
  // The child closes its copy of go's write end; while that was open, its read would never see the
  // end of the pipe.
  if (child == 0) {
    ::close(ready[0]);
    ::close(go[1]);
    auto fs = make_posix_file_system();
    std::unique_ptr<File> f;
    // _exit ends the child without running the exit handlers or flushing the buffers it copied
    // from the test program.
    if (fs->open(sysparam, Share::Shared, false, &f) != FsStatus::Ok || f->lock() != FsStatus::Ok) ::_exit(1);
    char b = 'l';
    if (::write(ready[1], &b, 1) != 1) ::_exit(2);
    while (::read(go[0], &b, 1) == 1) {
    }  // until the parent lets go
    ::_exit(0);
  }
  ::close(ready[1]);
  ::close(go[0]);
  char b;
  // Blocks until the child has the lock, so the save is certain to meet it.
  ASSERT_EQ(::read(ready[0], &b, 1), 1);
  cb.file_wait_seconds = 1;
  bool released = false;
  // Called from the hook and again after the run, so it must work only once. Closing the pipe ends
  // the child's read, and waitpid makes sure the child and its lock are gone before the program
  // goes on.
  auto release = [&] {
    if (released) return;
    released = true;
    ::close(go[1]);
    ::waitpid(child, nullptr, 0);
  };
  // Once the handler has asked (its bell) and been told to wait on, the other station lets go.
  st.fake_clock.on_pause = [&] {
    if (st.keyboard.bells() > 0) release();
  };
  // The extra "y" answers the handler's question whether to go on waiting.
  const RunResult res = run(enters(16) + "y{enter}yy");
  release();
  EXPECT_EQ(res.target, "ZQTL");
  // One bell means the save was held up once and then went through.
  EXPECT_EQ(st.keyboard.bells(), 1);
  EXPECT_EQ(record(126), pairs(kDefaults));
}

}  // namespace
}  // namespace cvx
