/*
 * Drives the stock overview from keystrokes to finished output: a test writes a small inventory to
 * the station, queues the keys for the prompts and the printer question, runs ZQOV and reads back
 * what arrived. The output is looked at in three places, the captured LPT1, the screen file
 * SCREEN.REP and a port mapped to a host file. The line layout is also tested directly through
 * ItemLine, without a run. The inventory and any change to the context block must be in place
 * before run(), as the program reads them while it runs.
 */
#include "stockreports/zqov/zqov.h"

#include <gtest/gtest.h>

#include <set>

#include "lib/frame/host.h"
#include "lib/printing/printing_test_support.h"
#include "platform/test_names.h"
#include "stockreports/zqov/test_support.h"

namespace cvx {
namespace {

using stock_test::at_column;
using stock_test::Entry;
using stock_test::item;
using stock_test::lines_of;

// Keys through the five prompts at their defaults, "Are the above correct" and the printer.
constexpr const char* kAllDefaults = "{Enter}{Enter}{Enter}{Enter}{Enter}";
// Follows the keys of the five prompts: Y confirms the answers and the blank accepts the printer,
// here LPT1.
constexpr const char* kToPrinter = "Y ";
// The same confirmation, but {F9}O sends the report to the screen, where it is kept in the
// station's SCREEN.REP.
constexpr const char* kToScreen = "Y{F9}O";

struct ZqovReport : ::testing::Test {
  // Built once per test as a plain member, so a test can still change the country, page length or
  // printer before it calls run().
  ContextBlock cb = [] {
    ContextBlock c = printing_test::block();
    c.user_level = "1";  // no access check: the lowest level prints
    c.printer_code = 4;
    return c;
  }();
  TestStation st;

  // The keys join whatever was typed before, so a test may queue part of them itself and pass the
  // rest. The sequence has to carry the program through to its end.
  RunResult run(const std::string& keys) {
    st.type(keys);
    return run_program(st, cb, "ZQOV", run_zqov);
  }
  std::string printed() { return st.captured_printers.output["LPT1"]; }
  // The item lines printed: 255 columns, neither a heading line nor the dashes.
  std::vector<std::string> item_lines(const std::string& out) {
    std::vector<std::string> v;
    // The length test alone is not enough. The company line is 255 wide too, since "Page   1"
    // fills columns 248 to 255, so it is told apart by its text. An item code beginning with a
    // dash would be dropped with the dashes, so the test items have none.
    for (const std::string& l : lines_of(out))
      if (l.size() == 255 && l != zqov::HeadingLine1() && l != zqov::HeadingLine2() && l[0] != '-' &&
          l.rfind("Acme Supplies", 0) != 0)
        v.push_back(l);
    return v;
  }
};

// ---- The item line ----

struct LineCase {
  const char* name;
  // A plain function pointer, so the lambdas in the table cannot capture anything.
  void (*set)(ItemRecord&);
  // Columns count from 1: an eight-character price at 248 ends exactly at column 255.
  std::vector<std::pair<int, std::string>> columns;  // column and the text from it
};
// GoogleTest finds this by argument-dependent lookup and shows the case name in a failure instead
// of the bytes of the struct.
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

struct ZqovItemLine : ::testing::TestWithParam<LineCase> {};

TEST_P(ZqovItemLine, TextFromEachColumn) {
  const LineCase& c = GetParam();
  ItemRecord it = item("AB-1");
  it.product_line = "HW ";
  // Applied after the defaults, so that a case can replace the product line "HW " with its own.
  c.set(it);
  const std::string line = zqov::ItemLine(it);
  EXPECT_EQ(line.size(), 255u);
  // Compares just as many characters as the case gives. Trailing blanks in an expected text
  // therefore matter: they check that the columns after the value are empty.
  for (const auto& [column, text] : c.columns)
    EXPECT_EQ(at_column(line, column, text.size()), text) << "column " << column << "\n" << line;
}

INSTANTIATE_TEST_SUITE_P(
    Items, ZqovItemLine,
    ::testing::Values(
        LineCase{"StatusFromOnHandCommittedAndOnOrder",
                 [](ItemRecord& it) {
                   // On hand is 2 + 3 = 5 and the status 5 - 3 + 4 = 6. Columns 64 to 104 then
                   // show status, on hand, committed, on order and minimum, and 5 against a
                   // minimum of 7 gives the Yes in column 53.
                   it.qty_1 = 2, it.qty_2 = 3, it.qty_committed = 3, it.qty_on_order = 4, it.minimum_stock = 7;
                 },
                 {{53, "Yes  "}, {64, "      6"}, {74, "      5"}, {84, "      3"}, {94, "      4"}, {104, "      7"}}},
        // On hand 5 is below 7 though the status 8 is not.
        LineCase{"BelowMinimumComparesOnHand",
                 [](ItemRecord& it) { it.qty_1 = 5, it.qty_committed = 3, it.qty_on_order = 6, it.minimum_stock = 7; },
                 {{53, "Yes"}, {64, "      8"}}},
        LineCase{"NotBelowMinimumNorBackOrdered",
                 [](ItemRecord& it) { it.qty_1 = 7, it.minimum_stock = 7; },
                 {{52, "          "}}},
        LineCase{"BackOrders", [](ItemRecord& it) { it.qty_back_ordered = 2; }, {{53, "   "}, {59, "Yes"}}},
        LineCase{"RepeatTableLineIsMarked", [](ItemRecord& it) { it.product_line = "MN "; }, {{114, "NON    "}}},
        LineCase{"LineOutsideTheRepeatTable", [](ItemRecord& it) { it.product_line = "MNX"; }, {{113, "        "}}},
        LineCase{"VendorCodesBreaksAndPrices",
                 [](ItemRecord& it) {
                   it.vendor_code = "ACME  ", it.vendor_product_code = "V-77        ";
                   it.qty_break_2 = 10, it.qty_break_3 = 50, it.order_quantity = 12;
                   // 1.125 is held exactly in binary, so its 1.13 in column 248 shows that a half
                   // is rounded up.
                   it.price_2 = 1.5, it.price_3 = 1.25, it.price_4 = 1.125;
                 },
                 {{121, "ACME  "}, {129, "V-77"}, {144, "     10"}, {154, "     50"}, {216, "     12"},
                  {226, "    1.50"}, {237, "    1.25"}, {248, "    1.13"}}},
        // Average weighted over the two layers: (10 x 2 + 30 x 4) / 40 = 3.50; margin (7 - 3.5) / 3.5.
        LineCase{"AverageCostValueAndMargin",
                 [](ItemRecord& it) {
                   // The value in column 185 is the 40 on hand at the average 3.50, which gives
                   // 140.00.
                   it.qty_1 = 10, it.cost_1 = 2, it.qty_2 = 30, it.cost_2 = 4, it.list_price = 7;
                 },
                 {{164, "    4.00"}, {175, "    3.50"}, {185, "  140.00"}, {197, "    7.00"}, {208, "  100"}}},
        LineCase{"NoStockTakesTheFirstCost",
                 [](ItemRecord& it) { it.cost_1 = 4.5, it.list_price = 9; },
                 {{175, "    4.50"}, {185, "    0.00"}, {208, "  100"}}},
        LineCase{"AverageZeroLeavesTheMarginEmpty", [](ItemRecord& it) { it.list_price = 9; },
                 {{175, "    0.00"}, {205, "          "}}}),
    [](const auto& i) { return testing_names::Name(i.index, i.param.name); });

// ---- The heading ----

TEST(ZqovHeading, StoredLinesHoldBitSevenOnlyWhereMarked) {
  const std::string& h1 = zqov::HeadingLine1();
  const std::string& h2 = zqov::HeadingLine2();
  ASSERT_EQ(h1.size(), 255u);
  ASSERT_EQ(h2.size(), 255u);
  // Positions count from 1, hence the i + 1 in the loop below.
  const std::set<size_t> marked = {7, 16, 18, 20, 22, 24, 26, 28, 70, 110, 116, 125};
  std::string cleared;
  for (size_t i = 0; i < h1.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(h1[i]);
    // Checks both directions: a marked position must have bit 7 set and an unmarked one must not.
    // The cleared copy then makes the text readable for the comparisons after the loop.
    EXPECT_EQ(c >= 128, marked.count(i + 1) == 1) << "position " << i + 1;
    cleared += static_cast<char>(c & 0x7f);
  }
  EXPECT_EQ(cleared.substr(0, 28), "Product        P r o d u c t");
  EXPECT_EQ(cleared.substr(61, 9), "    Stock");
  EXPECT_EQ(cleared.substr(224), "Wholesale     Inner   Clear Out");
  for (char c : h2) EXPECT_LT(static_cast<unsigned char>(c), 128);
}

// The heading as it reaches an output: company and page, the two titles, the column headings.
void expect_heading(const std::vector<std::string>& lines) {
  // ASSERT because the lines below index the vector directly. A failure here leaves just this
  // helper, and the calling test goes on.
  ASSERT_GE(lines.size(), 8u);
  EXPECT_EQ(lines[0].substr(0, 13), "Acme Supplies");
  EXPECT_EQ(at_column(lines[0], 248, 8), "Page   1");
  EXPECT_NE(lines[1].find("S t o c k   O v e r v i e w   R e p o r t"), std::string::npos);
  EXPECT_EQ(lines[3], "");
  // Compared with the stored bytes, so a letter whose bit 7 was lost or translated on the way out
  // fails here.
  EXPECT_EQ(lines[4], zqov::HeadingLine1());
  EXPECT_EQ(lines[5], zqov::HeadingLine2());
  EXPECT_EQ(lines[6], std::string(255, '-'));
  EXPECT_EQ(lines[7], "");
}

TEST_F(ZqovReport, HeadingReachesTheScreenFileUnchanged) {
  stock_test::write_inventory(st, {item("AA-1")});
  const RunResult res = run(std::string(kAllDefaults) + kToScreen);
  // Back to MENU also after a screen report.
  EXPECT_EQ(res.target, "MENU.EXE");
  const std::vector<std::string> lines = lines_of(read_host_file(st.station_file("SCREEN.REP")));
  expect_heading(lines);
  EXPECT_EQ(item_lines(read_host_file(st.station_file("SCREEN.REP"))).size(), 1u);
}

TEST(ZqovPort, HeadingReachesAFileMappedPortUnchanged) {
  // Needs a station of its own, since LPT1 has to be mapped to a host file when the station is
  // made. The fixture's station captures its printers in memory instead.
  printing_test::HostPrinterStation st(std::map<std::string, std::string>{{"LPT1", "file:lpt1.out"}});
  stock_test::write_inventory(st, {item("AA-1")});
  ContextBlock cb = printing_test::block();
  cb.printer_code = 4;
  st.type(std::string(kAllDefaults) + kToPrinter);
  run_program(st, cb, "ZQOV", run_zqov);
  expect_heading(lines_of(read_host_file(st.station_file("lpt1.out"))));
}

// ---- Selection ----

struct ZqovSelecting : ZqovReport {
  void SetUp() override {
    // B10 stands in two divisions and both carry line BOW, but just the one in division 02 gets a
    // back order. That is why the code range lists B10 twice and the back-order option once.
    ItemRecord a1 = item("A10"), a2 = item("A20"), b1 = item("B10"), b2 = item("B10", "02"), c1 = item("C10");
    a1.product_line = "AXE", a2.product_line = "ARM", b1.product_line = "BOW", b2.product_line = "BOW";
    c1.product_line = "A  ";
    // Below minimum by status only with A10 (status 6 < 7); A20 has on hand below but status 8.
    a1.qty_1 = 5, a1.qty_committed = 3, a1.qty_on_order = 4, a1.minimum_stock = 7;
    // With 5 on hand and a minimum of 7 this item would print Yes in its below-minimum column, yet
    // the option leaves it out, because the option goes by the status 5 - 3 + 6 = 8.
    a2.qty_1 = 5, a2.qty_committed = 3, a2.qty_on_order = 6, a2.minimum_stock = 7;
    b2.qty_back_ordered = 1;
    stock_test::write_inventory(st, {a1, a2, b1, b2, c1});
  }
};

struct SelectCase {
  const char* name;
  const char* keys;  // the five prompts
  std::vector<std::string> codes;
};
void PrintTo(const SelectCase& c, std::ostream* os) { *os << c.name; }

struct ZqovSelection : ZqovSelecting, ::testing::WithParamInterface<SelectCase> {};

TEST_P(ZqovSelection, ListsExactlyThePassingItems) {
  const SelectCase& c = GetParam();
  const RunResult res = run(std::string(c.keys) + kToPrinter);
  EXPECT_EQ(res.target, "MENU.EXE");
  std::vector<std::string> got;
  // Three characters are enough because the codes in this inventory are three long. The two B10
  // items look alike here, so their order between divisions is not tested.
  for (const std::string& l : item_lines(printed())) got.push_back(l.substr(0, 3));
  // Compares whole vectors, so a wrong order or an item listed twice fails as well.
  EXPECT_EQ(got, c.codes) << printed();
}

INSTANTIATE_TEST_SUITE_P(
    Options, ZqovSelection,
    ::testing::Values(
        SelectCase{"EverythingInIndexOrder", kAllDefaults, {"A10", "A20", "B10", "B10", "C10"}},
        SelectCase{"BelowMinimumByStockStatus", "{Enter}{Enter}{Enter}Y{Enter}", {"A10"}},
        SelectCase{"BackOrdersOnly", "{Enter}{Enter}{Enter}{Enter}Y", {"B10"}},
        SelectCase{"PatternOfALetterAndTwoQuestionMarks", "{Enter}{Enter}A??{Enter}{Enter}{Enter}",
                   {"A10", "A20", "C10"}},
        SelectCase{"ExactLineCode", "{Enter}{Enter}BOW{Enter}{Enter}{Enter}", {"B10", "B10"}},
        // Every division of the one code.
        SelectCase{"StartAndEndCodeEqual", "B10{Enter}B10{Enter}{Enter}{Enter}{Enter}", {"B10", "B10"}},
        SelectCase{"CodeRange", "A20{Enter}B10{Enter}{Enter}{Enter}{Enter}", {"A20", "B10", "B10"}}),
    [](const auto& i) { return testing_names::Name(i.index, i.param.name); });

TEST_F(ZqovSelecting, EchoesOfThePrompts) {
  // Answers four prompts, the second by its default. The {Esc} passed to run() is queued behind
  // them and leaves at the fifth.
  st.type("A20{Enter}{Enter}A??{Enter}Y");
  run("{Esc}");
  // Searches the screens shown during the run, not the final one, because the echoes may be gone
  // once the program has left.
  const auto shown = [&](const std::string& text) {
    for (const auto& shot : st.screen_mem.shown())
      for (int row = 3; row <= 9; ++row)
        if (shot.row_text(row).find(text) != std::string::npos) return true;
    return false;
  };
  EXPECT_TRUE(shown("Start with product 'A20'."));
  // Nothing was typed for the end code, so the default is the last code in the index, C10.
  EXPECT_TRUE(shown("Stop with product 'C10'."));
  EXPECT_TRUE(shown("Print product line 'A?\?'."));
  EXPECT_TRUE(shown("Print only products below minumum stock level."));
}

struct AliasCase {
  const char* name;
  bool alias_on;
};
void PrintTo(const AliasCase& c, std::ostream* os) { *os << c.name; }

struct ZqovAlias : ZqovReport, ::testing::WithParamInterface<AliasCase> {};

// Item K-1 with vendor product code B-9 has its own entry and an alias entry under B-9; with the
// switch off the alias entry was left behind. Either way the item is listed once.
TEST_P(ZqovAlias, AnItemIsListedOnceThroughItsOwnEntry) {
  ItemRecord k = item("K-1"), m = item("M-1");
  k.vendor_product_code = "B-9";
  // The entries stand in key order, and the last number is the item's place in the list before
  // them: B-9 and K-1 both lead to item 1. Taking the alias entry too would list K-1 twice.
  stock_test::write_inventory(st, {k, m}, {{"B-9", "01", 1}, {"K-1", "01", 1}, {"M-1", "01", 2}},
                              GetParam().alias_on);
  run(std::string(kAllDefaults) + kToPrinter);
  std::vector<std::string> codes;
  for (const std::string& l : item_lines(printed())) codes.push_back(l.substr(0, 3));
  EXPECT_EQ(codes, (std::vector<std::string>{"K-1", "M-1"}));
}

INSTANTIATE_TEST_SUITE_P(Switch, ZqovAlias,
                         ::testing::Values(AliasCase{"AliasSwitchOn", true}, AliasCase{"StaleEntrySwitchOff", false}),
                         [](const auto& i) { return testing_names::Name(i.index, i.param.name); });

// ---- Paging, cancel, leaving ----

TEST_F(ZqovReport, PageBreaksOnceMoreThanPageLengthLessSixLines) {
  cb.printer_slots[0].form_length = 20;
  cb.page_length = 20;
  std::vector<ItemRecord> items;
  // Starting at 10 keeps the numbers at two digits, so the codes sort in the order they are
  // written.
  for (int i = 0; i < 10; ++i) items.push_back(item("P" + std::to_string(10 + i)));
  stock_test::write_inventory(st, items);
  run(std::string(kAllDefaults) + kToPrinter);
  const std::vector<std::string> lines = lines_of(printed());
  // Page 1: the heading's eight lines and seven items (a heading is due at 15 > 14), fed to 20.
  ASSERT_EQ(lines.size(), 40u);
  EXPECT_EQ(lines[14].substr(0, 3), "P16");
  EXPECT_EQ(lines[15], "");
  // Page 2 starts at index 20. Its eight heading lines take 20 to 27, the remaining items P17 to
  // P19 stand at 28 to 30, and blank lines fill the page up to 40.
  EXPECT_EQ(at_column(lines[20], 248, 8), "Page   2");
  EXPECT_EQ(lines[28].substr(0, 3), "P17");
  EXPECT_EQ(lines[30].substr(0, 3), "P19");
  EXPECT_EQ(lines[31], "");
}

TEST_F(ZqovReport, EscWhilePrintingEndsWithTheCancelLineFromColumn117) {
  stock_test::write_inventory(st, {item("AA-1"), item("AA-2")});
  // The {Esc} is already waiting when printing starts, so it is seen before the first item: the
  // eight heading lines come out and the cancel line follows at index 8.
  const RunResult res = run(std::string(kAllDefaults) + kToScreen + "{Esc}");
  EXPECT_EQ(res.target, "MENU.EXE");
  const std::vector<std::string> lines = lines_of(read_host_file(st.station_file("SCREEN.REP")));
  ASSERT_GE(lines.size(), 9u);
  EXPECT_EQ(lines[8], std::string(116, ' ') + "- Report Printing Cancelled -");
  EXPECT_TRUE(item_lines(read_host_file(st.station_file("SCREEN.REP"))).empty());
}

struct LeaveCase {
  const char* name;
  const char* country;
  const char* message;
};
void PrintTo(const LeaveCase& c, std::ostream* os) { *os << c.name; }

struct ZqovLeaving : ZqovReport, ::testing::WithParamInterface<LeaveCase> {};

TEST_P(ZqovLeaving, EscInAPromptReturnsToMenuWithNothingPrinted) {
  cb.country_code = GetParam().country;
  stock_test::write_inventory(st, {item("AA-1")});
  // Leaves at the second prompt, before the printer question.
  const RunResult res = run("{Enter}{Esc}");
  EXPECT_EQ(res.kind, ProgramEnd::Kind::Chain);
  EXPECT_EQ(res.target, "MENU.EXE");
  EXPECT_EQ(res.block.return_program, "ZQOV.EXE");
  // The printer was not chosen in this run, so the code must go back to MENU just as it came in.
  EXPECT_EQ(res.block.printer_code, 4);
  // Looks at the whole capture, not at LPT1 alone, so output on another port would fail too.
  EXPECT_TRUE(st.captured_printers.output.empty());
  EXPECT_NE(st.trimmed_row(24).find(GetParam().message), std::string::npos) << st.dump();
}

INSTANTIATE_TEST_SUITE_P(
    Countries, ZqovLeaving,
    ::testing::Values(LeaveCase{"Stock", "B", "Returning to stock management menu. Please wait ..."},
                      LeaveCase{"Inventory", "U", "Returning to inventory management menu. Please wait ..."}),
    [](const auto& i) { return testing_names::Name(i.index, i.param.name); });

}  // namespace
}  // namespace cvx
