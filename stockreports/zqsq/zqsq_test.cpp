/*
 * The tests run the whole serial requirement report on a test station with scripted keys and
 * compare what it prints, line by line, with the lines expected. The fixture writes the customers
 * and their order chains before each test; a test then writes its items, sets any context or site
 * option, and only after that calls run, because the program reads its files while it runs. What
 * went to LPT1 is cut into item blocks by block_of. The context block is shared with the program,
 * so tests can also look at what the report leaves in it.
 */
#include "stockreports/zqsq/zqsq.h"

#include <gtest/gtest.h>

#include "stockreports/zqsq/test_support.h"
#include "tools/demo_data.h"

namespace cvx {
namespace {

using zqsq_test::Customer;
using zqsq_test::Item;
using zqsq_test::lines_of;
using zqsq_test::Movement;

// The grid part of a line starts in column 27, after order number, ship-to and date; 26 blanks
// bring the labels there.
const std::string kAt27(26, ' ');

// Every prompt left at its default, "Y" to "Are the above correct", the printer's ready message.
const char* const kAllDefaults = "{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}Y ";

// A new fixture is built for each test, so neither the context block nor the printer output
// carries over from one to the next.
struct SerialReport : ::testing::Test {
  ContextBlock cb = zqsq_test::block();
  TestStation st;

  void SetUp() override {
    // No chain here holds order 999, which kBolt names for BBB002; that makes its record one
    // without a live document.
    zqsq_test::write_customers(st, {{"AAA001", "Anvil Works", {{1, "   101"}, {5, "   205"}}},
                                    {"BBB002", "Brick Yard", {{2, "   300"}}},
                                    {"ZZZ009", "Zinc Traders", {{1, "   400"}}}});
  }
  // The keys are queued before the program starts, so the string has to answer every prompt in
  // turn and also the messages that wait for a key at the end.
  zqsq_test::ReportRun run(const std::string& keys) {
    st.type(keys);
    return zqsq_test::run_zqsq_on(cb, st);
  }
  std::vector<std::string> printed() { return lines_of(st.captured_printers.output["LPT1"]); }
  // The lines of the item block of `code`: from its item line to the next item line or the feed.
  std::vector<std::string> block_of(const std::string& code) {
    // An item line is known by its shape: code in 12 columns, "/", two characters of division,
    // "-". For "BOLT        /01-Item BOLT" the marks stand at 12 and 15. The length is tested
    // first so that short lines are not read past their end.
    auto item_line = [](const std::string& l) { return l.size() > 15 && l[12] == '/' && l[15] == '-'; };
    std::vector<std::string> out;
    for (const std::string& l : printed()) {
      // While nothing is collected, lines are passed over until the item line of the code; after
      // that this test lets everything through. The code is compared as a prefix, so items of one
      // test should not begin with each other's codes.
      if (out.empty() ? !(l.rfind(code, 0) == 0 && item_line(l)) : false) continue;
      // The end is looked for only once the block has begun, otherwise its own item line would
      // close it at once.
      if (!out.empty() && (l.empty() || item_line(l))) break;
      out.push_back(l);
    }
    // An item that did not print gives an empty block, which the size and content checks report as
    // a failure.
    return out;
  }
};

// Two lots crossed with two colours, committed by an order and a credit note of one customer and
// by an order that is no longer in its customer's chain.
const Item kBolt{"BOLT",
                 "01",
                 {{"L1", "RED", 10, 10, "", ""},
                  {"L1", "BLUE", 10, 10, "", ""},
                  {"L2", "RED", 5, 10, "", ""},
                  {"L1", "RED", 2},
                  {"L1", "BLUE", 3},
                  {"L2", "RED", 1, 12, "AAA001", "   205", "910302"},
                  {"L1", "RED", 4, 11, "BBB002", "   999"}}};

// The order brings 2 and 3 for lot L1 and the credit note 1 for L2 RED, so the totals are 2, 3, 1,
// 0. The records of type 10, with 10, 10 and 5, and the 4 of order 999 add nothing to them.
TEST_F(SerialReport, OrdersAndCreditNotesOfAGridItemWithTheirTotals) {
  zqsq_test::write_items(st, {kBolt});
  const zqsq_test::ReportRun out = run(kAllDefaults);
  EXPECT_EQ(out.end.target, "MENU.EXE");
  const std::vector<std::string> want = {
      "BOLT        /01-Item BOLT",
      kAt27 + "RED  BLUE RED  BLUE",
      "   101  AAA001  91.03.01  2    3    0",  // L2 BLUE has no record: blank the first time
      kAt27 + "RED  BLUE RED  BLUE",
      "   205  AAA001  91.03.02  0    0    1    0",
      kAt27 + std::string(106, '-'),
      kAt27 + "RED  BLUE RED  BLUE",
      "        Total Committed:  2    3    1    0",
  };
  EXPECT_EQ(block_of("BOLT"), want);
  // The heading.
  const std::vector<std::string> all = printed();
  // An assertion that stops the test, because the lines below are read by fixed position.
  ASSERT_GE(all.size(), 9u);
  // 124 blanks and the 8 characters of "Page   1" end exactly at column 132, the width of the rule
  // checked below; the date on the next line ends there too.
  EXPECT_EQ(all[0], std::string(124, ' ') + "Page   1");
  EXPECT_EQ(all[1].substr(0, 12), "Division: 01");
  EXPECT_EQ(all[1].substr(124), "91.03.15");
  EXPECT_EQ(all[5], "Order   Ship    Date");
  EXPECT_EQ(all[6], "Number  To");
  EXPECT_EQ(all[7], std::string(132, '-'));
  // The order whose document is gone prints nowhere.
  for (const std::string& l : all) EXPECT_EQ(l.find("999"), std::string::npos) << l;
  EXPECT_NE(st.trimmed_row(24).find("Returning to order entry menu. Please wait ..."), std::string::npos);
  EXPECT_EQ(cb.printer_code, 4);
  EXPECT_EQ(cb.return_program, "ZQSQ.EXE");
}

TEST_F(SerialReport, OneColumnPrintsTheRowLabelsAcross) {
  // The second grid label is empty for all three records, which makes this a grid of one column.
  // A3 is committed only by order 205, so order 101 shows 0 there and the total takes its 5 from
  // 205 alone.
  zqsq_test::write_items(st, {{"LOTS", "01", {{"A1", "", 2}, {"A2", "", 3}, {"A3", "", 5, 11, "AAA001", "   205"}}}});
  run(kAllDefaults);
  // Several rows: the labels line goes before every values line.
  const std::vector<std::string> want = {
      "LOTS        /01-Item LOTS",
      kAt27 + "A1 A2 A3",
      "   101  AAA001  91.03.01  2  3  0",  // A3 has a record: "0"
      kAt27 + "A1 A2 A3",
      "   205  AAA001  91.03.01  0  0  5",
      kAt27 + std::string(106, '-'),
      kAt27 + "A1 A2 A3",
      "        Total Committed:  2  3  5",
  };
  EXPECT_EQ(block_of("LOTS"), want);
}

// ---- The mends ----

TEST_F(SerialReport, WideTotalsAndNegativeCommitmentsPrintWhole) {
  // NUTS: single quantities of one digit, their total of two. NAIL: a negative commitment keeps
  // its minus.
  zqsq_test::write_items(st, {{"NAIL", "01", {{"B", "", -3}}},
                              {"NUTS", "01", {{"A", "", 9}, {"A", "", 9, 12, "AAA001", "   205"}}}});
  run(kAllDefaults);
  // With a single cell the label line stands once under the item line and is not repeated before
  // the second order or the total, unlike in the blocks with several rows.
  const std::vector<std::string> nuts = {
      "NUTS        /01-Item NUTS",
      kAt27 + "A",
      "   101  AAA001  91.03.01  9",
      "   205  AAA001  91.03.01  9",
      kAt27 + std::string(106, '-'),
      "        Total Committed:  18",
  };
  EXPECT_EQ(block_of("NUTS"), nuts);
  const std::vector<std::string> nail = {
      "NAIL        /01-Item NAIL",
      kAt27 + "B",
      "   101  AAA001  91.03.01  -3",
      kAt27 + std::string(106, '-'),
      "        Total Committed:  -3",
  };
  EXPECT_EQ(block_of("NAIL"), nail);
}

// Three customers commit 1, 2 and 4 of the same cell. The total must be 2 and not 7: an order
// outside the range is left out of the sum as well as out of the list.
TEST_F(SerialReport, OrdersOfCustomersOutsideTheShipToRangeAreNotListed) {
  zqsq_test::write_items(st, {{"PIPE", "01", {{"A", "", 1}, {"A", "", 2, 11, "BBB002", "   300"},
                                              {"A", "", 4, 11, "ZZZ009", "   400"}}}});
  // Ship-to from BBB002 to BBB002.
  run("{Enter}{Enter}{Enter}BBB002{Enter}{Enter}{Enter}{Enter}{Enter}Y ");
  const std::vector<std::string> want = {
      "PIPE        /01-Item PIPE",
      kAt27 + "A",
      "   300  BBB002  91.03.01  2",
      kAt27 + std::string(106, '-'),
      "        Total Committed:  2",
  };
  EXPECT_EQ(block_of("PIPE"), want);
}

TEST_F(SerialReport, AnAliasEntryAboveTheStopCodeEndsNothing) {
  // "0123" is an alias of WIDGET: it comes first in the index, its item's code lies above the stop
  // code, and BOLT after it still prints.
  zqsq_test::write_items(st, {{"WIDGET", "01", {{"W", "", 1}}, "0123"}, kBolt, {"WIDGET", "01", {{"W", "", 1}}}});
  // The code is typed at the third prompt, the stop product; the start is left at its default so
  // that the walk begins with the alias entry.
  run("{Enter}{Enter}BOLT{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}Y ");
  // Eight lines is the full BOLT block, as in the first test, so the stop code itself is included.
  EXPECT_EQ(block_of("BOLT").size(), 8u);
  for (const std::string& l : printed()) EXPECT_EQ(l.find("WIDGET"), std::string::npos) << l;
}

// The total has to be 2 + 3 = 5. A walk that followed the link back would add the same records
// again and never reach an end, so this test would hang rather than fail.
TEST_F(SerialReport, AChainThatLinksBackIntoItselfIsCountedOnce) {
  zqsq_test::write_items(st, {{"LOOP", "01", {{"A", "", 2}, {"A", "", 3}}}}, /*loop_back=*/true);
  const zqsq_test::ReportRun out = run(kAllDefaults);
  EXPECT_EQ(out.end.target, "MENU.EXE");
  const std::vector<std::string> want = {
      "LOOP        /01-Item LOOP",
      kAt27 + "A",
      "   101  AAA001  91.03.01  5",
      kAt27 + std::string(106, '-'),
      "        Total Committed:  5",
  };
  EXPECT_EQ(block_of("LOOP"), want);
}

// ---- The selection ----

TEST_F(SerialReport, OrderRangeRightJustifiedAndBlankStopTakesAll) {
  zqsq_test::write_items(st, {kBolt});
  // Five defaults lead to the sixth prompt, the first order, where 205 is typed; the stop order
  // and the date are left as offered.
  const zqsq_test::ReportRun out = run("{Enter}{Enter}{Enter}{Enter}{Enter}205{Enter}{Enter}{Enter}Y ");
  // Order numbers are compared as text, so the three digits are moved to the right of six columns
  // to match the stored "   205".
  EXPECT_EQ(out.sel.start_order, "   205");
  // The tilde sorts above digits and letters, so a stop of six tildes lets every order number
  // through.
  EXPECT_EQ(out.sel.stop_order, "~~~~~~");
  const std::vector<std::string> block = block_of("BOLT");
  ASSERT_EQ(block.size(), 6u);
  // With order 101 left out, this is the first order of the block, so the cell without a record,
  // L2 BLUE, is blank here; in the full report the same order ends in a fourth value, 0.
  EXPECT_EQ(block[2], "   205  AAA001  91.03.02  0    0    1");
}

// Of 1, 7 and 8 only the 1 may count. The 7 is dated 910320, after the default date of 910315, and
// the 8 belongs to division 02.
TEST_F(SerialReport, RecordsAfterTheRequirementDateOrOfAnotherDivisionAreLeftOut) {
  Movement late{"A", "", 7};
  late.date = "910320";
  Movement other{"A", "", 8};
  other.division = "02";
  zqsq_test::write_items(st, {{"CORD", "01", {{"A", "", 1}, late, other}}});
  const zqsq_test::ReportRun out = run(kAllDefaults);
  EXPECT_EQ(out.sel.requirement_date, "910315");
  const std::vector<std::string> block = block_of("CORD");
  ASSERT_EQ(block.size(), 5u);
  EXPECT_EQ(block[2], "   101  AAA001  91.03.01  1");
  EXPECT_EQ(block[4], "        Total Committed:  1");
}

TEST_F(SerialReport, CentralWarehouseWithoutCentralDivisionIsHandedOnAsNone) {
  cb.central_warehouse = "Y";
  zqsq_test::write_items(st, {kBolt}, false, "  ");
  const zqsq_test::ReportRun out = run(kAllDefaults);
  // The report writes "N" back into the shared context block, so the next program started from it
  // sees no central warehouse either.
  EXPECT_EQ(cb.central_warehouse, "N");
  EXPECT_EQ(out.sel.division, "01");  // asked as without a central warehouse
  EXPECT_EQ(block_of("BOLT").size(), 8u);
}

TEST_F(SerialReport, ARegisterSiteIsRefused) {
  // The site option has to be on file before the run, since the refusal comes before any prompt;
  // that is why one key, for the message, is enough.
  write_host_file(st.data_file("SITE.INI"), "serial form = register\n");
  zqsq_test::write_items(st, {kBolt});
  const zqsq_test::ReportRun out = run(" ");
  EXPECT_EQ(out.end.target, "MENU.EXE");
  EXPECT_TRUE(st.captured_printers.output.empty());
  EXPECT_NE(st.trimmed_row(24).find("Returning to order entry menu. Please wait ..."), std::string::npos);
}

TEST_F(SerialReport, ToTheScreenAndOnToTheViewer) {
  zqsq_test::write_items(st, {kBolt});
  // F9 and O take the place of the key that would have confirmed the printer, and send the report
  // to the screen.
  const zqsq_test::ReportRun out = run("{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}Y{F9}O");
  EXPECT_EQ(out.end.target, "ZQRV.EXE");
  // A report for the screen goes to the station's own file and not to LPT1, so it is read from
  // there.
  const std::string report = read_host_file(st.station_file("SCREEN.REP"));
  EXPECT_NE(report.find("   205  AAA001  91.03.02  0    0    1    0"), std::string::npos);
}

TEST_F(SerialReport, TheDemoCommitmentsPrint) {
  demo::WriteDemoData(st.data_dir());
  // The accounting date is moved to the middle of June 1995, after the demo orders of 1, 5 and 7
  // June, so that the default requirement date does not shut them out.
  cb.accounting_date = "950615";
  for (size_t y = 0; y < 3; ++y) cb.fiscal_year_records[y] = demo::fiscal_year_record(demo::kFiscalYears[y]).substr(0, 73);
  run(kAllDefaults);
  const std::vector<std::string> lead = {
      "EL-2020     /01-Extension lead 10 m",
      kAt27 + "ORANGE BLACK  ORANGE BLACK",
      "  4711  C00100  95.06.01  4      2      0",
      kAt27 + "ORANGE BLACK  ORANGE BLACK",
      "  4720  C00100  95.06.07  0      1      0      0",
      kAt27 + "ORANGE BLACK  ORANGE BLACK",
      "  4730  C00200  95.06.05  0      0      6      0",
      kAt27 + std::string(106, '-'),
      kAt27 + "ORANGE BLACK  ORANGE BLACK",
      "        Total Committed:  4      3      6      0",
  };
  // The totals follow from the three orders: 4, then 2 + 1 = 3, then 6, then 0.
  EXPECT_EQ(block_of("EL-2020"), lead);
  const std::vector<std::string> elbow = block_of("PL-3002");
  ASSERT_EQ(elbow.size(), 8u);
  EXPECT_EQ(elbow[1], kAt27 + "B-11 B-12 B-13");
  EXPECT_EQ(elbow[4], "  4730  C00200  95.06.05  0  120   30");
  // Order 4730 shows 0 for B-11, so the whole 50 comes from the other order of the block.
  EXPECT_EQ(elbow[7], "        Total Committed:  50  120   30");
}

}  // namespace
}  // namespace cvx
