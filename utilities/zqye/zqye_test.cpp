/*
 * Runs the year-end program from scripted key presses against real files in a test station's data
 * directory, then checks the bytes, file names, screen texts and program end that result. The free
 * functions build file images, and the YearEnd fixture writes them, runs the program and reads
 * back. A test calls write_data first, then adjusts files or the context block, takes a snapshot
 * if nothing may change, and calls run last. The stop test goes further: it cuts the closing off
 * before each of its writes in turn and expects the next start to reach the same files as an
 * undisturbed run.
 */
#include "utilities/zqye/zqye.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <map>

#include "formats/codec.h"
#include "formats/index.h"
#include "formats/inventor.h"
#include "lib/common.h"
#include "lib/frame/host.h"
#include "lib/toolkit_test_support.h"
#include "platform/test_names.h"
#include "platform/test_processes.h"
#include "platform/test_station.h"

namespace cvx {
namespace {

using Kind = ProgramEnd::Kind;

ContextBlock block() {
  ContextBlock cb = testing_support::filled_block();
  cb.program_suffix = "";
  cb.user_level = "9";
  cb.data_drive = "F";
  cb.data_path = "\\";
  cb.company_name = "Demo Company";
  cb.accounting_date = "911231";
  // With "N" the run reaches the closing question; the ledger test sets "Y" on its own copy in the
  // fixture.
  cb.gl_interface = "N";
  // Keeps the held-file test short, since the program waits for a locked file before it asks.
  cb.file_wait_seconds = 1;
  return cb;
}

// Three fiscal-year records with the given twelfth-period years; "" leaves a year not set up.
std::string parameters(const std::array<std::string, 3>& years) {
  // Two blank records come first, so the fiscal years are the third to fifth records of the file.
  std::string out(2 * kSysparamRecordLength, ' ');
  for (const std::string& y : years) {
    std::string fy(kSysparamRecordLength, ' ');
    if (!y.empty()) {
      fy[0] = '@';
      // Byte 0 is the flag, and twelve six-character dates follow from byte 1, so the twelfth
      // starts at 1 + 6 * 11 = 67. All twelve get the same date; for "90" that is "901231".
      for (int p = 0; p < 12; ++p) codec::put_text(fy, 1 + 6 * static_cast<size_t>(p), 6, y + "1231");
    }
    out += fy;
  }
  return out;
}

// The starting values of the four fields the roll changes; the rest of the item record is filled
// in by item_bytes.
struct Item {
  std::string code;
  int16_t y1, y2, y3, reserved;
};

std::string item_bytes(const Item& i) {
  ItemRecord it = new_item_record(i.code, "01", "U", 0);
  it.description = "ITEM " + i.code;
  // BRAVO gets "VBRAVO" here, the same text as its alias key in the index, so both keys lead to
  // one item.
  it.vendor_product_code = "V" + i.code;
  // This quantity and the history and serial numbers below are nonzero so that a roll writing
  // outside its four fields shows up in the byte comparison.
  it.qty_1 = 7;
  it.sales_rec_year1 = i.y1;
  it.sales_rec_year2 = i.y2;
  it.sales_rec_year3 = i.y3;
  it.reserved_count = i.reserved;
  it.history_first = 31;
  it.history_last = 32;
  it.serial_first = 33;
  return encode(it);
}

// Builds an index file image: a header with the entry count, then the entries. Sorting by key lets
// write_data list VBRAVO before CHARLIE and still produce an ordered index.
std::string index_bytes(std::vector<IndexEntry> entries, bool sort = true) {
  if (sort)
    std::sort(entries.begin(), entries.end(), [](const IndexEntry& a, const IndexEntry& b) { return a.key() < b.key(); });
  IndexHeader h;
  h.entry_count = static_cast<int16_t>(entries.size());
  h.reserved = std::string(14, ' ');
  std::string out = encode(h);
  for (const IndexEntry& e : entries) out += encode(e);
  return out;
}

IndexEntry key(const std::string& code, int16_t record) { return {PadRight(code, 12), "01", record}; }

// Builds a sales file of 400-byte records: a blank header whose first two bytes hold the count,
// then that many records of one letter. The letter tells the years apart after the renames; 'b'
// with 3 records is 1600 bytes.
std::string sales_file(char fill, int records) {
  std::string out(400, ' ');
  codec::put_i16(out, 0, static_cast<int16_t>(records));
  for (int k = 0; k < records; ++k) out += std::string(400, fill);
  return out;
}

struct YearEnd : ::testing::Test {
  TestStation st;
  ContextBlock cb = block();

  // Items 2 ALPHA (5, 9, 12), 3 BRAVO with a vendor-code alias, 4 CHARLIE behind a dead entry only,
  // 5 DELTA (0, 0, 7), 6 ECHO whose key still waits in INOVER.
  std::vector<Item> items = {{"ALPHA", 5, 9, 12, 3}, {"BRAVO", 1, 2, 3, 4}, {"CHARLIE", 6, 7, 8, 2},
                             {"DELTA", 0, 0, 7, 0},  {"ECHO", 4, 5, 6, 1}};

  // Rewrites all eight files that snapshot covers, so it also resets a directory that an earlier
  // run has rolled. The journal INYEAR.NEW and pomsystm.rnd are not touched.
  void write_data(bool alias_on = true, bool overflow_key = true) {
    write_host_file(st.data_file("SYSPARAM.RND"), parameters({"90", "91", "92"}));
    InventoryHeader h = new_inventory_header("01", "910101");
    h.item_count = static_cast<int16_t>(items.size());
    h.vendor_code_alias_on = alias_on ? "Y" : "N";
    // The header takes record 1, so items[0] becomes record 2, which is why ALPHA's key below
    // points to 2 and ECHO's to 6.
    std::string inv = encode(h);
    for (const Item& i : items) inv += item_bytes(i);
    write_host_file(st.data_file("INVENTOR.RND"), inv);
    write_host_file(st.data_file("INDEX.RND"),
                    index_bytes({key("ALPHA", 2), key("BRAVO", 3), key("VBRAVO", 3), key("CHARLIE", -4), key("DELTA", 5)}));
    // Without the overflow key the file exists but is empty, and no index entry leads to record 6.
    write_host_file(st.data_file("INOVER.RND"), overflow_key ? index_bytes({key("ECHO", 6)}) : std::string());
    write_host_file(st.data_file("INSALE90.RND"), sales_file('a', 2));
    write_host_file(st.data_file("INSALE91.RND"), sales_file('b', 3));
    write_host_file(st.data_file("INSALE92.RND"), sales_file('c', 1));
    write_host_file(st.data_file("INSORSJN.RND"), std::string(256, 'j'));
  }

  RunResult run(const std::string& keys) {
    st.type(keys);
    return run_program(st, cb, "ZQYE");
  }

  std::string data(const std::string& name) const { return read_host_file(st.data_file(name)); }
  bool exists(const std::string& name) const { return access(st.data_file(name).c_str(), F_OK) == 0; }
  // Records count from 1, so record 2 starts one record length into the file, just after the
  // header.
  std::string item_at(int record) const {
    return data("INVENTOR.RND").substr(static_cast<size_t>(record - 1) * kItemRecordLength, kItemRecordLength);
  }
  // Searches each screen kept in the screen memory, not just the last one, so a message that was
  // later overwritten still counts. The text must lie within a single row.
  bool shown(const std::string& text) const {
    for (const auto& s : st.screen_mem.shown())
      for (int row = 1; row <= 25; ++row)
        if (s.row_text(row).find(text) != std::string::npos) return true;
    return false;
  }

  // Every data file, for "nothing changed".
  std::map<std::string, std::string> snapshot() const {
    // A missing file is stored as "(none)" and an empty one as "", so creating an empty file
    // counts as a change. The journal INYEAR.NEW is not included; tests that care about it check
    // it separately.
    std::map<std::string, std::string> m;
    for (const char* f : {"INVENTOR.RND", "INDEX.RND", "INOVER.RND", "INSALE90.RND", "INSALE91.RND", "INSALE92.RND",
                          "INSORSJN.RND", "SYSPARAM.RND"})
      m[f] = exists(f) ? data(f) : "(none)";
    return m;
  }
};

struct RollCase {
  const char* name;
  bool alias_on;
  bool overflow_key;  // ECHO's key waits in INOVER; without it ECHO has no key and no merge runs
};
void PrintTo(const RollCase& c, std::ostream* os) { *os << c.name; }

struct ItemRoll : YearEnd, ::testing::WithParamInterface<RollCase> {};

// ALPHA shows the move: 5, 9, 12 with reserved 3 becomes 9, 12, 0 with reserved 0. A second roll
// through an alias would turn BRAVO's 1, 2, 3 into 3, 0, 0 instead of 2, 3, 0.
TEST_P(ItemRoll, MovesEachItemsPointersDownOnceAndKeepsEveryOtherByte) {
  write_data(GetParam().alias_on, GetParam().overflow_key);
  const std::string before = data("INVENTOR.RND");
  const RunResult res = run("Y");
  EXPECT_EQ(res.kind, Kind::Chain);
  EXPECT_EQ(res.target, "MENU");

  struct Want {
    int record;
    int16_t y1, y2, y3, reserved;
  };
  // BRAVO's alias entry rolls it no second time, with the switch on or off; CHARLIE's dead entry
  // leaves it as it was; ECHO's key is merged in from the overflow first.
  const Want echo = GetParam().overflow_key ? Want{6, 5, 6, 0, 0} : Want{6, 4, 5, 6, 1};
  const Want wants[] = {{2, 9, 12, 0, 0}, {3, 2, 3, 0, 0}, {4, 6, 7, 8, 2}, {5, 0, 7, 0, 0}, echo};
  for (const Want& w : wants) {
    SCOPED_TRACE(w.record);
    const ItemRecord it = decode_item_record(item_at(w.record));
    EXPECT_EQ(it.sales_rec_year1, w.y1);
    EXPECT_EQ(it.sales_rec_year2, w.y2);
    EXPECT_EQ(it.sales_rec_year3, w.y3);
    EXPECT_EQ(it.reserved_count, w.reserved);
    std::string was = before.substr(static_cast<size_t>(w.record - 1) * kItemRecordLength, kItemRecordLength);
    std::string now = item_at(w.record);
    // Both images get the same filler over eight bytes, the size of the four int16 fields that may
    // change, so a difference in any other byte fails the comparison below.
    for (std::string* s : {&was, &now}) {
      s->replace(162, 2, "..");
      s->replace(223, 6, "......");
    }
    EXPECT_EQ(now, was) << "bytes besides the pointers and the reserved count";
  }
  // Record 1 is the file header, which the roll must leave alone.
  EXPECT_EQ(data("INVENTOR.RND").substr(0, kItemRecordLength), before.substr(0, kItemRecordLength));
}

INSTANTIATE_TEST_SUITE_P(AliasSwitch, ItemRoll,
                         ::testing::Values(RollCase{"AliasOnKeyInOverflow", true, true},
                                           RollCase{"AliasOffDeadEntryInIndex", false, false}),
                         [](const auto& i) { return testing_names::Name(i.index, i.param.name); });

TEST_F(YearEnd, RollsTheSalesFilesDownAYearAndEmptiesTheSortJournal) {
  write_data();
  const std::string current = data("INSALE91.RND"), next = data("INSALE92.RND");
  run("Y");
  EXPECT_EQ(data("INSALE90.RND"), current);
  EXPECT_EQ(data("INSALE91.RND"), next);
  EXPECT_FALSE(exists("INSALE92.RND"));
  EXPECT_TRUE(exists("INSORSJN.RND"));
  EXPECT_EQ(data("INSORSJN.RND"), "");
  // A journal left here would make the next start treat this year end as unfinished.
  EXPECT_FALSE(exists("INYEAR.NEW"));
  EXPECT_TRUE(shown("Closing in progress. Do not disturb."));
  // CHARLIE's dead entry went with the merge.
  EXPECT_TRUE(shown("Processing record # 5  of  5  records."));
  // The count above is of index entries, not items: five in INDEX, less the dead one, plus ECHO's
  // from INOVER gives 5, with BRAVO counted under both its keys.
  EXPECT_TRUE(shown("Returning to Inventory Management Menu. Please wait ...."));
  EXPECT_EQ(st.keyboard.bells(), 2);  // the end of the roll, and the end
}

TEST_F(YearEnd, AMissingYearFileIsMadeEmptyBeforeItIsRolled) {
  write_data();
  ::unlink(st.data_file("INSALE92.RND").c_str());
  ::unlink(st.data_file("INSORSJN.RND").c_str());
  const std::string current = data("INSALE91.RND");
  run("Y");
  EXPECT_EQ(data("INSALE90.RND"), current);
  EXPECT_TRUE(exists("INSALE91.RND"));
  // The next year's file was missing, so it is created empty and renamed to the current year's
  // name; that leaves INSALE91 present with no bytes.
  EXPECT_EQ(data("INSALE91.RND"), "");
  EXPECT_FALSE(exists("INSALE92.RND"));
  EXPECT_TRUE(exists("INSORSJN.RND"));
}

TEST_F(YearEnd, AnswerOtherThanYesChangesNothingButStillClosesUp) {
  write_data();
  const auto before = snapshot();
  const RunResult res = run("N");
  EXPECT_EQ(res.kind, Kind::Chain);
  EXPECT_EQ(res.target, "MENU");
  EXPECT_EQ(snapshot(), before);
  EXPECT_TRUE(shown("Carry out year end closing"));
  EXPECT_TRUE(shown("Performing Closing Functions ... Please Wait."));
  EXPECT_EQ(res.block.return_program, cb.return_program);
}

TEST_F(YearEnd, WithTheLedgerLinkNothingIsChanged) {
  write_data();
  cb.gl_interface = "Y";
  const auto before = snapshot();
  const RunResult res = run("x");
  EXPECT_EQ(res.kind, Kind::Chain);
  EXPECT_EQ(res.target, "MENU");
  // The one key typed was taken by the "Press any key" prompt, so the program neither skipped the
  // prompt nor asked for more.
  EXPECT_EQ(st.keyboard.pending(), 0u);
  EXPECT_EQ(snapshot(), before);
  EXPECT_TRUE(shown("This option will be taken care of through the G/L"));
  EXPECT_TRUE(shown("Press any key to return to menu"));
  EXPECT_TRUE(shown("Performing Closing Functions ... Please Wait."));
}

TEST_F(YearEnd, AnEmptySysparamFallsBackToTheFileInTheDataDirectory) {
  write_data();
  write_host_file(st.data_file("SYSPARAM.RND"), "");
  write_host_file(st.data_file("pomsystm.rnd"), parameters({"90", "91", "92"}));
  const std::string current = data("INSALE91.RND");
  run("Y");
  EXPECT_EQ(data("INSALE90.RND"), current);
  EXPECT_FALSE(exists("INSALE92.RND"));
}

struct RefusalCase {
  const char* name;
  std::array<std::string, 3> years;  // "" not set up; "-" no parameter file at all
  const char* message;
};
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

struct YearCodeRefusal : YearEnd, ::testing::WithParamInterface<RefusalCase> {};

TEST_P(YearCodeRefusal, RefusesBeforeAnythingChanges) {
  write_data();
  const RefusalCase& c = GetParam();
  // For "-" SYSPARAM is emptied and no pomsystm.rnd is written, so both sources of the years are
  // absent.
  write_host_file(st.data_file("SYSPARAM.RND"), c.years[0] == "-" ? std::string() : parameters(c.years));
  const auto before = snapshot();
  // The message waits for its key, then the end.
  const RunResult res = run(" Y");
  EXPECT_EQ(res.kind, Kind::Chain);
  EXPECT_TRUE(shown(c.message)) << st.dump();
  EXPECT_EQ(snapshot(), before);
  EXPECT_FALSE(exists("INYEAR.NEW"));
  EXPECT_FALSE(exists("POMSYSTM.RND"));
}

// "ab" and "AB" must count as one code, and the message quotes the earlier of the two. "9." is
// refused because the code becomes part of a file name.
INSTANTIATE_TEST_SUITE_P(
    Codes, YearCodeRefusal,
    ::testing::Values(RefusalCase{"EqualCodes", {"90", "91", "91"}, "the year code \"91\""},
                      RefusalCase{"EqualButForCase", {"ab", "AB", "92"}, "the year code \"ab\""},
                      RefusalCase{"NextYearNotSetUp", {"90", "91", ""}, "next fiscal year is not set up"},
                      RefusalCase{"CodeNamesNoFile", {"90", "9.", "92"}, "cannot name a data file"},
                      RefusalCase{"NoParameterFile", {"-", "", ""}, "pomsystm.rnd is missing"}),
    [](const auto& i) { return testing_names::Name(i.index, i.param.name); });

// ---- A stop at any write ----

TEST_F(YearEnd, AStopAtAnyWriteIsFinishedOnceByTheNextStart) {
  const int32_t saved_block = zqye::roll_block;
  // With two records to a block the five items span several writes, so some stops fall between
  // blocks, when part of the items is already rolled.
  zqye::roll_block = 2;  // several item blocks
  // The result of a run that nobody stopped, and its writes.
  write_data();
  int writes = 0;
  {
    FaultStation f(st);
    ContextBlock c = block();
    f.type("Y");
    run_program(f, c, "ZQYE");
    // The undisturbed run supplies both the number of stop points and the wanted end state.
    writes = f.fault.writes();
  }
  const auto want = snapshot();
  ASSERT_GT(writes, 6);

  for (int k = 1; k <= writes; ++k) {
    SCOPED_TRACE("stopped before write " + std::to_string(k));
    // Each round must begin from the same unrolled files; the journal is removed separately
    // because write_data does not touch it.
    write_data();
    ::unlink(st.data_file("INYEAR.NEW").c_str());
    // The exit code proves that the run was really cut off at write k and did not finish by
    // itself.
    ASSERT_EQ(RunStoppedBeforeWrite(st, k,
                                    [](FaultStation& f) {
                                      ContextBlock c = block();
                                      f.type("Y");
                                      run_program(f, c, "ZQYE");
                                    }),
              FaultFileSystem::kStopExitCode);
    // The next start: a journal is finished without a question; without one, the year end runs whole.
    TestStation again(st, 0);
    ContextBlock c = block();
    // The answer is needed when the stop came before a journal was left; otherwise the year end is
    // finished without asking and the key goes unused.
    again.type("Y");
    const RunResult res = run_program(again, c, "ZQYE");
    EXPECT_EQ(res.kind, Kind::Chain);
    // An item rolled twice would show here: ALPHA would end at 12, 0, 0 instead of 9, 12, 0.
    EXPECT_EQ(snapshot(), want);
    EXPECT_FALSE(exists("INYEAR.NEW"));
  }
  // The block size is a global shared with the other tests in this process.
  zqye::roll_block = saved_block;
}

TEST_F(YearEnd, AStationHoldingASalesFileMakesTheJobWaitAndAsk) {
  write_data();
  FileHeldElsewhere held(st, "INSALE91.RND");
  ASSERT_TRUE(held.held());
  const auto before = snapshot();
  st.type("Y");
  // After the "Y" no key is left, so the program's question about the held file runs the script
  // dry, and that exception ends the run.
  EXPECT_THROW(run_program(st, cb, "ZQYE"), ScriptExhausted);
  EXPECT_NE(st.row(25).find("File is in use"), std::string::npos) << st.dump();
  // Just the items and the held file are compared: CloseYear merges the overflow before it takes
  // the sales files, so INDEX and INOVER may already differ.
  EXPECT_EQ(snapshot()["INVENTOR.RND"], before.at("INVENTOR.RND"));
  EXPECT_EQ(snapshot()["INSALE91.RND"], before.at("INSALE91.RND"));
}

}  // namespace
}  // namespace cvx
