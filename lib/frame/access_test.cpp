/*
 * Checks the access decision by table: program code and level go in, the result text, the bell and
 * the state of the screen come out. Text printed beforehand shows whether the check cleared the
 * screen.
 */
#include "lib/frame/access.h"

#include <gtest/gtest.h>

#include "platform/test_names.h"

#include "lib/base/run.h"
#include "platform/test_station.h"

namespace cvx {
namespace {

struct AccessCase {
  std::string code;
  std::string level;
  std::string result;
  bool message;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so a failure
// names the code, level and result.
void PrintTo(const AccessCase& c, std::ostream* os) { *os << testing_names::Name(0, c.code, "level", c.level, "gives", c.result).substr(2); }
class Access : public ::testing::TestWithParam<AccessCase> {};

TEST_P(Access, Decides) {
  const auto& c = GetParam();
  ContextBlock cb;
  cb.user_level = c.level;
  TestStation st;
  cvx::Run r(cb, st, c.code);
  st.screen_mem.locate(3, 1);
  st.screen_mem.print("earlier screen");
  // The key is queued just for the cases with a message; an unexpected message would find no key
  // and throw ScriptExhausted.
  if (c.message) st.type("{Enter}");
  // The filler shows that result is overwritten even when the code is not in the table.
  std::string result = "junk";
  CheckProgramAccess(r, c.code, result);
  EXPECT_EQ(result, c.result);
  EXPECT_EQ(st.keyboard.bells(), c.message ? 1 : 0);
  // A refusal clears the screen for its message; a pass or a silent refusal leaves it.
  EXPECT_EQ(st.trimmed_row(3), c.message ? "" : "earlier screen");
}

// Codes are compared whole and with their case: "ZQCT" does not match the row "ZQCT2", nor "zqmt"
// the row "ZQMT". Both end silently, while an empty or two-character level on a listed program is
// refused with the message.
INSTANTIATE_TEST_SUITE_P(
    Table, Access,
    ::testing::Values(AccessCase{"ZQMT", "5", "98765", false}, AccessCase{"ZQMT", "4", "@@@@", true},
                      AccessCase{"ZQPA", "9", "9876", false}, AccessCase{"ZQLS", "9", "98", false},
                      AccessCase{"ZQCT2", "6", "9876", false}, AccessCase{"ZQGA", "2", "98765432", false},
                      AccessCase{"ZQGC", "5", "@@@@", true}, AccessCase{"ZQTL", "7", "@@@@", true},
                      AccessCase{"ZQRE", "9", "@@@@", false}, AccessCase{"ZQMN", "9", "@@@@", false},
                      AccessCase{"zqmt", "9", "@@@@", false}, AccessCase{"ZQCT", "9", "@@@@", false},
                      AccessCase{"ZQMT", "", "@@@@", true}, AccessCase{"ZQMT", "55", "@@@@", true}),
    [](const auto& i) { return testing_names::Name(i.index, i.param.code, "level", i.param.level, "gives", i.param.result); });

// The codes are repeated here, so a row lost from the table would show as "@@@@".
TEST(AccessTable, LevelNinePassesEveryRow) {
  for (const char* code : {"ZQPA", "ZQYE", "ZQTX", "ZQMT", "ZQLD", "ZQHW", "ZQGA", "ZQGB", "ZQGC", "ZQSN",
                           "ZQVW", "ZQPG", "ZQSQ", "ZQTL", "ZQCT2", "ZQVR", "ZQMD", "ZQTR", "ZQLS"}) {
    ContextBlock cb;
    cb.user_level = "9";
    TestStation st;
    cvx::Run r(cb, st, code);
    std::string result;
    CheckProgramAccess(r, code, result);
    EXPECT_NE(result, "@@@@") << code;
    EXPECT_EQ(result.front(), '9') << code;
  }
}

// No key is queued: the wait throws and leaves the message on the screen to be looked at. Column 6
// is index 5 of the row text.
TEST(AccessTable, RefusalMessageOnRow12InMessageColour) {
  ContextBlock cb;
  cb.user_level = "1";
  cb.colour_message = 12;
  TestStation st;
  cvx::Run r(cb, st, "ZQYE");
  std::string result;
  EXPECT_THROW(CheckProgramAccess(r, "ZQYE", result), ScriptExhausted);
  const std::string msg = "User is not authorized to use this routine.";
  // 43 characters: round((52-43)/2+1) = round(5.5) = 6
  EXPECT_EQ(st.row(12).substr(5, msg.size()), msg);
  EXPECT_EQ(st.screen_mem.cell(12, 6).attr & 0x0f, 12);
}

}  // namespace
}  // namespace cvx
