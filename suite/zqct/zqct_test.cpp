/*
 * Runs the stocktaking menu with typed keys and checks where it chains to, or the message it shows
 * for a missing report.
 */
#include "suite/zqct/zqct.h"

#include <gtest/gtest.h>

#include "lib/frame/host.h"
#include "platform/test_station.h"

namespace cvx {
namespace {

// In the last case 9 and x choose nothing, and the 1 after them still starts the variance report.
TEST(StocktakingMenu, StartsItsReportsAndGoesBack) {
  const std::pair<const char*, const char*> cases[] = {
      {"1", "ZQVRX"}, {"2", "ZQWSX"}, {"m", "MENUX"}, {"{Esc}", "MENUX"}, {"9x1", "ZQVRX"},
  };
  for (const auto& [keys, target] : cases) {
    TestStation st;
    ContextBlock cb;
    cb.program_suffix = "X";
    st.type(keys);
    RunResult res = run_program(st, cb, "ZQCT", run_zqct);
    EXPECT_EQ(res.kind, ProgramEnd::Kind::Chain) << keys;
    EXPECT_EQ(res.target, target) << keys;
  }
}

TEST(StocktakingMenu, AReportNotBuiltIsReported) {
  TestStation st;
  // No suffix is set in this block, so the missing file has the plain code.
  st.test_programs.missing.insert("ZQWS");
  ContextBlock cb;
  st.type("2");
  EXPECT_THROW(run_program(st, cb, "ZQCT", run_zqct), ScriptExhausted);
  EXPECT_NE(st.trimmed_row(20).find("Physical stock worksheet (ZQWS) is not installed yet."), std::string::npos)
      << st.dump();
}

}  // namespace
}  // namespace cvx
