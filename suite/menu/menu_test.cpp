/*
 * Drives run_menu with typed keys on a TestStation and checks the program it chains to, the block
 * it passes on and the text it leaves on the screen. The round trip goes through hand_to, so there
 * the block also passes through the hand-off file; the other menu tests give it to run_program
 * directly. Where a script chooses no program, ScriptExhausted is the expected end: the menu was
 * still waiting for a key, and the screen can then be read.
 */
#include "suite/menu/menu.h"

#include <gtest/gtest.h>

#include <tuple>

#include "lib/frame/frame.h"
#include "lib/frame/handoff.h"
#include "lib/frame/host.h"
#include "formats/sysparam.h"
#include "platform/test_station.h"
#include "suite/corvanex/corvanex.h"

namespace cvx {
namespace {

using Kind = ProgramEnd::Kind;

// The suffix X shows up in the chain targets, as in ZQMTX for ZQMT. The byte set in reserved_7 is
// a marker that must come through the programs unchanged.
ContextBlock menu_block() {
  ContextBlock cb = block_from_settings(Settings::parse("user_level = 9\nprogram_suffix = X\n"));
  cb.reserved_7[3] = 0x99;
  return cb;
}

// Starts a program as its executable would, the block coming through the station's hand-off file.
RunResult hand_to(TestStation& st, const ContextBlock& cb, const std::string& code, ProgramFn fn) {
  // start_program is given no block, so the file has to be written before it runs.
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

  // Goes on with the block the menu handed out, not a new one, so the marker byte is checked over
  // both steps.
  RunResult back = hand_to(st, to.block, "ZQMT", standin_item_maintenance);
  ASSERT_EQ(back.kind, Kind::Chain);
  EXPECT_EQ(back.target, "MENUX");
  EXPECT_EQ(back.block.return_program, "ZQMTX");
  EXPECT_EQ(back.block.reserved_7, menu_block().reserved_7);

  st.type("{Esc}");
  RunResult end = hand_to(st, back.block, "MENU", run_menu);
  EXPECT_EQ(end.kind, Kind::Quit);
}

// The bar starts on A, and the twenty entries stand in two columns of ten: two Downs reach C,
// Right goes from A to K, and Up wraps from A to T. The keys z and F7 leave the bar on A.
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
  // The file looked for carries the suffix, so ZQTX is made missing as ZQTXX, while the message
  // shows the plain code.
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
  // No key is typed, so the run stops at the menu's first read with the screen drawn.
  EXPECT_THROW(run_program(st, cb, "MENU", run_menu), ScriptExhausted);
  EXPECT_EQ(st.trimmed_row(1).substr(0, 11), " Acme Tools");
  EXPECT_NE(st.row(1).find("Stock Management Menu"), std::string::npos);
  EXPECT_EQ(st.row(5).substr(2, 18), "A Item maintenance");
  // 19 characters of text, 20 blanks and the frame fill columns 41 to 80.
  EXPECT_EQ(st.row(14).substr(40, 40), " T Year-end closing" + std::string(20, ' ') + cb.box_vertical);
  // The longest names fit their column.
  EXPECT_EQ(st.row(13).substr(2, 77), "I Product warehouse and pricing labels" + std::string(" S History purge") +
                                          std::string(23, ' '));
  // The 35-character name leaves one blank before the frame in column 80.
  EXPECT_EQ(st.row(6).substr(40, 39), " L Serial inventory requirement report ");
}

// Division 01 has two profit centres and 02 has one, so a change to 02 leaves no centre to choose.
ContextBlock two_division_block() {
  ContextBlock cb = menu_block();
  const std::tuple<const char*, const char*, const char*> divisions[] = {
      {"01", "Head Office", "10"}, {"01", "Head Office", "20"}, {"02", "Northern Branch", "30"}};
  for (const auto& [code, title, centre] : divisions) {
    DivisionRecord d;
    d.division_code = code;
    d.division_title = title;
    d.division_tax_rate = 7.5f;
    d.profit_centre_code = centre;
    // The count is raised before it serves as the index, so from a count of 0 the records go to 1,
    // 2 and 3.
    cb.division_table[static_cast<size_t>(++cb.division_count)] = encode(d);
  }
  cb.division = "01";
  cb.division_name = "Head Office";
  cb.profit_centre = "10";
  return cb;
}

TEST(MenuProgram, TheDivisionKeyChangesTheDivisionForTheProgramsStarted) {
  TestStation st;
  ContextBlock cb = two_division_block();
  st.type("{F6}");
  EXPECT_THROW(run_program(st, cb, "MENU", run_menu), ScriptExhausted);
  EXPECT_NE(st.trimmed_row(2).find("Division 01 Head Office"), std::string::npos) << st.dump();
  EXPECT_NE(st.trimmed_row(19).find("<F6> changes the division."), std::string::npos) << st.dump();
  EXPECT_NE(st.trimmed_row(24).find("Which division are you working on now?"), std::string::npos) << st.dump();

  // A single profit centre is taken without a question; the new division shows on the menu.
  TestStation st2;
  st2.type("{F6}{Tab}02{Enter}");
  ContextBlock cb2 = two_division_block();
  EXPECT_THROW(run_program(st2, cb2, "MENU", run_menu), ScriptExhausted);
  EXPECT_NE(st2.trimmed_row(2).find("Division 02 Northern Branch"), std::string::npos) << st2.dump();
  EXPECT_EQ(st2.trimmed_row(24), "");
  st2.type("{F6}{Tab}02{Enter}A");
  // Starts again from division 01, so the 02 in the result comes from these keys and not from the
  // run before.
  cb2 = two_division_block();
  const RunResult res = run_program(st2, cb2, "MENU", run_menu);
  ASSERT_EQ(res.kind, Kind::Chain);
  EXPECT_EQ(res.target, "ZQMTX");
  EXPECT_EQ(res.block.division, "02");
  EXPECT_EQ(res.block.division_name, "Northern Branch");
  EXPECT_EQ(res.block.profit_centre, "30");
  EXPECT_FLOAT_EQ(res.block.division_tax_rate_2, 7.5f);

  // Esc in the question leaves everything as it was; with one division the key only beeps.
  TestStation st3;
  ContextBlock cb3 = two_division_block();
  st3.type("{F6}{Esc}A");
  EXPECT_EQ(run_program(st3, cb3, "MENU", run_menu).block.division, "01");
  TestStation st4;
  ContextBlock one = menu_block();
  st4.type("{F6}A");
  EXPECT_EQ(run_program(st4, one, "MENU", run_menu).target, "ZQMTX");
  EXPECT_EQ(st4.keyboard.bells(), 1);
  EXPECT_EQ(st4.trimmed_row(19).find("<F6>"), std::string::npos);
}

// Starts from an empty block, so the user level and company name found later come from the
// station's settings by way of the master. The one key typed is the Esc that ends the menu.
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
