/*
 * Checks the product line editor, its save and its report from the outside: a test writes the raw
 * bytes of INPRLINE.RND, queues keys and checks, runs one entry point and compares file bytes,
 * screen cells or printer output. Keys and checks share one queue, so a check sees the screen as
 * it stands after the keys typed before it. The queue has to be filled before the call that
 * consumes it. The helpers build expected records and report text, so the byte layout is spelled
 * out here apart from the code under test.
 */
#include "lib/reporting/product_line_editor.h"

#include <sys/stat.h>

#include <cstdio>

#include <gtest/gtest.h>

#include "lib/printing/print_job.h"
#include "lib/printing/printing_test_support.h"
#include "lib/base/record_file.h"
#include "lib/base/run.h"
#include "platform/test_station.h"

namespace cvx {
namespace {

using printing_test::block;
using printing_test::HostPrinterStation;
using printing_test::WithChecks;

// Follows the two count bytes to fill a 33-byte record. Comparing a saved file with header()
// therefore also proves that the save kept these bytes.
const std::string kReserved = "header bytes kept as they were!";  // 31 bytes

// Both resize calls cut as well as pad, so a code over 3 or a description over 30 characters is
// shortened without notice.
std::string rec(const std::string& code, const std::string& description) {
  std::string r = code;
  r.resize(3, ' ');
  r += description;
  r.resize(33, ' ');
  return r;
}

std::string header(int count) {
  std::string h(2, '\0');
  // The low byte goes first: 170 is stored as AA 00, and 300 would be 2C 01.
  h[0] = static_cast<char>(count & 0xff);
  h[1] = static_cast<char>(count >> 8);
  return h + kReserved;
}

std::string numbered_code(int i) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%03d", i);
  return buf;
}

// A template so that the same setup serves the plain test station and the one with host printer
// ports.
template <class Station>
struct ProductLines {
  // Must stay declared before r, which is constructed from it; members are initialised in
  // declaration order.
  ContextBlock cb = block();
  Station& st;
  cvx::Run r;
  explicit ProductLines(Station& s) : st(s), r(cb, s, "ZQTL") { cb.printer_code = -3; }
  std::string file() const { return st.data_file("INPRLINE.RND"); }
  void write_file(const std::string& bytes) { write_host_file(file(), bytes); }
  // Records count from 1 and the header is record 1, so product line n is record n + 1. Record 3
  // starts at byte 66; a file shorter than that makes substr throw.
  std::string record(int k) const { return read_host_file(file()).substr(static_cast<size_t>(k - 1) * 33, 33); }
};

// st comes before pl because pl holds a reference to it and must be destroyed first.
struct Editor : ::testing::Test {
  WithChecks<TestStation> st;
  ProductLines<WithChecks<TestStation>> pl{st};
  void type(const std::string& keys) { st.checked.type(keys); }
  void then(std::function<void()> check) { st.checked.then(std::move(check)); }
};

// Loading caps the count at 168, and loaded_count takes the capped value. The save then finds as
// many lines as were loaded and has no freed records to blank, which keeps it off records 169 and
// 170.
TEST_F(Editor, HeaderOf170LinesIsTakenAs168AndNothingBeyondIsBlanked) {
  std::string bytes = header(170);
  for (int i = 1; i <= 170; ++i) bytes += rec(numbered_code(i), "Line " + std::to_string(i));
  pl.write_file(bytes);
  OpenProductLineFile(pl.r);
  ProductLineTable t = LoadProductLineTable(pl.r);
  EXPECT_EQ(t.lines.size(), 168u);
  EXPECT_EQ(t.loaded_count, 168);
  SaveProductLines(pl.r, t);
  const std::string after = read_host_file(pl.file());
  EXPECT_EQ(after.substr(0, 33), header(168));
  EXPECT_EQ(after.substr(33), bytes.substr(33));  // records 169 and 170 stand as they were
}

// The lines go from AAA BBB CCC to AAA BBB CCC DDD, then AAA EEE BBB CCC DDD after the insert, and
// AAA EEE BBB DDD after the delete.
TEST_F(Editor, EditsInsertsDeletesAndRefusesDuplicateAndBlankCodes) {
  pl.write_file(header(3) + rec("AAA", "Alpha") + rec("BBB", "Beta") + rec("CCC", "Gamma"));
  // The editor opens on the new line after the last one: row 9 holds line 4.
  then([&] {
    // On the first page line n stands on screen row n + 5.
    EXPECT_EQ(st.screen_mem.cursor_row(), 9);
    EXPECT_EQ(st.row(6).substr(17, 3), "AAA");
    EXPECT_EQ(st.row(6).substr(29, 5), "Alpha");
    EXPECT_EQ(st.row(1).substr(28, 3), "  3");
    EXPECT_EQ(st.row(1).substr(48, 3), "  4");
    EXPECT_EQ(st.row(24).substr(21, 38), "Please enter unique product line code.");
  });
  type("BBB{Enter}");  // taken by line 2: refused silently on the new line
  then([&] { EXPECT_EQ(st.checked.bells, 0); });
  type("{Tab}DDD{Enter}Delta{Enter}");  // appended as line 4
  type("{Up}{Up}{Up}{F1}");             // line 2: a new empty line before BBB
  type("EEE{Enter}Epsilon{Enter}");     // line 3 is BBB now
  type("{Tab}AAA{Enter}");              // taken by line 1: refused with a beep
  then([&] { EXPECT_EQ(st.checked.bells, 1); });
  type("{Enter}{Enter}");  // BBB as it was; line 4 (CCC)
  type("{F2}");            // CCC goes, DDD moves up
  type("{Tab}{Enter}");    // a blank code on an existing line: beep
  then([&] {
    EXPECT_EQ(st.checked.bells, 2);
    EXPECT_EQ(st.row(9).substr(17, 3), "DDD");
    EXPECT_EQ(st.row(10).substr(17, 3), "   ");  // line 5 is gone
  });
  type("{F10}N");  // not correct: back to line 1 with the lines kept
  then([&] {
    EXPECT_EQ(st.screen_mem.cursor_row(), 6);
    EXPECT_EQ(st.row(7).substr(17, 3), "EEE");
  });
  type("{F10}YN");  // correct; no report
  EditProductLines(pl.r);
  // The count grew from 3 to 4, so no blanked record may follow DDD.
  EXPECT_EQ(read_host_file(pl.file()), header(4) + rec("AAA", "Alpha") + rec("EEE", "Epsilon") + rec("BBB", "Beta") +
                                           rec("DDD", "Delta"));
  EXPECT_FALSE(pl.r.files().is_open(kProductLineFileNumber));
}

// The file keeps its length of 99 bytes: the count drops to 1 and record 3 becomes 33 blanks
// instead of being cut off.
TEST_F(Editor, DeletingTheLastLineBlanksItsRecordWhenSaved) {
  pl.write_file(header(2) + rec("AAA", "Alpha") + rec("BBB", "Beta"));
  type("{Up}{F2}");
  then([&] {
    EXPECT_EQ(st.screen_mem.cursor_row(), 7);
    EXPECT_EQ(st.row(7).substr(17, 3), "***");  // the emptied row, edited as the new line
    EXPECT_EQ(st.row(1).substr(28, 3), "  1");
  });
  type("{F10}YN");
  EditProductLines(pl.r);
  EXPECT_EQ(read_host_file(pl.file()), header(1) + rec("AAA", "Alpha") + std::string(33, ' '));
}

// The duplicate check concerns codes being typed, not lines already loaded. The "*@*" record
// counts as an ordinary line, so the header stays at 3.
TEST_F(Editor, DuplicatesLeftByAnotherWriterAreShownAndSavedBoth) {
  pl.write_file(header(3) + rec("AAA", "First") + rec("AAA", "Second") + rec("*@*", "Deleted"));
  type("{F10}YN");
  EditProductLines(pl.r);
  EXPECT_EQ(pl.record(1), header(3));
  EXPECT_EQ(pl.record(3), rec("AAA", "Second"));
  EXPECT_EQ(pl.record(4), rec("*@*", "Deleted"));
}

TEST_F(Editor, NoLinePastTheLimit) {
  std::string bytes = header(168);
  for (int i = 1; i <= 168; ++i) bytes += rec(numbered_code(i), "Line");
  pl.write_file(bytes);
  then([&] {
    // Page 10, row 16: line 169.
    EXPECT_EQ(st.row(1).substr(48, 3), "169");
    EXPECT_EQ(st.row(1).substr(59, 2), "10");
    EXPECT_EQ(st.screen_mem.cursor_row(), 21);
  });
  type("{F1}");  // inserting on the new line does nothing
  type("ZZZ{Enter}");
  then([&] {
    EXPECT_NE(st.row(24).find("A maximum of 168 product lines can be entered."), std::string::npos);
    EXPECT_EQ(st.row(1).substr(28, 3), "168");
  });
  type(" {Up}{F1}");  // nor with 168 lines
  then([&] { EXPECT_EQ(st.row(1).substr(28, 3), "168"); });
  type("{F10}YN");
  EditProductLines(pl.r);
  EXPECT_EQ(read_host_file(pl.file()), bytes);
}

TEST_F(Editor, NewFileGetsBlanksBehindTheCount) {
  type("AB{Enter}Abrasives{Enter}{F10}YN");
  EditProductLines(pl.r);
  // The length 2 is needed because the literal contains a zero byte, at which a plain construction
  // would stop.
  EXPECT_EQ(read_host_file(pl.file()), std::string("\x01\x00", 2) + std::string(31, ' ') + rec("AB", "Abrasives"));
}

// With left 12 the frame starts at column 13. The first cells take columns 14 to 25, the divider
// 26, the second cells 27 to 63 and the right border 64. Downwards, row 2 is the top border, 3 the
// headings, 4 the separator, 5 to 22 the 18 body rows and 23 the bottom.
TEST_F(Editor, GridHeadingsLayout) {
  Screen& s = st.screen_mem;
  s.cls();
  std::vector<int> cols;
  DrawGridHeadings(pl.r, 2, 18, {"No of entries ", "Current entry ", "Page ", "+++++++++++"}, {"Product line", "Description"},
                   {12, 37}, cols, 12);
  // Each value column is its label's first column plus the label's length: 15 + 14 = 29, 35 + 14 =
  // 49, 55 + 5 = 60. The row substrings below count from 0, so substr(14) is column 15.
  EXPECT_EQ(cols, (std::vector<int>{29, 49, 60, 79}));
  EXPECT_EQ(st.row(1).substr(14, 13), "No of entries");
  EXPECT_EQ(st.row(1).substr(34, 13), "Current entry");
  EXPECT_EQ(st.row(1).substr(54, 4), "Page");
  auto cell = [&](int row, int col) { return static_cast<int>(s.cell(row, col).ch); };
  EXPECT_EQ(cell(2, 13), 201);
  EXPECT_EQ(cell(2, 26), 209);
  EXPECT_EQ(cell(2, 64), 187);
  EXPECT_EQ(st.row(3).substr(13, 12), "Product line");
  // The spaced heading is 21 characters, which leaves (37 - 21) / 2 = 8 blanks on each side.
  EXPECT_EQ(st.row(3).substr(26, 37), std::string(8, ' ') + "D e s c r i p t i o n" + std::string(8, ' '));
  EXPECT_EQ(cell(3, 26), 179);
  EXPECT_EQ(cell(4, 13), 204);
  EXPECT_EQ(cell(4, 26), 216);
  EXPECT_EQ(cell(4, 64), 185);
  EXPECT_EQ(cell(22, 26), 179);
  EXPECT_EQ(cell(23, 13), 200);
  EXPECT_EQ(cell(23, 26), 207);
  EXPECT_EQ(cell(23, 64), 188);
}

// ---- The report ----

std::string report_heading(int page) {
  char p[16];
  std::snprintf(p, sizeof p, "Page %3d", page);
  std::string h;
  h += std::string(9, ' ') + "Acme Supplies" + std::string(28, ' ') + p + "\r\n";
  // "Product Lines" over 65 columns: (65 - 13) / 2 + 1 = 27.
  h += std::string(9, ' ') + "91.03.15" + std::string(9, ' ') + "Product Lines\r\n";
  h += "\r\n";
  h += std::string(9, ' ') + "Product Line      D e s c r i p t i o n      \r\n";
  h += std::string(9, ' ') + std::string(50, '-') + "\r\n";
  h += "\r\n";
  return h;
}

// Two line ends make each record take two lines of the page, which the feed ranges in the tests
// rely on.
std::string report_line(const std::string& code, const std::string& description) {
  std::string c = code, d = description;
  c.resize(17, ' ');
  d.resize(30, ' ');
  return std::string(9, ' ') + c + " " + d + "\r\n\r\n";
}

// Yields to - from + 1 line ends, both page lines included.
std::string feed(int from, int to) {
  std::string f;
  for (int i = from; i <= to; ++i) f += "\r\n";
  return f;
}

TEST_F(Editor, ReportBreaksPagesAndPrintsDeletedMarkers) {
  pl.cb.page_length = 14;  // a heading when the line count passes 5: every record
  pl.write_file(header(2) + rec("AAA", "Alpha") + rec("*@*", "Gone"));
  OpenProductLineFile(pl.r);
  type(" ");
  PrintProductLineReport(pl.r);
  // Page 1 holds the condensed-off line too: page_length lines on every page.
  const std::string want = "\r\n" + report_heading(1) + report_line("AAA", "Alpha") + feed(10, 14) + report_heading(2) +
                           report_line("*@*", "Gone") + feed(9, 14) + report_heading(3) + feed(7, 14);
  EXPECT_EQ(st.captured_printers.output["LPT1"], want);
  EXPECT_EQ(pl.cb.printer_code, -3);
}

TEST_F(Editor, EscStopsTheReportWithItsCancelLine) {
  pl.write_file(header(3) + rec("AAA", "Alpha") + rec("BBB", "Beta") + rec("CCC", "Gamma"));
  OpenProductLineFile(pl.r);
  type(" x{Esc}");  // the x is dropped before the first line; Esc stops before the second
  PrintProductLineReport(pl.r);
  const std::string want = "\r\n" + report_heading(1) + report_line("AAA", "Alpha") + std::string(32, ' ') +
                           "- Report Printing Cancelled -\r\n" + feed(11, 66);
  EXPECT_EQ(st.captured_printers.output["LPT1"], want);
}

// No file is written first, so the report runs on one without lines: seven lines are printed and
// the feed starts at 8.
TEST_F(Editor, EmptyFileReportsTheHeadingOnly) {
  OpenProductLineFile(pl.r);
  type(" ");
  PrintProductLineReport(pl.r);
  EXPECT_EQ(st.captured_printers.output["LPT1"], "\r\n" + report_heading(1) + feed(8, 66));
}

// The same report through a file-mapped port, a pipe to a print command and the screen file.
TEST(ProductLineReport, SameLinesOnAFilePortAPipeAndTheScreen) {
  WithChecks<HostPrinterStation> st(std::map<std::string, std::string>{
      {"LPT1", "file:port.out"}, {"LPT2", "pipe:./lp -d office"}});
  // The script appends its input to lp.out and must be made executable before the pipe can run it.
  write_host_file(st.station_file("lp"), "#!/bin/sh\ncat >> lp.out\n");
  ::chmod(st.station_file("lp").c_str(), 0755);
  ProductLines<WithChecks<HostPrinterStation>> pl{st};
  pl.write_file(header(2) + rec("AAA", "Alpha") + rec("BBB", "Beta"));
  OpenProductLineFile(pl.r);
  const std::string lines = "\r\n" + report_heading(1) + report_line("AAA", "Alpha") + report_line("BBB", "Beta");

  st.checked.type(" ");
  PrintProductLineReport(pl.r);
  pl.cb.printer_port = "LPT2";
  st.checked.type(" ");
  PrintProductLineReport(pl.r);
  st.checked.type("{F9}O");
  PrintProductLineReport(pl.r);
  ClosePrintFile(pl.r);

  EXPECT_EQ(read_host_file(st.station_file("port.out")), lines + feed(12, 66));
  EXPECT_EQ(read_host_file(st.station_file("lp.out")), lines + feed(12, 66));
  // The screen file ends with the byte 1A and a line end where the printers get the page feed.
  EXPECT_EQ(read_host_file(st.station_file("SCREEN.REP")), lines + "\x1a\r\n");
}

}  // namespace
}  // namespace cvx
