#include "suite/menu/menu.h"

#include <gtest/gtest.h>

#include "lib/frame.h"
#include "lib/handoff.h"
#include "lib/host.h"
#include "platform/test_station.h"
#include "suite/corvanex/corvanex.h"

namespace cvx {
namespace {

using Kind = ProgramEnd::Kind;

ContextBlock menu_block() {
  ContextBlock cb = block_from_settings(Settings::parse("user_level = 9\nprogram_suffix = X\n"));
  cb.reserved_7[3] = 0x99;
  return cb;
}

// Starts a program as its executable would, the block coming through the station's hand-off file.
RunResult hand_to(TestStation& st, const ContextBlock& cb, const std::string& code, ProgramFn fn) {
  write_handoff_file(st.fs(), st.handoff_path(), cb);
  return start_program(st, code, fn);
}

void standin_item_maintenance(ContextBlock& cb, Station& st) {
  Run r(cb, st, "ZQMT");
  program_start(r, {"ZQMT", false, false, true});
  leave_to_program(r, "MENU", "Returning to inventory management menu");
}

TEST(MenuProgram, ChoosesAProgramAndIsComeBackTo) {
  TestStation st;
  st.type("A");
  RunResult to = hand_to(st, menu_block(), "MENU", run_menu);
  ASSERT_EQ(to.kind, Kind::Chain);
  EXPECT_EQ(to.target, "ZQMTX");
  EXPECT_NE(st.trimmed_row(24).find("Loading Item maintenance. Please wait ..."), std::string::npos);

  RunResult back = hand_to(st, to.block, "ZQMT", standin_item_maintenance);
  ASSERT_EQ(back.kind, Kind::Chain);
  EXPECT_EQ(back.target, "MENUX");
  EXPECT_EQ(back.block.return_program, "ZQMTX");
  EXPECT_EQ(back.block.reserved_7, menu_block().reserved_7);

  st.type("{Esc}");
  RunResult end = hand_to(st, back.block, "MENU", run_menu);
  EXPECT_EQ(end.kind, Kind::Quit);
}

TEST(MenuProgram, KeysChooseByLetterAndBar) {
  const std::pair<const char*, const char*> cases[] = {
      {"a", "ZQMTX"},          {"T", "ZQYEX"},        {"{Down}{Down}{Enter}", "ZQTRX"},
      {"{Right}{Enter}", "ZQLDX"}, {"{Up}{Enter}", "ZQYEX"}, {"{End}{Enter}", "ZQYEX"},
      {"{Down}{Home}{Enter}", "ZQMTX"}, {"z{F7}{Enter}", "ZQMTX"},
  };
  for (const auto& [keys, target] : cases) {
    TestStation st;
    ContextBlock cb = menu_block();
    st.type(keys);
    RunResult res = run_program(st, cb, "MENU", run_menu);
    EXPECT_EQ(res.kind, Kind::Chain) << keys;
    EXPECT_EQ(res.target, target) << keys;
  }
}

TEST(MenuProgram, AProgramNotBuiltIsReportedAndTheMenuStays) {
  TestStation st;
  st.test_programs.missing.insert("ZQTXX");
  ContextBlock cb = menu_block();
  st.type("E");
  EXPECT_THROW(run_program(st, cb, "MENU", run_menu), ScriptExhausted);
  EXPECT_NE(st.trimmed_row(21).find("Stock transaction entry (ZQTX) is not installed yet."), std::string::npos)
      << st.dump();
  EXPECT_EQ(st.keyboard.bells(), 1);

  // The next key clears the message; the menu goes on.
  st.type("B");
  RunResult res = run_program(st, cb, "MENU", run_menu);
  EXPECT_EQ(res.target, "ZQPAX");
}

TEST(MenuProgram, ListsTheTwentyProgramsWithTheCompany) {
  TestStation st;
  ContextBlock cb = menu_block();
  cb.company_name = "Acme Tools";
  cb.country_code = "B";
  EXPECT_THROW(run_program(st, cb, "MENU", run_menu), ScriptExhausted);
  EXPECT_EQ(st.trimmed_row(1).substr(0, 11), " Acme Tools");
  EXPECT_NE(st.row(1).find("Stock Management Menu"), std::string::npos);
  EXPECT_EQ(st.row(5).substr(2, 18), "A Item maintenance");
  EXPECT_EQ(st.row(14).substr(40, 40), "T Year-end closing" + std::string(21, ' ') + cb.box_vertical);
  // The longest names fit their column.
  EXPECT_EQ(st.row(13).substr(2, 76), "I Product warehouse and pricing labels" + std::string("S History purge") +
                                          std::string(23, ' '));
  EXPECT_EQ(st.row(6).substr(40, 37), "L Serial inventory requirement report");
}

TEST(Session, MasterToMenuAndOut) {
  TestStation st;
  st.set_setting("user_level", "5");
  st.set_setting("company_name", "Demo Company");
  st.type("{Esc}");
  std::vector<RunResult> runs = run_chain(st, ContextBlock{}, "CORVANEX", 4);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].kind, Kind::Chain);
  EXPECT_EQ(runs[0].target, "MENU");
  EXPECT_EQ(runs[0].block.user_level, "5");
  EXPECT_EQ(runs[1].program, "MENU");
  EXPECT_EQ(runs[1].kind, Kind::Quit);
  EXPECT_EQ(runs[1].block.company_name, "Demo Company");
}

}  // namespace
}  // namespace cvx
