/*
 * Runs the whole ledger from typed keys and checks what it leaves behind: screen rows, the stored
 * selection, printed lines and the work file. A test writes its data, queues the keys and calls
 * run_ledger, which returns when the program has ended; anything that must be seen in between is
 * captured by a callback queued among the keys. The prompt tests leave with Esc, while the print
 * tests go through print() and compare the lines that body() cuts out of the report. The last
 * tests put two stations on the same data to contend for a work file name.
 */
#include "stockreports/zqld/zqld.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>

#include "lib/base/record_file.h"
#include "lib/data/heap_sort.h"
#include "lib/mask.h"
#include "platform/test_names.h"
#include "stockreports/zqld/test_support.h"

namespace cvx {
namespace {

using zqld::Selection;
using namespace zqld_test;

const std::string E = "{Enter}";
// Takes the default at n prompts in a row, so enters(4) stops at prompt 5.
std::string enters(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += E;
  return s;
}

// A line with texts from the given print columns.
std::string columns(const std::vector<std::pair<int, std::string>>& parts) {
  std::string line;
  for (const auto& [col, text] : parts) {
    // Columns count from 1, so the line is filled to col - 1 before the text: {1, "AAA"} and {5,
    // "B"} give "AAA B". Parts must be in rising order, since resize would also cut a text that
    // runs into the next column.
    line.resize(static_cast<size_t>(col - 1), ' ');
    line += text;
  }
  return line;
}

// Covers the cases that matter to the range defaults: C200 is deleted but still indexed, C400 is
// only in AROVER, and the last vendor, V300, is deleted, so the last live one is V200. BBB-200 is
// the only item of line EL.
Data parties_data() {
  Data d;
  d.items = {{"AAA-100"}, {"BBB-200", "01", "EL "}, {"CCC-300"}};
  d.customers = {{"C100", "First Customer"}, {"C200", "Gone Customer", true}, {"C300", "Third Customer"},
                 {"C400", "Overflow Customer", false, false, true}};
  d.vendors = {{"V100", "First Vendor"}, {"V200", "Second Vendor"}, {"V300", "Gone Vendor", true}};
  return d;
}

// The row's text from column 5, as wide as a label row.
std::string echo(const TestStation& st, int row) {
  std::string t = st.row(row).substr(4, 70);
  // Trailing blanks are dropped; a row of blanks gives an empty text.
  const size_t e = t.find_last_not_of(' ');
  return e == std::string::npos ? std::string() : t.substr(0, e + 1);
}

// ---- The prompts ----

struct PromptCase {
  const char* name;
  std::string keys;  // up to and including the prompt's answer
  int row;
  std::string echo;
  // Picks the field to compare as text, so one test body serves all prompts. Some cases join two
  // fields to check a pair at once.
  std::function<std::string(const Selection&)> stored;
  std::string want;
};
// Makes a failing case show its name instead of the raw bytes of the struct.
void PrintTo(const PromptCase& c, std::ostream* os) { *os << c.name; }

struct Prompts : ::testing::TestWithParam<PromptCase> {};

TEST_P(Prompts, AnswerEchoAndSelection) {
  const PromptCase& c = GetParam();
  TestStation st;
  write_data(st, parties_data());
  ContextBlock cb = block();
  // Esc ends the run at whatever follows the answer under test. The screen is read afterwards, so
  // the echo has to survive the way out.
  st.type(c.keys + "{Esc}");
  const LedgerRun run = run_ledger(cb, st);
  EXPECT_EQ(echo(st, c.row), c.echo) << st.dump();
  EXPECT_EQ(c.stored(run.sel), c.want);
}

// Each of these stops in front of the first prompt of its group: 5 for customers, 7 for vendors
// and 9 for dates.
const std::string kToCustomers = enters(4);
const std::string kToVendors = enters(6);
const std::string kToDates = enters(8);

// Rows follow kPromptRows: the prompt at index i shows on row i + 3, so prompt 9, at index 10, is
// read from row 13. Where a field already holds a text, {Tab} goes before the new answer.
// Customers and vendors differ: a stop customer below the start is taken, a stop vendor below it
// is refused. The sort cases end with "N", the answer to the question after the last prompt. A
// start of 920210 gives the default stop 920229, the end of a leap February.
INSTANTIATE_TEST_SUITE_P(
    Ledger, Prompts,
    ::testing::Values(
        PromptCase{"DivisionBlankIsAll", E, 3, "Select all divisions.", [](const Selection& s) { return s.division; }, "><"},
        PromptCase{"DivisionTyped", "02" + E, 3, "Select division '02'.", [](const Selection& s) { return s.division; }, "02"},
        PromptCase{"StartItemBlankIsTheFirstLive", enters(2), 4, "Start with inventory 'AAA-100'.",
                   [](const Selection& s) { return s.start_code + std::to_string(s.start_entry); }, "AAA-100     1"},
        PromptCase{"StartItemTyped", E + "BBB-200" + E, 4, "Start with inventory 'BBB-200'.",
                   [](const Selection& s) { return s.start_code + std::to_string(s.start_entry); }, "BBB-200     2"},
        PromptCase{"StopItemStartsAsTheTypedStart", E + "BBB-200" + E + E, 5, "Stop with inventory 'BBB-200'.",
                   [](const Selection& s) { return s.stop_code; }, "BBB-200     "},
        PromptCase{"StopItemBlankIsTheLastLive", enters(3), 5, "Stop with inventory 'CCC-300'.",
                   [](const Selection& s) { return s.stop_code; }, "CCC-300     "},
        PromptCase{"ProductLinePattern", enters(3) + "H?" + E, 6, "Select product line 'H? '.",
                   [](const Selection& s) { return s.product_line; }, "H? "},
        PromptCase{"ProductLineBlankIsAll", enters(4), 6, "Select all product lines.",
                   [](const Selection& s) { return s.product_line; }, "   "},
        PromptCase{"StartShipToBlankIsTheFirstLive", kToCustomers + E, 8, "Start with ship to 'C100'.",
                   [](const Selection& s) { return s.start_customer; }, "C100  "},
        PromptCase{"StopShipToBlankIsTheLastLiveFromTheOverflow", kToCustomers + E + E, 9, "Stop with ship to 'C400'.",
                   [](const Selection& s) { return s.stop_customer; }, "C400  "},
        PromptCase{"DeletedShipToRefused", kToCustomers + "C200" + E + "{Tab}C300" + E, 8, "Start with ship to 'C300'.",
                   [](const Selection& s) { return s.start_customer; }, "C300  "},
        PromptCase{"StopShipToBelowTheStartTaken", kToCustomers + "C300" + E + "C100" + E, 9, "Stop with ship to 'C100'.",
                   [](const Selection& s) { return s.start_customer + s.stop_customer; }, "C300  C100  "},
        PromptCase{"StopVendorStartsAsTheTypedStart", kToVendors + "V200" + E + E, 11, "Stop with vendor 'V200'.",
                   [](const Selection& s) { return s.stop_vendor; }, "V200  "},
        PromptCase{"StopVendorBlankSkipsTheDeleted", kToVendors + E + E, 11, "Stop with vendor 'V200'.",
                   [](const Selection& s) { return s.start_vendor + s.stop_vendor; }, "V100  V200  "},
        PromptCase{"StopVendorBelowTheStartRefused", kToVendors + "V200" + E + "{Tab}V100" + E + "{Tab}V200" + E, 11,
                   "Stop with vendor 'V200'.", [](const Selection& s) { return s.stop_vendor; }, "V200  "},
        PromptCase{"DeletedVendorRefused", kToVendors + "V300" + E + "{Tab}V100" + E, 10, "Start with vendor 'V100'.",
                   [](const Selection& s) { return s.start_vendor; }, "V100  "},
        PromptCase{"StartDateIsTheFirstOfTheMonth", kToDates + E, 13, "The report starts with entries posted on 91.03.01.",
                   [](const Selection& s) { return s.start_date; }, "910301"},
        PromptCase{"StopDateIsTheLastOfTheStartMonth", kToDates + "{Tab}920210" + E + E, 14,
                   "The report stops with entries posted on 92.02.29.", [](const Selection& s) { return s.stop_date; },
                   "920229"},
        PromptCase{"StopDateEqualToTheStartTaken", kToDates + E + "{Tab}910301" + E, 14,
                   "The report stops with entries posted on 91.03.01.", [](const Selection& s) { return s.stop_date; },
                   "910301"},
        PromptCase{"SalesrepBlankIsAll", enters(11), 16, "Print report for all salesreps.",
                   [](const Selection& s) { return s.salesrep; }, "><"},
        PromptCase{"SalesrepOutOfCodeOrderFound", enters(10) + "AK" + E, 16, "Print report for salesrep 'Ann King'.",
                   [](const Selection& s) { return s.salesrep; }, "AK "},
        PromptCase{"SortByCustomer", enters(11) + "{Tab}C" + "N", 18, "Will sort by customer codes.",
                   [](const Selection& s) { return s.sort; }, "C"},
        PromptCase{"SortOtherLetterAskedAgain", enters(11) + "{Tab}X{Tab}V" + "N", 18, "Will sort by vendor codes.",
                   [](const Selection& s) { return s.sort; }, "V"},
        PromptCase{"SortDefaultIsProduct", enters(12) + "N", 18, "Will sort by product codes.",
                   [](const Selection& s) { return s.sort; }, "P"}),
    [](const auto& i) { return testing_names::Name(i.index, i.param.name); });

TEST(LedgerPrompts, StopDateBeforeTheStartIsRefused) {
  TestStation st;
  write_data(st, parties_data());
  ContextBlock cb = block();
  // 910228 lies before the default start 910301. The blank clears the message and Enter then
  // accepts the default, 910331.
  st.type(kToDates + E + "{Tab}910228" + " " + E + "{Esc}");
  const LedgerRun run = run_ledger(cb, st);
  EXPECT_EQ(run.sel.stop_date, "910331");
  // Exactly one bell: only the early date was refused, not the default taken after it.
  EXPECT_EQ(st.keyboard.bells(), 1);
}

struct YearCase {
  const char* name;
  // In the form of Data::fiscal_years, where a leading "-" means not set up. The same list also
  // steers the context in the test.
  std::vector<std::string> years;
  std::string date;
  int row;  // of the message
  std::string message;
};
void PrintTo(const YearCase& c, std::ostream* os) { *os << c.name; }
struct FiscalYears : ::testing::TestWithParam<YearCase> {};

// The dates lie in the year's periods, but its record does not start with "@".
TEST_P(FiscalYears, ADateInAYearNotSetUpIsRefused) {
  const YearCase& c = GetParam();
  TestStation st;
  Data d = parties_data();
  d.fiscal_years = c.years;
  write_data(st, d);
  ContextBlock cb = block();
  // block() marks all three years as set up. The context has to agree with the SYSPARAM written
  // above, so the same years lose their first character here.
  for (size_t y = 0; y < 3; ++y)  // as SYSPARAM holds them
    if (c.years[y][0] == '-') cb.fiscal_year_records[y][0] = ' ';
  std::string shown;
  // Lets a check run between two keys. The message is gone once the next key is read, so looking
  // at the screen after the run would be too late.
  printing_test::WithChecks<TestStation> cst(st, 0);
  cst.checked.type(kToDates + "{Tab}" + c.date);  // a filled date field ends itself
  // Queued after the date and before the blank, which is the moment the message stands on the
  // screen. Keys and checks go through the same queue to keep that order.
  cst.checked.then([&] { shown = cst.trimmed_row(c.row); });
  cst.checked.type(" {Esc}");
  const LedgerRun run = run_ledger(cb, cst);
  EXPECT_NE(shown.find(c.message), std::string::npos) << "[" << shown << "]";
  // A refused date must not reach the selection, which still has its initial empty text.
  EXPECT_EQ(run.sel.start_date, "");
}

// Both dates fall inside the marked year, but they are stopped in different places, hence the two
// rows and messages.
INSTANTIATE_TEST_SUITE_P(Ledger, FiscalYears,
                         ::testing::Values(YearCase{"Last", {"-90", "91", "92"}, "900510", 24, "Last fiscal year has not been set up."},
                                           // The date entry itself refuses a date after the years set up.
                                           YearCase{"Next", {"90", "91", "-92"}, "920510", 25,
                                                    "Date is outside the three fiscal periods."}),
                         [](const auto& i) { return testing_names::Name(i.index, i.param.name); });

TEST(LedgerPrompts, NoAtAreTheAboveCorrectKeepsOneToFourAndStartsTheRestFromTheirDefaults) {
  TestStation st;
  write_data(st, parties_data());
  ContextBlock cb = block();
  // First pass: division 01, start BBB-200, line EL, vendor V200, dates in April, salesrep AK, sort V.
  st.type("01" + E + "BBB-200" + E + E + "EL" + E + E + E + "V200" + E + E + "{Tab}910401" + E + E + "AK" + E +
          "{Tab}V");
  // Answers the question after prompt 12 and sends the program through the prompts again.
  st.type("N");
  // Second pass: Enter everywhere.
  st.type(enters(12) + "N{Esc}");
  const LedgerRun run = run_ledger(cb, st);
  EXPECT_EQ(run.sel.division, "01");
  EXPECT_EQ(run.sel.start_code, "BBB-200     ");
  EXPECT_EQ(run.sel.stop_code, "BBB-200     ");
  EXPECT_EQ(run.sel.product_line, "EL ");
  EXPECT_EQ(run.sel.start_vendor, "V100  ");  // prompt 7 starts empty
  EXPECT_EQ(run.sel.stop_vendor, "V200  ");   // the last live vendor
  // The April dates of the first pass are forgotten, and the range is the accounting month again.
  EXPECT_EQ(run.sel.start_date, "910301");
  EXPECT_EQ(run.sel.stop_date, "910331");
  EXPECT_EQ(run.sel.salesrep, "><");
  EXPECT_EQ(run.sel.sort, "P");
}

struct EscCase {
  int prompt;
};
void PrintTo(const EscCase& c, std::ostream* os) { *os << c.prompt; }
struct EscAtPrompt : ::testing::TestWithParam<EscCase> {};

// Leaving must look the same from any prompt: a chain to the menu, the ledger named as the program
// to return to, the printer choice untouched and nothing printed.
TEST_P(EscAtPrompt, AbandonsToTheMenuWithTheWorkFileGone) {
  TestStation st;
  write_data(st, parties_data());
  ContextBlock cb = block();
  cb.print_to_screen = -1;
  // For prompt 5, four Enters answer the prompts before it and Esc is read at the fifth.
  st.type(enters(GetParam().prompt - 1) + "{Esc}");
  const LedgerRun run = run_ledger(cb, st);
  EXPECT_EQ(run.end.kind, ProgramEnd::Kind::Chain);
  EXPECT_EQ(run.end.target, "ZQMN.EXE");
  EXPECT_EQ(cb.return_program, "ZQLD.EXE");
  EXPECT_EQ(cb.printer_code, 4);
  // The file was opened in load(), before the first prompt, so even Esc at prompt 1 has one to
  // delete. Its name needs the tag of this run.
  EXPECT_FALSE(std::filesystem::exists(st.data_file("ZQLD" + run.work_tag + ".NEW")));
  EXPECT_EQ(st.captured_printers.jobs, 0);
  EXPECT_NE(st.trimmed_row(24).find("Returning to inventory reports menu. Please wait ..."), std::string::npos);
}

// One case for each of the twelve prompts, because each has its own entry routine and could handle
// Esc differently.
INSTANTIATE_TEST_SUITE_P(Ledger, EscAtPrompt,
                         ::testing::Values(EscCase{1}, EscCase{2}, EscCase{3}, EscCase{4}, EscCase{5}, EscCase{6},
                                           EscCase{7}, EscCase{8}, EscCase{9}, EscCase{10}, EscCase{11}, EscCase{12}),
                         [](const auto& i) { return "Prompt" + std::to_string(i.param.prompt); });

TEST(LedgerPrompts, OneDivisionAndOneLineAskNothingAndUpComesBack) {
  TestStation st;
  Data d = parties_data();
  // A single division and, below, a single product line leave nothing to choose; this is what
  // makes prompts 1 and 4 answer themselves.
  d.divisions = {"01"};
  d.lines = {{"HW ", "Hardware"}};
  write_data(st, d);
  ContextBlock cb = block();
  // Up at prompt 2 comes back to it through prompt 1; prompt 4 answers itself after prompt 3.
  st.type("{Up}" + E + E + "{Esc}");
  const LedgerRun run = run_ledger(cb, st);
  EXPECT_EQ(echo(st, 3), "Select division '01'.");
  // No key was typed for this prompt, so the echo proves that it still stores and shows its
  // answer.
  EXPECT_EQ(echo(st, 6), "Select product line 'HW '.");
  EXPECT_EQ(run.sel.division, "01");
  EXPECT_EQ(run.sel.start_code, "AAA-100     ");
}

TEST(LedgerPrompts, NoLiveCustomerOrVendorGivesAnEmptyRange) {
  TestStation st;
  Data d = parties_data();
  // The two ranges are empty for different reasons: the customer file has one record, but it is
  // deleted, while the vendor file holds only its count record.
  d.customers = {{"C100", "Gone", true}};
  d.vendors = {};
  write_data(st, d);
  ContextBlock cb = block();
  // Eight Enters pass both pairs of range prompts, which must accept a blank even though there is
  // no code to default to. Esc is then read at the start date.
  st.type(enters(8) + "{Esc}");
  const LedgerRun run = run_ledger(cb, st);
  EXPECT_TRUE(run.sel.customers_empty);
  EXPECT_TRUE(run.sel.vendors_empty);
  EXPECT_EQ(echo(st, 8), "Start with ship to ''.");
}

// ---- The print run ----

struct Printed {
  // The outcome of a run together with its report, already split into lines.
  LedgerRun run;
  std::vector<std::string> lines;
};

// The answers must reach the question after prompt 12, which "Y" accepts; the blank is the last
// key before printing. The report is taken from the captured printer LPT1.
Printed print(TestStation& st, ContextBlock& cb, const std::string& answers) {
  st.type(answers + "Y ");
  Printed p;
  p.run = run_ledger(cb, st);
  p.lines = lines_of(st.captured_printers.output["LPT1"]);
  return p;
}

// The lines between the heading (9 lines) and the page feed.
std::vector<std::string> body(const std::vector<std::string>& lines) {
  // Only the first heading is removed, so on a longer report the headings of later pages stay in.
  // The min keeps a report shorter than nine lines from running past its end.
  std::vector<std::string> b(lines.begin() + std::min<size_t>(9, lines.size()), lines.end());
  while (!b.empty() && b.back().empty()) b.pop_back();
  return b;
}

TEST(LedgerPrint, ProductOrderHeadingGroupAndDetailColumns) {
  TestStation st;
  Data d = parties_data();
  // This record passes every test and is the pattern for the others, each of which changes just
  // what its case needs.
  Move m;
  m.code = "AAA-100";
  m.party = "C100";
  m.text = "Sold to first";
  m.date = "910305";
  m.type = 1;
  m.quantity = -2;
  m.price = 5.5;
  m.unit_cost = 1.25;
  m.purchase_cost = 1.1;
  m.discount = 10;
  m.invoice = "INV001";
  m.salesrep = "JB";
  d.moves.push_back(m);
  Move late = m;
  late.date = "910401";  // after the stop date
  d.moves.push_back(late);
  Move odd = m;
  // A type outside 1 to 9 has no name, so "12" is expected in the type column.
  odd.type = 12;
  odd.party = "";
  odd.text = "Odd type";
  d.moves.push_back(odd);
  Move other = m;
  other.code = "BBB-200";
  // One day before the start date. The group line must wait for a first record that passes, or
  // BBB-200 would show up with nothing below it.
  other.date = "910228";  // every record of BBB-200 fails: nothing printed for it
  d.moves.push_back(other);
  write_data(st, d);
  ContextBlock cb = block();
  const Printed p = print(st, cb, enters(12));
  // Stops here if the report is too short, because the next checks index its lines directly.
  ASSERT_GE(p.lines.size(), 9u);
  // Headings and details are checked at exact columns; columns() counts from 1, so the page text
  // begins at character 124 of the string.
  EXPECT_EQ(p.lines[0], columns({{1, "Acme Supplies"}, {125, "Page   1"}}));
  EXPECT_EQ(p.lines[1].substr(0, 8), "91.03.15");
  EXPECT_NE(p.lines[1].find("T r a n s a c t i o n s"), std::string::npos);
  EXPECT_NE(p.lines[2].find("M a r c h   1 ,   1 9 9 1   -   M a r c h   3 1 ,   1 9 9 1"), std::string::npos);
  EXPECT_NE(p.lines[3].find("( S o r t e d   b y   p r o d u c t )"), std::string::npos);
  EXPECT_EQ(p.lines[4], "");
  EXPECT_EQ(p.lines[5].substr(0, 15), "P r o d u c t /");
  EXPECT_EQ(p.lines[7], std::string(132, '-'));
  // In the order of the records; the checks below swap the two details. The numbers go through
  // FormatMask so that their widths are those of the report's masks.
  const std::vector<std::string> want = {
      "AAA-100 (01) - ITEM AAA-100",
      columns({{5, "C100 - Sold to first"}, {47, "Sales       "}, {61, "91.03.05"}, {71, "INV001"}, {79, "JB "},
               {84, FormatMask("#####.##", -2)}, {94, FormatMask("######.##", 5.5)},
               {105, FormatMask("######.##", 1.25)}, {116, FormatMask("######.##", 1.1)},
               {127, FormatMask("###.##", 10)}}),
      columns({{5, " - Odd type"}, {47, "12"}, {61, "91.03.05"}, {71, "INV001"}, {79, "JB "},
               {84, FormatMask("#####.##", -2)}, {94, FormatMask("######.##", 5.5)},
               {105, FormatMask("######.##", 1.25)}, {116, FormatMask("######.##", 1.1)},
               {127, FormatMask("###.##", 10)}}),
  };
  // The odd record has the blank party code: it sorts first.
  const std::vector<std::string> b = body(p.lines);
  // One group line and two details: the April record and the whole of BBB-200 are gone.
  ASSERT_EQ(b.size(), 3u) << ::testing::PrintToString(b);
  EXPECT_EQ(b[0], want[0]);
  EXPECT_EQ(b[1], want[2]);
  EXPECT_EQ(b[2], want[1]);
  EXPECT_EQ(p.run.end.target, "ZQMN.EXE");
  EXPECT_FALSE(std::filesystem::exists(st.data_file("ZQLD" + p.run.work_tag + ".NEW")));
}

// A heap sort does not keep equal keys in their first order, so the expected order cannot be
// written down by stability. The test sorts the same keys with the same routine and requires the
// report to agree.
TEST(LedgerPrint, EqualPartyCodesComeOutInTheHeapSortsOrder) {
  TestStation st;
  Data d = parties_data();
  // Several codes repeat, to give the sort equal keys. "C1" lies below the default start customer
  // C100, yet its lines are expected: in product order the customer range does not filter.
  const std::vector<std::string> parties = {"C3", "C1", "C1", "C2", "C1", "C1", "C2"};
  for (size_t i = 0; i < parties.size(); ++i) {
    Move m;
    m.code = "AAA-100";
    m.party = parties[i];
    m.text = "R" + std::to_string(i + 2);
    d.moves.push_back(m);
  }
  write_data(st, d);
  // What the heap sort makes of the work records, in chain order.
  std::vector<std::string> keys;
  // Six characters of party and then "R" with the record number. Only the first six are compared,
  // so the tail shows which record ended up where.
  for (size_t i = 0; i < parties.size(); ++i) keys.push_back(PadRight(parties[i], 6) + "R" + std::to_string(i + 2));
  // The sort works on elements 1 to n, so element 0 is a filler.
  std::vector<std::string> arr = {""};
  arr.insert(arr.end(), keys.begin(), keys.end());
  SortArrayByKey(1, 6, static_cast<int>(keys.size()), arr);
  ContextBlock cb = block();
  const Printed p = print(st, cb, enters(12));
  const std::vector<std::string> b = body(p.lines);
  // The extra line is the group line of AAA-100, which also explains the offset of 1 in the loop.
  ASSERT_EQ(b.size(), parties.size() + 1) << ::testing::PrintToString(b);
  for (size_t i = 0; i < parties.size(); ++i) {
    const std::string& k = arr[i + 1];
    // Turns a key such as "C3    R2" back into its printed form, "C3 - R2".
    const std::string want = k.substr(0, k.find(' ')) + " - " + k.substr(6);
    EXPECT_EQ(b[i + 1].substr(4, want.size()), want) << i;
  }
}

// The page break is tested after a line is printed, so a heading can fall in the middle of a
// group. The group line is not repeated on the new page.
TEST(LedgerPrint, PageHeadingRightAfterTheLineThatCrossedTheLimit) {
  TestStation st;
  Data d = parties_data();
  for (int i = 0; i < 8; ++i) {
    Move m;
    m.code = "AAA-100";
    // Parties C0 to C7 already sort in record order, which makes the line on either side of the
    // break predictable.
    m.party = "C" + std::to_string(i);
    d.moves.push_back(m);
  }
  write_data(st, d);
  ContextBlock cb = block();
  // The context and the printer slot both hold a length; the two are set alike so that the short
  // page applies whichever one is used.
  cb.page_length = 20;
  cb.printer_slots[0].form_length = 20;
  const Printed p = print(st, cb, enters(12));
  // Page 1: heading 9, group line 10, details to 15 (> 20 - 6), then fed out to 20.
  ASSERT_GE(p.lines.size(), 30u);
  EXPECT_EQ(p.lines[14].substr(4, 11), "C4 - Entry ");
  for (int i = 15; i < 20; ++i) EXPECT_EQ(p.lines[static_cast<size_t>(i)], "") << i;
  EXPECT_NE(p.lines[20].find("Page   2"), std::string::npos);
  EXPECT_EQ(p.lines[29].substr(4, 11), "C5 - Entry ");
}

// Each move tests one rule of the customer walk: a missing item still prints, another product line
// or salesrep is left out, a deleted customer is skipped, a customer in both indexes prints once,
// and one found only in AROVER is included.
TEST(LedgerPrint, CustomerOrderFiltersAndPrintsEachCustomerOnce) {
  TestStation st;
  Data d = parties_data();
  d.customers[2].in_overflow = true;  // C300 in ARINDEX and in AROVER
  d.items.push_back({"PPP-500"});       // the last code: "NON" lies in the range
  auto move = [](std::string code, std::string party, std::string rep, std::string text) {
    Move m;
    m.code = code;
    m.party = party;
    m.salesrep = rep;
    m.text = text;
    return m;
  };
  // "NON" has no item record and so no product line to compare. It still passes the HW filter,
  // while BBB-200, of line EL, is dropped.
  d.moves = {move("AAA-100", "C100", "JB", "first"),   move("NON", "C100", "JB", "no item"),
             move("BBB-200", "C100", "JB", "other line"), move("AAA-100", "C100", "AK", "other rep"),
             move("CCC-300", "C200", "JB", "deleted"),  move("CCC-300", "C300", "JB", "both indexes"),
             move("AAA-100", "C400", "JB", "overflow")};
  write_data(st, d);
  ContextBlock cb = block();
  // Product line HW, salesrep JB, sort by customer.
  const Printed p = print(st, cb, enters(3) + "HW" + E + enters(6) + "JB" + E + "{Tab}C");
  const std::vector<std::string> b = body(p.lines);
  // The group line takes its text from the first record of the group; the lines below name the
  // item. Empty entries are the blank lines between groups.
  const std::vector<std::string> want_starts = {"C100 - first",         "    AAA-100 (01)", "    NON (01)", "",
                                                "C300 - both indexes", "    CCC-300 (01)", "",
                                                "C400 - overflow",      "    AAA-100 (01)"};
  ASSERT_EQ(b.size(), want_starts.size()) << ::testing::PrintToString(b);
  // Only the start of each line is compared, since the columns are checked in the product order
  // test.
  for (size_t i = 0; i < b.size(); ++i) EXPECT_EQ(b[i].substr(0, want_starts[i].size()), want_starts[i]) << i;
}

// In vendor order the reference of the vendor prints in the column that holds the invoice number
// of a sale.
TEST(LedgerPrint, VendorOrderOverItsRangeWithTheVendorReference) {
  TestStation st;
  Data d = parties_data();
  auto move = [](std::string party, std::string ref) {
    Move m;
    m.code = "AAA-100";
    m.party = party;
    m.vendor = true;
    m.type = 3;
    m.vendor_reference = ref;
    m.text = "from " + party;
    return m;
  };
  d.moves = {move("V100", "PO1"), move("V200", "PO2"), move("V200", "PO3")};
  write_data(st, d);
  ContextBlock cb = block();
  // V200 is typed as the start vendor, and the first of the four Enters takes it as the stop too.
  // V100 falls outside the range.
  const Printed p = print(st, cb, enters(6) + "V200" + E + enters(4) + "{Tab}V");
  const std::vector<std::string> b = body(p.lines);
  ASSERT_EQ(b.size(), 3u) << ::testing::PrintToString(b);
  EXPECT_EQ(b[0], "V200 - from V200");
  EXPECT_EQ(b[1].substr(0, 16), "    AAA-100 (01)");
  // Print column 47 is index 46, and column 71, read below, is index 70.
  EXPECT_EQ(b[1].substr(46, 12), "Receive good");
  EXPECT_EQ(b[1].substr(70, 7), "PO2    ");
  EXPECT_EQ(b[2].substr(70, 3), "PO3");
  EXPECT_NE(p.lines[5].find("V e n d o r /"), std::string::npos);
}

// A chain that links back into itself: each record once, and the run ends.
TEST(LedgerPrint, LoopingItemAndCustomerChainsPrintEachRecordOnce) {
  // Product order follows the item chain and customer order the party chain, so each needs its own
  // guard against a loop.
  for (const std::string sort : {"P", "C"}) {
    TestStation st;
    Data d = parties_data();
    for (int i = 0; i < 3; ++i) {
      Move m;
      m.code = "AAA-100";
      m.party = "C100";
      d.moves.push_back(m);
    }
    write_data(st, d);
    // Record 4, the last, links back to record 3 in both chains.
    std::string bk = read_host_file(st.data_file("INBKET.RND"));
    // Record n starts at (n - 1) times the record length, so record 4 is at 3 lengths.
    ItemTransactionRecord t = decode_item_transaction_record(bk.substr(3 * kHistoryRecordLength, kHistoryRecordLength));
    // The item chain turns back to its middle record and runs 3, 4, 3; the customer chain turns
    // back to its head, record 2. Both kinds of loop are thus covered.
    t.next_for_item = 3;
    t.next_for_party = 2;
    bk.replace(3 * kHistoryRecordLength, kHistoryRecordLength, encode(t));
    write_host_file(st.data_file("INBKET.RND"), bk);
    ContextBlock cb = block();
    const Printed p = print(st, cb, enters(11) + "{Tab}" + sort);
    const std::vector<std::string> b = body(p.lines);
    // The group line and three details. Without a stop at records already seen, the run would not
    // end at all.
    EXPECT_EQ(b.size(), 4u) << sort << ::testing::PrintToString(b);
    EXPECT_EQ(p.run.end.target, "ZQMN.EXE");
  }
}

// A cancelled report on the screen still goes to the viewer, not to the menu, so that the part
// already made can be read.
TEST(LedgerPrint, EscWhilePrintingToTheScreenEndsWithTheCancelLineAndTheViewer) {
  TestStation st;
  Data d = parties_data();
  Move m;
  m.code = "CCC-300";
  m.party = "C100";
  d.moves.push_back(m);
  write_data(st, d);
  ContextBlock cb = block();
  // {F9} and "O" stand where print() has the blank. Esc comes last, so it is still waiting when
  // printing begins.
  st.type(enters(12) + "Y{F9}O{Esc}");
  const LedgerRun run = run_ledger(cb, st);
  EXPECT_EQ(run.end.target, "ZQRV.EXE");
  const std::vector<std::string> lines = lines_of(read_host_file(st.station_file("SCREEN.REP")));
  ASSERT_GE(lines.size(), 10u);
  // The cancel line comes right after the nine heading lines: the item with history, CCC-300, does
  // not get its group line any more.
  EXPECT_EQ(lines[9], std::string(51, ' ') + kCancelledLine);
  EXPECT_EQ(lines.size(), 11u) << ::testing::PrintToString(lines);  // and the end-of-file mark
  EXPECT_EQ(cb.printer_code, 4);
}

// The demo's June history in the three orders: each sale and receipt under its item, its customer
// and its vendor, the customers of the open orders (no history) and the other vendors printing nothing.
TEST(LedgerPrint, TheDemoHistoryInAllThreeOrders) {
  TestStation st;
  demo::WriteDemoData(st.data_dir());
  // The three reports share one station but each gets a fresh context, since a run changes it.
  auto run = [&](const std::string& sort) {
    ContextBlock cb = block();
    // Moves the default date range to June 1995, where the demo's history lies.
    cb.accounting_date = "950615";
    cb.fiscal_period = 18;
    for (int y = 0; y < 3; ++y) cb.fiscal_year_records[static_cast<size_t>(y)] = demo::fiscal_year_record(demo::kFiscalYears[y]);
    // Output gathers under LPT1 from run to run; without this the second report would be read
    // behind the first.
    st.captured_printers.output.clear();
    std::vector<std::string> b = body(print(st, cb, enters(11) + "{Tab}" + sort).lines);
    std::vector<std::string> heads;  // each line up to its detail columns
    // 46 characters end just before the type column at 47, so only the names and texts are
    // compared.
    for (const std::string& l : b) heads.push_back(l.substr(0, std::min<size_t>(l.size(), 46)));
    // On an empty line nothing is found and npos + 1 wraps to 0, so the line simply stays empty.
    for (std::string& h : heads) h.erase(h.find_last_not_of(' ') + 1);
    return heads;
  };
  // Customers and vendors mix in product order: under EL-2002 the receipt from NORDEL follows
  // BRIGHT and CORNER because the sort looks at the code alone.
  EXPECT_EQ(run("P"), (std::vector<std::string>{
                          "EL-2001 (01) - Cable 3 x 1.5 mm, per metre", "    BRIGHT - Invoice 100231", "    NORDEL - Receipt PO4711", "",
                          "EL-2002 (01) - Switch, single pole", "    BRIGHT - Invoice 100234", "    CORNER - Invoice 100232",
                          "    NORDEL - Receipt PO4711", "",
                          "PL-3001 (01) - Copper pipe 15 mm, 3 m length", "    BRIGHT - Invoice 100233", "    PIPECO - Receipt B-2207", "",
                          "TL-4001 (01) - Claw hammer 16 oz", "    GREENS - Invoice 100235"}));
  // BRIGHT's chain runs EL-2001, PL-3001, EL-2002: sorted by product in its group.
  EXPECT_EQ(run("C"), (std::vector<std::string>{"BRIGHT - Invoice 100231", "    EL-2001 (01)", "    EL-2002 (01)",
                                                "    PL-3001 (01)", "", "CORNER - Invoice 100232", "    EL-2002 (01)", "",
                                                "GREENS - Invoice 100235", "    TL-4001 (01)"}));
  // Receipts only: no sale shows up here, because a party chain is followed for vendors alone in
  // this order.
  EXPECT_EQ(run("V"), (std::vector<std::string>{"NORDEL - Receipt PO4711", "    EL-2001 (01)", "    EL-2002 (01)", "",
                                                "PIPECO - Receipt B-2207", "    PL-3001 (01)"}));
}

// ---- The work file ----

TEST(LedgerWorkFile, AnotherStationsFileUnderTheSameTagIsLeftAlone) {
  TestStation st;
  write_data(st, parties_data());
  // 10:12:34; the tag is taken from minutes and seconds, "1234".
  st.fake_clock.set(10 * 3600 + 12 * 60 + 34);
  // Another station holds ZQLD1234.NEW with its group in it.
  TestStation other(st, 0);
  ContextBlock ocb = block();
  cvx::Run orun(ocb, other, "ZQLD");
  // Held exclusively for the whole test, as a running ledger would hold it.
  orun.files().open(1, WorkFileName(ocb, "ZQLD1234"), zqld::kWorkRecordLength, Share::Exclusive);
  orun.files().write(1, 1, std::string(zqld::kWorkRecordLength, 'x'));
  ContextBlock cb = block();
  // Esc at the first prompt is enough, because the work file is opened before any prompt.
  st.type("{Esc}");
  const LedgerRun run = run_ledger(cb, st);
  EXPECT_EQ(run.work_tag, "1235");
  // The record must be unchanged: load() empties the file it has opened, which would show here if
  // it had taken this one.
  EXPECT_EQ(orun.files().read(1, 1), std::string(zqld::kWorkRecordLength, 'x'));
  EXPECT_TRUE(std::filesystem::exists(st.data_file("ZQLD1234.NEW")));
  EXPECT_FALSE(std::filesystem::exists(st.data_file("ZQLD1235.NEW")));
}

}  // namespace
}  // namespace cvx

namespace cvx {
namespace {

using namespace zqld_test;

// Two stations start the ledger in the same clock minute and second: the second, in its own
// process, prints its whole report while the first holds its work file; then the first prints.
TEST(LedgerWorkFile, TwoStationsInTheSameSecondBothPrintWholeReports) {
  // Serves only as the owner of the data directory that both stations use.
  TestStation data;
  Data d;
  d.items = {{"AAA-100"}, {"BBB-200"}};
  d.customers = {{"C100", "First"}};
  for (int i = 0; i < 6; ++i) {
    Move m;
    // Items alternate, and the party codes fall from P5 to P0, so each group has three records
    // that the sort must reverse. A work file shared by the two runs would show up as mixed or
    // missing lines.
    m.code = i % 2 ? "BBB-200" : "AAA-100";
    m.party = "P" + std::to_string(5 - i);
    d.moves.push_back(m);
  }
  write_data(data, d);
  // The child process does not share memory with this test, so its report has to come back through
  // a file.
  const std::string second_out = data.data_dir() + "/second.prn";
  const double same_second = 10 * 3600 + 12 * 60 + 34;

  printing_test::WithChecks<TestStation> first(data, 0);
  first.fake_clock.set(same_second);
  int child = -1;
  // The first station has its work file open from the start and now waits at the question after
  // prompt 12.
  first.checked.type("{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}");
  first.checked.then([&] {
    // Runs the second ledger to its end before the first reads another key, which makes the
    // overlap certain rather than a matter of timing.
    child = RunInChildProcess([&] {
      printing_test::HostPrinterStation second(data, {{"LPT1", second_out}});
      second.fake_clock.set(same_second);
      ContextBlock cb = block();
      second.type("{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}Y ");
      const LedgerRun run = run_ledger(cb, second);
      // An expectation that fails in the child would not be counted here. The exception is meant
      // to show in the result checked below.
      if (run.work_tag != "1235") throw std::runtime_error("tag " + run.work_tag);
    });
  });
  first.checked.type("Y ");
  ContextBlock cb = block();
  const LedgerRun run = run_ledger(cb, first);
  EXPECT_EQ(child, 0);
  EXPECT_EQ(run.work_tag, "1234");
  const std::vector<std::string> a = lines_of(first.captured_printers.output["LPT1"]);
  const std::vector<std::string> b = lines_of(read_host_file(second_out));
  ASSERT_GE(a.size(), 19u);
  // Same data and same answers must give the same report, line for line, whichever station held
  // the first tag.
  EXPECT_EQ(a, b);
  EXPECT_EQ(a[9], "AAA-100 (01) - ITEM AAA-100");
  EXPECT_EQ(a[13], "");
  EXPECT_EQ(a[14], "BBB-200 (01) - ITEM BBB-200");
  EXPECT_FALSE(std::filesystem::exists(data.data_file("ZQLD1234.NEW")));
  EXPECT_FALSE(std::filesystem::exists(data.data_file("ZQLD1235.NEW")));
}

}  // namespace
}  // namespace cvx
