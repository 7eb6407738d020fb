/*
 * Checks the splitting of report bytes by itself, then runs the viewer on a report written to the
 * station's directory. The position is read from the heading and the rows shown, and the way back
 * from the chain target.
 */
#include "suite/zqrv/zqrv.h"

#include <gtest/gtest.h>

#include "lib/frame/host.h"
#include "platform/test_station.h"

namespace cvx {
namespace {

using Kind = ProgramEnd::Kind;

// The form feed case has a line end just before it, so it yields an empty line; the final line end
// of a report adds none.
TEST(Viewer, SplitsTheReportFile) {
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::string> lines;
  } const cases[] = {
      {"CR LF lines", "one\r\ntwo\r\n", {"one", "two"}},
      {"end marker", "one\r\ntwo\r\n\x1a garbage after", {"one", "two"}},
      {"form feed", "a\r\n\fb\r\n", {"a", "", "b"}},
      {"no last newline", "a\r\nb", {"a", "b"}},
      {"tab", "a\tb", {"a       b"}},
      {"bit 7 bytes stay", "\xC4\xCD\xB3\r\n", {"\xC4\xCD\xB3"}},
      {"empty", "", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(split_report(c.bytes), c.lines) << c.what;
  EXPECT_EQ(split_report(std::string(300, 'w'))[0].size(), 255u);
}

// Lines end in a number at column 201 and beyond, so both edges of the report can be recognised.
// With 60 lines the widest is 205.
std::string numbered_report(int lines) {
  std::string r;
  for (int i = 1; i <= lines; ++i) {
    std::string l = "Line " + std::to_string(i);
    l.resize(200, '.');
    l += "END" + std::to_string(i);
    r += l + "\r\n";
  }
  return r + "\x1a";
}

// The key strings begin with a zero character, so their length of 2 must be given; without it they
// would be empty.
ContextBlock viewer_block() {
  ContextBlock cb;
  cb.program_suffix = "X";
  cb.return_program = "ZQREX";
  cb.key_up = std::string("\0H", 2);
  cb.key_down = std::string("\0P", 2);
  cb.key_left = std::string("\0K", 2);
  cb.key_right = std::string("\0M", 2);
  cb.key_page_up = std::string("\0I", 2);
  cb.key_page_down = std::string("\0Q", 2);
  cb.key_first_field = std::string("\0G", 2);
  cb.key_last_field = std::string("\0O", 2);
  cb.key_exit = "\x1b";
  return cb;
}

TEST(Viewer, ScrollsEveryWayAndReturns) {
  TestStation st;
  // Written in lower case while the viewer asks for SCREEN.REP, so the test also needs the lookup
  // to ignore case.
  write_host_file(st.station_file("screen.rep"), numbered_report(60));
  ContextBlock cb = viewer_block();
  st.type("{PgDn}{Down}");
  EXPECT_THROW(run_program(st, cb, "ZQRV", run_zqrv), ScriptExhausted);
  EXPECT_EQ(st.row(2).substr(0, 8), "Line 24.");
  EXPECT_NE(st.row(1).find("Lines 24-45 of 60"), std::string::npos) << st.dump();

  // The presses ask for more than the 125 columns that 205 less 80 allows, so the view stops at
  // column 126.
  st.type("{End}{Right}{Right}{Right}{Right}{Right}{Right}{Right}{Right}{Right}{Right}{Right}{Right}{Right}"
          "{Right}{Right}{Right}{Right}{Right}{Right}{Right}");
  EXPECT_THROW(run_program(st, cb, "ZQRV", run_zqrv), ScriptExhausted);
  // The right edge stops at the widest line; the last page shows the last line at the bottom.
  EXPECT_EQ(st.trimmed_row(23).substr(st.trimmed_row(23).size() - 5), "END60");
  EXPECT_NE(st.row(1).find("Column 126"), std::string::npos) << st.dump();

  st.type("{PgDn}{Up}{Up}{Home}{Esc}");
  RunResult res = run_program(st, cb, "ZQRV", run_zqrv);
  EXPECT_EQ(res.kind, Kind::Chain);
  EXPECT_EQ(res.target, "ZQREX");
}

// The key typed answers the message. An empty return_program leads to MENU with the suffix added;
// a filled one is used as it stands.
TEST(Viewer, WithoutAReportSaysSoAndReturns) {
  TestStation st;
  ContextBlock cb = viewer_block();
  cb.return_program = "";
  st.type(" ");
  RunResult res = run_program(st, cb, "ZQRV", run_zqrv);
  EXPECT_EQ(res.target, "MENUX");
  cb.return_program = "ZQSQX";
  st.type("{Enter}");
  EXPECT_EQ(run_program(st, cb, "ZQRV", run_zqrv).target, "ZQSQX");
}

}  // namespace
}  // namespace cvx
