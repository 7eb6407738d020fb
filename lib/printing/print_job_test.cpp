/*
 * Runs the printing routines against test stations and compares the exact bytes that reach a
 * captured port, SCREEN.REP or a shared host file. Most tests use the PrintJob fixture and change
 * its context block before printing. The PrintJobStations tests build their own runs, because they
 * need two stations at once or the end of a run.
 */
#include "lib/printing/print_job.h"

#include <gtest/gtest.h>

#include "lib/printing/printing_test_support.h"
#include "lib/base/run.h"
#include "platform/test_station.h"

namespace cvx {
namespace {

using printing_test::block;
using printing_test::HostPrinterStation;

// The order of the members matters: r is built from cb and st and is destroyed before them, and
// its print state may still print to st's printers at that moment.
struct PrintJob : ::testing::Test {
  ContextBlock cb = block();
  TestStation st;
  cvx::Run r{cb, st, "ZQRE"};
  // Asking for the entry creates it, so tests that expect an unused port look at count or empty
  // instead.
  std::string& lpt1() { return st.captured_printers.output["LPT1"]; }
  void report_mode() {
    cb.printer_code = -3;
    ASSERT_TRUE(InReportMode(r));
    OpenPrintFile(r, "LPT1:");
  }
};

struct TitleCase {
  int width;
  int condensed;
  std::string expanded_on, cond_expanded_on;
  std::string want;
};

TEST_F(PrintJob, TitleIsCentredByWidthAndWidePrint) {
  const std::string t = "ABCDEFGHIJKLMNOPQRST";  // 20 characters
  const std::string spaced = "A B C D E F G H I J K L M N O P Q R S T";
  const TitleCase cases[] = {
      {80, 0, "", "", std::string(30, ' ') + t},
      // 39 spaced characters: (132 - 39) / 2 + 1 = 47.5 goes to the even 48.
      {132, 0, "", "", std::string(47, ' ') + spaced},
      {132, -1, "<X>", "", std::string(47, ' ') + spaced},
      // Double-width print: (132 - 40) / 2 + 1 = 47.
      {132, 0, "<X>", "", std::string(46, ' ') + "<X>" + t + "<x>"},
      {132, -1, "", "<C>", std::string(46, ' ') + "<C>" + t + "<c>"},
      {65, -1, "", "<C>", std::string(23, ' ') + t},
  };
  // File 99 stays closed, so the titles go to the printer device on LPT1. Each title ends its
  // line, so every case starts at column 1. With condensed set only the condensed pair counts,
  // which is why the third case falls back to spaced letters.
  for (const auto& c : cases) {
    lpt1().clear();
    cb.prn_expanded_on = c.expanded_on;
    cb.prn_expanded_off = c.expanded_on.empty() ? "" : "<x>";
    cb.prn_cond_expanded_on = c.cond_expanded_on;
    cb.prn_cond_expanded_off = c.cond_expanded_on.empty() ? "" : "<c>";
    PrintReportTitle(r, t.substr(0, 20), c.width, c.condensed);
    EXPECT_EQ(lpt1(), c.want + "\r\n") << c.width << " " << c.condensed;
  }
}

TEST_F(PrintJob, TitleAfterTextOnTheLineIsTabbedFromThere) {
  report_mode();
  PrintText(r, "91.03.15");
  PrintReportTitle(r, "Product Lines", 65, 0);
  ClosePrintFile(r);
  // The date leaves the column at 9, and the title belongs at (65 - 13) / 2 + 1 = 27, so 18 blanks
  // lie between.
  EXPECT_EQ(lpt1(), "91.03.15" + std::string(18, ' ') + "Product Lines\r\n");
}

TEST_F(PrintJob, NewPageFeedsToThePageLength) {
  int page = 4, line = 0;
  AdvanceToNewPage(r, page, line);
  EXPECT_EQ(page, 5);
  EXPECT_EQ(lpt1(), "");

  line = 60;
  AdvanceToNewPage(r, page, line);
  EXPECT_EQ(page, 6);
  EXPECT_EQ(line, 0);
  EXPECT_EQ(lpt1(), "\r\n\r\n\r\n\r\n\r\n\r\n");
}

TEST_F(PrintJob, ReportFeedsStayWithTheReportOnItsPort) {
  cb.printer_port = "LPT2";
  cb.printer_code = -3;
  OpenPrintFile(r, PrinterDeviceName(cb));
  PrintLine(r, "line");
  int page = 1, line = 64;
  AdvanceToNewPage(r, page, line);
  ClosePrintFile(r);
  EXPECT_EQ(st.captured_printers.output["LPT2"], "line\r\n\r\n\r\n");
  EXPECT_EQ(st.captured_printers.output.count("LPT1"), 0u);
}

TEST_F(PrintJob, ScreenJobGetsNoFeedsAndEndsWithEndOfFile) {
  cb.printer_code = -5;
  ASSERT_TRUE(InReportMode(r));
  write_host_file(st.station_file("SCREEN.REP"), "an old report that must go\r\n");
  OpenScreenReportFile(r);
  cb.print_to_screen = -1;
  // So long a page would make any feed written to the file plain to see.
  cb.page_length = 32000;
  // Spool 2 would collect on a port, but a screen job is not spooled.
  BracketPrintJob(r, 1, 2, -1);
  PrintLine(r, "one");
  int page = 0, line = 1;
  AdvanceToNewPage(r, page, line);
  EXPECT_EQ(line, 0);
  BracketPrintJob(r, 1, 2, 0);
  ClosePrintFile(r);
  EXPECT_EQ(read_host_file(st.station_file("SCREEN.REP")), "one\r\n\x1a\r\n");
  EXPECT_TRUE(st.captured_printers.output.empty());
}

TEST_F(PrintJob, LaserJetTwoIsResetAtTheEndOfAPrinterJob) {
  cb.printer_code = 5;
  BracketPrintJob(r, 1, 0, -1);
  PrintLine(r, "x", LibraryOutput(r));
  BracketPrintJob(r, 1, 0, 0);
  // The reset follows the last line, and outside report mode it goes to the same device as the
  // text.
  EXPECT_EQ(lpt1(), "x\r\n\x1b&l0H");
}

TEST_F(PrintJob, ControlBytesDoNotMoveThePrintColumn) {
  PrintControl(r, "\x1b&k2S", PrintTarget::Device);
  PrintTab(r, 4, PrintTarget::Device);
  PrintText(r, "x", PrintTarget::Device);
  // The x left the column at 5, so a tab to 2 gives CR LF and one blank.
  PrintTab(r, 2, PrintTarget::Device);  // already past: next line
  PrintText(r, "y", PrintTarget::Device);
  EXPECT_EQ(lpt1(), "\x1b&k2S   x\r\n y");
}

TEST_F(PrintJob, PortNotReadyIsRetriedAfterTheKey) {
  st.captured_printers.not_ready = 1;
  st.type(" ");
  PrintLine(r, "after the paper", PrintTarget::Device);
  EXPECT_EQ(lpt1(), "after the paper\r\n");
  // Nothing left to read shows that the blank was used up by the error message.
  EXPECT_EQ(st.keyboard.pending(), 0u);
  EXPECT_EQ(st.trimmed_row(25), "");
}

TEST_F(PrintJob, PortNotReadyShowsTheErrorHandlersMessage) {
  st.captured_printers.not_ready = 1;
  // No key is scripted, so the wait for one throws and leaves the message on the screen to be
  // checked.
  EXPECT_THROW(PrintLine(r, "x", PrintTarget::Device), ScriptExhausted);
  EXPECT_NE(st.row(25).find("Printer is not ready.  Press <space> to continue."), std::string::npos);
}

TEST_F(PrintJob, SpooledJobIsHandedOverWholeAtItsEnd) {
  report_mode();
  BracketPrintJob(r, 1, 2, -1);
  PrintLine(r, "a");
  PrintLine(r, "b");
  EXPECT_EQ(st.captured_printers.jobs, 0);
  BracketPrintJob(r, 1, 2, 0);
  EXPECT_EQ(st.captured_printers.jobs, 1);
  EXPECT_EQ(lpt1(), "a\r\nb\r\n");
  // Spool 9 means no spooling: lines go out as they are printed.
  BracketPrintJob(r, 1, 9, -1);
  PrintLine(r, "c");
  EXPECT_EQ(lpt1(), "a\r\nb\r\nc\r\n");
}

TEST(PrintJobStations, TwoStationsSpoolingAtOnceGiveTwoWholeJobs) {
  TestStation first;
  const std::string shared = first.data_dir() + "/printer.out";
  HostPrinterStation a(first, {{"LPT1", "file:" + shared}});
  HostPrinterStation b(first, {{"LPT1", "file:" + shared}});
  ContextBlock ca = block(), cbb = block();
  ca.printer_code = cbb.printer_code = -3;
  cvx::Run ra(ca, a, "ZQRE"), rb(cbb, b, "ZQRE");
  for (cvx::Run* r : {&ra, &rb}) {
    InReportMode(*r);
    OpenPrintFile(*r, "LPT1:");
    BracketPrintJob(*r, 1, 1, -1);
  }
  for (int i = 1; i <= 3; ++i) {
    PrintLine(ra, "A" + std::to_string(i));
    PrintLine(rb, "B" + std::to_string(i));
  }
  // The second station ends first, so its whole job comes first in the file although the lines
  // were printed in turn.
  BracketPrintJob(rb, 1, 1, 0);
  BracketPrintJob(ra, 1, 1, 0);
  EXPECT_EQ(read_host_file(shared), "B1\r\nB2\r\nB3\r\nA1\r\nA2\r\nA3\r\n");
}

TEST(PrintJobStations, UnfinishedJobIsNotLostWhenTheProgramEnds) {
  TestStation st;
  ContextBlock cb = block();
  cb.printer_code = -3;
  {
    cvx::Run r(cb, st, "ZQRE");
    InReportMode(r);
    OpenPrintFile(r, "COM1:");
    BracketPrintJob(r, 1, 1, -1);
    // The job is never ended and file 99 never closed. Leaving the block destroys the run, and its
    // print state sends the line to COM1.
    PrintLine(r, "kept");
  }
  EXPECT_EQ(st.captured_printers.output["COM1"], "kept\r\n");
}

}  // namespace
}  // namespace cvx
