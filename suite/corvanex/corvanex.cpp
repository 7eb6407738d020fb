/*
 * Starts a session: it builds a new context block from the station's settings, admits the user by
 * level, completes the block from the system parameter file and chains to the menu. The order
 * matters, because the settings supply the data location, division and accounting date that the
 * parameter file is then looked up with. Values out of range fall back to defaults instead of
 * stopping the start, except for the user level, without which the session ends. Whatever block
 * the caller passes in is overwritten.
 */
#include "suite/corvanex/corvanex.h"

#include <cctype>
#include <cmath>

#include "formats/sysparam.h"
#include "lib/common.h"
#include "lib/screen/date_entry.h"
#include "lib/frame/frame.h"
#include "lib/base/messages.h"
#include "lib/frame/program_registry.h"
#include "lib/base/run.h"
#include "lib/data/sysparam.h"
#include "platform/keyboard.h"

namespace cvx {

CVX_PROGRAM("CORVANEX", run_corvanex);

namespace {


// Reads the value as an int first, so that one outside 16 bits takes the fallback instead of
// wrapping: 40000 would otherwise become -25536.
int16_t setting_i16(const Settings& s, const char* key, int16_t fallback) {
  int v = s.get_int(key, fallback);
  if (v < -32768 || v > 32767) return fallback;
  return static_cast<int16_t>(v);
}

// A one-letter switch: the first character in capitals, or the fallback when unset.
std::string setting_flag(const Settings& s, const char* key, const char* fallback) {
  // The fallback given to `get` covers a missing key, and the test below covers a key with nothing
  // after it. "yes" becomes "Y". The cast to unsigned char is needed because toupper is undefined
  // for negative values.
  std::string v = s.get(key, fallback);
  if (v.empty()) return fallback;
  return std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(v[0]))));
}

// Compares characters rather than a number, so "10" fails on its length and "0" on its range.
bool valid_user_level(const std::string& v) { return v.size() == 1 && v[0] >= '1' && v[0] <= '9'; }

// Two digits of a year, wrapping within the century as the two-digit years do.
std::string yy(int year) {
  // The remainder of a negative number is negative in C++, hence the added 100: the year before 00
  // gives -1, then 99. At the other end 99 + 1 gives 00.
  year = ((year % 100) + 100) % 100;
  return std::string(1, static_cast<char>('0' + year / 10)) + static_cast<char>('0' + year % 10);
}

// Takes YYMMDD. Length and digits are checked before std::stoi, which would throw on other text.
// The day is held to 1 to 31 whatever the month.
bool valid_date(const std::string& d) {
  if (d.size() != 6) return false;
  for (char c : d)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  int mm = std::stoi(d.substr(2, 2)), dd = std::stoi(d.substr(4, 2));
  return mm >= 1 && mm <= 12 && dd >= 1 && dd <= 31;
}

// A division rate as the program menu takes it: four places, plain halves.
float rate4(float x) {
  // Rounds the magnitude and puts the sign back afterwards, so halves move away from zero for
  // negative rates too. 7.123449 becomes 71234.49, plus 0.5 and floored 71234, and so 7.1234.
  // Anything below 0.000001 becomes a plain zero.
  double a = std::fabs(static_cast<double>(x));
  if (a < 1e-6) return 0.0f;
  return static_cast<float>(std::copysign(std::floor(a * 10000 + 0.5) / 10000, x));
}

// The divisions, fiscal years and switches of the system parameter file, the current division's
// entry and the fiscal period of the accounting date. A data directory without the file (not set
// up yet) leaves the block as the settings made it.
void load_system_parameters(Run& r, const Settings& s) {
  ContextBlock& cb = r.cb;
  const std::string host = r.st.host_path(DataFileName(cb, "SYSPARAM"));
  if (host.empty() || !r.st.fs().exists(host)) return;
  LoadSystemParameters(r, 1);
  // The division table counts from 1, which leaves 0 free to mean that no entry matched. The first
  // two characters of an entry are its division code.
  int entry = 0;
  for (int i = 1; i <= cb.division_count && entry == 0; ++i)
    if (cb.division_table[i].compare(0, 2, cb.division) == 0) entry = i;
  // The first division stands in just when the station names none. If a named division is not in
  // the table, the block keeps that code, without a name or rates from the file.
  if (entry == 0 && cb.division_count > 0 && !s.has("division")) entry = 1;
  if (entry > 0) {
    const DivisionRecord d = decode_division_record(cb.division_table[entry]);
    cb.division = d.division_code;
    cb.division_name = d.division_title;
    while (!cb.division_name.empty() && cb.division_name.back() == ' ') cb.division_name.pop_back();
    cb.division_tax_rate_1 = rate4(d.division_rate_a);
    cb.division_tax_rate_2 = rate4(d.division_tax_rate);
    // A profit centre given in the settings takes precedence over the division's own.
    if (cb.profit_centre.empty()) cb.profit_centre = d.profit_centre_code;
  }
  // Runs even when no division matched, and comes after LoadSystemParameters because the fiscal
  // years are read there.
  cb.fiscal_period = static_cast<int16_t>(FiscalPeriodOfDate(cb, cb.accounting_date));
}

}  // namespace

ContextBlock block_from_settings(const Settings& s) {
  ContextBlock cb;
  cb.program_suffix = s.get("program_suffix", "");
  cb.country_code = setting_flag(s, "country_code", "U");
  // Any letter other than B or C counts as U, so later code meets just these three countries.
  if (cb.country_code != "B" && cb.country_code != "C") cb.country_code = "U";
  cb.close_mode = s.get("close_mode", "");
  cb.colour_display = setting_i16(s, "colour_display", 1);

  SetCodePageFrames(cb);

  // The key assignments are fixed here and cannot be changed through the settings.
  cb.key_up = key::kUp;
  cb.key_down = key::kDown;
  cb.key_right = key::kRight;
  cb.key_left = key::kLeft;
  cb.key_page_up = key::kPgUp;
  cb.key_page_down = key::kPgDn;
  cb.key_first_field = key::kHome;
  cb.key_last_field = key::kEnd;
  cb.key_insert = key::kIns;
  cb.key_delete = key::kDel;
  cb.key_extra_1 = key::f(5);
  cb.key_extra_2 = key::f(6);
  cb.key_scroll_back = key::f(3);
  cb.key_scroll_forward = key::f(4);
  cb.key_lookup = key::f(2);
  cb.key_shell = key::f(9);
  cb.key_extra_3 = key::f(7);
  cb.key_extra_4 = key::f(8);
  cb.key_ignored = key::f(1);
  cb.key_exit = key::kEsc;

  cb.printer_code = setting_i16(s, "printer_code", 0);
  cb.printer_port = s.get("printer_port", "LPT1");
  cb.print_condensed = setting_i16(s, "print_condensed", 0);
  cb.print_spool = setting_i16(s, "print_spool", 0);
  cb.print_to_screen = 0;
  cb.page_length = setting_i16(s, "page_length", 66);

  // An invalid level becomes empty, the one value that run_corvanex tests for when it refuses the
  // session.
  std::string level = s.get("user_level", "");
  cb.user_level = valid_user_level(level) ? level : "";

  cb.division = s.get("division", "01");
  cb.profit_centre = s.get("profit_centre", "");
  std::string date = s.get("accounting_date", kDefaultAccountingDate);
  // A date that fails the check is replaced here, since the year labels below convert its first
  // two digits and the fiscal period is worked out from it later.
  cb.accounting_date = valid_date(date) ? date : kDefaultAccountingDate;
  cb.company_name = s.get("company_name", "");
  cb.data_drive = s.get("data_drive", "");
  cb.data_path = s.get("data_path", "");
  cb.gl_interface = setting_flag(s, "gl_interface", "N");
  cb.sales_orders_on = setting_flag(s, "sales_orders_on", "Y");
  cb.central_warehouse = setting_flag(s, "central_warehouse", "N");
  cb.keep_history = setting_flag(s, "keep_history", "Y");

  // Last, current and next year, their codes first.
  const int year = std::stoi(cb.accounting_date.substr(0, 2));
  cb.sales_year_labels = {s.get("sales_year_label_1", yy(year - 1) + " Last Year"),
                          s.get("sales_year_label_2", yy(year) + " This Year"),
                          s.get("sales_year_label_3", yy(year + 1) + " Next Year")};

  cb.file_wait_seconds = setting_i16(s, "file_wait_seconds", 20);
  // Zero is accepted as it stands; a negative wait goes back to 20.
  if (cb.file_wait_seconds < 0) cb.file_wait_seconds = 20;

  // Each colour passes the block's present value as its fallback, so a colour missing from the
  // settings keeps the default of ContextBlock.
  cb.colour_background = setting_i16(s, "colour_background", cb.colour_background);
  cb.colour_border = setting_i16(s, "colour_border", cb.colour_border);
  cb.colour_frame = setting_i16(s, "colour_frame", cb.colour_frame);
  cb.colour_bar_fg = setting_i16(s, "colour_bar_fg", cb.colour_bar_fg);
  cb.colour_bar_bg = setting_i16(s, "colour_bar_bg", cb.colour_bar_bg);
  cb.colour_text = setting_i16(s, "colour_text", cb.colour_text);
  cb.colour_foreground = setting_i16(s, "colour_foreground", cb.colour_foreground);
  cb.colour_input = setting_i16(s, "colour_input", cb.colour_input);
  cb.colour_message = setting_i16(s, "colour_message", cb.colour_message);
  cb.menu_level = 1;
  cb.menu_item = 0;
  return cb;
}

void run_corvanex(ContextBlock& cb, Station& st) {
  // Must come before Run is built and the screen started, since both work from this block.
  cb = block_from_settings(st.settings());
  Run r(cb, st, "CORVANEX");
  start_screen(r, false);
  Screen& s = r.scr();

  if (cb.user_level.empty()) {
    // Nobody is let in on a level the station does not give.
    r.kb().bell();
    s.locate(14, 1);
    s.print(CenteredText(r, "Set user_level (1 to 9) in this station's STATION.INI."));
    ShowMessageAndWait(r, "No user level is set for this station.", 12, cb.colour_message);
    // Ends the program before the system parameters are read or the menu is reached.
    throw ProgramEnd{ProgramEnd::Kind::Quit, "", 0, 0};
  }

  s.locate(10, 1);
  s.print(CenteredText(r, "CORVANEX accounting system"));
  if (!cb.company_name.empty()) {
    s.locate(12, 1);
    s.print(CenteredText(r, cb.company_name));
  }
  // Switches in the parameter file can replace those from the settings, so this has to precede the
  // hand-over to the menu, which carries the block along.
  load_system_parameters(r, st.settings());
  show_leaving_message(r, "Loading master menu");
  chain_to(r, "MENU");
}

}  // namespace cvx
