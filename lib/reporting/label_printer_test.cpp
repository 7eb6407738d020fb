/*
 * Runs the label printer functions against a scripted station and checks control strings, screen
 * rows and printed bytes. Keys are queued with st.type() before a call; a call that still waits
 * when they run out throws ScriptExhausted, which is how the tests show that the ready message has
 * not been left.
 */
#include "lib/reporting/label_printer.h"

#include <gtest/gtest.h>

#include "formats/codec.h"
#include "lib/base/run.h"
#include "lib/printing/print_job.h"
#include "lib/toolkit_test_support.h"
#include "platform/test_station.h"

namespace cvx {
namespace {

// Member order matters: r is built from cb and st, so both have to be declared before it.
struct LabelPrinter : ::testing::Test {
  TestStation st;
  ContextBlock cb = testing_support::filled_block();
  cvx::Run r{cb, st, "ZQLB"};
};

TEST_F(LabelPrinter, ControlStringsOfEachPrinter) {
  const LabelPrinterControls epson = LabelPrinterControlStrings(1), roland = LabelPrinterControlStrings(2);
  EXPECT_EQ(epson[0], std::string("\x1bs\x01", 3));
  // The explicit length keeps the closing zero byte, at which the literal would otherwise end.
  EXPECT_EQ(epson[1], std::string("\x1bs\x00", 3));
  EXPECT_EQ(epson[3], std::string("\x1bU\x00", 3));
  // The literal is split because \x1b followed directly by 3 would be read as one longer hex
  // escape.
  EXPECT_EQ(epson[4], std::string("\x1b" "3\x15", 3));
  EXPECT_EQ(roland[5], std::string("\x1b" "A\x0c", 3));
  EXPECT_EQ(codec::get_i16(epson[6], 0), 180);
  EXPECT_EQ(codec::get_i16(epson[7], 0), 39);
  EXPECT_EQ(codec::get_i16(roland[6], 0), 240);
  EXPECT_EQ(codec::get_i16(roland[8], 0), 4);
}

TEST_F(LabelPrinter, TheWindowChangesThePrinterOnceConfirmed) {
  int printer = 0;
  LabelPrinterControls controls;
  // F9 opens the window; Roland, "N" asks again (starting at Roland), "Y".
  st.type("x{f9}{down}{enter}n{enter}y");
  EXPECT_THROW(SelectLabelPrinter(r, 23, printer, controls), ScriptExhausted);
  EXPECT_NE(st.row(23).find("Ready Roland PR-1112 printer. Press <space> to continue."), std::string::npos);
  printer = 0;
  // The last blank answers the new ready message, so this call returns instead of throwing.
  st.type("{f9}{down}{enter}y ");
  SelectLabelPrinter(r, 23, printer, controls);
  EXPECT_EQ(printer, 2);
  EXPECT_EQ(codec::get_i16(controls[6], 0), 240);

  // Another key blanks the message and waits on; Esc goes on to printing like space.
  printer = 1;
  st.type("q");
  EXPECT_THROW(SelectLabelPrinter(r, 23, printer, controls), ScriptExhausted);
  EXPECT_EQ(st.trimmed_row(23), "");
  st.type("{esc}");
  SelectLabelPrinter(r, 23, printer, controls);
  EXPECT_EQ(printer, 1);
}

TEST_F(LabelPrinter, ABarCodePrintsThreePassesOfDotGraphics) {
  PrintBarCode(r, "1101", LabelPrinterControlStrings(1));
  ClosePrintFile(r);
  // Low byte first, as the printer strings hold their integers.
  auto two = [](int v) { return std::string{static_cast<char>(v & 0xff), static_cast<char>(v >> 8)}; };
  // Two bars: modules 0-1 (6 dot columns at 0) and module 3 (3 columns at 3/60 inch).
  std::string pass = "\x1b$" + two(0) + "\x1b*\x27" + two(6) + std::string(18, '\xff') + "\x1b$" + two(3) +
                     "\x1b*\x27" + two(3) + std::string(9, '\xff') + "\n\x1b$" + two(0);
  // Each 9 is three control strings of three bytes, counted because the closing set contains
  // zeros.
  const std::string want = std::string("\x1bs\x01\x1bU\x01\x1b" "3\x15", 9) + pass + pass + pass +
                           std::string("\x1bs\x00\x1bU\x00\x1b" "3\x1e", 9) + "\r\n";
  EXPECT_EQ(st.captured_printers.output["LPT1"], want);
}

}  // namespace
}  // namespace cvx
