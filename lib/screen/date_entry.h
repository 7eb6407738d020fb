// Dates "yymmdd" (the year is 19yy): entry on the screen with a pop-up calendar, the check of form
// and fiscal period, the fiscal period numbers 1 to 36 and the long form of report headings.
#pragma once

#include <string>

namespace cvx {

class Run;
struct ContextBlock;

struct EnterDateIn {
  int row = 0, column = 0;
  int exit_keys = 0;  // non-zero: the navigation keys end the entry
  // 0: form only; -2: form only, an empty or all-zero date passes; -3: no field drawn, the
  // calendar at once; any other value: the date must also lie within the three fiscal years.
  int mode = 0;
  std::string date;
};

struct EnterDateOut {
  std::string exit_key;  // "" or the key that ended the entry
  std::string date;      // six characters; an empty date accepted in mode -2 is "yymmdd"
};

// Also sets cb.last_date_period at every check. Esc (in the field or the calendar) ends the entry
// whatever exit_keys says: the date as at the call, unchecked, and the exit key key_exit.
EnterDateOut EnterDate(Run& r, const EnterDateIn& in);

// Day, month and year in range (years 11 to 99, 29 February in leap years only).
bool DateFormIsCorrect(const std::string& yymmdd);
// 1-12 last, 13-24 current, 25-36 next fiscal year by cb.fiscal_year_records; 0 when in none.
int FiscalPeriodOfDate(const ContextBlock& cb, const std::string& yymmdd);

// "October 12, 1991".
std::string FormatReportDate(const std::string& yymmdd);

}  // namespace cvx
