// ZQRE's sums of the monthly sales figures: an item's units, sales and cost over a range of fiscal
// periods, the stock level report's demand and months of supply, the demand-based minimum of one
// customer, and the descending key that ranks the ABC report.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "formats/inventor.h"

namespace cvx {

class Run;

namespace zqre {

constexpr int kSalesFile = 10;

// Periods 1 .. 36 over the last, current and next fiscal year; mtd 0: no month to date.
struct PeriodRange {
  int first = 0, last = 0, mtd = 0;
};

struct SalesSums {
  double ytd_units = 0, ytd_sales = 0, ytd_cost = 0;
  double mtd_units = 0, mtd_sales = 0, mtd_cost = 0;
  int first_period = 0;  // the first period with units above 0; 0: none
};

// year_codes: the three years' two-character codes ("00": not set up). held: which year-to-date
// sums the report keeps (the SalesFigures bits of zqre.h); the month to date is always taken.
// The file of a year is opened afresh for each item (nothing is cached), not shared; a missing
// one is made empty. A record of another item or division counts nothing.
SalesSums SumSalesFigures(Run& r, const ItemRecord& item, const std::string& year_codes, PeriodRange range,
                          unsigned held);

// The ranges from the fiscal period f: report 4 the twelve periods before f; report 6 and this
// year of 11-13 the fiscal year to date with f as the month to date (report 6: none); last year
// one year earlier, present only when the current year is not the first.
PeriodRange StockLevelRange(int f);
PeriodRange YearToDate(int f, bool with_mtd);
bool LastYearRange(int f, PeriodRange* out);

// Report 4: demand := units / (f - first period), 0 without sales; months of supply from the
// available and on-order stock, 99.9 without demand, clamped to 0 .. 99.9.
struct StockLevel {
  float demand = 0;
  float months_of_supply = 0;
};
StockLevel StockLevelOf(const ItemRecord& item, const SalesSums& s, int f);

// The demand-based minimum over the twelve periods before `period` (and the last three of them),
// by the lead time. A year whose record pointer is 0 contributes nothing.
float DemandMinimum(Run& r, int16_t lead_time_days, int period, const std::array<int16_t, 3>& year_records,
                    const std::string& year_codes);

// The company whose stock level report takes the demand-based minimum.
bool TakesDemandMinimum(const std::string& company_name);

// A 13-character key of "A".."K" and "." that sorts lower for a larger x (x rounded to places), and
// the number back from one (a negative value's key gives its absolute value).
std::string DescendingSortKey(double x, int places);
double SortKeyValue(std::string_view key);

// A figure that is not plausible (absolute value above 1E10 or below the single 1E-10, or not a
// number) counts as 0.
double PlausibleFigure(double v);

}  // namespace zqre
}  // namespace cvx
