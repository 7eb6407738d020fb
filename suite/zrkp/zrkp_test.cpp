/*
 * Drives run_zrkp through run_program with keys typed in advance, then judges it by the program it
 * chains to and the bytes left in GLSPACCT.RND. The cases cover a file that does not exist yet,
 * one whose ledger bytes must be kept, and leaving without confirming.
 */
#include "suite/zrkp/zrkp.h"

#include <gtest/gtest.h>

#include "formats/codec.h"
#include "formats/glspacct.h"
#include "lib/frame/host.h"
#include "platform/test_station.h"

namespace cvx {
namespace {

ContextBlock ledger_block() {
  ContextBlock cb;
  cb.program_suffix = "X";
  cb.data_drive = "F";
  cb.data_path = "\\";
  cb.return_program = "ZQTXX";
  return cb;
}

// k counts from 1, so record 13 is bytes 204 to 220. A file too short for the whole record gives
// an empty string.
std::string record(const std::string& file, int k) {
  return file.size() >= static_cast<size_t>(k) * 17 ? file.substr((k - 1) * 17, 17) : std::string();
}

TEST(SpecialAccounts, MarkedAsSetUpTheWayStockEntryReadsThem) {
  TestStation st;
  ContextBlock cb = ledger_block();
  st.type("1400{Enter}y ");
  RunResult res = run_program(st, cb, "ZRKP", run_zrkp);
  EXPECT_EQ(res.kind, ProgramEnd::Kind::Chain);
  EXPECT_EQ(res.target, "ZQTXX");

  const std::string file = read_host_file(st.data_file("GLSPACCT.RND"));
  ASSERT_EQ(file.size(), 13u * 17);
  EXPECT_EQ(codec::get_i16(file, 0), 1);
  EXPECT_EQ(record(file, 13).substr(0, 7), "@1400  ");
  EXPECT_TRUE(special_accounts_set_up(false, record(file, 1), record(file, 13)));
}

TEST(SpecialAccounts, TheLedgersOwnBytesStay) {
  TestStation st;
  // The filler is neither zero nor blank, so a stray write, a blanked record or a cut tail all
  // fail the whole-file comparison below.
  std::string file(60 * 17, '\x11');
  codec::put_i16(file, 0, 5);
  write_host_file(st.data_file("GLSPACCT.RND"), file);
  ContextBlock cb = ledger_block();
  st.type("{Bksp}{Bksp}{Bksp}{Bksp}{Bksp}{Bksp}{Bksp}77{Enter}y{Enter}");
  run_program(st, cb, "ZRKP", run_zrkp);

  std::string after = read_host_file(st.data_file("GLSPACCT.RND"));
  ASSERT_EQ(after.size(), file.size());
  EXPECT_EQ(codec::get_i16(after, 0), 5);  // a count the ledger set stays
  EXPECT_EQ(record(after, 13).substr(0, 7), "@77    ");
  std::string expect = file;
  expect.replace(12 * 17, 7, "@77    ");
  EXPECT_EQ(after, expect);
}

TEST(SpecialAccounts, LeavingWithoutAChangeWritesNothing) {
  for (const char* keys : {"{Esc}", "55{Enter}n"}) {
    TestStation st;
    ContextBlock cb = ledger_block();
    // With no return program the run must end in MENUX.
    cb.return_program = "";
    st.type(keys);
    RunResult res = run_program(st, cb, "ZRKP", run_zrkp);
    EXPECT_EQ(res.target, "MENUX") << keys;
    EXPECT_FALSE(st.fs().exists(st.data_file("GLSPACCT.RND"))) << keys;
  }
}

}  // namespace
}  // namespace cvx
