/*
 * Lets the operator type or pick a date held as six characters "yymmdd", in which the template's
 * letters stand for places not typed yet. EnterDate runs the key loop over one string; the lookup
 * key or mode -3 turns that string into a CalendarDay, run_calendar moves the day, and the result
 * is written back as digits. A date has to pass the inner check before it is accepted, and only
 * Esc goes round it. That check combines DateFormIsCorrect with FiscalPeriodOfDate and leaves its
 * period in cb.last_date_period. The calendar and the messages save the screen area they cover and
 * put it back.
 */
#include "lib/screen/date_entry.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <initializer_list>

#include "formats/sysparam.h"
#include "lib/common.h"
#include "lib/base/messages.h"
#include "lib/base/run.h"
#include "lib/screen/screen_areas.h"
#include "lib/screen/shell_escape.h"

namespace cvx {

namespace {

// Both the empty value of the field and the filler for single places: a place that still equals
// its template letter counts as not typed.
const std::string kTemplate = "yymmdd";
// Two digits for each month, January first; February stands at 28 and month_length handles the
// leap year.
const std::string kMonthLengths = "312831303130313130313031";
const char* const kMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};
// Each name is padded to nine characters, so that the calendar's title has the same length in
// every month.
const char* const kCalendarMonths[] = {" January ", "February ", "  March  ", "  April  ",
                                       "   May   ", "  June   ", "  July   ", " August  ",
                                       "September", " October ", "November ", "December "};
const std::string kWeekdays = "Sun Mon Tue Wed Thu Fri Sat";

// The calendar window: rows 1 to 21 framed from column 49 to 77; rows 1-22, columns 49-78 saved.
constexpr int kCalTop = 1, kCalLeft = 49, kCalWidth = 29, kCalBottom = 21;
// Six weeks take rows 7, 9, 11, 13, 15 and 17, just above the line on row 18.
constexpr int kCalWeekRow = 7;  // first week row; weeks on every other row

// A key that is empty in the context block is passed over, so it can never match.
bool is_one_of(const std::string& k, std::initializer_list<const std::string*> keys) {
  for (const std::string* key : keys)
    if (!key->empty() && k == *key) return true;
  return false;
}

// The numeric value of two digits of a date: leading blanks skipped, then digits; anything else ends it.
int part_value(const std::string& d, size_t from) {
  // With no digits the value stays 0: month and day of "91mmdd" both give 0, which the range
  // checks then refuse.
  int v = 0;
  // On a text shorter than the part, end falls at or before i and both loops are skipped, so short
  // dates give 0 too.
  size_t i = from, end = std::min(from + 2, d.size());
  while (i < end && d[i] == ' ') ++i;
  for (; i < end && std::isdigit(static_cast<unsigned char>(d[i])); ++i) v = v * 10 + (d[i] - '0');
  return v;
}

// mm must already be 1 to 12, since it indexes the string unchecked. April reads characters 6 and
// 7, "30".
int month_length(int yy, int mm) {
  if (mm == 2 && IsLeapYear(yy)) return 29;
  return (kMonthLengths[static_cast<size_t>(2 * (mm - 1))] - '0') * 10 + (kMonthLengths[static_cast<size_t>(2 * (mm - 1) + 1)] - '0');
}

// Keeps the leading zero that the fixed places of a date need: 7 gives "07".
std::string two_digits(int n) {
  return std::string(1, static_cast<char>('0' + n / 10 % 10)) + static_cast<char>('0' + n % 10);
}

// 0 Sunday .. 6 Saturday (Gregorian).
int weekday(int year, int month, int day) {
  static const int t[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  // January and February count with the year before, so that a leap day comes last in the counted
  // year. 1 March 1991: 1991 + 497 - 19 + 4 + 2 + 1 = 2476, and 2476 % 7 = 5, a Friday.
  if (month < 3) year -= 1;
  return (year + year / 4 - year / 100 + year / 400 + t[month - 1] + day) % 7;
}

// Characters that fall outside the screen are dropped rather than wrapped to the next row.
void put(Screen& s, int row, int col, const std::string& text, int fg, int bg) {
  const uint8_t attr = make_attr(fg, bg);
  for (size_t i = 0; i < text.size(); ++i) {
    const int c = col + static_cast<int>(i);
    if (row >= 1 && row <= kRows && c >= 1 && c <= kCols) s.set_cell(row, c, Cell{static_cast<uint8_t>(text[i]), attr});
  }
}

std::string repeat(const std::string& unit, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += unit;
  return s;
}

std::string centred(const std::string& text, int width) {
  const int len = static_cast<int>(text.size());
  // Halves round to the even number under the default rounding mode: 16 characters in 27 leave
  // 5.5, so the margin is 6. The lower limit of 0 keeps a text wider than the field from giving a
  // negative length; the resize then cuts it.
  const int margin = std::max(static_cast<int>(std::nearbyint((width - len) / 2.0)), 0);
  std::string s = std::string(static_cast<size_t>(margin), ' ') + text;
  s.resize(static_cast<size_t>(width), ' ');
  return s;
}

struct CalendarDay {
  int yy, mm, dd;
};

// Always yields a day the calendar can draw, even when the fallback is no date either: six blanks
// become year 0, month 1, day 1. The day is limited last because its upper limit depends on the
// year and month.
CalendarDay start_day(const std::string& date, const std::string& fallback) {
  const std::string& d = DateFormIsCorrect(date) ? date : fallback;
  CalendarDay c{part_value(d, 0), std::clamp(part_value(d, 2), 1, 12), 1};
  c.dd = std::clamp(part_value(d, 4), 1, month_length(c.yy, c.mm));
  return c;
}

// The pop-up calendar. Returns true when Esc (key_exit) closed it.
bool run_calendar(Run& r, CalendarDay& day) {
  ContextBlock& cb = r.cb;
  Screen& s = r.scr();
  const bool colour = cb.colour_display != 0;
  const int fg = colour ? 4 : 7, bg = colour ? 7 : 0;
  const int pick_fg = colour ? 9 : 0, pick_bg = 7;
  const int inner = kCalWidth - 2;

  std::string saved;
  SaveScreenArea(r, 1, 49, 22, 78, saved);

  put(s, kCalTop, kCalLeft, cb.box_top_left + repeat(cb.box_horizontal, inner) + cb.box_top_right, fg, bg);
  for (int y = kCalTop + 1; y < kCalBottom; ++y) {
    put(s, y, kCalLeft, cb.box_vertical + std::string(static_cast<size_t>(inner), ' ') + cb.box_vertical, fg, bg);
  }
  put(s, kCalBottom, kCalLeft, cb.box_bottom_left + repeat(cb.box_horizontal, inner) + cb.box_bottom_right, fg, bg);
  const std::string title = std::string("Select date ") + char(24) + char(25) + char(26) + " ";
  put(s, 2, kCalLeft + 1, centred(title, inner), cb.colour_bar_fg, cb.colour_bar_bg);
  const std::string line = cb.box3_chars[6] + repeat(cb.box3_chars[1], inner) + cb.box3_chars[4];
  put(s, 3, kCalLeft, line, fg, bg);
  put(s, 5, kCalLeft + 1, kWeekdays, fg, bg);
  put(s, 6, kCalLeft, line, fg, bg);
  put(s, 18, kCalLeft, line, fg, bg);
  put(s, 19, kCalLeft + 1, " Different month <PgUp/Dn>", fg, bg);
  put(s, 20, kCalLeft + 1, "  Press <Enter> to confirm", fg, bg);

  // Repaints the title and all the days from the current value of day, so the key branches below
  // only have to change day.
  auto draw_month = [&] {
    std::string t = std::string(kCalendarMonths[day.mm - 1]) + " 19" + two_digits(day.yy);
    // Nine characters of month and five of year make 14, under the limit of 14.5; with blanks
    // between them they become 27, the full inner width.
    if (static_cast<double>(t.size()) <= kCalWidth / 2.0) {
      std::string spaced;
      for (size_t i = 0; i < t.size(); ++i) {
        spaced.push_back(t[i]);
        if (i + 1 < t.size()) spaced.push_back(' ');
      }
      t = spaced;
    }
    put(s, 4, kCalLeft + 1, centred(t, inner), fg, bg);
    // All six week rows are blanked first, since the month drawn before may have used rows or
    // cells that this one leaves empty.
    for (int w = 0; w < 6; ++w) put(s, kCalWeekRow + 2 * w, kCalLeft + 1, std::string(static_cast<size_t>(inner), ' '), fg, bg);
    const int first = weekday(1900 + day.yy, day.mm, 1);
    const int days = month_length(day.yy, day.mm);
    for (int d = 1; d <= days; ++d) {
      const int cell = first + d - 1;
      // Cells count from the Sunday of the first week. 15 March 1991: first is 5, the cell is 19,
      // so row 7 + 2 * 2 = 11 and column 50 + 4 * 5 = 70.
      const int y = kCalWeekRow + 2 * (cell / 7), x = kCalLeft + 1 + 4 * (cell % 7);
      const std::string text = (d < 10 ? "  " : " ") + std::to_string(d);
      put(s, y, x, text, d == day.dd ? pick_fg : fg, d == day.dd ? pick_bg : bg);
    }
  };

  bool esc = false;
  for (;;) {
    draw_month();
    std::string k = r.kb().read_key();
    // A plain Esc is turned into key_exit, so one comparison serves for both.
    if (k == "\x1b") k = cb.key_exit;
    const int days = month_length(day.yy, day.mm);
    if (k == "\r") break;
    if (is_one_of(k, {&cb.key_exit})) {
      esc = true;
      break;
    }
    if (is_one_of(k, {&cb.key_right})) {
      if (day.dd < days) ++day.dd;
    } else if (is_one_of(k, {&cb.key_left})) {
      if (day.dd > 1) --day.dd;
    } else if (is_one_of(k, {&cb.key_down})) {
      // A step of a week that would leave the month is ignored, not shortened: from the 25th of a
      // month with 31 days Down does nothing, from the 24th it goes to the 31st.
      if (day.dd + 7 <= days) day.dd += 7;
    } else if (is_one_of(k, {&cb.key_up})) {
      if (day.dd - 7 >= 1) day.dd -= 7;
    } else if (is_one_of(k, {&cb.key_page_down})) {
      // The year has two digits only, so paging stops at December 1999, and at January 1900 in the
      // other direction.
      if (!(day.yy == 99 && day.mm == 12)) {
        if (++day.mm > 12) {
          day.mm = 1;
          ++day.yy;
        }
        day.dd = 1;
      }
    } else if (is_one_of(k, {&cb.key_page_up})) {
      if (!(day.yy == 0 && day.mm == 1)) {
        if (--day.mm < 1) {
          day.mm = 12;
          --day.yy;
        }
        // Paging back lands on the last day and paging forward on the first, both of which exist
        // in any month. The length is taken after month and year have changed: back from March
        // 1992 gives the 29th.
        day.dd = month_length(day.yy, day.mm);
      }
    } else if (is_one_of(k, {&cb.key_shell})) {
      ShellToDos(r);
    }
  }
  RestoreScreenArea(r, 1, 49, saved);
  return esc;
}

// Cuts to six characters, drops trailing blanks and fills up from the template: "9103  " becomes
// "9103dd". The cut also keeps the substr position within the template. Blanks between digits
// stay.
std::string normalised(const std::string& date) {
  std::string d = date.substr(0, 6);
  while (!d.empty() && d.back() == ' ') d.pop_back();
  return d + kTemplate.substr(d.size());
}

}  // namespace

// The month is tested before month_length is called, because that function must not see a month
// outside 1 to 12. Blanks within a part are let through, as in "91 3 5"; EnterDate looks for them
// itself.
bool DateFormIsCorrect(const std::string& d) {
  const int yy = part_value(d, 0), mm = part_value(d, 2), dd = part_value(d, 4);
  return yy > 10 && yy < 100 && mm >= 1 && mm <= 12 && dd >= 1 && dd <= month_length(yy, mm);
}

// Finds the earliest period that ends on or after the date, by comparing the texts. Nothing tests
// a lower limit, so a date before the last fiscal year also gives 1 when that year is defined; the
// check in EnterDate deals with that case.
int FiscalPeriodOfDate(const ContextBlock& cb, const std::string& date) {
  int result = 0;
  // Next year first, so that the earliest year's period is the one remembered last.
  for (int index = 5; index >= 3; --index) {
    const FiscalYearRecord year = decode_fiscal_year_record(cb.fiscal_year_records[static_cast<size_t>(index - 3)]);
    if (!year.defined()) continue;
    for (int k = 12; k >= 1; --k)
      if (!(year.period_end_dates[static_cast<size_t>(k - 1)] < date)) result = (index - 3) * 12 + k;
  }
  return result < 1 ? 0 : result;
}

// A text whose month is not 1 to 12 comes back unchanged. The day loses its leading zero: "910305"
// gives "March 5, 1991".
std::string FormatReportDate(const std::string& d) {
  const int mm = part_value(d, 2);
  if (mm < 1 || mm > 12) return d;
  return std::string(kMonthNames[mm - 1]) + " " + std::to_string(part_value(d, 4)) + ", 19" + d.substr(0, 2);
}

EnterDateOut EnterDate(Run& r, const EnterDateIn& in) {
  ContextBlock& cb = r.cb;
  Screen& s = r.scr();
  std::string d = normalised(in.date);
  // Screen offsets of the six places, which step over the two dots: place 3 stands at offset 3,
  // place 5 at offset 6.
  const int place_offset[] = {0, 1, 3, 4, 6, 7};

  auto draw = [&](int fg) {
    s.color_fg(fg);
    s.locate(in.row, in.column);
    s.print(d.substr(0, 2) + "." + d.substr(2, 2) + "." + d.substr(4, 2));
  };
  auto show_place = [&](int p) {
    s.color_fg(cb.colour_input);
    s.locate(in.row, in.column + place_offset[p - 1]);
    s.print(std::string(1, d[static_cast<size_t>(p - 1)]));
  };

  // Sets last_date_period; on a failure beeps and shows why on row 25, the row kept as it was.
  auto check = [&]() -> bool {
    // Set before any test, so the period is stored for a refused date as well.
    cb.last_date_period = static_cast<int16_t>(FiscalPeriodOfDate(cb, d));
    if (in.mode == -2 && (d == kTemplate || d == "000000")) return true;
    const bool form = DateFormIsCorrect(d);
    bool period = true;
    if (in.mode != 0 && in.mode != -2) {
      const FiscalYearRecord last = decode_fiscal_year_record(cb.fiscal_year_records[0]);
      // Period 1 also covers everything earlier, so year and month must match the end of the first
      // period. With that end at 900131, "891231" is refused and "900105" passes.
      period = !(cb.last_date_period == 0 ||
                 (cb.last_date_period == 1 && d.substr(0, 4) != last.period_end_dates[0].substr(0, 4)));
    }
    if (form && period) return true;
    // The message moves the cursor and may change the colour; both are put back so that typing
    // goes on where it stopped.
    const int row = s.cursor_row(), col = s.cursor_col();
    const int fg = s.fg();
    std::string row25;
    SaveScreenArea(r, 25, 1, 25, 80, row25);
    r.kb().bell();
    ShowMessageAndWait(r, form ? "Date is outside the three fiscal periods." : "Date is not correct.", 25,
                       cb.colour_message);
    RestoreScreenArea(r, 25, 1, row25);
    s.color_fg(fg);
    s.locate(row, col);
    return false;
  };

  EnterDateOut out;
  // Esc ends the entry whatever the exit-keys setting: the date as at the call, unchecked, so that a
  // date that cannot pass the check (no fiscal years set up) can always be left.
  auto escape = [&] {
    d = normalised(in.date);
    out.exit_key = cb.key_exit;
  };
  // The day chosen in the calendar; false when Esc closed it.
  auto calendar = [&]() -> bool {
    CalendarDay day = start_day(d == kTemplate ? cb.accounting_date : d, cb.accounting_date);
    if (run_calendar(r, day)) {
      escape();
      return false;
    }
    d = two_digits(day.yy) + two_digits(day.mm) + two_digits(day.dd);
    draw(cb.colour_input);
    return true;
  };

  // The loop ends when calendar returns false for Esc or when check accepts the day. After a
  // refusal d still holds the refused day, and the calendar opens there if its form is correct.
  if (in.mode == -3) {
    // The entry is the calendar: a date that fails the check opens it again.
    while (calendar() && !check()) {
    }
  } else {
    draw(cb.colour_input);
    // An empty field starts on the first place, a date on the last one.
    int p = d == kTemplate ? 1 : 6;
    s.show_cursor(true);
    for (;;) {
      s.locate(in.row, in.column + place_offset[p - 1]);
      std::string k = r.kb().read_key();
      if (k == "\x1b") k = cb.key_exit;
      if (is_one_of(k, {&cb.key_exit})) {
        escape();
        break;
      }
      // Only blanks make a date incomplete here; template letters still in it are left for check
      // to refuse.
      const bool complete = d.find(' ') == std::string::npos || in.mode == -2;
      if (k == "\r") {
        if (complete && check()) break;
        continue;
      }
      if (is_one_of(k, {&cb.key_up, &cb.key_down, &cb.key_page_up, &cb.key_page_down, &cb.key_first_field,
                        &cb.key_extra_1, &cb.key_extra_2, &cb.key_scroll_back, &cb.key_scroll_forward,
                        &cb.key_ignored, &cb.key_extra_3, &cb.key_extra_4})) {
        // Without exit keys these keys are swallowed; with them the date must pass the check
        // before the key may end the entry.
        if (in.exit_keys == 0) continue;
        if (complete && check()) {
          out.exit_key = k;
          break;
        }
        continue;
      }
      if (is_one_of(k, {&cb.key_lookup})) {
        // The template is no date to check: the calendar opens at accounting_date.
        if (d != kTemplate && (!complete || !check())) continue;
        // Esc in the calendar has already set the date and the exit key, so the loop just ends. A
        // chosen day that passes the check ends the entry with an empty exit key.
        if (!calendar()) break;
        p = 6;
        if (check()) break;
        continue;
      }
      if (is_one_of(k, {&cb.key_right})) {
        int typed = 0;
        while (typed < 6 && d[static_cast<size_t>(typed)] != kTemplate[static_cast<size_t>(typed)]) ++typed;
        // The cursor goes no further than the first place not typed: with "9103dd" four places are
        // typed and place 5 is the limit.
        if (p < std::min(6, typed + 1)) ++p;
        continue;
      }
      if (is_one_of(k, {&cb.key_left})) {
        if (p > 1) --p;
        continue;
      }
      if (k == "\t") {
        d = kTemplate;
        draw(cb.colour_input);
        p = 1;
        continue;
      }
      if (k == "\b") {
        // Steps back first and then clears, so on the sixth place it is the fifth that is cleared
        // and the sixth keeps its digit.
        if (p > 1) {
          --p;
          d[static_cast<size_t>(p - 1)] = kTemplate[static_cast<size_t>(p - 1)];
          show_place(p);
        }
        continue;
      }
      if (k.size() == 1 && std::isdigit(static_cast<unsigned char>(k[0]))) {
        d[static_cast<size_t>(p - 1)] = k[0];
        show_place(p);
        // The sixth digit checks the date without Enter. After a refusal the cursor stays on that
        // place, so another digit replaces it.
        if (p == 6) {
          if ((d.find(' ') == std::string::npos || in.mode == -2) && check()) break;
        } else {
          ++p;
        }
        continue;
      }
      if (is_one_of(k, {&cb.key_shell})) ShellToDos(r);
    }
  }

  draw(cb.colour_text);
  s.show_cursor(false);
  out.date = d;
  return out;
}

}  // namespace cvx
