/*
 * Checks the outstanding-orders display of the item screen on two levels. The date range, cursor
 * moves and stock message are called directly with tables of cases. The display itself is run as
 * the whole ZQVW program: the fixture writes data files to a test station, a key script drives the
 * program until it waits for a key that isn't there, and the tests then read the screen rows and
 * the work file left behind. The fixture must therefore be written before the run, and the last
 * test adds a second process to hold a work file open.
 */
#include "items/zqvw/orders.h"
#include "items/zqvw/test_support.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <ostream>
#include <string>
#include <vector>

#include "formats/bmmaster.h"
#include "formats/codec.h"
#include "formats/ivfiles.h"
#include "formats/jcfiles.h"
#include "items/zqvw/zqvw.h"
#include "lib/common.h"
#include "lib/frame/host.h"
#include "platform/test_names.h"
#include "platform/test_station.h"
#include "tools/demo_data.h"

namespace cvx::zqvw {
namespace {

// ---- The default dates ----

struct RangeCase {
  const char* name;
  const char* reference;
  // Flags for the years 90, 91 and 92 in that order.
  std::array<bool, 3> set_up;
  const char* start;
  const char* end;
};
// GoogleTest finds this by argument lookup and prints the case name on a failure instead of the
// raw bytes of the struct.
void PrintTo(const RangeCase& c, std::ostream* os) { *os << c.name; }

// Monthly periods of the years 90, 91 and 92.
FiscalTables calendar_years(std::array<bool, 3> set_up) {
  // The period ends are filled in for all three years whatever the flags say, so a case with a
  // year switched off shows that the flag is obeyed. With only 91 set up, the reference 920105
  // must give the end 911231, although 920131 stands in the table.
  FiscalTables t;
  for (size_t y = 0; y < 3; ++y) {
    const FiscalYearRecord f = decode_fiscal_year_record(demo::fiscal_year_record(std::to_string(90 + y)));
    for (size_t k = 0; k < 12; ++k) t.period_ends[y][k] = f.period_end_dates[k];
  }
  t.set_up = set_up;
  return t;
}

constexpr std::array<bool, 3> kAll{true, true, true};

class DefaultDates : public ::testing::TestWithParam<RangeCase> {};

// The reference date plays the part of the accounting date, and both ends of the range are
// compared as "yymmdd" text.
TEST_P(DefaultDates, AreThePeriodHoldingTheAccountingDate) {
  const RangeCase& c = GetParam();
  const DateRange d = DefaultDateRange(calendar_years(c.set_up), c.reference);
  EXPECT_EQ(d.start, c.start);
  EXPECT_EQ(d.end, c.end);
}

// The cases around 910331 fix which side a period end belongs to. On 910331 the last end strictly
// below is 910228, so the range is 910301 to 910331; one day later 910331 itself lies below and
// the range becomes 910401 to 910430.
INSTANTIATE_TEST_SUITE_P(
    Zqvw, DefaultDates,
    ::testing::Values(
        RangeCase{"mid_month", "910315", kAll, "910301", "910331"},
        RangeCase{"on_a_period_end", "910331", kAll, "910301", "910331"},
        RangeCase{"day_after_a_period_end", "910401", kAll, "910401", "910430"},
        RangeCase{"leap_february", "920220", kAll, "920201", "920229"},
        RangeCase{"across_years", "920105", kAll, "920101", "920131"},
        // No period end lies below it: the start is the day after the latest end, as before every period.
        RangeCase{"first_period_of_the_last_year", "900110", kAll, "930101", "900131"},
        // Before every period: the start is the day after the latest year's end.
        RangeCase{"before_every_period", "891215", kAll, "930101", "900131"},
        // After every period: the end stays the latest year's end.
        RangeCase{"after_every_period", "930110", kAll, "930101", "921231"},
        RangeCase{"only_the_current_year", "920105", {false, true, false}, "920101", "911231"},
        RangeCase{"no_year_set_up", "910315", {false, false, false}, "", ""}),
    [](const ::testing::TestParamInfo<RangeCase>& i) { return testing_names::Name(i.index, i.param.name); });

// Each pair is a day and its successor. February is tried in a common year, 91, and in a leap
// year, 92, where both the 28th and the 29th have to step correctly.
TEST(ZqvwDayAfter, RollsOverMonthsLeapDaysAndTheCentury) {
  const std::pair<const char*, const char*> cases[] = {
      {"910315", "910316"}, {"910228", "910301"}, {"920228", "920229"}, {"920229", "920301"},
      {"000228", "000301"},  // 1900 was no leap year
      {"910430", "910501"}, {"911231", "920101"}, {"991231", "000101"},
  };
  for (const auto& [day, next] : cases) EXPECT_EQ(DayAfter(day), next) << day;
}

// ---- Paging ----

struct PageCase {
  const char* name;
  // Number of records in the list, not of lines on the page.
  int lines;
  OrderCursor from;
  const char* key;  // a field of the block, by name
  // The position expected after the key.
  int page, line;
};
void PrintTo(const PageCase& c, std::ostream* os) { *os << c.name; }

const std::string& key_of(const ContextBlock& cb, const std::string& name) {
  // The function returns a reference, so the fallback string has to outlive the call. A misspelt
  // key name also ends up here and would be tested as "enter".
  static const std::string enter;
  if (name == "up") return cb.key_up;
  if (name == "down") return cb.key_down;
  if (name == "page_up") return cb.key_page_up;
  if (name == "page_down") return cb.key_page_down;
  if (name == "first") return cb.key_first_field;
  if (name == "last") return cb.key_last_field;
  return enter;
}

class OrderPaging : public ::testing::TestWithParam<PageCase> {};

// None of the keys in the table leaves the display, so done must stay false in each case.
TEST_P(OrderPaging, MovesTheCursor) {
  const PageCase& c = GetParam();
  const ContextBlock cb = zqvw_test::block();
  const OrderCursor to = MoveOrderCursor(cb, c.from, key_of(cb, c.key), c.lines);
  EXPECT_EQ(to.page, c.page);
  EXPECT_EQ(to.line, c.line);
  EXPECT_FALSE(to.done);
}

INSTANTIATE_TEST_SUITE_P(
    Zqvw, OrderPaging,
    ::testing::Values(PageCase{"last_of_20_is_page_2_line_6", 20, {1, 3}, "last", 2, 6},
                      PageCase{"last_of_15_stays_on_page_1", 15, {1, 1}, "last", 1, 15},
                      PageCase{"last_of_16_is_page_2_line_2", 16, {1, 1}, "last", 2, 2},
                      PageCase{"last_of_29_is_page_2_line_15", 29, {1, 1}, "last", 2, 15},
                      PageCase{"last_of_none_is_line_1", 0, {1, 4}, "last", 1, 1},
                      PageCase{"last_stops_at_page_100", 2000, {1, 1}, "last", 100, 15},
                      PageCase{"down_on_line_15_shows_its_record_first", 20, {1, 15}, "down", 2, 1},
                      PageCase{"down_after_the_last_record_does_nothing", 5, {1, 6}, "down", 1, 6},
                      PageCase{"down_onto_the_line_after_the_last", 5, {1, 5}, "down", 1, 6},
                      PageCase{"down_stops_at_page_100", 2000, {100, 15}, "down", 100, 15},
                      PageCase{"up_on_line_1_goes_back_to_line_15", 20, {2, 1}, "up", 1, 15},
                      PageCase{"up_on_the_first_line_does_nothing", 20, {1, 1}, "up", 1, 1},
                      PageCase{"page_up_on_the_first_page_does_nothing", 20, {1, 7}, "page_up", 1, 7},
                      PageCase{"page_up", 40, {3, 7}, "page_up", 2, 1},
                      PageCase{"page_down_stops_on_the_last_page", 20, {2, 3}, "page_down", 2, 3},
                      PageCase{"page_down", 20, {1, 3}, "page_down", 2, 1},
                      PageCase{"first", 40, {3, 9}, "first", 1, 1},
                      PageCase{"enter_stays", 20, {1, 4}, "enter", 1, 4}),
    [](const ::testing::TestParamInfo<PageCase>& i) { return testing_names::Name(i.index, i.param.name); });

// A stock that comes out at exactly nothing counts as a shortage of 0, not as 0 remaining.
// Fractions are printed without a leading zero, so 10 - 9.5 reads ".5".
TEST(ZqvwStockMessage, BothWaysWithItsDoubledWord) {
  EXPECT_EQ(StockMessage(10, 4), "There will be 6 remaining after shipping all orders.");
  EXPECT_EQ(StockMessage(10, 12), "There will be a a shortage of 2 to ship these orders.");
  EXPECT_EQ(StockMessage(10, 10), "There will be a a shortage of 0 to ship these orders.");
  EXPECT_EQ(StockMessage(10, 9.5f), "There will be .5 remaining after shipping all orders.");
}

// ---- The display ----

void write_records(TestStation& st, const std::string& file, size_t length, const std::vector<std::string>& recs,
                   int count_bytes = 2) {
  // Writes the whole file in one go, replacing the content of an earlier call. The document lines
  // pass 4 for count_bytes where the other files keep 2.
  write_host_file(st.data_file(file), demo::demo_file_bytes(length, recs, count_bytes));
}

// first_line is the record number in IVBODY where the document's chain of lines starts. The first
// line of a list given to write_records is record 2.
std::string document(int16_t type, const char* number, const char* division, const char* date, int32_t first_line,
                     const char* name = "Alpha Supplies") {
  return demo::document_record(type, number, division, date, name, first_line);
}

// next is the record number of the document's following line; 0 ends the chain.
std::string line(const char* code, float qty, double amount, int32_t next) {
  return demo::document_line_record(code, qty, amount, next);
}

// The bill line says how much of the component one unit of the parent takes. The phase travels in
// reserved_text and comes back on the screen after "Phase".
std::string bom(const char* parent, const char* component, float qty, const char* phase) {
  BillOfMaterialLine b;
  b.parent_code = parent;
  b.division = "01";
  b.component_code = component;
  b.quantity = qty;
  b.reserved_text = phase;
  return encode(b);
}

// good is the parent code that ties the job to its bill lines, and qty multiplies the quantity of
// each of them.
std::string job(const char* number, const char* status, const char* kind, const char* good, const char* date, float qty) {
  JobRecord j;
  j.job_number = number;
  j.job_status = status;
  j.job_kind = kind;
  j.finished_good_code = good;
  j.scheduled_date = date;
  j.job_quantity = qty;
  return encode(j);
}

struct ZqvwOrders : ::testing::Test {
  TestStation st;
  ContextBlock cb = zqvw_test::block();
  // True when the program was still waiting for a key as the script ended, so the screen rows are
  // those of the display under test.
  bool exhausted = false;

  void SetUp() override {
    // The shared block has sales orders switched off; ItemOptions passes this switch on when it
    // works out which options to offer.
    cb.sales_orders_on = "Y";
    // The same year records go into the block and into SYSPARAM, so that both sources agree on the
    // periods.
    for (size_t y = 0; y < 3; ++y) cb.fiscal_year_records[y] = demo::fiscal_year_record(std::to_string(90 + y));
    zqvw_test::write_fiscal_years(st);
    // 10 in stock worth 27.00: an average cost of 2.70.
    ItemRecord it = new_item_record("BOLT", "01", "U", 0);
    it.description = "Hex bolt M8";
    // 6 at 2.50 and 4 at 3.00 make 15.00 + 12.00 = 27.00.
    it.qty_1 = 6;
    it.cost_1 = 2.5;
    it.qty_2 = 4;
    it.cost_2 = 3;
    it.per_quantity = 1;
    zqvw_test::write_items(st, {it});
  }

  // Orders and credit notes of March 91 and a job that uses the item in two lines of its bill.
  void write_documents() {
    // O00001 and R00001 are the documents to be found. The other four start at line record 6 with
    // its 7 BOLT, so a wrongly accepted one shows up as a quantity of 7: I00001 and X00001 have
    // other types, O00002 another division, and O00003 is dated after the end of March.
    write_records(st, "IVTOP.RND", kDocumentHeaderRecordLength,
                  {document(1, "O00001", "01", "910310", 2), document(5, "R00001", "01", "910312", 5, "Beta Retail"),
                   document(3, "I00001", "01", "910311", 6), document(1, "O00002", "02", "910311", 6),
                   document(2, "O00003", "01", "910401", 6), document(4, "X00001", "01", "910311", 6)});
    // O00001 runs through records 2, 3 and 4. The NUT line in the middle must be passed over
    // without breaking the chain, so that the 1 BOLT behind it is still found.
    write_records(st, "IVBODY.RND", kDocumentLineRecordLength,
                  {line("BOLT", 5, 49.75, 3), line("NUT", 2, 1.00, 4), line("BOLT", 1, 9.95, 0), line("BOLT", 3, 29.85, 0),
                   line("BOLT", 7, 69.65, 0)},
                  4);
    // FRAME takes BOLT in two phases, which must give two lines and not one sum. CART doesn't use
    // BOLT, and the deleted bill line must not count.
    write_records(st, "BMMASTER.RND", kBillOfMaterialRecordLength,
                  {bom("FRAME", "BOLT", 4, "PH1"), bom("CART", "NUT", 1, "PH1"), bom("FRAME", "BOLT", 2, "PH2"),
                   bom("FRAME", kDeletedComponentCode, 9, "PH3")});
    // Each entry pairs a job number with its record in JCMASTER. J00003 points to record 0, where
    // there is no job to read.
    write_records(st, "JCINDEX.RND", kJobIndexRecordLength,
                  {encode(JobIndexEntry{"J00001", 2}), encode(JobIndexEntry{"J00002", 3}),
                   encode(JobIndexEntry{"J00003", 0}), encode(JobIndexEntry{"J00004", 4})});
    // J00002 differs from J00001 in its status and quantity, so its absence from the display rests
    // on the status "C". J00004 is scheduled in April, outside the range.
    write_records(st, "JCMASTER.RND", kJobRecordLength,
                  {job("J00001", "U", "B", "FRAME", "910320", 3), job("J00002", "C", "B", "FRAME", "910320", 5),
                   job("J00004", "U", "B", "FRAME", "910420", 1)});
  }

  void run(const std::string& script) { exhausted = zqvw_test::run_to_keys_end(st, cb, script); }
  // Rows and columns count from 1 as on the screen, whereas the string counts from 0.
  std::string at(int row, int col, size_t len) const { return st.row(row).substr(static_cast<size_t>(col - 1), len); }
  std::string body(int line) const { return at(5 + line, 2, 77); }
};

// The item, option 2, both default dates taken.
constexpr const char* kOpen = "BOLT{Enter}2{Enter}{Enter}";

// Builds a grid row as body_text returns it. The quantity is right-justified here, but the amount
// is only padded on the right, so callers write its leading blanks themselves.
std::string shown(const char* number, const char* date, const char* name, const char* qty, const char* amount) {
  return PadRight(number, 7) + "|" + PadRight(date, 9) + "|" + PadRight(name, 35) + "|" + RightJustify(qty, 10) + "|" +
         PadRight(amount, 12);
}

std::string body_text(const std::string& row) {
  // The grid's column marks read as "|".
  std::string out = row;
  // A question mark that belongs to the text would turn into a bar as well, so the names used here
  // must not contain one.
  for (char& c : out)
    if (static_cast<unsigned char>(c) == 0xB3 || c == '?') c = '|';
  return out;
}

TEST_F(ZqvwOrders, CollectsOrderCreditNoteAndJobLinesWithTheirTotals) {
  write_documents();
  run(kOpen);
  ASSERT_TRUE(exhausted) << st.dump();
  EXPECT_EQ(body_text(body(1)), shown(" O00001", "91.03.10", "Alpha Supplies", "5", "    49.75"));
  EXPECT_EQ(body_text(body(2)), shown(" O00001", "91.03.10", "Alpha Supplies", "1", "     9.95"));
  EXPECT_EQ(body_text(body(3)), shown("CR00001", "91.03.12", "Beta Retail", "-3", "   -29.85"));
  EXPECT_EQ(body_text(body(4)), shown(" J00001", "91.03.20", "Fin good FRAME       . Phase PH1", "12", "    32.40"));
  EXPECT_EQ(body_text(body(5)), shown(" J00001", "91.03.20", "Fin good FRAME       . Phase PH2", "6", "    16.20"));
  EXPECT_EQ(body_text(body(6)), shown("", "", "", "", ""));
  // 10 in stock less the ordered 3. The 18 scheduled for jobs don't lower this figure.
  EXPECT_EQ(at(22, 2, 52), "There will be 7 remaining after shipping all orders.");
  // 5 + 1 - 3 = 3 pieces and 49.75 + 9.95 - 29.85 = 29.85.
  EXPECT_EQ(at(23, 30, 50), PadRight("Total quantity order:", 26) + RightJustify("3", 10) + " " + "    29.85    ");
  EXPECT_EQ(at(24, 30, 50), PadRight("Total quantity scheduled:", 26) + RightJustify("18", 10) + " " + "    48.60    ");
}

// Order amounts come from the documents and stay visible at level 5, while job amounts would
// reveal the item's cost.
TEST_F(ZqvwOrders, BelowLevelSixTheJobAmountsAreBlank) {
  write_documents();
  cb.user_level = "5";
  run(kOpen);
  ASSERT_TRUE(exhausted) << st.dump();
  EXPECT_EQ(at(6, 67, 12), "    49.75   ");
  EXPECT_EQ(body_text(at(9, 56, 23)), RightJustify("12", 10) + "|" + std::string(12, ' '));
  EXPECT_EQ(at(24, 56, 24), RightJustify("18", 10) + std::string(14, ' '));
  // Nor does the work file hold the item's cost.
  const std::string work = read_host_file(st.data_file("BF090000.RND"));
  ASSERT_EQ(work.size(), 5 * 61u);
  // The fourth record is the first job line, the same one as on screen row 9.
  EXPECT_EQ(DecodeOrderLine(work.substr(3 * 61, 61)).amount, 0);
}

TEST_F(ZqvwOrders, AShortageAndNoLines) {
  write_records(st, "IVTOP.RND", kDocumentHeaderRecordLength, {document(1, "O00001", "01", "910310", 2)});
  write_records(st, "IVBODY.RND", kDocumentLineRecordLength, {line("BOLT", 12, 100, 0)}, 4);
  run(kOpen);
  ASSERT_TRUE(exhausted);
  EXPECT_EQ(at(22, 2, 53), "There will be a a shortage of 2 to ship these orders.");

}

// None of the invoicing or job-costing files exists here; the display must still open and show the
// full stock as remaining.
TEST_F(ZqvwOrders, WithoutTheOtherModulesFilesTheGridIsEmptyAndTheTotalsZero) {
  run(kOpen);
  ASSERT_TRUE(exhausted) << st.dump();
  // Line 1 holds the cursor field.
  EXPECT_EQ(body_text(body(1)), shown("*******", "", "", "", ""));
  for (int i = 2; i <= 15; ++i) EXPECT_EQ(body_text(body(i)), shown("", "", "", "", "")) << i;
  EXPECT_EQ(at(22, 2, 53), "There will be 10 remaining after shipping all orders.");
  EXPECT_EQ(at(23, 56, 24), RightJustify("0", 10) + " " + "     0.00    ");
  EXPECT_EQ(at(24, 56, 24), RightJustify("0", 10) + " " + "     0.00    ");
}

TEST_F(ZqvwOrders, AnEndBeforeTheStartIsRefusedAndTheSameDayTaken) {
  write_documents();
  // The start stays at its default 91.03.01. The end is first given as 91.02.28 and refused with
  // one bell, then given as 91.03.10.
  run("BOLT{Enter}2{Enter}{Tab}910228{Enter}{Tab}910310");
  ASSERT_TRUE(exhausted) << st.dump();
  EXPECT_EQ(st.keyboard.bells(), 1);
  bool refused = false;
  // Row 24 is written over later, so the refusal is looked for in all the recorded screens and not
  // in the last one.
  for (const RecordingScreen::Shown& s : st.screen_mem.shown())
    refused = refused || s.row_text(24).find("Must be earlier or same as starting date.") != std::string::npos;
  EXPECT_TRUE(refused);
  // 91.03.01 to 91.03.10: the order's two lines, not the credit note of the 12th nor the job.
  EXPECT_EQ(at(6, 2, 7), " O00001");
  EXPECT_EQ(at(7, 2, 7), " O00001");
  EXPECT_EQ(at(8, 2, 7), "       ");
}

TEST_F(ZqvwOrders, TwentyLinesPageAndTheEndDeletesTheWorkFile) {
  std::vector<std::string> docs, lines;
  for (int i = 1; i <= 20; ++i) {
    const std::string number = "O000" + demo::two_digits(i);
    // Document i starts at line record i + 1 because the lines begin at record 2.
    docs.push_back(document(1, number.c_str(), "01", "910310", i + 1));
    lines.push_back(line("BOLT", static_cast<float>(i), 0, 0));
  }
  write_records(st, "IVTOP.RND", kDocumentHeaderRecordLength, docs);
  write_records(st, "IVBODY.RND", kDocumentLineRecordLength, lines, 4);
  run(std::string(kOpen) + "{End}");
  ASSERT_TRUE(exhausted) << st.dump();
  EXPECT_EQ(at(1, 70, 9), " Page 2  ");
  EXPECT_EQ(at(6, 2, 7), " O00015");  // the last line of page 1 again
  EXPECT_EQ(at(11, 2, 7), " O00020");
  EXPECT_EQ(at(11, 56, 10), RightJustify("20", 10));
  EXPECT_EQ(at(12, 2, 7), "       ");
  // The script ended inside the display, so the program never reached the deletion and the file is
  // still there.
  EXPECT_NE(read_host_file(st.data_file("BF090000.RND")), "");

  // Leaving with Esc brings the program back to the code entry, where the script runs out. By then
  // the work file must be gone.
  run(std::string(kOpen) + "{PgDn}{PgUp}{Esc}");
  ASSERT_TRUE(exhausted) << st.dump();
  EXPECT_EQ(at(1, 58, 22), "Inventory Item Display");
  EXPECT_FALSE(st.fs().exists(st.data_file("BF090000.RND")));
}

TEST_F(ZqvwOrders, TheDemoElbowHasOrdersACreditNoteAndAJob) {
  demo::WriteDemoData(st.data_dir());
  // The default range follows the accounting date, so the date and the year records have to move
  // together to the period of the demo documents.
  cb.accounting_date = "950615";
  for (size_t y = 0; y < 3; ++y) cb.fiscal_year_records[y] = demo::fiscal_year_record(demo::kFiscalYears[y]);
  run("PL-3002{Enter}2{Enter}{Enter}");
  ASSERT_TRUE(exhausted) << st.dump();
  const char* numbers[] = {" 100041", " 100041", "C200007", " 100042", " 300012", "       "};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(at(6 + i, 2, 7), numbers[i]) << i;
  // Row 10 is the fifth line, the job 300012.
  EXPECT_EQ(at(10, 56, 10), RightJustify("40", 10));
  EXPECT_EQ(at(22, 2, 54), "There will be 720 remaining after shipping all orders.");
}

// A station whose keys, once the script has run out, report it on a pipe and wait there until told
// to go on: the program keeps its files open meanwhile.
struct HoldingStation : TestStation {
  struct Keys : Keyboard {
    ScriptedKeyboard& inner;
    int ready, go;
    Keys(ScriptedKeyboard& k, int ready_fd, int go_fd) : inner(k), ready(ready_fd), go(go_fd) {}
    std::string read_key() override {
      // At the end of the script the byte on ready tells the other process that the display is up,
      // and the read on go blocks until it answers. Only then does the inner keyboard get the call
      // that ends the run.
      if (inner.pending() == 0) {
        char c = 'r';
        // A broken pipe ends the process at once with its own code, 3.
        if (write(ready, &c, 1) != 1 || read(go, &c, 1) != 1) _exit(3);
      }
      return inner.read_key();
    }
    std::optional<std::string> poll_key() override { return inner.poll_key(); }
    void bell() override { inner.bell(); }
  };
  HoldingStation(const TestStation& same, int ready, int go) : TestStation(same, 0), keys(keyboard, ready, go) {
    // The pointer leads to a member of this very object, so the station must stay where it was
    // built.
    keys_ = &keys;
  }
  Keys keys;
};

TEST_F(ZqvwOrders, TwoStationsInOneSecondEachSeeTheirOwnLines) {
  ItemRecord nut = new_item_record("NUT", "01", "U", 0);
  nut.description = "Hex nut M8";
  ItemRecord bolt = new_item_record("BOLT", "01", "U", 0);
  bolt.description = "Hex bolt M8";
  // Replaces the fixture's item file, as both stations need an item of their own to look up.
  zqvw_test::write_items(st, {bolt, nut});
  write_records(st, "IVTOP.RND", kDocumentHeaderRecordLength,
                {document(1, "O00001", "01", "910310", 2), document(1, "O00002", "01", "910311", 3)});
  write_records(st, "IVBODY.RND", kDocumentLineRecordLength, {line("BOLT", 5, 0, 0), line("NUT", 7, 0, 0)}, 4);

  int ready[2], go[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(go), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The other station: the nut's orders, held open until the first station has collected.
    int code = 1;
    try {
      HoldingStation other(st, ready[1], go[0]);
      // Both processes set the clock to 9:00:00, so both try BF090000 first.
      other.fake_clock.set(9 * 3600);
      ContextBlock b = cb;
      other.type("NUT{Enter}2{Enter}{Enter}");
      try {
        run_program(other, b, "ZQVW", run_zqvw);
      } catch (const ScriptExhausted&) {
        // The nut's order must stand on the first line with nothing below it. Exit code 0 means
        // so, 2 means other lines were seen, 1 that the program ended by itself and 4 that
        // something else was thrown.
        const bool own = other.row(6).substr(1, 7) == " O00002" && other.row(7).substr(1, 7) == "       ";
        code = own ? 0 : 2;
      }
    } catch (...) {
      code = 4;
    }
    // Leaves without returning into the test runner, so the child neither runs further tests nor
    // clears away the fixture it shares with the parent.
    _exit(code);
  }
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);  // the other station shows its lines, its work file open
  st.fake_clock.set(9 * 3600);
  run(kOpen);
  ASSERT_TRUE(exhausted) << st.dump();
  EXPECT_EQ(at(6, 2, 7), " O00001");
  EXPECT_EQ(at(7, 2, 7), "       ");
  // BF090000 is held by the child, so this station must have moved on to the next second's name.
  EXPECT_TRUE(st.fs().exists(st.data_file("BF090001.RND")));
  // Releases the child only after the checks above, which need its file to be held.
  ASSERT_EQ(write(go[1], &c, 1), 1);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  for (int fd : {ready[0], ready[1], go[0], go[1]}) close(fd);
}

}  // namespace
}  // namespace cvx::zqvw
