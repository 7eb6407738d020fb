/*
 * Adds up monthly sales figures kept in one file per fiscal year and derives demand, months of
 * supply, a minimum quantity and ranking keys. EnterPeriod splits a period number into year and
 * month and opens that year's file; the caller then reads the record whose number is held for that
 * year. SumSalesFigures and DemandMinimum both work this way on the one file number kSalesFile,
 * and each closes it when done if it opened anything. Each figure they add is first rounded to
 * five places and passed through PlausibleFigure.
 */
#include "reports/zqre/figures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "formats/insale.h"
#include "lib/base/record_file.h"
#include "lib/base/run.h"
#include "lib/common.h"
#include "reports/zqre/zqre.h"

namespace cvx::zqre {

namespace {

// Year y takes two characters from position 2 * y: "010203" with y 1 gives "02". The padding to 6
// keeps substr within the text when fewer codes are given.
std::string YearCode(const std::string& codes, int y) {
  const std::string c = PadRight(codes, 6).substr(static_cast<size_t>(2 * y), 2);
  return c;
}

// A year's code that can name its file; "00" is a year not set up.
bool UsableYear(const std::string& code) { return code != "00" && IsFileNameCode(code); }

// The years share one file number, so the year before must be closed first.
void OpenSalesFile(Run& r, const std::string& code) {
  r.files().close(kSalesFile);
  r.files().open(kSalesFile, DataFileName(r.cb, "INSALE" + code), kSalesRecordLength, Share::Exclusive);
}

// Period p's year (0, 1, 2) and month; false when its year is not set up. The year's file is
// opened when it is not the one open (open_code).
bool EnterPeriod(Run& r, int p, const std::string& year_codes, std::string& open_code, int* y, int* m) {
  // Period 12 is year 0, month 12, and period 13 is year 1, month 1; the 1 taken off before
  // dividing keeps month 12 in its own year. Outside 1 .. 36 neither y nor m is written.
  if (p < 1 || p > 36) return false;
  *y = (p - 1) / 12;
  *m = p - 12 * *y;
  const std::string code = YearCode(year_codes, *y);
  if (!UsableYear(code)) return false;
  // open_code changes only together with the open file, so callers can tell from an empty one that
  // there is nothing to close.
  if (code != open_code) {
    OpenSalesFile(r, code);
    open_code = code;
  }
  return true;
}

int16_t YearRecord(const ItemRecord& it, int y) {
  return y == 0 ? it.sales_rec_year1 : y == 1 ? it.sales_rec_year2 : it.sales_rec_year3;
}

}  // namespace

// The first test is written with "not" so that it also catches a value that is not a number, for
// which every comparison is false.
double PlausibleFigure(double v) {
  const double a = std::fabs(v);
  if (!(a <= 1e10) || a < static_cast<double>(1e-10f)) return 0;
  return v;
}

SalesSums SumSalesFigures(Run& r, const ItemRecord& item, const std::string& year_codes, PeriodRange range,
                          unsigned held) {
  SalesSums s;
  std::string open_code;
  // Both sides are padded alike, so blanks missing at the end of a code do not make a record look
  // like another item's.
  const std::string own = PadRight(item.product_code, 12) + PadRight(item.division, 2);
  for (int p = std::max(range.first, 1); p <= std::min(range.last, 36); ++p) {
    int y = 0, m = 0;
    if (!EnterPeriod(r, p, year_codes, open_code, &y, &m)) continue;
    const int16_t rec = YearRecord(item, y);
    if (rec <= 0) continue;
    const SalesHistoryRecord h = decode_sales_history_record(r.files().read(kSalesFile, rec));
    if (PadRight(h.product_code, 12) + PadRight(h.division, 2) != own) continue;
    const size_t i = static_cast<size_t>(m - 1);
    const double units = PlausibleFigure(RoundDouble(h.units_sold[i], 5));
    const double sales = PlausibleFigure(RoundDouble(h.sales_value[i], 5));
    const double cost = PlausibleFigure(RoundDouble(h.cost_of_sales[i], 5));
    // An mtd of 0 matches no period, as the loop starts at 1 or later; an mtd outside the range is
    // not reached either.
    if (p == range.mtd) {
      s.mtd_units = units;
      s.mtd_sales = sales;
      s.mtd_cost = cost;
    }
    if (held & kUnits) s.ytd_units += units;
    if (held & kSalesValue) s.ytd_sales += sales;
    if (held & kCost) s.ytd_cost += cost;
    // A month with net returns does not count as the first, though its negative units are in the
    // sum. This is noted whatever held says.
    if (s.first_period == 0 && units > 0) s.first_period = p;
  }
  // Not shared: given back at once, so that postings at other stations do not wait on a report.
  if (!open_code.empty()) r.files().close(kSalesFile);
  return s;
}

// f 15 gives periods 3 .. 14. f 1 gives 1 .. 0, an empty range that leaves all sums at 0.
PeriodRange StockLevelRange(int f) { return {std::max(f - 12, 1), f - 1, 0}; }

// f 15 gives s = 14 / 12 * 12 + 1 = 13, so the range is 13 .. 15.
PeriodRange YearToDate(int f, bool with_mtd) {
  const int s = ((f - 1) / 12) * 12 + 1;
  return {s, f, with_mtd ? f : 0};
}

// f 15 gives 1 .. 3 with month to date 3. For f up to 12 there is no earlier year and *out stays
// unchanged.
bool LastYearRange(int f, PeriodRange* out) {
  const int s = ((f - 1) / 12) * 12 + 1;
  if (s <= 12) return false;
  *out = {s - 12, f - 12, f - 12};
  return true;
}

// The sums must have been taken with kUnits held, or ytd_units is 0 and so is the demand. For f
// 15, first period 5 and 200 units, demand is 200 / 10 = 20; a stock of 50 then lasts 2.5 months.
StockLevel StockLevelOf(const ItemRecord& it, const SalesSums& s, int f) {
  StockLevel out;
  const int months = s.first_period > 0 ? f - s.first_period : 0;
  out.demand = months > 0 ? static_cast<float>(s.ytd_units / months) : 0.0f;
  // Returns before the division by demand below.
  if (out.demand == 0) {
    out.months_of_supply = 99.9f;
    return out;
  }
  const double stock = static_cast<double>(it.qty_2) - it.qty_committed - it.qty_back_ordered + it.qty_1 +
                       it.qty_on_order;
  float m = static_cast<float>(RoundDouble(stock / out.demand, 1));
  if (m > 99.9f) m = 99.9f;
  if (m < 0) m = 0;
  out.months_of_supply = m;
  return out;
}

float DemandMinimum(Run& r, int16_t lead_time_days, int period, const std::array<int16_t, 3>& year_records,
                    const std::string& year_codes) {
  // Period 15 gives last 14, from3 12 and from12 3. Period 1 gives last 0, so the loop does not
  // run and both sums stay 0.
  const int last = period - 1;
  const int from3 = std::max(last - 2, 1);
  const int from12 = std::max(last - 11, 1);
  double sum3 = 0, sum12 = 0;
  std::string open_code;
  SalesHistoryRecord rec;
  bool have_record = false;
  int read_year = -1;
  for (int p = last; p >= from12; --p) {
    int y = 0, m = 0;
    if (!EnterPeriod(r, p, year_codes, open_code, &y, &m)) continue;
    if (y != read_year) {
      // Once per year, neither code nor division compared. A year without a record has no units
      // (not those of the year read before).
      read_year = y;
      have_record = year_records[static_cast<size_t>(y)] > 0;
      if (have_record) rec = decode_sales_history_record(r.files().read(kSalesFile, year_records[static_cast<size_t>(y)]));
    }
    const double units = have_record ? PlausibleFigure(RoundDouble(rec.units_sold[static_cast<size_t>(m - 1)], 5)) : 0;
    sum12 += units;
    if (p >= from3) sum3 += units;
  }
  if (!open_code.empty()) r.files().close(kSalesFile);
  // The larger of the two weighted sums wins. With a lead time of 10 days, 240 units in twelve
  // periods and 50 in the last three, a is 24 and b is 20; with 11 days they are 40.8 and 33.5.
  const bool short_lead = lead_time_days <= 10;
  const float fa = short_lead ? 0.1f : 0.17f;
  const float fb = short_lead ? 0.4f : 0.67f;
  const double a = RoundDouble(sum12 * static_cast<double>(fa), 2);
  const double b = RoundDouble(sum3 * static_cast<double>(fb), 2);
  return RoundSingleTo4(static_cast<float>(a > b ? a : b));
}

bool TakesDemandMinimum(const std::string& company_name) {
  std::string c = company_name;
  while (!c.empty() && c.back() == ' ') c.pop_back();
  return c == "BRAMBLE FASTENER DEPOT LIMITED";
}

// For 12.5 with two places the text is "12.50" behind eight blanks, and the key is
// "KKKKKKKKIH.EJ". Digits are turned round (0 to J, 9 to A) and a blank becomes K, above them all,
// so a number with more digits before the point sorts lower.
std::string DescendingSortKey(double x, int places) {
  const double v = RoundDouble(x, places);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", places, std::fabs(v));
  std::string t = buf;
  // The system's number text: no trailing zeros, no point for a whole number, no leading zero.
  if (t.find('.') != std::string::npos) {
    while (!t.empty() && t.back() == '0') t.pop_back();
    if (!t.empty() && t.back() == '.') t.pop_back();
  }
  if (t.size() > 1 && t[0] == '0') t.erase(0, 1);
  if (t.empty()) t = "0";
  t = (v < 0 ? "-" : " ") + t;
  // The fraction is filled up again to its full places so that the point stands in the same column
  // in every key of the same places; otherwise keys could not be compared character by character.
  const size_t point = t.find('.');
  if (point != std::string::npos)
    t += std::string(static_cast<size_t>(std::max(0, places - static_cast<int>(t.size() - point - 1))), '0');
  else
    t += "." + std::string(static_cast<size_t>(std::max(places, 0)), '0');
  t = RightJustify(t, 13);
  for (char& c : t) {
    if (c == '.') continue;
    if (c == ' ') {
      c = 'K';
      continue;
    }
    const int n = (c >= '0' && c <= '9') ? c - '0' : 0;  // the sign counts 0
    c = "ABCDEFGHIJ"[9 - n];
  }
  return t;
}

// 74 is the character code of J, so J gives 0 and A gives 9. The key "KKKKKKKKIH.EJ" reads as
// 12.50 again.
double SortKeyValue(std::string_view key) {
  std::string t(key);
  for (char& c : t) {
    if (c == 'K')
      c = ' ';
    else if (c != '.')
      c = static_cast<char>('0' + (74 - static_cast<unsigned char>(c)));
  }
  return TextToNumber(t);
}

}  // namespace cvx::zqre
