/*
 * Checks the printer list and SelectPrinter by playing scripted keys to a simulated station and
 * then looking at the context block, the screen and the files or captured printer output. A test
 * queues keys with type() and checks with then(), in the order they are to take effect, before it
 * calls select(), which works through the queue. Block and station live for one test, so a second
 * select() starts from what the first one left. The test page cases build their own stations and
 * compare the output byte by byte with a page put together here.
 */
#include "lib/reporting/printer_select.h"

#include <gtest/gtest.h>

#include "lib/printing/print_job.h"
#include "lib/printing/printing_test_support.h"
#include "lib/base/run.h"
#include "platform/test_station.h"

namespace cvx {
namespace {

using printing_test::block;
using printing_test::ch;
using printing_test::HostPrinterStation;

// A std::string and not a bare literal, so that E + "G" joins two texts; with two literals the
// expression would not compile.
const std::string E = "\x1b";

// One expected row of the list. The ten strings stand in the order in which PrinterControls
// declares its members, because the test pairs them by index.
struct ListRow {
  int row;
  const char* list_name;
  const char* ready_name;
  std::array<std::string, 10> controls;
};

TEST(PrinterList, NamesAndControlStrings) {
  // Value-initialised to ten empty strings, for the rows that are expected to carry no controls of
  // their own.
  const std::array<std::string, 10> none{};
  // Shared by rows 7 and 10, which must therefore stay identical in the list; star below does the
  // same for rows 11 and 13.
  const std::array<std::string, 10> ibm = {ch(15), ch(18), ch(14), ch(20), ch(14), ch(20), E + "G", E + "H", E + ":", ch(18)};
  const std::array<std::string, 10> star = {E + "M", E + "P", ch(14), ch(20), ch(14), ch(20), E + "E", E + "F", E + "P", E + "P"};
  const ListRow rows[] = {
      {1, "Okidata Printer", "Okidata Printer", {ch(29), ch(30), ch(31), ch(30), ch(31), ch(29), E + "T", E + "I", ch(28), ch(30)}},
      {2, "Hewlett Packard Laser Jet 4 Printer", "HP Laser 4 Printer",
       {E + "&k2S", E + "&k0S", E + "(s5H", E + "&k0S", E + "(s8.33H", E + "&k2S", "", "", E + "&k4S", E + "&k0S"}},
      {3, "Toshiba Printer", "Toshiba Printer",
       {E + "[", E + "]", E + "!", E + "\"", E + "[" + E + "!", E + "\"", E + "K4", E + "M", E + "E10", E + "E12"}},
      {4, "Epson compatible Printer", "Epson compatible Printer", {ch(15), ch(18), ch(14), ch(20), ch(14), ch(20), E + "G", E + "H", E + "M", E + "P"}},
      {5, "Hewlett Packard Laser Jet II Printer", "HP Laser II Printer",
       {E + "&k2S\n", E + "&k0S", E + "(s10h3B", E + "(s16h3B", E + "(s10h3B", E + "(s16h3B", "", "", E + "(s12H", E + "(s10H"}},
      {6, "Word Processing Printer", "Word Processing Printer", none},
      {7, "IBM Pro Printer", "IBM Pro Printer", ibm},
      {8, "C. Itoh Printer", "C. Itoh Printer", {E + "Q", E + "N", ch(14), ch(15), ch(14), ch(15), E + "!", E + "\"", E + "E", E + "N"}},
      {9, "Citizen IDP-35XX Printer", "Citizen IDP-35XX Printer", {ch(15), ch(14), ch(14), ch(15), ch(14), ch(15), "", "", "", ""}},
      {10, "DH Technologies Printer", "DH Technologies Printer", ibm},
      {11, "Star SP300 Printer", "Star SP300 Printer", star},
      {12, "Star SP600 Printer", "Star SP600 Printer", {ch(15), ch(18), E + ch(14), ch(20), E + ch(14), ch(20), "", "", "", ""}},
      {13, "Star DP8340RC Printer", "Star DP8340RC Printer", star},
      {14, "Canon LBP-8III Laser Beam Printer", "Canon Laser Printer",
       {E + "('$2" + E + "[?1666 K", E + "(%$2" + E + "[0 K", E + "[100;200 B", E + "[100;100 B", E + "[100;200 B",
        E + "[100;100 B", "", "", E + "[1 K" + E + "[2y", E + "(%$2" + E + "[0 K"}},
      {15, "Print to Screen", "Print to Screen", none},
      {16, "User Defined Printer", "User Defined Printer", none},
      {17, "No change", "", none},
  };
  for (const auto& want : rows) {
    const PrinterEntry& e = PrinterListEntry(want.row);
    // The names are C strings, so STREQ compares their characters; EXPECT_EQ would compare the two
    // pointers.
    EXPECT_STREQ(e.list_name, want.list_name);
    EXPECT_STREQ(e.ready_name, want.ready_name);
    const PrinterControls& c = e.controls;
    // Flattens the struct in declaration order. A member added or moved in PrinterControls has to
    // be followed here and in the rows above, or the comparison pairs the wrong strings.
    const std::array<std::string, 10> got = {c.condensed_on, c.condensed_off, c.expanded_on, c.expanded_off, c.cond_expanded_on,
                                             c.cond_expanded_off, c.double_on, c.double_off, c.cpi12, c.cpi10};
    for (size_t i = 0; i < 10; ++i) EXPECT_EQ(got[i], want.controls[i]) << "row " << want.row << " string " << i + 1;
  }
  // The three laser rows give 60; row 3 stands for the rest of the list with 66.
  EXPECT_EQ(DefaultFormLength(2), 60);
  EXPECT_EQ(DefaultFormLength(5), 60);
  EXPECT_EQ(DefaultFormLength(14), 60);
  EXPECT_EQ(DefaultFormLength(3), 66);
}

// The block and the station are declared before the Run because it is built from them and members
// are initialised in declaration order. Tests change cb after that and SelectPrinter sees the
// change.
struct Select : ::testing::Test {
  ContextBlock cb = block();
  printing_test::WithChecks<TestStation> st;
  cvx::Run r{cb, st, "ZQRE"};
  // Asks before saving, lets the set-up key work and puts the ready message on row 23, the row the
  // checks read.
  void select() { SelectPrinter(r, 1, -1, -1, 23); }
  void type(const std::string& keys) { st.checked.type(keys); }
  void then(std::function<void()> check) { st.checked.then(std::move(check)); }
};

// Expected ready message for a printer code; column is the 1-based screen column of its first
// character.
struct ReadyCase {
  int code;
  int column;
  std::string text;
};

TEST_F(Select, ReadyMessageIsCentredOnItsRow) {
  // The columns agree with 40 minus half of one more than the visible length, halves going to the
  // even number: 49 visible characters give 40 - 25 = 15, and 54 give 40 - 27.5 = 12.5, so 12.
  const ReadyCase cases[] = {
      {1, 15, "Ready Okidata Printer. Press <space> to continue."},
      // 53 characters: 40 - 26.5 = 13.5 goes to the even 14.
      {2, 14, "Ready HP Laser 4 Printer. Press <space> to continue."},
      {99, 12, "Ready User Defined Printer. Press <space> to continue."},
  };
  for (const auto& c : cases) {
    cb.printer_code = static_cast<int16_t>(c.code);
    // Capturing by reference is sound here because select() below runs the check within the same
    // turn of the loop, while c still exists.
    then([&] { EXPECT_EQ(st.trimmed_row(23), std::string(static_cast<size_t>(c.column - 1), ' ') + c.text) << c.code; });
    type(" ");
    select();
    // The message has to be wiped once the key is accepted, and a positive code comes back
    // unchanged.
    EXPECT_EQ(st.trimmed_row(23), "");
    EXPECT_EQ(cb.printer_code, c.code);
  }
}

TEST_F(Select, NoPrinterYetShowsNothingButStillWaits) {
  cb.printer_code = 0;
  // The x must not end the wait. If it did, select() would return early and the queued check and
  // Enter would still be pending below.
  type("x");
  then([&] { EXPECT_EQ(st.trimmed_row(23), ""); });
  type("{Enter}");
  select();
  EXPECT_EQ(st.checked.pending(), 0u);
  EXPECT_EQ(cb.printer_code, 0);
}

TEST_F(Select, EscCancelsTheReportAndChainsToMenuWithThePrinterPositive) {
  cb.printer_code = -3;
  type("{Esc}");
  try {
    select();
    // Chaining is reported by an exception, so a normal return is the failure; without this line
    // it would pass unnoticed up to the checks below.
    FAIL() << "SelectPrinter came back";
  } catch (const ProgramEnd& e) {
    EXPECT_EQ(e.kind, ProgramEnd::Kind::Chain);
    EXPECT_EQ(e.target, "MENU.EXE");
  }
  EXPECT_EQ(cb.printer_code, 3);
  // substr counts from 0, so this reads the 35 characters of the text from screen column 22.
  EXPECT_EQ(st.row(23).substr(21, 35), "Printing cancelled. Please wait ...");
}

TEST_F(Select, EscComesBackWhenCalledFromZrja) {
  cb.printer_code = -3;
  cb.return_program = "ZRJA.EXE";
  type("{Esc}");
  select();
  // Returning to this caller leaves the code's sign alone, where the chain to MENU turns -3 into
  // 3.
  EXPECT_EQ(cb.printer_code, -3);
}

TEST_F(Select, PrintToScreenOpensAFreshScreenReport) {
  cb.printer_code = -3;
  // The length that the second call has to bring back after the screen report has set the page
  // length to 32000.
  cb.printer_slots[0].form_length = 60;
  // Old content, so that the empty file read after the set-up proves it was started anew and not
  // appended to.
  write_host_file(st.station_file("SCREEN.REP"), "last week's report");
  // The list is picked by letter, A for row 1 onwards, so O is row 15.
  type("{F9}O");
  select();
  EXPECT_EQ(cb.print_to_screen, -1);
  EXPECT_EQ(cb.page_length, 32000);
  EXPECT_EQ(cb.printer_code, -3);
  EXPECT_TRUE(PrintFileIsScreen(r));
  EXPECT_EQ(read_host_file(st.station_file("SCREEN.REP")), "");
  PrintLine(r, "to the screen");
  EXPECT_EQ(read_host_file(st.station_file("SCREEN.REP")), "to the screen\r\n");

  // The next call starts from the printer again, with its strings and the saved length.
  cb.prn_condensed_on.clear();
  // No set-up this time: the cleared string has to come back from row 3 of the list on the
  // strength of the code -3 alone.
  type("{Enter}");
  select();
  EXPECT_EQ(cb.print_to_screen, 0);
  EXPECT_EQ(cb.page_length, 60);
  EXPECT_EQ(cb.prn_condensed_on, E + "[");
  EXPECT_EQ(cb.printer_code, -3);
}

TEST_F(Select, ScreenAndUserDefinedAreRefusedWhereTheyCannotBeUsed) {
  cb.printer_code = 3;  // not a report program
  type("{F9}O");
  then([&] { EXPECT_NE(st.row(23).find("ASCII file transfer not supported. Press <space> to continue."), std::string::npos); });
  // Enter leaves the refusal standing, the blank dismisses it, and P then picks row 16, which is
  // refused in turn.
  type("{Enter} P");  // only the space bar continues
  then([&] { EXPECT_NE(st.row(23).find("Set up in initialization. Press <space> to continue."), std::string::npos); });
  type(" Q");  // "No change": back at the ready message, which stays blank
  then([&] { EXPECT_EQ(st.trimmed_row(23), ""); });
  type(" ");
  select();
  EXPECT_EQ(cb.printer_code, 3);
  EXPECT_EQ(cb.print_to_screen, 0);
}

TEST_F(Select, FormLengthsBelowThreeAreAskedAgain) {
  cb.printer_code = -3;
  // The length a screen report leaves behind. It must not be offered as a form length; the row's
  // default of 60 is expected instead.
  cb.page_length = 32000;
  type("{F9}B{Enter}");  // HP Laser Jet 4; condensed: preset
  then([&] {
    EXPECT_EQ(st.row(18).substr(64, 2), "60");
    EXPECT_EQ(st.row(22).substr(12, 36), "Default length is 60 lines per page.");
  });
  for (const char* bad : {"0", "1", "2"}) {
    type(std::string("{Tab}") + bad + "{Enter}");
    // The check runs inside select(), after this loop is over, so it captures the station and
    // nothing that belongs to a turn of the loop. A cursor still on row 18 means the length was
    // refused.
    then([&st = st] { EXPECT_EQ(st.screen_mem.cursor_row(), 18); });
  }
  type("{Tab}72{Enter}{Enter}{Enter}{Enter}");  // length, port, test, save
  then([&] {
    EXPECT_EQ(cb.page_length, 72);
    EXPECT_NE(st.row(23).find("Ready HP Laser 4 Printer."), std::string::npos);
  });
  type(" ");
  select();
  // The accepted length is expected in both slots, and the preset answer for condensed print as
  // "N" with a flag of 0.
  EXPECT_EQ(cb.printer_slots[0].form_length, 72);
  EXPECT_EQ(cb.printer_slots[0].condensed, "N");
  EXPECT_EQ(cb.printer_slots[1].form_length, 72);
  EXPECT_EQ(cb.print_condensed, 0);
  EXPECT_EQ(cb.printer_code, -2);
}

TEST_F(Select, EscInThePortWindowChoosesLpt1) {
  cb.printer_code = 3;
  // Differs from LPT1, so the result below can only come from the Esc in the port window.
  cb.printer_port = "COM2";
  type("{F9}CY{Enter}Y{Esc}{Enter}{Enter} ");
  select();
  EXPECT_EQ(cb.printer_port, "LPT1");
  EXPECT_EQ(cb.print_condensed, -1);
}

TEST_F(Select, NoToSaveRestoresPortPrinterAndStrings) {
  cb.printer_code = -3;
  cb.printer_port = "LPT2";
  // A text that no row of the list contains, which shows that the block's own string is put back
  // and not reloaded from row 3.
  cb.prn_condensed_on = "mine";
  type("{F9}AY{Enter}Y3");
  // The port changes as soon as it is picked, before the question about saving; the answer N has
  // to undo it.
  then([&] { EXPECT_EQ(cb.printer_port, "COM1"); });
  type("{Enter}N{Enter} ");
  select();
  EXPECT_EQ(cb.printer_port, "LPT2");
  EXPECT_EQ(cb.printer_code, -3);
  EXPECT_EQ(cb.prn_condensed_on, "mine");
  // The remembered choice is not rolled back with the block: it still holds the 3 typed in the
  // port window.
  EXPECT_EQ(RememberedPrinterChoice(r).last_port, 3);
}

TEST_F(Select, ReportCodeKeepsItsSignAndTakesTheNewRow) {
  cb.printer_code = -3;
  type(" ");
  select();
  EXPECT_EQ(cb.printer_code, -3);
  // The Enters accept, in turn, condensed print, length, port, test page and saving; the blank
  // then answers the ready message.
  type("{F9}E{Enter}{Enter}{Enter}{Enter}{Enter} ");
  select();
  EXPECT_EQ(cb.printer_code, -5);
  EXPECT_EQ(cb.prn_expanded_on, E + "(s10h3B");
  EXPECT_EQ(cb.page_length, 66);  // the block's length, offered and kept
}

TEST_F(Select, ReportGoesToThePortChosenInTheSetup) {
  cb.printer_code = -3;
  // The print file is already open on LPT1 when the set-up runs, so the new port has to reach the
  // open file as well as the block.
  OpenPrintFile(r, "LPT1:");
  type("{F9}C{Enter}{Enter}Y2{Enter}{Enter} ");
  select();
  EXPECT_EQ(cb.printer_port, "LPT2");
  EXPECT_EQ(PrintFilePort(r), "LPT2");
}

// The page the test prints, as the Epson's strings make it.
std::string epson_test_page(bool condensed, const std::string& port_line, int form) {
  const std::string con = ch(15), coff = ch(18);
  std::string p;
  auto line = [&](const std::string& s) { p += s + "\r\n"; };
  auto at30 = [&](const std::string& s) { line(std::string(29, ' ') + s); };
  // 13 characters of company name, 111 blanks and 8 characters of page number fill the 132 columns
  // exactly.
  line((condensed ? con : "") + "Acme Supplies" + std::string(111, ' ') + "Page   1");
  // 91.03.15 then "Printer Settings" in double width from (132 - 32) / 2 + 1 = 51.
  line("91.03.15" + std::string(42, ' ') + (condensed ? ch(14) + "Printer Settings" + ch(20) : ch(14) + "Printer Settings" + ch(20)));
  line("");
  line(std::string(132, '-'));
  line("");
  // Condensed print ends before the samples, otherwise the line "Normal." would come out
  // condensed. Nothing is sent when it was not switched on.
  if (condensed) p += coff;
  for (const std::string& s : {std::string("Normal."), con + "Condensed." + coff, ch(14) + "Expanded." + ch(20),
                               con + ch(14) + "Condensed-Expanded." + ch(20) + coff, std::string("\x1bGDouble Strike.\x1bH"),
                               std::string("\x1bM12 Characters Per Inch.\x1bP"), std::string("Normal again.")}) {
    at30(s);
    line("");
  }
  line("");
  at30("You have chosen 'Epson compatible Printer' printer.");
  at30(condensed ? "Wide reports will be printed in condensed mode." : "Wide reports will not be printed in condensed mode.");
  at30("Length of page is " + std::to_string(form) + " lines.");
  at30(port_line);
  // 24 lines stand above: 5 of heading, 14 for the seven samples with their blank lines, 1 blank
  // and 4 of text. The loop fills up to the form length, so a form of 30 gets 6 more.
  for (int i = 25; i <= form; ++i) line("");
  return p;
}

TEST(SelectTestPage, PrintsItsBytesOnAFileMappedPort) {
  printing_test::WithChecks<HostPrinterStation> st(std::map<std::string, std::string>{{"LPT1", "file:lpt1.out"}});
  ContextBlock cb = block();
  cb.printer_code = -3;
  cvx::Run r(cb, st, "ZQRE");
  // Opens the report on the same port first, so the test page has to get past an open print file
  // without mixing with it.
  OpenPrintFile(r, "LPT1:");
  st.checked.type("{F9}DY{Tab}30{Enter}{Enter}Y{Enter} ");
  SelectPrinter(r, 1, -1, -1, 23);
  EXPECT_EQ(read_host_file(st.station_file("lpt1.out")), epson_test_page(true, "All reports will be sent to local port.", 30));
  EXPECT_EQ(cb.page_length, 30);
  // Nothing of the test page went to the report.
  ClosePrintFile(r);
  EXPECT_EQ(read_host_file(st.station_file("lpt1.out")), epson_test_page(true, "All reports will be sent to local port.", 30));
}

TEST(SelectTestPage, SpoolDestinationRunsItsCommandFileAndIsNamedOnThePage) {
  printing_test::WithChecks<TestStation> st;
  ContextBlock cb = block();
  cb.printer_code = 4;
  cb.print_spool = 1;
  write_host_file(st.station_file("LOCAL2.BAT"), "lp -d office\n");
  cvx::Run r(cb, st, "ZQRE");
  // D picks row 4, N declines condensed print, 40 is the form length, and Y with 6 chooses LOCAL2
  // in the port window.
  st.checked.type("{F9}DN{Tab}40{Enter}Y6");
  st.checked.then([&] { EXPECT_NE(st.row(25).find("Will execute network spool command in LOCAL2.BAT."), std::string::npos); });
  st.checked.type(" Y{Enter} ");
  SelectPrinter(r, 1, -1, -1, 23);
  ASSERT_EQ(st.fake_shell.calls.size(), 1u);
  EXPECT_EQ(st.fake_shell.calls[0], "file:" + st.station_file("LOCAL2.BAT"));
  EXPECT_EQ(st.captured_printers.jobs, 1);  // the spooled test page: one job
  // The spooled page is captured under LPT1, while its text names LOCAL2 as the destination.
  EXPECT_EQ(st.captured_printers.output["LPT1"], epson_test_page(false, "All reports will be sent to port 'LOCAL2'.", 40));

  // A missing or empty command file is not run.
  write_host_file(st.station_file("LOCAL2.BAT"), "");
  st.checked.type("{F9}D{Enter}{Enter}Y6 {Enter}{Enter} ");
  SelectPrinter(r, 1, -1, -1, 23);
  // Still the one call recorded in the first round, since the station and its shell are kept.
  EXPECT_EQ(st.fake_shell.calls.size(), 1u);
}

}  // namespace
}  // namespace cvx
