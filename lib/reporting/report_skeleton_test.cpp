#include "lib/reporting/report_skeleton.h"

#include <gtest/gtest.h>

#include <sstream>

#include "lib/base/run.h"
#include "lib/printing/printing_test_support.h"
#include "lib/screen/field_editor.h"
#include "platform/test_names.h"
#include "platform/test_station.h"

namespace cvx {
namespace {

// A small report on the skeleton: a prompt without input, a free-text vendor prompt and a yes/no
// prompt that sets the second subtitle; a heading of two lines, numbered detail lines, a total.
class TinyReport : public ReportProgram {
 public:
  explicit TinyReport(Run& r) : ReportProgram(r) {
    access_code = "ZQGA";
    screen_title = "Tiny Report";
    prompt_table = {"Division", "Vendor", "Low stock only"};
    prompt_list = {1, 0, 2, 0, 3};
  }
  int detail_lines = 3;
  std::vector<int> asked;
  std::string vendor = "><";
  int details_printed = 0;
  bool cleaned_up = false;
  bool loaded_before_device = false;

 protected:
  void load() override { loaded_before_device = true; }
  void ask_prompt(int number) override {
    asked.push_back(number);
    if (number == 1) {
      key.clear();
      show_echo("Division '01'.");
    } else if (number == 2) {
      EditFieldIn in;
      in.length = 6;
      in.display_width = 6;
      in.upper_case = -1;
      const EditFieldOut out = EditAnswer(in);
      if (abandoned) return;
      std::string v = out.value;
      vendor = v.find_first_not_of(' ') == std::string::npos ? "><" : v;
    } else {
      const std::string a = EnterOneOf("YN", "N");
      if (abandoned) return;
      subtitle_2 = a == "Y" ? "(Low Stock Level Only)" : "";
    }
  }
  void print_heading_lines() override {
    print_line("HEAD page " + std::to_string(page));
    if (!subtitle_2.empty()) print_title(subtitle_2);
    print_line();
  }
  void print_details() override {
    for (int k = 1; k <= detail_lines; ++k) {
      page_break_if_due();
      if (poll_cancel()) return;
      print_line("LINE " + std::to_string(k));
      ++details_printed;
    }
  }
  void print_totals() override { print_line("TOTAL " + std::to_string(details_printed)); }
  void after_print_job() override { cleaned_up = true; }
};

struct Skeleton : ::testing::Test {
  ContextBlock cb = [] {
    ContextBlock c = printing_test::block();
    c.user_level = "9";
    c.printer_code = 4;
    return c;
  }();
  TestStation st;

  struct Ending {
    ProgramEnd end;
    std::vector<int> asked;
    std::string vendor;
    bool cleaned_up = false;
  };
  Ending run(const std::string& keys, int detail_lines = 3) {
    st.type(keys);
    cvx::Run r(cb, st, "TSRP");
    TinyReport rep(r);
    rep.detail_lines = detail_lines;
    Ending e;
    try {
      rep.run();
    } catch (const ProgramEnd& end) {
      e.end = end;
    }
    e.asked = rep.asked;
    e.vendor = rep.vendor;
    e.cleaned_up = rep.cleaned_up;
    return e;
  }
  std::string printed() { return st.captured_printers.output["LPT1"]; }
  std::string screen_report() { return read_host_file(st.station_file("SCREEN.REP")); }
};

std::vector<std::string> lines_of(const std::string& out) {
  std::vector<std::string> v;
  size_t at = 0;
  for (size_t nl; (nl = out.find("\r\n", at)) != std::string::npos; at = nl + 2) v.push_back(out.substr(at, nl - at));
  if (at < out.size()) v.push_back(out.substr(at));
  return v;
}

struct DriverCase {
  const char* name;
  const char* keys;  // through the three prompts, up to "Are the above correct"
  std::vector<int> asked;
};
void PrintTo(const DriverCase& c, std::ostream* os) { *os << c.name; }

struct DriverKeys : Skeleton, ::testing::WithParamInterface<DriverCase> {};

TEST_P(DriverKeys, MoveBetweenPrompts) {
  const DriverCase& c = GetParam();
  const Ending e = run(std::string(c.keys) + "Y ");
  EXPECT_EQ(e.asked, c.asked);
  EXPECT_EQ(e.end.kind, ProgramEnd::Kind::Chain);
  EXPECT_EQ(e.end.target, "ZQMN.EXE");
  EXPECT_NE(printed().find("LINE 3"), std::string::npos);
}

// Key codes of the test block: Up, Down, Home (first field), End (last field), F1 an exit key
// that moves nowhere.
INSTANTIATE_TEST_SUITE_P(
    Keys, DriverKeys,
    ::testing::Values(
        DriverCase{"EnterThroughAll", "{Enter}{Enter}", {1, 2, 3}},
        DriverCase{"DownPastTheLastAsksAreTheAboveCorrect", "{Down}{Down}", {1, 2, 3}},
        // Prompt 1 takes no input and hands back Enter: Up from 2 comes back to 2.
        DriverCase{"UpToANoInputPromptComesBack", "{Up}{Enter}{Enter}", {1, 2, 1, 2, 3}},
        DriverCase{"UpAtTheThirdGoesToTheSecond", "{Enter}{Up}{Enter}{Enter}", {1, 2, 3, 2, 3}},
        DriverCase{"LastFieldJumpsToTheLast", "{End}{Enter}", {1, 2, 3}},
        DriverCase{"FirstFieldStartsAgain", "{Enter}{Home}{Enter}{Enter}", {1, 2, 3, 1, 2, 3}},
        DriverCase{"OtherKeyAsksTheSamePromptAgain", "{F1}{Enter}{Enter}", {1, 2, 2, 3}}),
    [](const auto& i) { return testing_names::Name(i.index, i.param.name); });

TEST_F(Skeleton, NoAtAreTheAboveCorrectAsksEachPromptFromItsOwnDefault) {
  // First pass: vendor ABC, low stock Y; "N"; second pass: both left at their defaults.
  st.type("ABC{Enter}Y");
  st.type("N");
  st.type("{Enter}{Enter}");
  const Ending e = run("Y ");
  EXPECT_EQ(e.asked, (std::vector<int>{1, 2, 3, 1, 2, 3}));
  EXPECT_EQ(e.vendor, "><");  // Enter on the empty field selects all vendors again
  EXPECT_EQ(printed().find("Low Stock"), std::string::npos);
}

TEST_F(Skeleton, LowStockSubtitleIsAHeadingLineOfItsOwn) {
  run("{Enter}Y" "Y ");
  const std::vector<std::string> lines = lines_of(printed());
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0].substr(lines[0].find("HEAD")), "HEAD page 1");
  // Centred over 132 columns in wide print, spaced out where the printer has no wide string.
  EXPECT_NE(lines[1].find("( L o w   S t o c k   L e v e l   O n l y )"), std::string::npos);
  EXPECT_EQ(lines[3], "LINE 1");
}

TEST_F(Skeleton, EscInAPromptAbandonsToTheMenuEvenForTheScreen) {
  cb.print_to_screen = -1;
  const Ending e = run("{Esc}");
  EXPECT_EQ(e.end.kind, ProgramEnd::Kind::Chain);
  EXPECT_EQ(e.end.target, "ZQMN.EXE");
  EXPECT_EQ(e.asked, (std::vector<int>{1, 2}));
  EXPECT_FALSE(e.cleaned_up);
  EXPECT_EQ(cb.printer_code, 4);
  EXPECT_EQ(cb.return_program, "TSRP.EXE");
  // Opening the printer device at the start wrote nothing and started no job.
  EXPECT_EQ(st.captured_printers.jobs, 0);
  EXPECT_TRUE(st.captured_printers.output.empty());
  EXPECT_NE(st.trimmed_row(24).find("Returning to inventory reports menu. Please wait ..."), std::string::npos);
}

TEST_F(Skeleton, EscWhilePrintingToTheScreenEndsWithTheCancelLineAndTheViewer) {
  // F9 and "O" choose the screen; then "x" is read and dropped at the first line, Esc at the second.
  const Ending e = run("{Enter}{Enter}Y{F9}Ox{Esc}", 5);
  EXPECT_EQ(e.end.target, "ZQRV.EXE");
  EXPECT_TRUE(e.cleaned_up);
  const std::vector<std::string> lines = lines_of(screen_report());
  const std::vector<std::string> want = {"HEAD page 1", "", "LINE 1", std::string(132, '-'), "TOTAL 1",
                                         std::string(51, ' ') + kCancelledLine, "\x1a"};
  EXPECT_EQ(lines, want);
  EXPECT_EQ(cb.printer_code, 4);
}

TEST_F(Skeleton, PageBreakRuleFillsEveryPageToItsLength) {
  // 20 lines a page: a heading is due once more than 11 lines are on the page.
  cb.printer_slots[0].form_length = 20;
  cb.page_length = 20;
  run("{Enter}{Enter}Y ", 25);
  const std::vector<std::string> lines = lines_of(printed());
  ASSERT_EQ(lines.size(), 60u);
  // Each page: the heading's two lines and ten details, then the feed; the last page ends with
  // the dashes and the total, then the feed.
  for (int p = 0; p < 3; ++p) {
    const size_t top = static_cast<size_t>(p * 20);
    EXPECT_EQ(lines[top], "HEAD page " + std::to_string(p + 1)) << p;
    EXPECT_EQ(lines[top + 2], "LINE " + std::to_string(p * 10 + 1)) << p;
  }
  EXPECT_EQ(lines[11], "LINE 10");
  EXPECT_EQ(lines[12], "");
  EXPECT_EQ(lines[46], "LINE 25");
  EXPECT_EQ(lines[47], std::string(132, '-'));
  EXPECT_EQ(lines[48], "TOTAL 25");
  EXPECT_EQ(lines[59], "");
}

TEST_F(Skeleton, CondensedPrintFramesTheJob) {
  cb.print_condensed = -1;
  cb.prn_condensed_on = "<ON>";
  cb.prn_condensed_off = "<OFF>";
  cb.printer_code = 99;  // the user-defined printer keeps the block's own strings
  run("{Enter}{Enter}Y ");
  const std::string out = printed();
  EXPECT_EQ(out.rfind("<ON>HEAD page 1", 0), 0u) << out.substr(0, 40);
  EXPECT_EQ(out.substr(out.size() - 5), "<OFF>");
}

TEST_F(Skeleton, EscAtTheReadyMessageDropsTheSpooledJobAndGoesToMenu) {
  cb.print_spool = 1;
  const Ending e = run("{Enter}{Enter}Y{Esc}");
  EXPECT_EQ(e.end.kind, ProgramEnd::Kind::Chain);
  EXPECT_EQ(e.end.target, "MENU.EXE");
  EXPECT_EQ(cb.printer_code, 4);
  EXPECT_EQ(st.captured_printers.jobs, 0);
  EXPECT_TRUE(st.captured_printers.output.empty());
}

TEST_F(Skeleton, RefusedUserRestartsTheMasterProgram) {
  cb.user_level = "1";
  const Ending e = run("{Enter}");
  EXPECT_EQ(e.end.kind, ProgramEnd::Kind::RestartMaster);
  EXPECT_TRUE(e.asked.empty());
}

struct RoundCase {
  const char* name;
  std::array<bool, 3> set_up;
  const char* date;
  const char* rounded;
};
void PrintTo(const RoundCase& c, std::ostream* os) { *os << c.name; }

struct RoundUp : ::testing::TestWithParam<RoundCase> {};

// A year of twelve month ends; "" when not set up.
std::string fiscal_year(int yy) {
  static const char* const ends[12] = {"0131", "0228", "0331", "0430", "0531", "0630",
                                       "0731", "0831", "0930", "1031", "1130", "1231"};
  std::string rec = "@";
  for (const char* e : ends) rec += std::to_string(yy) + e;
  return rec;
}

TEST_P(RoundUp, EarliestPeriodEndNotBeforeTheDate) {
  const RoundCase& c = GetParam();
  ContextBlock cb;
  for (size_t y = 0; y < 3; ++y) cb.fiscal_year_records[y] = c.set_up[y] ? fiscal_year(90 + static_cast<int>(y)) : "";
  EXPECT_EQ(RoundUpToPeriodEnd(cb, c.date), c.rounded);
}

INSTANTIATE_TEST_SUITE_P(
    Dates, RoundUp,
    ::testing::Values(RoundCase{"FifteenDaysBeforeAPeriodEnd", {true, true, true}, "910316", "910331"},
                      RoundCase{"APeriodEndStays", {true, true, true}, "910331", "910331"},
                      RoundCase{"InTheLastYear", {true, true, true}, "900101", "900131"},
                      RoundCase{"AfterAllYearsGivesTheLatestYearEnd", {true, true, true}, "930105", "921231"},
                      RoundCase{"NextYearNotSetUp", {true, true, false}, "920105", "911231"},
                      RoundCase{"NoYearLeavesTheDate", {false, false, false}, "910316", "910316"}),
    [](const auto& i) { return testing_names::Name(i.index, i.param.name); });

}  // namespace
}  // namespace cvx
