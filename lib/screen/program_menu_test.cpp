/*
 * Feeds the menu scripted keystrokes, then reads the simulated screen, the returned key and
 * choice, and the context block. The fixture owns the block and the station that the Run works on,
 * so what the menu changes can be read straight from cb and st. A test either gives keys that end
 * the menu, or lets the script run dry and looks at the menu as it stands waiting. The date and
 * division tests put the keys of the opened dialog in the same script, ahead of the key that
 * leaves the menu.
 */
#include "lib/screen/program_menu.h"

#include <gtest/gtest.h>

#include "platform/test_names.h"

#include "formats/codec.h"
#include "lib/base/run.h"
#include "lib/toolkit_test_support.h"
#include "platform/test_station.h"

namespace cvx {
namespace {

// A fiscal-year record whose periods end on the last day of each month of 19yy (not a leap year).
std::string calendar_year(int yy) {
  // The record is "@" and twelve dates of six characters, 1 + 12 * 6 = 73, so for 90 it starts
  // "@900131900228". The year must have two digits: with one, each later date would move out of
  // its place.
  static const char* ends[] = {"0131", "0228", "0331", "0430", "0531", "0630",
                               "0731", "0831", "0930", "1031", "1130", "1231"};
  std::string rec = "@";
  for (const char* e : ends) rec += std::to_string(yy) + e;
  rec.resize(73, ' ');
  return rec;
}

std::string division_entry(const std::string& code, const std::string& title, float rate_a, float rate, const std::string& pc) {
  // Code and title share the first 31 bytes, a longer title being cut there; the rates go in as
  // 32-bit floats at offsets 31 and 35.
  std::string e = code + title;
  e.resize(31, ' ');
  codec::put_f32(e, 31, rate_a);
  codec::put_f32(e, 35, rate);
  e += pc;
  e.resize(73, ' ');
  return e;
}

struct ProgramMenu : ::testing::Test {
  ContextBlock cb = testing_support::filled_block();
  TestStation st;
  cvx::Run r{cb, st, "ZQTL"};

  void SetUp() override {
    // 15 January 1991 lies in the second of these three years. Periods count on through the
    // records, so that month is 12 + 1 = 13.
    cb.fiscal_year_records = {calendar_year(90), calendar_year(91), calendar_year(92)};
    cb.accounting_date = "910115";
    cb.division_count = 1;
    cb.division_table[1] = division_entry("01", "Main Warehouse", 0, 0, "10");
    cb.division = "01";
    cb.division_name = "Main Warehouse";
    cb.profit_centre = "10";
  }
  void two_divisions() {
    // Three entries but two divisions: 02 stands twice, with profit centres 21 and 20. The rates
    // have more than four decimals so that rounding shows: 0.08256 becomes 0.0826, -0.12344
    // becomes -0.1234 and 0.0000004 becomes 0.
    cb.division_count = 3;
    cb.division_table[1] = division_entry("02", "East Branch", 0.08256f, -0.12344f, "21");
    cb.division_table[2] = division_entry("01", "Main Warehouse", 0.05f, 0.0000004f, "10");
    cb.division_table[3] = division_entry("02", "East Branch (second)", 0, 0, "20");
  }
  ProgramMenuIn three(const std::string& choice = "") {
    return {3, "Inventory Menu", {"Add items", "Change items", "Print list"}, "", choice};
  }
  ProgramMenuOut run(const ProgramMenuIn& in, const std::string& keys) {
    st.type(keys);
    return RunProgramMenu(r, in);
  }
  void leave_open(const ProgramMenuIn& in, const std::string& keys) {
    // The exception is the way out of a menu that still waits for a key; the station outlives it,
    // so the screen can be read afterwards.
    st.type(keys);
    EXPECT_THROW(RunProgramMenu(r, in), ScriptExhausted);
  }
  std::string at(int row, int col, int len) { return st.row(row).substr(static_cast<size_t>(col - 1), static_cast<size_t>(len)); }
};

TEST_F(ProgramMenu, WindowGrowsUpwardsOnTheRight) {
  leave_open(three(), "");
  // Width 37: frame from row 8 to 20, column 38 to 76.
  EXPECT_EQ(st.screen_mem.cell(8, 38).ch, 218);
  EXPECT_EQ(st.screen_mem.cell(20, 76).ch, 217);
  EXPECT_EQ(st.screen_mem.cell(12, 77).ch, 176);
  EXPECT_EQ(st.screen_mem.cell(21, 40).ch, 176);
  EXPECT_EQ(at(10, 50, 14), "Inventory Menu");
  EXPECT_EQ(at(12, 41, 17), "Would you like to");
  EXPECT_EQ(at(13, 44, 14), "1.  Add items?");
  EXPECT_EQ(at(15, 44, 15), "3.  Print list?");
  EXPECT_EQ(at(17, 41, 32), "Enter number of desired action: ");
  EXPECT_EQ(st.screen_mem.cell(13, 44).attr, make_attr(cb.colour_bar_fg, cb.colour_bar_bg));
  EXPECT_EQ(st.screen_mem.cell(14, 44).attr, make_attr(cb.colour_text, cb.colour_background));
  EXPECT_EQ(st.screen_mem.cursor_row(), 17);
  // The prompt's 32 characters start in column 41, so the cursor waits in column 41 + 32 = 73.
  EXPECT_EQ(st.screen_mem.cursor_col(), 73);
  // One division: no profit-centre part in the hint line.
  std::string hint = st.trimmed_row(24);
  EXPECT_EQ(hint.substr(hint.find_first_not_of(' ')), "(M)aster menu.  (D)ate.");
}

TEST_F(ProgramMenu, HintLineOffersTheDivisionKeyWithSeveralDivisions) {
  two_divisions();
  cb.country_code = "C";
  leave_open(three(), "");
  EXPECT_NE(st.row(24).find("(M)aster menu.  (D)ate.  (P)rofit centre and divsion."), std::string::npos);
  cb.country_code = "U";
  leave_open(three(), "");
  EXPECT_NE(st.row(24).find("(P)rofit center and divsion."), std::string::npos);
}

TEST_F(ProgramMenu, LeavingMessagesOfThePreviousProgramAreBlanked) {
  st.screen_mem.locate(24, 10);
  st.screen_mem.print("Loading menu. Please wait ...");
  st.screen_mem.locate(1, 1);
  st.screen_mem.print("Working on inventory item");
  st.screen_mem.locate(23, 1);
  st.screen_mem.print("Company heading");
  leave_open(three(), "");
  EXPECT_EQ(st.row(24).find("Please wait"), std::string::npos);
  EXPECT_EQ(st.trimmed_row(1), "");
  EXPECT_EQ(st.trimmed_row(23), "Company heading");
}

struct KeyCase {
  const char* choice_in;
  const char* keys;
  const char* choice;
  bool exit;
  int bells;
};
// gtest finds this overload by argument-dependent lookup and prints a failing case with it instead
// of dumping the struct's bytes.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << testing_names::Name(0, c.keys, "choice", c.choice, c.exit ? "exit" : "").substr(2); }
class ProgramMenuKeys : public ProgramMenu, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(ProgramMenuKeys, EndTheMenu) {
  const KeyCase& c = GetParam();
  ProgramMenuOut out = run(three(c.choice_in), c.keys);
  EXPECT_EQ(out.choice, c.choice) << c.keys;
  EXPECT_EQ(out.key, c.exit ? cb.key_exit : "") << c.keys;
  EXPECT_EQ(st.keyboard.bells(), c.bells) << c.keys;
}

// A digit ends the menu without Enter, PgDn takes the action under the bar as Enter does, and the
// bar wraps at both ends. The two bells of "4x" come from a number above the count and a letter
// that is no key here; those of "p0" from the division key with a single division and from 0 with
// fewer than ten actions.
INSTANTIATE_TEST_SUITE_P(
    Keys, ProgramMenuKeys,
    ::testing::Values(KeyCase{"", "2", "2", false, 0}, KeyCase{"", "{Enter}", "1", false, 0},
                      KeyCase{"2", "{Enter}", "2", false, 0}, KeyCase{"", "{Down}{PgDn}", "2", false, 0},
                      KeyCase{"", "{Up}{Enter}", "3", false, 0}, KeyCase{"", "{Down}{Down}{Down}{Enter}", "1", false, 0},
                      KeyCase{"", "{End}{Enter}", "3", false, 0}, KeyCase{"", "{End}{Home}{Enter}", "1", false, 0},
                      KeyCase{"", "m", "M", false, 0}, KeyCase{"", "M", "M", false, 0},
                      KeyCase{"2", "{Esc}", "2", true, 0}, KeyCase{"", "{PgUp}", "", true, 0},
                      KeyCase{"", "{F10}", "", true, 0}, KeyCase{"", "4x{Down}{Enter}", "2", false, 2},
                      KeyCase{"", "p0{Enter}", "1", false, 2}),
    [](const auto& i) { return testing_names::Name(i.index, i.param.keys, "choice", i.param.choice, i.param.exit ? "exit" : ""); });

TEST_F(ProgramMenu, ZeroChoosesTheTenthAction) {
  // The tenth action is shown and typed as 0, since one keystroke decides. Row 15 is also where
  // the last of three actions stands, so a longer list pushes the window's top up and not its
  // bottom down.
  ProgramMenuIn in{10, "Utilities", {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"}, "", ""};
  st.type("0");
  EXPECT_EQ(RunProgramMenu(r, in).choice, "10");
  leave_open(in, "");
  EXPECT_EQ(at(15, 44, 6), "0.  j?");
}

TEST_F(ProgramMenu, DateKeySetsTheAccountingDateAndItsPeriod) {
  cb.company_name = "ACME Ltd";
  st.screen_mem.locate(2, 3);
  st.screen_mem.print("ACME Ltd");
  // The calendar opens on 15 January 1991; PgDn goes to 1 February, in period 2 of the current year.
  ProgramMenuOut out = run(three(), "D{PgDn}{Enter}{Esc}");
  EXPECT_EQ(out.key, cb.key_exit);
  EXPECT_EQ(cb.accounting_date, "910201");
  // February is the second period of the second year: 12 + 2 = 14.
  EXPECT_EQ(cb.fiscal_period, 14);
  EXPECT_EQ(at(2, 58, 21), "    February 1, 1991 ");
  EXPECT_NE(st.row(24).find("(M)aster menu."), std::string::npos);
  EXPECT_EQ(st.row(24).find("What is the accounting date?"), std::string::npos);
}

// With no fiscal years no date passes; Esc in the calendar keeps the date and its period.
TEST_F(ProgramMenu, EscAtTheDateKeepsTheAccountingDateAndPeriod) {
  cb.fiscal_year_records = {std::string(73, ' '), std::string(73, ' '), std::string(73, ' ')};
  cb.fiscal_period = 13;
  cb.last_date_period = 13;
  ProgramMenuOut out = run(three(), "D{PgDn}{Enter}{Space}{Esc}{Esc}");
  EXPECT_EQ(out.key, cb.key_exit);
  EXPECT_EQ(cb.accounting_date, "910115");
  EXPECT_EQ(cb.fiscal_period, 13);
  EXPECT_EQ(st.row(24).find("What is the accounting date?"), std::string::npos);
  EXPECT_NE(st.row(24).find("(M)aster menu."), std::string::npos);
}

TEST_F(ProgramMenu, DateIsNotWrittenIntoAFramedRowTwo) {
  cb.company_name = "ACME Ltd";
  st.screen_mem.locate(2, 3);
  // Character 186 is the vertical frame line; with it in row 2 the date still changes in the block
  // but is not printed.
  st.screen_mem.print("ACME Ltd  " + std::string(1, static_cast<char>(186)));
  run(three(), "D{PgDn}{Enter}{Esc}");
  EXPECT_EQ(cb.accounting_date, "910201");
  EXPECT_EQ(at(2, 58, 20), std::string(20, ' '));
}

TEST_F(ProgramMenu, DivisionWithOneProfitCentreIsTakenWithoutAsking) {
  two_divisions();
  cb.division = "02";
  cb.division_name = "East Branch";
  cb.profit_centre = "21";
  // The name on row 22 ends in column 77, so it starts at 78 minus its length: column 67 for East
  // Branch, 64 for Main Warehouse.
  st.screen_mem.locate(22, 78 - 11);
  st.screen_mem.print("East Branch");
  ProgramMenuOut out = run(three(), "P{Tab}01{Enter}{Esc}");
  EXPECT_EQ(out.key, cb.key_exit);
  EXPECT_EQ(cb.division, "01");
  EXPECT_EQ(cb.division_name, "Main Warehouse");
  EXPECT_FLOAT_EQ(cb.division_tax_rate_1, 0.05f);
  EXPECT_EQ(cb.division_tax_rate_2, 0.0f);  // below 1E-6
  EXPECT_EQ(cb.profit_centre, "10");
  EXPECT_EQ(st.trimmed_row(22), std::string(63, ' ') + "Main Warehouse");
}

TEST_F(ProgramMenu, DivisionWithTwoProfitCentresAsksForOne) {
  two_divisions();
  leave_open(three(), "P{Tab}02{Enter}");
  EXPECT_EQ(at(24, 17, 43), "Which profit center are you working on now?");

  ProgramMenuOut out = run(three(), "P{Tab}02{Enter}{Tab}20{Enter}{Esc}");
  EXPECT_EQ(out.key, cb.key_exit);
  EXPECT_EQ(cb.division, "02");
  EXPECT_EQ(cb.division_name, "East Branch");  // from the division's first entry
  // The chosen centre 20 belongs to the third entry, whose rates are 0, yet the rates of the
  // division's first entry are taken.
  EXPECT_FLOAT_EQ(cb.division_tax_rate_1, 0.0826f);
  EXPECT_FLOAT_EQ(cb.division_tax_rate_2, -0.1234f);
  EXPECT_EQ(cb.profit_centre, "20");
}

TEST_F(ProgramMenu, DivisionDialogAnswersAnUnknownCodeAndEscChangesNothing) {
  two_divisions();
  st.screen_mem.locate(22, 78 - 14);
  st.screen_mem.print("Main Warehouse");
  // 03 is offered 02; Esc at the profit centre keeps the old division and centre both.
  run(three(), "P{Tab}03{Enter}{Enter}{Esc}{Esc}");
  EXPECT_EQ(cb.division, "01");
  EXPECT_EQ(cb.division_name, "Main Warehouse");
  // Division 02's rate of 0.0826 would show here if the division were stored before the profit
  // centre was answered.
  EXPECT_EQ(cb.division_tax_rate_1, 0.0f);
  EXPECT_EQ(cb.profit_centre, "10");
  EXPECT_EQ(st.trimmed_row(22), std::string(63, ' ') + "Main Warehouse");
  EXPECT_EQ(st.keyboard.bells(), 1);

  cb.division = "01";
  cb.division_name = "Main Warehouse";
  run(three(), "P{Tab}02{Esc}{Esc}");
  EXPECT_EQ(cb.division, "01");
  EXPECT_EQ(cb.division_name, "Main Warehouse");
  EXPECT_EQ(cb.profit_centre, "10");
  EXPECT_EQ(cb.accounting_date, "910115");
}

}  // namespace
}  // namespace cvx
