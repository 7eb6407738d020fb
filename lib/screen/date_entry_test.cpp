/*
 * Plays scripted keys to EnterDate on a test station and looks at the returned date, the exit key,
 * the screen, the bells and cb.last_date_period. Where a script runs out in mid-entry,
 * ScriptExhausted is thrown, and tests use that to see the screen as it stood at that moment. The
 * fixture sets up the calendar years 1990 to 1992 as fiscal years, so periods 1 to 36 are the
 * months from January 1990 to December 1992. Form, fiscal period and report heading are tested
 * directly on their functions.
 */
#include "lib/screen/date_entry.h"

#include <gtest/gtest.h>

#include "platform/test_names.h"

#include "lib/base/run.h"
#include "lib/toolkit_test_support.h"
#include "platform/test_station.h"

namespace cvx {
namespace {

// A fiscal-year record whose periods end on the last day of each month of 19yy.
std::string calendar_year(int yy) {
  static const char* ends[] = {"0131", "0228", "0331", "0430", "0531", "0630",
                               "0731", "0831", "0930", "1031", "1130", "1231"};
  // The mark in front belongs to a year that is set up; FiscalPeriodsOfTheExampleYears puts "#" in
  // its place and gets period 0.
  std::string rec = "@";
  for (const char* e : ends) rec += std::to_string(yy) + e;
  // Skips the mark, January's six characters and February's "yymm", so position 11 is February's
  // day: "920228" becomes "920229".
  if (yy % 4 == 0) rec.replace(1 + 6 + 4, 2, "29");
  // One mark and twelve dates of six characters already make 73, so for a two-digit year this adds
  // nothing.
  rec.resize(73, ' ');
  return rec;
}

// The run is built from the context block and the station, so both must stay declared before it.
struct DateEntry : ::testing::Test {
  ContextBlock cb = testing_support::filled_block();
  TestStation st;
  cvx::Run r{cb, st, "ZQTX"};

  // In the order last, current and next year, which is how FiscalPeriodOfDate numbers them.
  void SetUp() override { cb.fiscal_year_records = {calendar_year(90), calendar_year(91), calendar_year(92)}; }

  // Row and column are fixed here because shown() and the cursor checks count on row 10 and column
  // 30.
  EnterDateIn field(std::string date, int mode = 0, int exit_keys = 0) {
    EnterDateIn in;
    in.row = 10;
    in.column = 30;
    in.mode = mode;
    in.exit_keys = exit_keys;
    in.date = std::move(date);
    return in;
  }
  // Position 29 is column 30, counted from 0; eight characters take in the six places and the two
  // dots.
  std::string shown() { return st.row(10).substr(29, 8); }
};

struct FormCase {
  const char* date;
  bool correct;
};
// GoogleTest uses this to print the parameter, so a failure names the date and not the bytes of
// the struct.
void PrintTo(const FormCase& c, std::ostream* os) { *os << testing_names::Name(0, c.date, c.correct ? "correct" : "wrong").substr(2); }
class DateForm : public ::testing::TestWithParam<FormCase> {};
TEST_P(DateForm, IsChecked) { EXPECT_EQ(DateFormIsCorrect(GetParam().date), GetParam().correct) << GetParam().date; }
// Mostly pairs on either side of a limit: 29 February in 1991 and 1992, the years 10 and 11, 30
// and 31 April. The last case has template letters, which count as month 0.
INSTANTIATE_TEST_SUITE_P(Table, DateForm,
                         ::testing::Values(FormCase{"910229", false}, FormCase{"920229", true},
                                           FormCase{"100101", false}, FormCase{"110101", true},
                                           FormCase{"910431", false}, FormCase{"910430", true},
                                           FormCase{"911301", false}, FormCase{"910100", false},
                                           FormCase{"991231", true}, FormCase{"91mmdd", false}),
    [](const auto& i) { return testing_names::Name(i.index, i.param.date, i.param.correct ? "correct" : "wrong"); });

TEST_F(DateEntry, FiscalPeriodsOfTheExampleYears) {
  struct Case {
    const char* date;
    int period;
  };
  // The last two lie outside the three years: after them the period is 0, but before them it is 1,
  // since only period ends are compared.
  for (Case c : {Case{"910315", 15}, Case{"901231", 12}, Case{"900101", 1}, Case{"910101", 13}, Case{"920229", 26},
                 Case{"921231", 36}, Case{"930101", 0}, Case{"891231", 1}})
    EXPECT_EQ(FiscalPeriodOfDate(cb, c.date), c.period) << c.date;
  // With the third year gone, no period end on or after 31 December 1992 is left.
  cb.fiscal_year_records[2] = "";  // next year not set up
  EXPECT_EQ(FiscalPeriodOfDate(cb, "921231"), 0);
  cb.fiscal_year_records[2] = "#" + calendar_year(92).substr(1);
  EXPECT_EQ(FiscalPeriodOfDate(cb, "920615"), 0);
}

TEST_F(DateEntry, SixDigitsEndTheEntryWithoutEnter) {
  st.type("910315");
  EnterDateOut out = EnterDate(r, field(""));
  EXPECT_EQ(out.date, "910315");
  EXPECT_EQ(out.exit_key, "");
  EXPECT_EQ(shown(), "91.03.15");
  // The low four bits of an attribute are the foreground colour, which changes from colour_input
  // to colour_text when the entry ends.
  EXPECT_EQ(st.screen_mem.cell(10, 30).attr & 0x0f, cb.colour_text);
  EXPECT_EQ(cb.last_date_period, 15);
}

TEST_F(DateEntry, EmptyFieldShowsTheTemplateWithTheCursorOnTheFirstPlace) {
  // No key is scripted, so the entry stops at its first read and the field is seen as first drawn.
  EXPECT_THROW(EnterDate(r, field("  ")), ScriptExhausted);
  EXPECT_EQ(shown(), "yy.mm.dd");
  EXPECT_EQ(st.screen_mem.cell(10, 30).attr & 0x0f, cb.colour_input);
  EXPECT_EQ(st.screen_mem.cursor_col(), 30);
  // A date starts on the sixth place; Backspace there shows the template letter.
  st.type("{Bksp}");
  EXPECT_THROW(EnterDate(r, field("910315")), ScriptExhausted);
  EXPECT_EQ(shown(), "91.03.d5");
  // Backspace moved from the sixth place to the fifth, which stands at offset 6 from column 30.
  EXPECT_EQ(st.screen_mem.cursor_col(), 36);
}

TEST_F(DateEntry, WrongDateIsRefusedOnRow25AndTheEntryGoesOn) {
  st.screen_mem.locate(25, 1);
  st.screen_mem.print("status line");
  st.type("910229");
  // The script ends while the message waits for a key, so row 25 has not been restored and still
  // shows the text.
  EXPECT_THROW(EnterDate(r, field("")), ScriptExhausted);
  EXPECT_NE(st.row(25).find("Date is not correct."), std::string::npos);
  EXPECT_EQ(st.keyboard.bells(), 1);

  // The message of the first half is still on row 25; padding to 80 characters overwrites all of
  // it.
  st.screen_mem.locate(25, 1);
  st.screen_mem.print("status line" + std::string(69, ' '));
  // Space answers the message and is not typed into the field; the 8 then replaces the refused 9.
  st.type("910229{Space}8");  // the cursor stays on the sixth place
  EnterDateOut out = EnterDate(r, field(""));
  EXPECT_EQ(out.date, "910228");
  EXPECT_EQ(st.trimmed_row(25), "status line");
}

TEST_F(DateEntry, CheckingModeRefusesADateOutsideTheThreeYears) {
  st.type("930101");
  EXPECT_THROW(EnterDate(r, field("", 1)), ScriptExhausted);
  EXPECT_NE(st.row(25).find("Date is outside the three fiscal periods."), std::string::npos);
  EXPECT_EQ(cb.last_date_period, 0);

  // Enter answers the message, Tab empties the field, and the new date falls in the eleventh month
  // of the next year: 24 + 11 = 35.
  st.type("930101{Enter}{Tab}921130");
  EnterDateOut out = EnterDate(r, field("", 1));
  EXPECT_EQ(out.date, "921130");
  EXPECT_EQ(cb.last_date_period, 35);
  // Mode 0 takes the same date without a period check.
  st.type("{Enter}");
  EXPECT_EQ(EnterDate(r, field("930101")).date, "930101");
}

TEST_F(DateEntry, PeriodOneNeedsTheMonthOfTheFirstPeriodEnd) {
  // 31 December 1989 gets period 1, yet its month is not that of the first period end, January
  // 1990. The single bell shows that only this date was refused.
  st.type("{Enter}{Space}{Tab}900105");
  EnterDateOut out = EnterDate(r, field("891231", 1));
  EXPECT_EQ(out.date, "900105");
  EXPECT_EQ(st.keyboard.bells(), 1);
}

TEST_F(DateEntry, ModeMinus2AcceptsAnEmptyOrZeroDate) {
  st.type("{Enter}");
  EXPECT_EQ(EnterDate(r, field("", -2)).date, "yymmdd");
  st.type("{Enter}");
  EXPECT_EQ(EnterDate(r, field("000000", -2)).date, "000000");
  // A refusal would have sounded the bell, so both dates passed at the first Enter.
  EXPECT_EQ(st.keyboard.bells(), 0);
}

TEST_F(DateEntry, NavigationKeysEndOnlyWithExitKeys) {
  st.type("{Down}{Enter}");
  EnterDateOut out = EnterDate(r, field("910315", 0, 0));
  EXPECT_EQ(out.exit_key, "");
  // Nothing is left in the script, so Down was read and ignored and it was Enter that ended the
  // entry.
  EXPECT_EQ(st.keyboard.pending(), 0u);
  for (const char* k : {"{Down}", "{PgUp}", "{F9}", "{Esc}"}) {
    st.type(k);
    out = EnterDate(r, field("910315", 0, 1));
    const std::string want = parse_keys(k)[0];
    // Esc is reported as the context block's key_exit, the other keys as they were read.
    EXPECT_EQ(out.exit_key, want == key::kEsc ? cb.key_exit : want) << k;
  }
}

TEST_F(DateEntry, CalendarShowsTheMonthAndTheKeysMoveTheDay) {
  // The exception leaves the calendar on the screen, so this copy is put back before the second
  // half.
  const Screen::Memory before = st.screen_mem.memory();
  EXPECT_THROW(EnterDate(r, field("910315", -3)), ScriptExhausted);
  EXPECT_EQ(st.row(1).substr(48, 29), testing_support::ch(201) + std::string(27, char(205)) + testing_support::ch(187));
  EXPECT_NE(st.row(2).find(std::string("Select date ") + char(24) + char(25) + char(26) + " "), std::string::npos);
  EXPECT_NE(st.row(4).find("M a r c h"), std::string::npos);
  EXPECT_NE(st.row(4).find("1 9 9 1"), std::string::npos);
  EXPECT_EQ(st.row(5).substr(49, 27), "Sun Mon Tue Wed Thu Fri Sat");
  // 1 March 1991 was a Friday; the 15th is the chosen day.
  EXPECT_EQ(st.row(7).substr(69, 3), "  1");
  EXPECT_EQ(st.row(9).substr(69, 3), "  8");
  EXPECT_EQ(st.row(11).substr(69, 3), " 15");
  // Column 72 is the last of the three columns of the 15th and carries the highlight; column 68
  // belongs to the 14th beside it and does not.
  EXPECT_EQ(st.screen_mem.cell(11, 72).attr, make_attr(9, 7));
  EXPECT_EQ(st.screen_mem.cell(11, 68).attr, make_attr(4, 7));
  EXPECT_EQ(st.screen_mem.cell(1, 49).attr, make_attr(4, 7));
  EXPECT_EQ(st.row(19).substr(49, 26), " Different month <PgUp/Dn>");
  EXPECT_EQ(st.row(20).substr(49, 26), "  Press <Enter> to confirm");
  EXPECT_EQ(st.row(10).substr(29, 8), std::string(8, ' '));  // mode -3 draws no field first

  st.screen_mem.memory() = before;
  st.type("{Right}{Down}{Down}{Right}{Right}{Right}{Right}{Up}{Left}{Left}{Enter}");
  EnterDateOut out = EnterDate(r, field("910315", -3));
  // 16, 23, 30, 31, then Right stops at the month's end; 24, 23, 22.
  EXPECT_EQ(out.date, "910322");
}

// A start date, the keys pressed in the calendar and the date expected after Enter.
struct CalendarCase {
  const char* start;
  const char* keys;
  const char* date;
};
void PrintTo(const CalendarCase& c, std::ostream* os) { *os << testing_names::Name(0, c.start, c.keys, "to", c.date).substr(2); }
class CalendarKeys : public DateEntry, public ::testing::WithParamInterface<CalendarCase> {};
TEST_P(CalendarKeys, MoveWithinTheLimits) {
  const CalendarCase& c = GetParam();
  // F5 checks the start date and opens the calendar on it; the closing Enter takes the day and
  // ends the entry.
  st.type(std::string("{F5}") + c.keys + "{Enter}");
  EnterDateOut out = EnterDate(r, field(c.start));
  EXPECT_EQ(out.date, c.date);
}
// Each direction is tried at its limit: the ends of the month for the arrows, the turn of the year
// and December 1999 for paging, and a leap February reached from March.
INSTANTIATE_TEST_SUITE_P(
    Table, CalendarKeys,
    ::testing::Values(CalendarCase{"910315", "{Right}", "910316"}, CalendarCase{"910331", "{Right}", "910331"},
                      CalendarCase{"910301", "{Left}", "910301"}, CalendarCase{"910325", "{Down}", "910325"},
                      CalendarCase{"910324", "{Down}", "910331"}, CalendarCase{"910307", "{Up}", "910307"},
                      CalendarCase{"910308", "{Up}", "910301"}, CalendarCase{"910315", "{PgDn}", "910401"},
                      CalendarCase{"911215", "{PgDn}", "920101"}, CalendarCase{"991215", "{PgDn}", "991215"},
                      CalendarCase{"910315", "{PgUp}", "910228"}, CalendarCase{"920115", "{PgUp}", "911231"},
                      CalendarCase{"920315", "{PgUp}", "920229"}),
    [](const auto& i) { return testing_names::Name(i.index, i.param.start, i.param.keys, "to", i.param.date); });

TEST_F(DateEntry, LookupRestoresTheScreenAndEscGivesTheExitKey) {
  // Puts text in columns 40 to 79 of every row the calendar saves, so a cell not restored would
  // show.
  for (int row = 1; row <= 22; ++row) {
    st.screen_mem.locate(row, 40);
    st.screen_mem.print("background text that the calendar covers");
  }
  // Esc in the calendar ends the entry with the date as at the call.
  st.type("{F5}{Right}{Esc}");
  // Right had moved the calendar to the 16th; the date returned shows that Esc drops that move.
  EnterDateOut out = EnterDate(r, field("910315", 0, 1));
  EXPECT_EQ(out.date, "910315");
  EXPECT_EQ(out.exit_key, cb.key_exit);
  EXPECT_EQ(st.row(1).substr(39, 40), "background text that the calendar covers");
  EXPECT_EQ(st.row(22).substr(39, 40), "background text that the calendar covers");
  EXPECT_EQ(shown(), "91.03.15");
  st.type("{F5}{Right}{Enter}");
  out = EnterDate(r, field("910315", 0, 1));
  EXPECT_EQ(out.date, "910316");
  EXPECT_EQ(out.exit_key, "");
}

TEST_F(DateEntry, LookupOnTheTemplateOpensTheCalendarAtTheAccountingDate) {
  cb.accounting_date = "910412";
  st.type("{F5}{Right}{Enter}");
  EnterDateOut out = EnterDate(r, field(""));
  EXPECT_EQ(out.date, "910413");
  // The template would fail the check, so no bell means that it was not checked before the
  // calendar opened.
  EXPECT_EQ(st.keyboard.bells(), 0);
  EXPECT_EQ(st.row(25).find("Date is not correct."), std::string::npos);
}

// Without fiscal years no date passes a checking mode; Esc still ends the entry, whatever the
// exit-keys setting, with the date as at the call, unchecked.
TEST_F(DateEntry, EscEndsAnEntryThatCannotPassTheCheck) {
  // Blank records define no fiscal year, so every date gets period 0 and the checking modes refuse
  // it.
  cb.fiscal_year_records = {std::string(73, ' '), std::string(73, ' '), std::string(73, ' ')};
  struct Case {
    const char* name;
    int mode, exit_keys;
    const char* keys;
  } const cases[] = {
      {"calendar mode", -3, 0, "{Enter}{Space}{Right}{Esc}"},  // refused once, then Esc
      {"field without exit keys", 1, 0, "{Tab}920101{Space}{Esc}"},
      {"field with exit keys", 1, -1, "{Tab}92{Esc}"},
      {"lookup calendar", 1, 0, "{F5}{Space}{Tab}{F5}{Esc}"},  // refused, then on the template
  };
  for (const Case& c : cases) {
    st.type(c.keys);
    EnterDateOut out = EnterDate(r, field("910315", c.mode, c.exit_keys));
    EXPECT_EQ(out.date, "910315") << c.name;
    EXPECT_EQ(out.exit_key, cb.key_exit) << c.name;
    // An empty script shows that the entry ended at the final Esc and not at an earlier key.
    EXPECT_EQ(st.keyboard.pending(), 0u) << c.name;
  }
  // A value that no check could give here, where every check would store 0; it survives only if
  // Esc skips the check.
  cb.last_date_period = 7;
  st.type("{Esc}");
  EnterDate(r, field("910315", 1));
  EXPECT_EQ(cb.last_date_period, 7);  // unchecked
}

// Covers a day below 10, which loses its zero, and a day of two digits.
TEST(ReportDate, LongForm) {
  EXPECT_EQ(FormatReportDate("910305"), "March 5, 1991");
  EXPECT_EQ(FormatReportDate("911012"), "October 12, 1991");
  EXPECT_EQ(FormatReportDate("920229"), "February 29, 1992");
}

}  // namespace
}  // namespace cvx
