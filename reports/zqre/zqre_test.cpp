/*
 * Drives the inventory reports from typed keys and checks the screen, the selection, the program
 * that comes next and the screen report's file. A test writes its data files to a test station,
 * builds a context block for a menu level and entry, queues the keys and then runs the program.
 * Most go through run_zqre_on, which keeps the prompts' answers readable after the end; the access
 * and round-trip tests run the program as a whole. The keys must match the report's prompt list
 * exactly, since a missing or extra key shifts all later answers.
 */
#include "reports/zqre/zqre.h"

#include <gtest/gtest.h>

#include "lib/frame/host.h"
#include "platform/test_names.h"
#include "reports/zqre/test_support.h"

namespace cvx {
namespace {

using zqre_test::block;
using zqre_test::Item;
using zqre_test::ReportRun;
using zqre_test::run_zqre_on;

// Looks through the screens kept during the run, not just the last one, so a message or title that
// has since been overwritten still counts. The text must lie within one row.
bool shown_somewhere(const TestStation& st, const std::string& text) {
  for (const auto& shot : st.screen_mem.shown())
    for (int row = 1; row <= 25; ++row)
      if (shot.row_text(row).find(text) != std::string::npos) return true;
  return false;
}

// A row of the specification screen inside its frame, trailing blanks removed.
std::string echo(const TestStation& st, int row) {
  // Offset 4 is column 5, the first column inside the frame; 70 characters reach column 74.
  std::string t = st.row(row).substr(4, 70);
  while (!t.empty() && t.back() == ' ') t.pop_back();
  return t;
}

// Two divisions; INDEX: AAA-100/01 dead, BBB-200/01, BBB-200/02, CCC-300/01, DDD-400/02 dead.
void write_data(TestStation& st, const std::vector<std::string>& divisions = {"01", "02"},
                const std::string& central = "  ") {
  // A test that needs other divisions or items calls write_sysparam or write_items again after
  // this, before the run opens the files.
  zqre_test::write_sysparam(st, divisions);
  // The lines are deliberately out of code order, so finding A01 doesn't depend on a sorted
  // INPRLINE.
  zqre_test::write_product_lines(st, {{"B02", "Bolts"}, {"A01", "Abrasives"}});
  // The order fixes the INDEX positions that the start-code cases expect: AAA-100 is entry 1,
  // BBB-200 entries 2 and 3, CCC-300 entry 4 and DDD-400 entry 5. Adding or moving an item changes
  // those numbers. The dead entries at both ends make a blank start or end code skip inwards to a
  // live one.
  zqre_test::write_items(st,
                         {{"AAA-100", "01", false},
                          {"BBB-200", "01"},
                          {"BBB-200", "02"},
                          {"CCC-300", "01"},
                          {"DDD-400", "02", false}},
                         central);
}

// ---- Report number and access ----

struct AccessCase {
  const char* name;
  int level, item;
  const char* user_level;
  const char* access;  // "" outside the table
  // Chain for a user who is let in and leaves for the menu, RestartMaster for one who is turned
  // away.
  ProgramEnd::Kind ending;
  // Kept apart from the ending because a number outside the report table also ends in
  // RestartMaster but shows no message.
  bool refusal_message;
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name in a failure
// instead of its raw bytes.
void PrintTo(const AccessCase& c, std::ostream* os) { *os << c.name; }

struct ReportAccess : ::testing::TestWithParam<AccessCase> {};

// Checks the table look-up on its own first, then the same block through the whole program, so a
// failure shows whether the code or the access check is wrong.
TEST_P(ReportAccess, ReportNumberGivesTheAccessCode) {
  const AccessCase& c = GetParam();
  TestStation st;
  write_data(st);
  ContextBlock cb = block(c.level, c.item);
  cb.user_level = c.user_level;
  EXPECT_EQ(zqre::AccessCodeOf(zqre::ReportNumber(cb)), c.access);
  // A refusal with its message waits for the space bar; a let-in user leaves with Esc.
  st.type(c.refusal_message ? " " : c.ending == ProgramEnd::Kind::Chain ? "{Esc}" : "");
  const RunResult res = run_program(st, cb, "ZQRE", run_zqre);
  EXPECT_EQ(res.kind, c.ending);
  if (c.ending == ProgramEnd::Kind::Chain) {
    EXPECT_EQ(res.target, "ZQMN.EXE");
  }
  // Compared in both directions: the message must also be absent when the case doesn't expect it.
  EXPECT_EQ(shown_somewhere(st, "User is not authorized to use this routine."), c.refusal_message);
}

using K = ProgramEnd::Kind;
// The cases stand on both sides of a limit: ZQGB lets in level 5 and refuses 4, ZQGC lets in 6 and
// refuses 5. The last five have no table row, and even user level 9 doesn't get in. Fourteen is
// level 2, entry 4: (2 - 1) x 10 + 4.
INSTANTIATE_TEST_SUITE_P(
    Reports, ReportAccess,
    ::testing::Values(AccessCase{"Listing", 1, 1, "2", "ZQGA", K::Chain, false},
                      AccessCase{"PriceList", 1, 2, "2", "ZQGA", K::Chain, false},
                      AccessCase{"Valuation", 1, 3, "5", "ZQGB", K::Chain, false},
                      AccessCase{"ValuationRefused", 1, 3, "4", "ZQGB", K::RestartMaster, true},
                      AccessCase{"StockLevel", 1, 4, "5", "ZQGB", K::Chain, false},
                      AccessCase{"Abc", 1, 6, "6", "ZQGC", K::Chain, false},
                      AccessCase{"AbcRefused", 1, 6, "5", "ZQGC", K::RestartMaster, true},
                      AccessCase{"Labels", 1, 8, "2", "ZQGA", K::Chain, false},
                      AccessCase{"DollarSales", 2, 1, "6", "ZQGC", K::Chain, false},
                      AccessCase{"UnitSales", 2, 2, "9", "ZQGC", K::Chain, false},
                      AccessCase{"MarginAnalysis", 2, 3, "9", "ZQGC", K::Chain, false},
                      AccessCase{"Five", 1, 5, "9", "", K::RestartMaster, false},
                      AccessCase{"Seven", 1, 7, "9", "", K::RestartMaster, false},
                      AccessCase{"Nine", 1, 9, "9", "", K::RestartMaster, false},
                      AccessCase{"Fourteen", 2, 4, "9", "", K::RestartMaster, false},
                      AccessCase{"NoEntry", 0, 0, "9", "", K::RestartMaster, false}),
    [](const auto& i) { return testing_names::Name(i.index, i.param.name); });

// The third case shows that the flag belongs to report 1: the price list leaves it off even at
// level 9. SetUpReport sets it before the first prompt, so Esc there is enough.
TEST(ReportOne, ShowsCostsFromLevelSix) {
  for (const auto& [level, item, user, shown] :
       std::vector<std::tuple<int, int, const char*, bool>>{{1, 1, "5", false}, {1, 1, "6", true}, {1, 2, "9", false}}) {
    TestStation st;
    write_data(st);
    ContextBlock cb = block(level, item);
    cb.user_level = user;
    st.type("{Esc}");
    EXPECT_EQ(run_zqre_on(cb, st).costs_shown, shown) << user << " report " << item;
  }
}

// SetUpReport turns negative_printer_code off for report 8, so the block's code 4 must come
// through with its sign unchanged.
TEST(LabelReport, KeepThePrinterCodeAsItCame) {
  TestStation st;
  write_data(st);
  ContextBlock cb = block(1, 8);
  st.type("{Esc}");
  const ReportRun run = run_zqre_on(cb, st);
  EXPECT_EQ(run.end.target, "ZQMN.EXE");
  EXPECT_EQ(cb.printer_code, 4);
  EXPECT_TRUE(shown_somewhere(st, "Product Warehouse Labels"));
}

// ---- The prompts of the listing (rows 3, 5, ... 15) ----

struct PromptCase {
  const char* name;
  const char* keys;  // Esc at the prompt after them ends the run (after "N" at the last)
  // Prompt k of the listing stands on row 2k + 1, as a blank row follows each: prompt 1 on row 3,
  // prompt 7 on row 15.
  int row;
  const char* echo;  // from column 5; "" when the label is still there
  // Must be a name that field() knows; another one would be compared with the sort letter.
  const char* what;  // the selection field checked
  const char* want;
};
void PrintTo(const PromptCase& c, std::ostream* os) { *os << c.name; }

// Joins values that belong together into one string, so a single comparison covers both: "BBB-200
// @1" is the start code with its position, and "A01|A01" is the product line with its kept copy.
std::string field(const zqre::Selection& s, const std::string& what) {
  if (what == "division") return s.division;
  if (what == "line") return s.product_line + "|" + s.kept_product_line;
  if (what == "vendor") return s.vendor;
  if (what == "start") return s.start_code + "@" + std::to_string(s.start_position);
  if (what == "end") return s.end_code;
  if (what == "type") return s.product_type;
  return s.sort;
}

struct ListingPrompt : ::testing::TestWithParam<PromptCase> {};

TEST_P(ListingPrompt, AnswerEchoAndSelection) {
  const PromptCase& c = GetParam();
  TestStation st;
  write_data(st);
  ContextBlock cb = block(1, 1);
  // The added Esc arrives at the prompt after the tested one, so the tested answer has already
  // been taken and echoed.
  st.type(std::string(c.keys) + "{Esc}");
  const ReportRun run = run_zqre_on(cb, st);
  EXPECT_EQ(run.end.target, "ZQMN.EXE");
  const std::string row = echo(st, c.row);
  if (*c.echo) {
    EXPECT_EQ(row, c.echo) << st.dump();
  } else {
    EXPECT_EQ(row.find("Print report"), std::string::npos) << st.dump();
  }
  EXPECT_EQ(field(run.sel, c.what), c.want);
}

const std::string E = "{Enter}";
// Each leading Enter passes one prompt with its default, so the count of them decides which prompt
// is tested. Tab empties a field that was filled in beforehand: Tab and Enter answer the division
// with a blank, which selects all and is stored as "><". The Down cases try to leave with an
// unknown code; the selection must keep what it held before. Type and sort take a single letter
// without Enter. After the sort prompt, N at the closing question returns to prompt 1, where the
// added Esc ends the run.
INSTANTIATE_TEST_SUITE_P(
    Listing, ListingPrompt,
    ::testing::Values(
        PromptCase{"DivisionAsItCame", "{Enter}", 3, "Print report for division '01'.", "division", "01"},
        PromptCase{"DivisionBlankIsAll", "{Tab}{Enter}", 3, "Print report for all divisions.", "division", "><"},
        PromptCase{"DivisionFound", "{Tab}02{Enter}", 3, "Print report for division '02'.", "division", "02"},
        PromptCase{"DivisionNotFoundAfterAMove", "{Tab}09{Down}", 3, "", "division", "01"},
        PromptCase{"LineBlankIsAll", "{Enter}{Enter}", 5, "Print report for all product lines.", "line", "><|><"},
        PromptCase{"LineFound", "{Enter}A01{Enter}", 5, "Print report for product line 'A01'.", "line", "A01|A01"},
        PromptCase{"LinePatternWithoutLookUp", "{Enter}A?C{Enter}", 5, "Print report for product line 'A?C'.", "line",
                   "A?C|A?C"},
        PromptCase{"LineNotFoundAfterAMove", "{Enter}ZZZ{Down}", 5, "", "line", "|"},
        PromptCase{"VendorBlankIsAll", "{Enter}{Enter}{Enter}", 7, "Print report for all vendors.", "vendor", "><"},
        PromptCase{"VendorPattern", "{Enter}{Enter}AC?{Enter}", 7, "Print report for items supplied by 'AC?   '.",
                   "vendor", "AC?   "},
        // The first entry is dead: the first live code starts the report, one entry below its own.
        PromptCase{"StartBlankIsTheFirstLiveCode", "{Enter}{Enter}{Enter}{Enter}", 9,
                   "Start report with product code 'BBB-200     '.", "start", "BBB-200     @1"},
        PromptCase{"StartTypedIsItsOwnEntry", "{Enter}{Enter}{Enter}CCC-300{Enter}", 9,
                   "Start report with product code 'CCC-300     '.", "start", "CCC-300     @4"},
        PromptCase{"StartTypedInDivisionTwo", "{Tab}02{Enter}{Enter}{Enter}BBB-200{Enter}", 9,
                   "Start report with product code 'BBB-200     '.", "start", "BBB-200     @3"},
        PromptCase{"StartWithAllDivisionsIsTheCodesFirstEntry", "{Tab}{Enter}{Enter}{Enter}BBB-200{Enter}", 9,
                   "Start report with product code 'BBB-200     '.", "start", "BBB-200     @2"},
        PromptCase{"StartNotFoundAfterAMove", "{Enter}{Enter}{Enter}ZZZ{Down}", 9, "", "start", "@0"},
        PromptCase{"EndBlankIsTheLastLiveCode", "{Enter}{Enter}{Enter}{Enter}{Enter}", 11,
                   "Stop report with product code 'CCC-300     '.", "end", "CCC-300     "},
        // A typed start code fills the end field: Enter takes it.
        PromptCase{"EndStartsAsTheTypedStartCode", "{Enter}{Enter}{Enter}BBB-200{Enter}{Enter}", 11,
                   "Stop report with product code 'BBB-200     '.", "end", "BBB-200     "},
        PromptCase{"TypeBlankIsAll", "{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}", 13, "Print report for all product types.",
                   "type", " "},
        PromptCase{"TypeOtherLetterAskedAgain", "{Enter}{Enter}{Enter}{Enter}{Enter}XM", 13,
                   "Print report for product type M.", "type", "M"},
        PromptCase{"SortBlankIsCode", "{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}N", 15,
                   "Print report sorted by product code.", "sort", "C"},
        PromptCase{"SortByBin", "{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}BN", 15, "Print report sorted by bin location.",
                   "sort", "B"}),
    [](const auto& i) { return testing_names::Name(i.index, i.param.name); });

// Esc is the only key typed: with a single division the first prompt must fill in its answer
// without waiting for input.
TEST(ReportPrompts, OneDivisionEchoesAtOnce) {
  TestStation st;
  write_data(st, {"01"});
  ContextBlock cb = block(1, 1);
  st.type("{Esc}");
  const ReportRun run = run_zqre_on(cb, st);
  EXPECT_EQ(echo(st, 3), "Print report for division '01'.");
  EXPECT_EQ(run.sel.division, "01");
}

// The block says division 01 but INVENTOR's header names 02 as central; with central_warehouse at
// "Y" the header's division must win.
TEST(ReportPrompts, CentralWarehouseReportsItsCentralDivision) {
  TestStation st;
  write_data(st, {"01", "02"}, "02");
  ContextBlock cb = block(1, 1);
  cb.central_warehouse = "Y";
  // Up from prompt 2 lands on prompt 1, which takes no input and hands back Enter.
  st.type("{Up}{Esc}");
  const ReportRun run = run_zqre_on(cb, st);
  EXPECT_EQ(echo(st, 3), "Print report for division '02'.");
  EXPECT_EQ(run.sel.division, "02");
}

// Central division 05 is not among the divisions 01 and 02. The run must stop before the report's
// title is drawn, and the one space answers the message.
TEST(ReportPrompts, CentralDivisionMissingLeavesForTheMenu) {
  TestStation st;
  write_data(st, {"01", "02"}, "05");
  ContextBlock cb = block(1, 1);
  cb.central_warehouse = "Y";
  st.type(" ");
  const ReportRun run = run_zqre_on(cb, st);
  EXPECT_EQ(run.end.target, "ZQMN.EXE");
  EXPECT_TRUE(shown_somewhere(st, "Your central division is not setup."));
  EXPECT_FALSE(shown_somewhere(st, "Inventory Item Listing"));
  EXPECT_NE(st.trimmed_row(24).find("Returning to inventory reports menu. Please wait ..."), std::string::npos);
}

TEST(ReportPrompts, EmptyIndexGivesAnEmptySelection) {
  TestStation st;
  write_data(st);
  // Replaces both INVENTOR and INDEX with a single item whose entry is dead, leaving no live code
  // for a blank start or end to find.
  zqre_test::write_items(st, {{"AAA-100", "01", false}});
  ContextBlock cb = block(1, 1);
  st.type("{Enter}{Enter}{Enter}{Enter}{Enter}{Esc}");
  const ReportRun run = run_zqre_on(cb, st);
  // A start position is one below the entry read first, so with one entry in the index, 1 leaves
  // nothing to scan.
  EXPECT_TRUE(run.sel.no_live_entry);
  EXPECT_EQ(run.sel.start_position, 1);  // the scan starts past the last entry
}

// ---- Yes/no prompts and subtitles ----

TEST(ReportPrompts, LowStockSubtitleGoesWhenChangedToNo) {
  TestStation st;
  write_data(st);
  ContextBlock cb = block(1, 4);
  // Seven prompts, then low stock "Y", exclude "Y"; "N" at "Are the above correct"; again with
  // low stock "N".
  st.type("{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}YY");
  // The second pass stops with Esc at the exclude question, so the low stock answer is the last
  // one given.
  st.type("N{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}N{Esc}");
  ReportRun run = run_zqre_on(cb, st);
  // The first pass set the low stock subtitle; the later "N" has to clear it, or the heading would
  // describe a selection that is no longer made.
  EXPECT_EQ(run.subtitle_2, "");
  EXPECT_FALSE(run.sel.low_stock_only);
  EXPECT_EQ(echo(st, 17), "Items with all stock levels will be printed.");
}

TEST(ReportPrompts, YesNoEchoes) {
  TestStation st;
  write_data(st);
  ContextBlock cb = block(1, 4);
  st.type("{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}YY");
  // N goes back to prompt 1 and Esc leaves from there, so the answers and echoes of the first pass
  // are still in place to be checked.
  st.type("N{Esc}");
  const ReportRun run = run_zqre_on(cb, st);
  EXPECT_EQ(run.subtitle_2, "(Low Stock Level Only)");
  EXPECT_TRUE(run.sel.exclude_empty);
  // Prompts 10 and 11 are at places 15 and 16 of report 4's list. With place 1 on row 3 that puts
  // them on rows 17 and 18.
  EXPECT_EQ(echo(st, 17), "Only items with low stock level will be printed.");
  EXPECT_EQ(echo(st, 18), "Items with no inventory on hand will NOT be printed.");
}

// "M" is taken without Enter. Prompt 14 is at place 15 of report 6's list, hence row 17.
TEST(ReportPrompts, RankingSetsTheFirstSubtitle) {
  TestStation st;
  write_data(st);
  ContextBlock cb = block(1, 6);
  st.type("{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}M");
  st.type("N{Esc}");
  const ReportRun run = run_zqre_on(cb, st);
  EXPECT_EQ(run.subtitle_1, "(Sorted by year-to-date Margin)");
  EXPECT_EQ(echo(st, 17), "Report will be sorted by year-to-date margin.");
}

TEST(ReportPrompts, SalesComparisonAsksForItemsWithoutSales) {
  TestStation st;
  write_data(st);
  ContextBlock cb = block(2, 1);
  // Prompts 4 and 5 share a row in this list: 12 is on row 16, 13 on row 17.
  st.type("{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}Y{Enter}");
  st.type("N{Esc}");
  const ReportRun run = run_zqre_on(cb, st);
  // True means that items without sales are printed. Enter alone on the second question counts as
  // No, so the two flags must come out different.
  EXPECT_TRUE(run.sel.no_mtd_sales);
  EXPECT_FALSE(run.sel.no_ytd_sales);
  EXPECT_EQ(echo(st, 16), "Items with no month-to-date sales will be printed.");
  EXPECT_EQ(echo(st, 17), "Items with no year-to-date sales will not be printed.");
}

// ---- The ending date of the valuation ----

const char* const kToEndingDate = "{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}";

// The eight Enters pass the seven item prompts and the total value question. The date offered
// comes from the block's 910315 and is moved to the month end 910331. Periods count on through the
// three fiscal years from January 1990, so March 1991 is 12 + 3 = 15.
TEST(EndingDate, StartsRoundedUpAndIsEchoedDotted) {
  TestStation st;
  write_data(st);
  ContextBlock cb = block(1, 3);
  st.type(std::string(kToEndingDate) + "{Enter}");
  st.type("N{Esc}");
  const ReportRun run = run_zqre_on(cb, st);
  EXPECT_EQ(run.report_date, "910331");
  EXPECT_EQ(run.report_period, 15);
  // Row 18: the label and the date at the answer column.
  EXPECT_EQ(echo(st, 18), "What is the report ending date? 91.03.31");
}

// Tab clears the offered date, and the sixth digit completes the new one without Enter. 910616
// falls in June 1991, so it becomes 910630 and period 12 + 6 = 18.
TEST(EndingDate, ATypedDateIsRoundedUpToItsPeriodEnd) {
  TestStation st;
  write_data(st);
  ContextBlock cb = block(1, 3);
  st.type(std::string(kToEndingDate) + "{Tab}910616");
  st.type("N{Esc}");
  const ReportRun run = run_zqre_on(cb, st);
  EXPECT_EQ(run.report_date, "910630");
  EXPECT_EQ(run.report_period, 18);
  EXPECT_NE(st.trimmed_row(18).find("91.06.30"), std::string::npos);
}

TEST(EndingDate, NoFiscalYearLeavesTheDateForTheCheckToRefuse) {
  TestStation st;
  write_data(st);
  // Writes SYSPARAM again with the three fiscal year records blank, so there is no period end to
  // round the date to.
  zqre_test::write_sysparam(st, {"01", "02"}, false);
  ContextBlock cb = block(1, 3);
  st.type(std::string(kToEndingDate) + "{Enter}");
  // The refused date is asked for again and no key is left. ScriptExhausted is not a ProgramEnd,
  // so run_zqre_on lets it through, and the screen can still be read for the message.
  EXPECT_THROW(run_zqre_on(cb, st), ScriptExhausted);
  EXPECT_NE(st.row(25).find("Date is outside the three fiscal periods."), std::string::npos);
}

// ---- The price list's field window ----

const char* const kToFields = "{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}";

TEST(PriceFields, LineWiderThan132IsRefused) {
  TestStation st;
  write_data(st);
  ContextBlock cb = block(1, 2);
  // Break quantities; list price and the four breaks: 48 + 12 + 4 x 18 = 132. Available stock
  // would make 141: a beep, and the field is asked again as "No".
  st.type(std::string(kToFields) + "Y" + "YYYYY" + "Y" + "N" + "N" + "Y");
  // This N answers the closing question of the whole prompt screen; the Y before it belonged to
  // the field window.
  st.type("N{Esc}");
  const ReportRun run = run_zqre_on(cb, st);
  const auto& f = run.sel.price_fields;
  EXPECT_EQ(f.selected, (std::array<bool, 7>{true, true, true, true, true, false, false}));
  EXPECT_TRUE(f.break_quantities);
  EXPECT_EQ(zqre::PriceLineWidth(f), 132);
  // One beep for the one refused field: a line of exactly 132 is still accepted.
  EXPECT_EQ(st.keyboard.bells(), 1);
  EXPECT_TRUE(shown_somewhere(st, " Total: 132 "));
  // The window is gone again.
  EXPECT_EQ(st.trimmed_row(10).find("Product Code"), std::string::npos);
}

TEST(PriceFields, BreakQuantitiesAskedOncePerVisitAndEachVisitStartsAtNo) {
  TestStation st;
  write_data(st);
  ContextBlock cb = block(1, 2);
  // Visit 1: no break quantities, list price on; "Is the above correct" No goes back to the
  // fields (not to the break question), then Yes.
  st.type(std::string(kToFields) + "N" + "Y{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}" + "N");
  // Going back to the fields must not ask about break quantities again; if it did, the first Enter
  // would answer that question and the remaining keys would fall one field behind.
  st.type("{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}Y");
  // "Are the above correct" No; visit 2: break quantities, every field left as it starts.
  st.type(std::string("N") + kToFields + "Y{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}Y");
  st.type("N{Esc}");
  const ReportRun run = run_zqre_on(cb, st);
  const auto& f = run.sel.price_fields;
  // The list price chosen on the first visit must not carry over to the second, where Enter leaves
  // each field at its starting No.
  EXPECT_EQ(f.selected, (std::array<bool, 7>{}));
  EXPECT_TRUE(f.break_quantities);
  // The first price break. The first visit left it at 9, so 17 shows that the widths were set
  // again for the second visit's answer.
  EXPECT_EQ(f.widths[1], 17);
}

// Esc comes at the first field, after the break question. The window has to be taken off the
// screen before the run ends, so row 10 must no longer show its text.
TEST(PriceFields, EscLeavesTheWindowAndAbandonsTheRun) {
  TestStation st;
  write_data(st);
  ContextBlock cb = block(1, 2);
  cb.print_to_screen = -1;
  st.type(std::string(kToFields) + "Y{Esc}");
  const ReportRun run = run_zqre_on(cb, st);
  EXPECT_EQ(run.end.target, "ZQMN.EXE");
  EXPECT_EQ(st.trimmed_row(10).find("Product Code"), std::string::npos);
}

// The widths start at 0 and don't follow break_quantities by themselves, so SetPriceFieldWidths
// has to be called again after a change. The last check adds one to each selected width: 48 + (11
// + 1) + (8 + 1) + (8 + 1) = 78; the unselected breaks add nothing.
TEST(PriceFields, WidthsFollowTheBreakQuantities) {
  zqre::PriceListFields f;
  zqre::SetPriceFieldWidths(f);
  EXPECT_EQ(f.widths, (std::array<int, 7>{11, 9, 9, 9, 9, 8, 8}));
  f.break_quantities = true;
  zqre::SetPriceFieldWidths(f);
  EXPECT_EQ(f.widths, (std::array<int, 7>{11, 17, 17, 17, 17, 8, 8}));
  f.selected = {true, false, false, false, false, true, true};
  EXPECT_EQ(zqre::PriceLineWidth(f), 48 + 12 + 9 + 9);
}

// ---- The print job's frame, to the screen and back through the viewer ----

TEST(ScreenReport, FramePrintsAndTheViewerComesNext) {
  TestStation st;
  write_data(st);
  ContextBlock cb = block(1, 1);
  cb.company_name = "Acme Supplies";
  // Seven defaults, Y to confirm, then F9 and O send the report to the screen.
  st.type("{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}Y{F9}O");
  const ReportRun run = run_zqre_on(cb, st);
  EXPECT_EQ(run.end.target, "ZQRV.EXE");
  // Tells the viewer which program to go back to when it is left.
  EXPECT_EQ(cb.return_program, "ZQRE.EXE");
  // SetUpReport turns negative_printer_code on for the listing, yet the caller must find its own
  // code in the block again.
  EXPECT_EQ(cb.printer_code, 4);
  const std::string rep = read_host_file(st.station_file("SCREEN.REP"));
  // The company name must be at the very start of the file, with nothing printed ahead of it.
  EXPECT_EQ(rep.rfind("Acme Supplies", 0), 0u) << rep;
  // The printed title is spread out: one blank between letters and three between words.
  EXPECT_NE(rep.find("I n v e n t o r y   I t e m   L i s t i n g"), std::string::npos);
  EXPECT_NE(rep.find(std::string(132, '-')), std::string::npos);
}

// MENU's reports entry to the end: the menu at level 2, a sales comparison to the screen, the
// viewer back to ZQRE, Esc there to the menu, which opens at level 2 again.
TEST(ReportRoundTrip, MenuReportViewerAndBackAtTheLevelLeft) {
  TestStation st;
  write_data(st);
  // Entry 0 because no report is chosen yet; the "2" typed at the menu makes it (2 - 1) x 10 + 2 =
  // 12, the comparison by units.
  ContextBlock cb = block(2, 0);
  // ZQMN: "2"; ZQRE: seven prompts, the two sales questions, Yes, the screen; the viewer: Esc;
  // ZQRE again: Esc; ZQMN at level 2: Esc to level 1, Esc to MENU. A vendor no item has: the
  // print loop reads the keyboard at each item and would take the keys typed ahead.
  st.type("2" "{Enter}{Enter}" "NOBODY{Enter}" "{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}" "Y{F9}O" "{Esc}" "{Esc}" "{Esc}{Esc}");
  const std::vector<RunResult> runs = run_chain(st, cb, "ZQMN", 5);
  // Must stop the test here if it fails, as the checks below index the runs up to 4.
  ASSERT_EQ(runs.size(), 5u);
  const char* const programs[] = {"ZQMN", "ZQRE", "ZQRV", "ZQRE", "ZQMN"};
  const char* const targets[] = {"ZQRE.EXE", "ZQRV.EXE", "ZQRE.EXE", "ZQMN.EXE", "MENU.EXE"};
  // Each target is the program of the next run with .EXE added, so the two lists together prove an
  // unbroken chain.
  for (size_t i = 0; i < runs.size(); ++i) {
    EXPECT_EQ(runs[i].program, programs[i]) << i;
    EXPECT_EQ(runs[i].target, targets[i]) << i;
  }
  // Level and entry must survive the report, or the viewer's return would open ZQRE on a different
  // one.
  EXPECT_EQ(runs[1].block.menu_level, 2);
  EXPECT_EQ(runs[1].block.menu_item, 2);
  // The menu reopened at level 2, so the first Esc went up to level 1 and the second left for
  // MENU.
  EXPECT_EQ(runs[4].block.menu_level, 1);
  EXPECT_EQ(runs[4].block.printer_code, 4);
  EXPECT_TRUE(shown_somewhere(st, "Sales Comparison by Units"));
}

}  // namespace
}  // namespace cvx
