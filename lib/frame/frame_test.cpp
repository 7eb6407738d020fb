#include "lib/frame/frame.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>

#include "lib/base/errors.h"
#include "lib/frame/handoff.h"
#include "lib/frame/host.h"
#include "platform/test_station.h"

namespace cvx {
namespace {

using Kind = ProgramEnd::Kind;

// A block with recognisable values in its reserved areas, so that bytes lost or changed on the way
// through a handoff show up. The suffix "X" appears in the chain targets, as in "MENUX", and the
// wait time of 0 lets the test see the handler set it.
ContextBlock chain_block() {
  ContextBlock cb;
  cb.program_suffix = "X";
  cb.user_level = "9";
  cb.printer_code = 3;
  cb.file_wait_seconds = 0;
  cb.return_program = "MENUX";
  for (size_t i = 0; i < cb.reserved_4.size(); ++i) cb.reserved_4[i] = static_cast<uint8_t>(0x80 + i);
  cb.reserved_9[100] = 0x42;
  cb.reserved_2 = "suite";
  return cb;
}

// Stand-ins registered under codes of their own; each runs as the program whose rules it shows.
int16_t g_printer_code_in_report = 0;
std::string g_return_program_seen;

// A report program: negative printer code while it runs, meets a file in use once, leaves for the
// viewer stand-in.
void standin_report(ContextBlock& cb, Station& st) {
  Run r(cb, st, "ZQRE");
  // No access check and no work tag; the printer code is made negative and the reading message
  // shown.
  program_start(r, {"", false, true, true});
  g_printer_code_in_report = cb.printer_code;
  bool held = true;
  // The exchange returns true once and false after that: the first try reports error 70, the
  // second succeeds.
  with_retry(r, [&] { return std::exchange(held, false) ? err::kPermissionDenied : 0; });
  leave_to_program(r, "TSVW", "Loading screen report program");
}
CVX_PROGRAM("TSRE", standin_report);

// The viewer stand-in: goes on to the reports-menu stand-in.
void standin_viewer(ContextBlock& cb, Station& st) {
  // ZQRV leaves by chain_to alone, which does not touch return_program, so the value seen here is
  // the one the report stored.
  Run r(cb, st, "ZQRV");
  g_return_program_seen = cb.return_program;
  chain_to(r, "TSMN");
}
CVX_PROGRAM("TSVW", standin_viewer);

void standin_reports_menu(ContextBlock& cb, Station& st) {
  Run r(cb, st, "ZQMN");
  leave_to_program(r, "TSEND", "Returning to inventory reports menu");
}
CVX_PROGRAM("TSMN", standin_reports_menu);

// Three programs run: the report, the viewer and the menu. printer_code goes from 3 to -3 inside
// the report and is 3 again when handed on. The wait time set by the retry in the first program
// must still be in the block after the third.
TEST(Chain, ReportViewerAndMenuHandTheBlockOn) {
  TestStation st;
  const ContextBlock start = chain_block();
  std::vector<RunResult> runs = run_chain(st, start, "TSRE", 5);
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[0].target, "TSVWX");
  EXPECT_EQ(runs[1].target, "TSMNX");
  EXPECT_EQ(runs[2].target, "TSENDX");  // not registered: the chain stops there
  for (const RunResult& run : runs) EXPECT_EQ(run.kind, Kind::Chain);

  EXPECT_EQ(g_printer_code_in_report, -3);
  EXPECT_EQ(runs[0].block.printer_code, 3);
  EXPECT_EQ(g_return_program_seen, "ZQREX");
  EXPECT_EQ(runs[2].block.return_program, "ZQMN");  // the reports menu stores its code alone
  EXPECT_EQ(runs[2].block.file_wait_seconds, 20);   // the handler's wait time reaches every program after
  EXPECT_EQ(runs[2].block.reserved_4, start.reserved_4);
  EXPECT_EQ(runs[2].block.reserved_9, start.reserved_9);
  EXPECT_EQ(runs[2].block.reserved_2, start.reserved_2);
  // The file on disk must hold the last program's block, byte for byte.
  EXPECT_EQ(read_host_file(st.handoff_path()), encode_handoff(runs[2].block));
}

void standin_bad_chain(ContextBlock& cb, Station& st) {
  cvx::Run r(cb, st, "ZQMT");
  leave_to_program(r, "ZQZZ", "Returning to inventory management menu");
}

TEST(Chain, AMissingProgramIsTheHandlersFatalError) {
  TestStation st;
  // The name includes the suffix: "ZQZZ" and "X".
  st.test_programs.missing.insert("ZQZZX");
  ContextBlock cb = chain_block();
  RunResult res = run_program(st, cb, "ZQMT", standin_bad_chain);
  EXPECT_EQ(res.kind, Kind::Fatal);
  EXPECT_EQ(res.error_code, err::kChainTargetMissing);
  // The line comes from the source location passed through leave_to_program and chain_to, so it
  // cannot be 0.
  EXPECT_GT(res.line, 0);
  EXPECT_NE(st.dump().find("Error code   81 occured at line"), std::string::npos) << st.dump();
}

// The body that must not run when no usable block was handed over; reaching it fails the test.
void standin_never(ContextBlock&, Station&) { ADD_FAILURE() << "ran without a block"; }

// A handoff can fail in four ways here, and all must end alike: the program body is skipped, the
// master program is named as target, and the bad file is gone, so that a later start cannot read
// it again.
TEST(Chain, AHandoffMissingCutShortOrGarbageRestartsTheMaster) {
  const std::string good = encode_handoff(chain_block());
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"missing", std::nullopt},
      {"cut short", good.substr(0, good.size() / 2)},
      {"garbage", std::string(400, '\x7f')},
      {"empty", ""},
  };
  for (const auto& [what, bytes] : cases) {
    // A fresh station for each case keeps files and screen text of the previous one out.
    TestStation st;
    if (bytes) write_host_file(st.handoff_path(), *bytes);
    // Answers the message that comes before the restart.
    st.type(" ");
    RunResult res = start_program(st, "ZQMT", standin_never);
    EXPECT_EQ(res.kind, Kind::RestartMaster) << what;
    EXPECT_EQ(res.target, "CORVANEX") << what;
    EXPECT_FALSE(st.fs().exists(st.handoff_path())) << what;
    EXPECT_EQ(st.trimmed_row(24).find("Restarting the master program. Please wait ..."), 16u) << st.dump();
  }
}

// No key is queued, so the wait throws while the explanation is still on row 12.
TEST(Chain, MessageIsShownBeforeTheRestart) {
  TestStation st;
  write_host_file(st.handoff_path(), "junk");
  EXPECT_THROW(start_program(st, "ZQMT", standin_never), ScriptExhausted);
  EXPECT_NE(st.trimmed_row(12).find("The settings handed to this program are not in a known form."),
            std::string::npos)
      << st.dump();
}

// ---- The leaving rules, program by program ----

RunResult leave_as(const std::string& code, ContextBlock cb, TestStation& st) {
  // Works on its own copy of the block and returns that copy as it stood after the leaving steps.
  // leave_to_program does not return, so the catch is the ordinary way through.
  Run r(cb, st, code);
  RunResult res;
  try {
    leave_to_program(r, "MENU", "Returning to inventory management menu");
  } catch (const ProgramEnd& e) {
    res.kind = e.kind;
    res.target = e.target;
  }
  res.block = cb;
  return res;
}

// All programs start with -4, so a value of 4 shows that the program made it positive, and -4 that
// it left the sign alone. ZQYE keeps the "MENUX" that was in the block; the other codes replace
// it.
TEST(Leaving, ReturnProgramAndPrinterCodeByProgram) {
  struct Case {
    const char* code;
    const char* return_program;
    int16_t printer_code;  // handed on, from -4
  } const cases[] = {
      {"ZQMT", "ZQMTX", -4}, {"ZQMN", "ZQMN", -4},  {"ZQMD", "ZQTLX", -4}, {"ZQYE", "MENUX", -4},
      {"ZQRE", "ZQREX", 4},  {"ZQOV", "ZQOVX", 4},  {"ZQTL", "ZQTLX", 4},  {"ZQLB", "ZQLBX", 4},
      {"ZQWS", "ZQWSX", 4},  {"ZQTX", "ZQTXX", -4},
  };
  for (const Case& c : cases) {
    TestStation st;
    ContextBlock cb = chain_block();
    cb.printer_code = -4;
    RunResult res = leave_as(c.code, cb, st);
    EXPECT_EQ(res.kind, Kind::Chain) << c.code;
    EXPECT_EQ(res.target, "MENUX") << c.code;
    EXPECT_EQ(res.block.return_program, c.return_program) << c.code;
    EXPECT_EQ(res.block.printer_code, c.printer_code) << c.code;
  }
}

// Twelve blanks stand before the text, so its first character is in column 13. The low four bits
// of the attribute are the foreground colour.
TEST(Leaving, MessageCentredOnRow24) {
  TestStation st;
  ContextBlock cb = chain_block();
  cb.colour_foreground = 14;
  leave_as("ZQMT", cb, st);
  const std::string text = "Returning to inventory management menu. Please wait ...";
  EXPECT_EQ(st.trimmed_row(24), std::string(12, ' ') + text);
  EXPECT_EQ(st.screen_mem.cell(24, 13).attr & 0x0F, 14);
  EXPECT_TRUE(st.screen_mem.cursor_visible());
}

// The message passed by leave_as must not appear: row 24 stays blank.
TEST(Leaving, YearEndClosingClearsTheScreenAndBeeps) {
  TestStation st;
  st.screen_mem.print("something");
  leave_as("ZQYE", chain_block(), st);
  EXPECT_EQ(st.trimmed_row(1), "");
  EXPECT_EQ(st.trimmed_row(24), "");
  EXPECT_EQ(st.keyboard.bells(), 1);
}

// The leaving message is on the terminal before the work files go and the next program starts.
TEST(Leaving, MessageReachesTheTerminalBeforeTheFilesAreClosed) {
  TestStation st;
  ContextBlock cb = chain_block();
  cvx::Run r(cb, st, "ZQVW");
  std::string seen;
  try {
    // The callback runs after the message and before the files are closed, so terminal_row shows
    // what had really been sent to the terminal by then.
    leave_to_program(r, "MENU", "Loading Inventory Management Menu. Please wait ...",
                     [&] { seen = st.screen_mem.terminal_row(24); });
  } catch (const ProgramEnd&) {
  }
  EXPECT_NE(seen.find("Loading Inventory Management Menu. Please wait ..."), std::string::npos);
  EXPECT_EQ(seen, st.trimmed_row(24));

  // A chain without a message, a restart and the end of a session show the last screen too.
  TestStation st2;
  cvx::Run r2(cb, st2, "ZQYE");
  st2.screen_mem.print("something");
  // Puts the old text on the terminal first. Row 1 can then become blank there just by the flush
  // inside the chain, not by the clearing in memory.
  st2.screen_mem.flush();
  EXPECT_THROW(leave_to_program(r2, "MENU", ""), ProgramEnd);
  EXPECT_EQ(st2.screen_mem.terminal_row(1), "");
  st2.screen_mem.print("restarting");
  EXPECT_THROW(restart_master(r2), ProgramEnd);
  EXPECT_EQ(st2.screen_mem.terminal_row(1), "restarting");
  // Continues on the same row, since nothing has moved the cursor. The program returns without a
  // ProgramEnd, and its last output must still be flushed.
  run_program(st2, cb, "TSQUIT", [](ContextBlock&, Station& s) { s.screen().print(" and the end"); });
  EXPECT_EQ(st2.screen_mem.terminal_row(1), "restarting and the end");
}

// Covers a message without a stop, with a stop and blank, with a stop alone, and two that already
// hold the wait text, one of them with four dots.
TEST(Leaving, PleaseWaitJoinsEveryMessageForm) {
  const std::pair<const char*, const char*> cases[] = {
      {"Returning to inventory management menu", "Returning to inventory management menu. Please wait ..."},
      {"Returning to inventory management menu. ", "Returning to inventory management menu. Please wait ..."},
      {"Returning to order entry menu.", "Returning to order entry menu. Please wait ..."},
      {"Loading Inventory Management Menu. Please wait ...", "Loading Inventory Management Menu. Please wait ..."},
      {"Returning to Inventory Management Menu. Please wait ....",
       "Returning to Inventory Management Menu. Please wait ...."},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(with_please_wait(in), out);
}

// ---- Start-up ----

TEST(StartUp, ScreenWorkTagAndPrinterCode) {
  TestStation st;
  // 14:07:05.6; the hour and the fraction do not reach the tag.
  st.fake_clock.set(14 * 3600 + 7 * 60 + 5.6);
  ContextBlock cb = chain_block();
  cb.colour_background = 1;
  cb.colour_border = 2;
  cb.colour_text = 15;
  cvx::Run r(cb, st, "ZQLD");
  st.screen_mem.print("old");
  // In order: access code, work tag, negative printer code, reading message.
  program_start(r, {"ZQLD", true, true, true});
  EXPECT_EQ(cb.work_tag, "0705");
  EXPECT_EQ(cb.printer_code, -3);
  EXPECT_EQ(st.trimmed_row(1), "Reading data from files. Please wait ...");
  // On the terminal before the loads begin.
  EXPECT_EQ(st.screen_mem.terminal_row(1), "Reading data from files. Please wait ...");
  EXPECT_EQ(st.screen_mem.border(), 2);
  // The upper bits of the attribute hold the background. Row 2 has no text, so this shows that the
  // clearing itself used the new colour.
  EXPECT_EQ(st.screen_mem.cell(2, 1).attr >> 4, 1);
  EXPECT_EQ(st.screen_mem.fg(), 15);
  EXPECT_FALSE(st.screen_mem.cursor_visible());

  make_printer_code_negative(cb);  // stays negative
  EXPECT_EQ(cb.printer_code, -3);
}

// ZQMT admits levels 5 to 9, so "4" is refused. The queued key answers the refusal message, and
// program_start must then throw instead of returning.
TEST(StartUp, RefusedAccessRestartsTheMasterWithoutTheBlock) {
  TestStation st;
  ContextBlock cb = chain_block();
  cb.user_level = "4";
  cvx::Run r(cb, st, "ZQMT");
  st.type(" ");
  try {
    program_start(r, {"ZQMT", false, false, true});
    ADD_FAILURE() << "went on";
  } catch (const ProgramEnd& e) {
    EXPECT_EQ(e.kind, Kind::RestartMaster);
  }
}

// The code is compared with its case, so "b" gets the same words as "U", and so does an empty
// code. Each of the two special countries changes just some of the words: "B" keeps "center" and
// "C" keeps "inventory".
TEST(Wording, ByCountryCode) {
  struct Case {
    const char* code;
    const char* inventory;
    const char* centre;
    const char* tax;
  } const cases[] = {
      {"U", "inventory", "center", "Sales Tax"},
      {"C", "inventory", "centre", "GST"},
      {"B", "stock", "center", "VAT"},
      {"", "inventory", "center", "Sales Tax"},
      {"b", "inventory", "center", "Sales Tax"},
  };
  for (const Case& c : cases) {
    ContextBlock cb;
    cb.country_code = c.code;
    EXPECT_EQ(inventory_word(cb), c.inventory) << c.code;
    EXPECT_EQ(centre_word(cb), c.centre) << c.code;
    EXPECT_EQ(tax_word(cb), c.tax) << c.code;
  }
  ContextBlock b;
  b.country_code = "B";
  EXPECT_EQ(by_country(b, "u", "c", "b"), "b");
  EXPECT_EQ(inventory_word(b, true), "Stock");
}

TEST(Host, FileNamesOfPrograms) {
  ContextBlock cb;
  cb.program_suffix = "x";
  EXPECT_EQ(program_file_name(cb, "MENU"), "MENUx");
  EXPECT_EQ(program_file_name(cb, "CORVANEX"), "CORVANEX");
  // Turning a file name back into a code ignores case and removes the suffix when it is there.
  // "CORVANEX" also ends in "X" but must keep it, because the master program's name carries no
  // suffix.
  EXPECT_EQ(code_of_program_file("zqlbx", "X"), "ZQLB");
  EXPECT_EQ(code_of_program_file("ZQLB", "X"), "ZQLB");
  EXPECT_EQ(code_of_program_file("CORVANEX", "X"), "CORVANEX");
}

}  // namespace
}  // namespace cvx

namespace cvx {
namespace {

// An unfinished bulk job keeps every program but its own from starting; its own starts as usual.
TEST(BulkJobMarks, OtherProgramsGoBackToTheMenuUntilTheJobIsFinished) {
  struct Mark {
    const char* file;
    const char* owner;
  };
  for (const Mark& m : {Mark{"INRENAME.NEW", "ZQTL"}, Mark{"INCODE.NEW", "ZQTL"}, Mark{"INYEAR.NEW", "ZQYE"},
                        Mark{"INBKET.NEW", "ZQPG"}}) {
    // A new station for each mark, so that exactly one work file exists at a time.
    TestStation st;
    ContextBlock cb = chain_block();
    cb.data_drive = "F";
    cb.data_path = "\\";
    write_host_file(st.data_file(m.file), "x");
    // ZQTX owns none of the jobs and is therefore stopped by all four marks.
    cvx::Run other(cb, st, "ZQTX");
    EXPECT_THROW(refuse_while_bulk_job_unfinished(other), ScriptExhausted);  // the message waits
    EXPECT_NE(st.dump().find(std::string("is unfinished. Run ") + m.owner + " first."), std::string::npos) << st.dump();
    // The first call ended at the wait for a key. With a key queued, the same call gets past the
    // message and chains to the menu.
    st.type(" ");
    try {
      refuse_while_bulk_job_unfinished(other);
      ADD_FAILURE() << m.file << ": ZQTX started";
    } catch (const ProgramEnd& e) {
      EXPECT_EQ(e.kind, Kind::Chain);
      EXPECT_EQ(e.target, "MENUX");
    }
    // The mark is still in place, so returning here shows that the owner is let through and not
    // that the file has gone.
    cvx::Run own(cb, st, m.owner);
    refuse_while_bulk_job_unfinished(own);  // returns
  }
}

}  // namespace
}  // namespace cvx
