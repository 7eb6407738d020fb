/*
 * Checks the item display's number rule, fiscal period choice, to-date sums and window options by
 * calling the functions directly, without a screen, files or a Run. Three parameterized suites
 * take their rows from tables of case structs; single tests build the inputs that do not fit a
 * table. A row's name goes through testing_names::Name into the test's name and through PrintTo
 * into failure messages. The fiscal tables come from months(), so the expected periods can be
 * worked out by hand.
 */
#include "items/zqvw/item_screen.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "platform/test_names.h"

namespace cvx::zqvw {
namespace {

// The text in shown is the whole field, leading blanks included, so its length has to equal width.
struct NumberCase {
  const char* name;
  double value;
  int width;
  NumberKind kind;
  const char* shown;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// NumberCase; without it a failure would print the struct's raw bytes.
void PrintTo(const NumberCase& c, std::ostream* os) { *os << c.name; }

class DisplayNumberTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(DisplayNumberTest, RightAlignedInItsField) {
  const NumberCase& c = GetParam();
  const std::string out = DisplayNumber(c.value, c.width, c.kind);
  EXPECT_EQ(out, c.shown);
  // A failure here alone means the row's text and the function agree on a length that is not the
  // row's width.
  EXPECT_EQ(out.size(), static_cast<size_t>(c.width));
}

constexpr NumberKind Q = NumberKind::Quantity;
constexpr NumberKind M = NumberKind::Money;

// The mask for 123456.78 needs six places, the point and two decimals, nine characters; cut to 8
// it keeps one decimal and gives 123456.8. For 1234567.25 the cut leaves no decimals, so only the
// whole part shows. 0.1f is not exactly 0.1 once widened to double, but rounding to 4 places
// brings it to 0.10.
INSTANTIATE_TEST_SUITE_P(
    Rule, DisplayNumberTest,
    ::testing::Values(NumberCase{"fraction_gets_two_decimals_at_least", 12.5, 10, Q, "     12.50"},
                      NumberCase{"fraction_keeps_its_four_places", 3.1416, 10, Q, "    3.1416"},
                      NumberCase{"quantity_rounded_to_four_places", 2.00004, 8, Q, "       2"},
                      NumberCase{"below_one", 0.25, 8, Q, "    0.25"},
                      NumberCase{"whole_quantity", 1200, 10, Q, "      1200"},
                      NumberCase{"whole_quantity_below_a_thousand", 900.0f, 10, Q, "       900"},
                      NumberCase{"single_fraction", 0.1f, 8, Q, "    0.10"},
                      NumberCase{"whole_money_shows_two_decimals", 48, 11, M, "      48.00"},
                      NumberCase{"money_rounded_to_two_places", 1.236, 8, M, "    1.24"},
                      NumberCase{"negative_fraction", -12.5, 8, Q, "  -12.50"},
                      NumberCase{"negative_whole_money", -5, 8, M, "   -5.00"},
                      NumberCase{"longer_mask_loses_decimals_first", 123456.78, 8, M, "123456.8"},
                      NumberCase{"point_cut_off_leaves_the_whole_part", 1234567.25, 8, M, " 1234567"},
                      NumberCase{"too_wide_fills_the_field", 123456789, 8, M, "%%%%%%%%"},
                      NumberCase{"too_wide_whole_quantity", 12345678, 5, Q, "%%%%%"},
                      NumberCase{"zero_is_blank", 0, 10, Q, "          "},
                      NumberCase{"money_rounding_to_zero_is_blank", 0.004, 8, M, "        "}),
    [](const ::testing::TestParamInfo<NumberCase>& i) { return testing_names::Name(i.index, i.param.name); });

// Monthly periods ending on the 28th: "yy" + month + "28".
std::array<std::string, 12> months(const std::string& yy, int first_month = 1) {
  std::array<std::string, 12> out;
  for (int k = 0; k < 12; ++k) {
    // With first_month 4, k = 9 gives (3 + 9) % 12 + 1 = 1, January, and the same 12 / 12 carries
    // one into the year.
    const int m = (first_month - 1 + k) % 12 + 1;
    const int y = std::stoi(yy) + (first_month - 1 + k) / 12;
    // The year is not padded, so it must stay within 10 to 99 for the date to have six characters.
    out[static_cast<size_t>(k)] = std::to_string(y) + (m < 10 ? "0" : "") + std::to_string(m) + "28";
  }
  return out;
}

// Entry 0 is the last year, 1 the current and 2 the next, while DisplayPeriod::year_slot counts
// the same years from 1.
FiscalTables calendar_years() {
  FiscalTables t;
  t.period_ends = {months("90"), months("91"), months("92")};
  t.set_up = {true, true, true};
  return t;
}

struct PeriodCase {
  const char* name;
  const char* accounting_date;
  int year_slot;
  int period;
  const char* year_code;
};
void PrintTo(const PeriodCase& c, std::ostream* os) { *os << c.name; }

class DisplayPeriodTest : public ::testing::TestWithParam<PeriodCase> {};

TEST_P(DisplayPeriodTest, YearAndPeriodOfTheAccountingDate) {
  const PeriodCase& c = GetParam();
  const DisplayPeriod d = DisplayPeriodOf(c.accounting_date, calendar_years());
  EXPECT_EQ(d.year_slot, c.year_slot);
  EXPECT_EQ(d.period, c.period);
  EXPECT_EQ(d.year_code, c.year_code);
}

// 911230 lies after the period end 911228 but shares its month, so it stays in period 12; 920105
// is past that month and moves to the next year.
INSTANTIATE_TEST_SUITE_P(
    Dates, DisplayPeriodTest,
    ::testing::Values(PeriodCase{"in_the_current_year", "910315", 2, 3, "91"},
                      PeriodCase{"first_month_of_the_current_year", "910101", 2, 1, "91"},
                      PeriodCase{"last_day_after_the_period_end_same_month", "911230", 2, 12, "91"},
                      PeriodCase{"before_the_current_year", "901115", 1, 11, "90"},
                      PeriodCase{"month_after_the_twelfth_period_end", "920105", 3, 1, "92"}),
    [](const ::testing::TestParamInfo<PeriodCase>& i) { return testing_names::Name(i.index, i.param.name); });

TEST(DisplayPeriod, APeriodIsFoundByItsMonthInAYearThatStartsInApril) {
  FiscalTables t;
  // The current year's ends run from 910428 to 920328, which makes 920228 entry 10, period 11. The
  // set_up flags stay false here: the expected result rests on the period ends alone.
  t.period_ends = {months("90", 4), months("91", 4), months("92", 4)};
  const DisplayPeriod d = DisplayPeriodOf("920215", t);  // year 91/92, its eleventh period
  EXPECT_EQ(d.year_slot, 2);
  EXPECT_EQ(d.period, 11);
  EXPECT_EQ(d.year_code, "92");
}

TEST(DisplayPeriod, EmptyTablesGiveTheTwelfthPeriodAndNoCode) {
  const DisplayPeriod d = DisplayPeriodOf("910315", FiscalTables{});
  EXPECT_EQ(d.period, 12);
  EXPECT_EQ(d.year_code, "");
}

TEST(FiguresToDate, MonthKAndTheSumOfMonthsOneToK) {
  SalesHistoryRecord rec;
  for (int m = 0; m < 12; ++m) {
    // The factors 1, 10, 100 and 1000 keep the four series apart, so a mixed-up field shows in the
    // result; for period 3 the year sum is 1 + 2 + 3 = 6 times the factor.
    rec.units_sold[static_cast<size_t>(m)] = m + 1;
    rec.sales_value[static_cast<size_t>(m)] = 10.0 * (m + 1);
    rec.cost_of_sales[static_cast<size_t>(m)] = 100.0 * (m + 1);
    rec.units_received[static_cast<size_t>(m)] = 1000.0 * (m + 1);
  }
  const ToDate d = FiguresToDate(rec, 3);
  EXPECT_EQ(d.month.units_sold, 3);
  EXPECT_EQ(d.month.units_received, 3000);
  EXPECT_EQ(d.year.units_sold, 6);
  EXPECT_EQ(d.year.sales_value, 60);
  EXPECT_EQ(d.year.cost_of_sales, 600);
  EXPECT_EQ(d.year.units_received, 6000);
}

struct OptionCase {
  const char* name;
  OptionSwitches switches;
  int32_t history_first, serial_first;
  const char* offered;  // the values offered, in order
};
void PrintTo(const OptionCase& c, std::ostream* os) { *os << c.name; }

class OfferedOptionsTest : public ::testing::TestWithParam<OptionCase> {};

TEST_P(OfferedOptionsTest, OfferedWhenTheirConditionHolds) {
  const OptionCase& c = GetParam();
  ItemRecord it;
  it.history_first = c.history_first;
  it.serial_first = c.serial_first;
  const std::array<bool, 7> on = OfferedOptions(c.switches, it);
  std::string offered;
  // The array is indexed by option value, so entry 0 is passed over.
  for (int v = 1; v <= 6; ++v)
    if (on[static_cast<size_t>(v)]) offered += std::to_string(v);
  EXPECT_EQ(offered, c.offered);
}

// Options 3 and 4 need both their switch and a nonzero history_first or serial_first in the item;
// 5 and 6 need more than one division together with central_warehouse_off.
INSTANTIATE_TEST_SUITE_P(
    Conditions, OfferedOptionsTest,
    ::testing::Values(
        // Option 1 alone: the window does not open.
        OptionCase{"nothing_on_one_division", {false, false, false, true, 1}, 5, 5, "1"},
        OptionCase{"all_on", {true, true, true, true, 2}, 5, 5, "123456"},
        OptionCase{"history_on_but_item_without_history", {false, true, false, true, 1}, 0, 0, "1"},
        OptionCase{"grid_on_but_item_without_serials", {false, false, true, true, 1}, 0, 0, "1"},
        OptionCase{"grid_and_serials", {false, false, true, true, 1}, 0, 7, "14"},
        OptionCase{"sales_orders_only", {true, false, false, true, 1}, 0, 0, "12"},
        OptionCase{"divisions_without_central_warehouse", {false, false, false, true, 3}, 0, 0, "156"},
        // Anything but exactly "N" (a blank switch included) counts as a central warehouse.
        OptionCase{"divisions_under_a_central_warehouse", {false, false, false, false, 3}, 0, 0, "1"}),
    [](const ::testing::TestParamInfo<OptionCase>& i) { return testing_names::Name(i.index, i.param.name); });

}  // namespace
}  // namespace cvx::zqvw
