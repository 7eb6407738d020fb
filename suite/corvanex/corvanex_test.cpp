/*
 * Checks the start of a session at two levels: the block built from parsed settings alone, and
 * complete runs on a test station that end in a chain to the menu or in a refusal. The complete
 * runs also cover a leftover handoff file and a system parameter file assembled record by record.
 * Expected values lean on the default accounting date, 950615, wherever a test sets none.
 */
#include "suite/corvanex/corvanex.h"

#include <gtest/gtest.h>

#include "formats/sysparam.h"
#include "lib/frame/handoff.h"
#include "lib/frame/host.h"
#include "platform/keyboard.h"
#include "platform/test_station.h"

namespace cvx {
namespace {

using Kind = ProgramEnd::Kind;

TEST(Corvanex, BuildsTheBlockFromTheSettings) {
  // The text tries the conversions as well as plain copies: a lower-case country letter, a word
  // for a switch, a leap day as the date, and a path that is a single backslash at the end of its
  // line, which must not swallow the next setting.
  Settings s = Settings::parse(
      "user_level = 6\ncompany_name = Demo Company\ncountry_code = b\ndata_drive = F\ndata_path = \\\n"
      "program_suffix = .x\ncolour_text = 10\nprinter_port = COM1\naccounting_date = 960229\n"
      "gl_interface = yes\n");
  ContextBlock cb = block_from_settings(s);
  EXPECT_EQ(cb.user_level, "6");
  EXPECT_EQ(cb.company_name, "Demo Company");
  EXPECT_EQ(cb.country_code, "B");
  EXPECT_EQ(cb.data_drive, "F");
  EXPECT_EQ(cb.data_path, "\\");
  EXPECT_EQ(cb.program_suffix, ".x");
  EXPECT_EQ(cb.colour_text, 10);
  EXPECT_EQ(cb.printer_port, "COM1");
  EXPECT_EQ(cb.accounting_date, "960229");
  EXPECT_EQ(cb.gl_interface, "Y");
  // The labels follow from the accounting date 960229: 95, 96 and 97.
  EXPECT_EQ(cb.sales_year_labels[0].substr(0, 2), "95");
  EXPECT_EQ(cb.sales_year_labels[1].substr(0, 2), "96");
  EXPECT_EQ(cb.sales_year_labels[2].substr(0, 2), "97");
}

TEST(Corvanex, DefaultsAreThoseOfAPcStation) {
  ContextBlock cb = block_from_settings(Settings::parse("user_level = 9"));
  EXPECT_EQ(cb.program_suffix, "");
  EXPECT_EQ(cb.country_code, "U");
  EXPECT_EQ(cb.accounting_date, kDefaultAccountingDate);
  EXPECT_EQ(cb.file_wait_seconds, 20);
  EXPECT_EQ(cb.key_up, key::kUp);
  EXPECT_EQ(cb.key_page_down, key::kPgDn);
  EXPECT_EQ(cb.key_first_field, key::kHome);
  EXPECT_EQ(cb.key_scroll_back, key::f(3));
  EXPECT_EQ(cb.key_scroll_forward, key::f(4));
  EXPECT_EQ(cb.key_exit, "\x1b");
  // Goes through the block's whole key list, so a key added there without an assignment in
  // block_from_settings fails here.
  for (std::string* k : key_fields(cb)) EXPECT_FALSE(k->empty());
  EXPECT_EQ(cb.box_top_left, "\xC9");
  EXPECT_EQ(cb.box_horizontal, "\xCD");
  EXPECT_EQ(cb.box3_chars[1], "\xC4");  // the single line
  EXPECT_EQ(cb.keep_history, "Y");
  EXPECT_EQ(cb.gl_interface, "N");
}

TEST(Corvanex, NoValidUserLevelIsRefused) {
  for (const char* level : {"", "0", "10", "A", " "}) {
    TestStation st;
    // The empty case leaves the setting out altogether, which tests an absent level. The others
    // fail on range, length or kind of character.
    if (*level) st.set_setting("user_level", level);
    // The space answers the message that waits for a key; the run ends in Quit after it.
    st.type(" ");
    ContextBlock cb;
    RunResult res = run_program(st, cb, "CORVANEX", run_corvanex);
    EXPECT_EQ(res.kind, Kind::Quit) << "'" << level << "'";
    EXPECT_NE(st.dump().find("Set user_level (1 to 9)"), std::string::npos) << st.dump();
  }
}

// The leftover file claims level 9 and division 07. The result must show level 3 from the settings
// and the default division 01, and the file must be gone afterwards.
TEST(Corvanex, StartsFreshAndDropsAStaleHandoff) {
  TestStation st;
  st.set_setting("user_level", "3");
  ContextBlock old;
  old.user_level = "9";
  old.division = "07";
  write_handoff_file(st.fs(), st.handoff_path(), old);
  RunResult res = start_program(st, "CORVANEX", run_corvanex);
  EXPECT_EQ(res.kind, Kind::Chain);
  EXPECT_EQ(res.target, "MENU");
  EXPECT_EQ(res.block.user_level, "3");
  EXPECT_EQ(res.block.division, "01");
  EXPECT_FALSE(st.fs().exists(st.handoff_path()));
  EXPECT_NE(st.trimmed_row(24).find("Loading master menu. Please wait ..."), std::string::npos);
}

}  // namespace
}  // namespace cvx

namespace cvx {
namespace {

std::string fiscal_year(int yy) {
  FiscalYearRecord y;
  y.year_defined_marker = "@";
  const char* ends[] = {"0131", "0228", "0331", "0430", "0531", "0630", "0731", "0831", "0930", "1031", "1130", "1231"};
  // Puts the two-digit year in front of month and day, so year 95 with m = 1 gives 950228. The
  // argument has to have two digits for the date to come out six characters long.
  for (int m = 0; m < 12; ++m) y.period_end_dates[m] = std::to_string(yy) + ends[m];
  return encode(y);
}

TEST(Corvanex, TakesDivisionsAndFiscalYearsFromTheSystemParameters) {
  TestStation st;
  st.set_setting("user_level", "9");
  st.set_setting("data_drive", "F");
  st.set_setting("data_path", "\\");
  st.set_setting("division", "02");
  DivisionCountRecord count;
  count.division_record_count = 2;
  SystemSwitchRecord sw;
  sw.central_warehouse_flag = "Y";
  DivisionRecord d1{"01", "Main", 1.5f, 0, "10", ""}, d2{"02", "North", 7.123449f, 2.5f, "20", ""};
  // The file is read by position: the count, the switches, three fiscal years and a blank stretch
  // of 73 characters come before the divisions. Changing the order or the padding would shift the
  // division records.
  std::string file = encode(count) + encode(sw) + fiscal_year(94) + fiscal_year(95) + fiscal_year(96) +
                     std::string(73, ' ') + encode(d1) + encode(d2);
  write_host_file(st.data_file("SYSPARAM.RND"), file);

  ContextBlock cb;
  RunResult res = run_program(st, cb, "CORVANEX", run_corvanex);
  ASSERT_EQ(res.kind, Kind::Chain) << st.dump();
  EXPECT_EQ(cb.division_count, 2);
  EXPECT_EQ(cb.division, "02");
  EXPECT_EQ(cb.division_name, "North");
  // 7.123449 is cut to four places by the rounding, as 71234.49 rounds down to 71234.
  EXPECT_FLOAT_EQ(cb.division_tax_rate_1, 7.1234f);
  // No profit centre is set for the station, so the one in division 02's record is used.
  EXPECT_EQ(cb.profit_centre, "20");
  // The settings leave this switch at its default N; the Y comes from the switch record in the
  // file.
  EXPECT_EQ(cb.central_warehouse, "Y");
  // Periods count on from the first of the three years: 12 for 94, plus 6 for June of 95.
  EXPECT_EQ(cb.fiscal_period, 18);  // June of the current year
  EXPECT_EQ(cb.sales_year_labels[1].substr(0, 2), "95");
}

}  // namespace
}  // namespace cvx
