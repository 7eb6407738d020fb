/*
 * Runs the inventory code change on a test station with real data files and a script of typed
 * keys, then compares the bytes left on disk. write_data lays out one fixed set of files, block
 * supplies the matching context, and run_change types the keys and reports whether the job
 * returned or was still waiting. snapshot joins the data files into one string, so a refusal or a
 * cancel can be checked as no change at all. The last test ends the job before each of its writes
 * in turn and expects the next call to reach the same bytes as an undisturbed run.
 */
#include "utilities/zqtl/code_change.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "formats/codec.h"
#include "formats/index.h"
#include "formats/inventor.h"
#include "formats/sysparam.h"
#include "lib/base/run.h"
#include "lib/common.h"
#include "lib/data/index_file_test_support.h"
#include "lib/data/sysparam_test_support.h"
#include "lib/toolkit_test_support.h"
#include "platform/test_station.h"

namespace cvx {
namespace {

ContextBlock block() {
  ContextBlock cb = testing_support::filled_block();
  cb.data_drive = "F";
  cb.data_path = "\\";
  cb.division = "01";
  cb.file_wait_seconds = 1;
  // The years set here have to agree with INSALE90 to INSALE92 in code_files, because the job
  // builds those file names from the year codes.
  testing_support::set_fiscal_years(cb);
  return cb;
}

std::string code12(const std::string& c) { return PadRight(c, 12); }

using testing_support::write_sysparam;

// The record number is that of the item in INVENTOR, where the header is record 1 and the first
// item record 2. A number below 1 marks an entry that the rebuild leaves out.
IndexEntry entry(const std::string& code, const std::string& division, int record) {
  return testing_support::index_entry(code, division, record);
}
std::string index_bytes(const std::vector<IndexEntry>& entries) { return testing_support::index_file_bytes(entries, std::string(14, ' ')); }
std::string keys_of(const std::string& index) { return testing_support::index_keys(index); }

// A file of the table: the 12-character code fields at their offsets, the count's width.
struct CodeFile {
  std::string name;
  size_t length;
  int count_bytes;
  // Counted from 0 within the record, and the same in every record after the header.
  std::vector<size_t> offsets;
};

// Lengths and offsets are plain numbers, while the job takes its own from the format tables, so a
// field that moves there fails here. IVSPCUST, for example, holds two codes side by side at 19 and
// 31. Divisions 03 and 04 have no stocktaking files in the list, which leaves them for the job to
// make.
const std::vector<CodeFile>& code_files() {
  static const std::vector<CodeFile> files = {
      {"INBKET.RND", 200, 4, {0}},     {"INSALE90.RND", 400, 2, {0}},   {"INSALE91.RND", 400, 2, {0}},
      {"INSALE92.RND", 400, 2, {0}},   {"INSERIAL.RND", 120, 4, {0}},   {"INSTK01.RND", 64, 2, {0}},
      {"INTAGS01.RND", 40, 2, {6}},    {"INSTK02.RND", 64, 2, {0}},     {"INTAGS02.RND", 40, 2, {6}},
      {"IVBODY.RND", 170, 4, {18}},    {"IVSPCUST.RND", 70, 2, {19, 31}}, {"IVSPITEM.RND", 26, 2, {2}},
      {"RBBODY.RND", 137, 2, {13}},    {"BMMASTER.RND", 82, 2, {0, 21}}, {"POBODY.RND", 256, 2, {6}},
  };
  return files;
}

// Every code field gets the same code, so a file with two fields passes only if both are renamed.
// The dots around them show up any write outside the fields.
std::string record_with(const CodeFile& f, const std::string& code) {
  std::string rec(f.length, '.');
  for (size_t off : f.offsets) rec.replace(off, 12, code12(code));
  return rec;
}

// Header (count 2, the rest filler that a 4-byte read of a 2-byte count would take for a huge
// count), a record of the old code, one of another code, and a stale record past the count.
std::string code_file_bytes(const CodeFile& f) {
  std::string head(f.length, '.');
  if (f.count_bytes == 4)
    codec::put_i32(head, 0, 2);
  else
    codec::put_i16(head, 0, 2);
  // Four records with a count of 2: the job may touch records 2 and 3, and the OLD in record 4
  // must survive.
  return head + record_with(f, "OLD") + record_with(f, "OTHER") + record_with(f, "OLD");
}

ItemRecord item(const std::string& code, const std::string& division, const std::string& vendor_code = "") {
  ItemRecord it = new_item_record(code, division, "U", 0);
  it.description = "ITEM " + code + " " + division;
  it.vendor_product_code = vendor_code;
  return it;
}

// OLD held in divisions 01, 02 and 03; X of division 04 has OLD as its vendor code (an alias key);
// a dead entry, a killed one, a repeated key, and PROBE dead in 01 but live in 02.
void write_data(TestStation& st) {
  // Division 02 is listed twice, so the job has to drop the repeat when it collects the codes that
  // name its files.
  write_sysparam(st, {"01", "02", "02", "03", "04"});
  InventoryHeader h = new_inventory_header("01", "910101");
  h.vendor_code_alias_on = "Y";
  // With the header as record 1 these become records 2 to 8, the numbers the index entries below
  // point to: OLD of 01 is 2, X is 5, PROBE is 8.
  const std::vector<ItemRecord> items = {item("OLD", "01", "OLD"), item("OLD", "02"),   item("OLD", "03"),
                                         item("X", "04", "OLD"),   item("GONE", "01"),  item("DUP", "01"),
                                         item("PROBE", "02")};
  h.item_count = static_cast<int16_t>(items.size());
  std::string inv = encode(h);
  for (const ItemRecord& it : items) inv += encode(it);
  write_host_file(st.data_file("INVENTOR.RND"), inv);
  // Of these 11 entries 7 survive the rebuild: the deleted marker, GONE, PROBE of 01 and the
  // second DUP drop out.
  write_host_file(st.data_file("INDEX.RND"),
                  index_bytes({entry(kDeletedProductCode, "01", 6), entry("DUP", "01", 7), entry("DUP", "01", 7),
                               entry("GONE", "01", -6), entry("OLD", "01", 2), entry("OLD", "02", 3),
                               entry("OLD", "03", 4), entry("OLD", "04", 5), entry("PROBE", "01", -8),
                               entry("PROBE", "02", 8), entry("X", "04", 5)}));
  for (const CodeFile& f : code_files()) write_host_file(st.data_file(f.name), code_file_bytes(f));
}

// Runs the job on the keys; a script that runs out ends it where it waits.
bool run_change(TestStation& st, const std::string& keys, ContextBlock cb = block()) {
  // True means only that the job returned by itself, which a cancel does as well as a finished
  // change, so callers must look at the files too. Other exceptions pass through.
  st.type(keys);
  cvx::Run r(cb, st, "ZQTL");
  try {
    ChangeProductCode(r);
  } catch (const ScriptExhausted&) {
    return false;
  }
  return true;
}

// A fresh Run, so the answer can come only from the work file on disk and not from anything the
// job left in memory.
bool pending(TestStation& st) {
  ContextBlock cb = block();
  cvx::Run r(cb, st, "ZQTL");
  return CodeChangePending(r);
}

// The work files INCODE.NEW and INDEX.NEW are not in this list, so a snapshot says nothing about
// them and tests check them separately.
std::vector<std::string> all_files() {
  std::vector<std::string> names = {"INDEX.RND", "INVENTOR.RND", "INSTK03.RND", "INTAGS03.RND", "INSTK04.RND",
                                    "INTAGS04.RND", "INOVER.RND"};
  for (const CodeFile& f : code_files()) names.push_back(f.name);
  return names;
}

std::string snapshot(const TestStation& st) {
  std::string out;
  for (const std::string& n : all_files()) out += n + ":" + read_host_file(st.data_file(n)) + "\n";
  return out;
}

// Looks through every screen shown and not just the last, because the job blanks row 20 after the
// message that announces a resumed change.
bool was_shown(const TestStation& st, const std::string& text) {
  for (const RecordingScreen::Shown& shown : st.screen_mem.shown())
    for (int row = 1; row <= kRows; ++row)
      if (shown.row_text(row).find(text) != std::string::npos) return true;
  return false;
}

TEST(CodeChange, RenamesTheCodeInEveryDivisionAndEveryFile) {
  TestStation st;
  write_data(st);
  // A leading blank is trimmed away.
  ASSERT_TRUE(run_change(st, "OLD{Enter} NEW{Enter}Y"));
  EXPECT_FALSE(pending(st));
  EXPECT_GE(st.keyboard.bells(), 1);

  // Dead and killed entries gone, the repeated key once, the alias renamed, in key order.
  EXPECT_EQ(keys_of(read_host_file(st.data_file("INDEX.RND"))), "DUP/01/7 NEW/01/2 NEW/02/3 NEW/03/4 NEW/04/5 PROBE/02/8 X/04/5 ");
  const std::string inv = read_host_file(st.data_file("INVENTOR.RND"));
  auto item_at = [&](int k) { return decode_item_record(inv.substr(static_cast<size_t>(k - 1) * kItemRecordLength, kItemRecordLength)); };
  // Records 2 to 4 are the OLD items of divisions 01, 02 and 03. Record 5 is X, where only the
  // vendor code may change.
  for (int k : {2, 3, 4}) EXPECT_EQ(item_at(k).product_code, code12("NEW")) << k;
  EXPECT_EQ(item_at(2).vendor_product_code, code12("NEW"));
  EXPECT_EQ(item_at(5).product_code, code12("X"));
  EXPECT_EQ(item_at(5).vendor_product_code, code12("NEW"));

  for (const CodeFile& f : code_files()) {
    SCOPED_TRACE(f.name);
    const std::string bytes = read_host_file(st.data_file(f.name));
    // Records are rewritten in place, so a file must keep its header and three records, with
    // nothing added or cut.
    ASSERT_EQ(bytes.size(), 4 * f.length);
    EXPECT_EQ(bytes.substr(0, f.length), code_file_bytes(f).substr(0, f.length));
    EXPECT_EQ(bytes.substr(f.length, f.length), record_with(f, "NEW"));
    EXPECT_EQ(bytes.substr(2 * f.length, f.length), record_with(f, "OTHER"));
    EXPECT_EQ(bytes.substr(3 * f.length, f.length), record_with(f, "OLD"));  // past the count
  }
  // Divisions without stocktaking files get them, empty.
  for (const char* name : {"INSTK03.RND", "INTAGS03.RND", "INSTK04.RND", "INTAGS04.RND"}) {
    // Existence is asked for by itself, since empty contents alone would not prove that the file
    // was made.
    EXPECT_TRUE(st.fs().exists(st.data_file(name))) << name;
    EXPECT_EQ(read_host_file(st.data_file(name)), "") << name;
  }
  EXPECT_FALSE(st.fs().exists(st.data_file("INDEX.NEW")));
}

struct Refusal {
  const char* name;
  const char* code;
  const char* message;  // on row 20; empty: asked again without one
};
// GoogleTest picks up this overload when it prints a parameter, and would otherwise dump the
// struct as raw bytes.
void PrintTo(const Refusal& c, std::ostream* os) { *os << c.name; }

class CodeChangeRefusal : public ::testing::TestWithParam<Refusal> {};

TEST_P(CodeChangeRefusal, AsksAgainWithNothingChanged) {
  TestStation st;
  write_data(st);
  const std::string before = snapshot(st);
  // False is the expected result: the script runs out while a message waits for a key or, for OLD,
  // at the code field asked again.
  EXPECT_FALSE(run_change(st, std::string("OLD{Enter}") + GetParam().code + "{Enter}"));
  EXPECT_NE(st.row(11).find("Enter the new product code?"), std::string::npos);
  if (*GetParam().message)
    EXPECT_NE(st.row(20).find(GetParam().message), std::string::npos) << st.dump();
  else
    EXPECT_EQ(st.trimmed_row(20), "") << st.dump();
  EXPECT_EQ(snapshot(st), before);
  EXPECT_FALSE(pending(st));
}

// ask_codes tests for the old code first, then the reserved codes, then the index. X is live in 04
// while the station works in 01, so the search must ignore the division. PROBE has its dead entry
// (-8) before the live one (8), so the search must not stop at the first match.
INSTANTIATE_TEST_SUITE_P(
    Codes, CodeChangeRefusal,
    ::testing::Values(Refusal{"LiveOnlyInAnotherDivision", "X", "Code is already on file."},
                      Refusal{"LiveBehindADeadEntry", "PROBE", "Code is already on file."},
                      Refusal{"SameAsTheOldCode", "OLD", ""},
                      Refusal{"NonStock", "NON", "This code is reserved."},
                      Refusal{"DeletedMarker", "*@*@*@*@*@*@", "This code is reserved."}),
    [](const ::testing::TestParamInfo<Refusal>& i) { return std::string(i.param.name); });

TEST(CodeChange, CancelsOnExitBlankOrNoWithNothingChanged) {
  // One script for each way out: exit key and blank at the first code, the same two at the second,
  // and N at the confirmation.
  for (const char* keys : {"{F10}", "{Enter}", "OLD{Enter}{F10}", "OLD{Enter}{Enter}", "OLD{Enter}NEW{Enter}N"}) {
    TestStation st;
    write_data(st);
    const std::string before = snapshot(st);
    EXPECT_TRUE(run_change(st, keys)) << keys;
    EXPECT_EQ(snapshot(st), before) << keys;
    EXPECT_FALSE(st.fs().exists(st.data_file("INDEX.NEW"))) << keys;
  }
}

TEST(CodeChange, ARegisterSiteRewritesItsLongerSerialRecords) {
  TestStation st;
  write_data(st);
  write_host_file(st.data_file("SITE.INI"), "serial form = register\n");
  const CodeFile serial{"INSERIAL.RND", 150, 4, {0}};
  // Replaces the 120-byte version from write_data. Read at 120, the records would be sought at
  // bytes 120 and 240, while the codes stand at 150 and 300, and none would be renamed.
  write_host_file(st.data_file(serial.name), code_file_bytes(serial));
  ASSERT_TRUE(run_change(st, "OLD{Enter}NEW{Enter}Y"));
  const std::string bytes = read_host_file(st.data_file(serial.name));
  EXPECT_EQ(bytes.substr(150, 150), record_with(serial, "NEW"));
  EXPECT_EQ(bytes.substr(300, 150), record_with(serial, "OTHER"));
}

TEST(CodeChange, ACodeThatCannotNameAFileRefusesBeforeAnythingChanges) {
  TestStation st;
  write_data(st);
  write_sysparam(st, {"01", "0/"});
  ContextBlock cb = block();
  // A year not set up is passed over, whatever its code.
  cb.fiscal_year_records[2] = std::string(kSysparamRecordLength, ' ');
  const std::string before = snapshot(st);
  EXPECT_FALSE(run_change(st, "OLD{Enter}NEW{Enter}Y", cb));
  EXPECT_NE(st.dump().find("\"0/\" cannot name a data file"), std::string::npos) << st.dump();
  EXPECT_EQ(snapshot(st), before);
  EXPECT_FALSE(pending(st));
}

TEST(CodeChange, ADamagedCountStopsTheJobBeforeAnyWrite) {
  TestStation st;
  write_data(st);
  std::string po = read_host_file(st.data_file("POBODY.RND"));
  // Only three records follow the header. POBODY is the last file in the job's list, so all the
  // others have passed their count check before this one stops it.
  codec::put_i16(po, 0, 9);  // past its records
  write_host_file(st.data_file("POBODY.RND"), po);
  const std::string before = snapshot(st);
  st.type("OLD{Enter}NEW{Enter}Y");
  ContextBlock cb = block();
  cvx::Run r(cb, st, "ZQTL");
  // Called directly because the job ends here with ProgramEnd, which run_change does not catch.
  EXPECT_THROW(ChangeProductCode(r), ProgramEnd);
  EXPECT_NE(st.row(25).find("POBODY.RND is damaged"), std::string::npos) << st.dump();
  // By now the count check has already made the empty stocktaking files of 03 and 04, so this
  // comparison relies on a missing file and an empty one reading alike.
  EXPECT_EQ(snapshot(st), before);
  EXPECT_FALSE(pending(st));
}

// The job on a station that ends the process just before its k-th write (0: no stop).
int change_in_child(const TestStation& st, int k) {
  // The stop ends a whole process, so it happens in a child. What the parent can examine
  // afterwards is the files as the last completed write left them.
  return RunInChildProcess([&] {
    FaultStation fs(st);
    if (k > 0) fs.fault.stop_before_write(k);
    fs.type("OLD{Enter}NEW{Enter}Y");
    ContextBlock cb = block();
    cvx::Run r(cb, fs, "ZQTL");
    ChangeProductCode(r);
  });
}

TEST(CodeChangeStops, AJobStoppedAtAnyWriteIsFinishedByTheNextOneWithEveryFileRenamedOnce) {
  TestStation done;
  write_data(done);
  const std::string old_index = read_host_file(done.data_file("INDEX.RND"));
  int writes = 0;
  {
    FaultStation fs(done);
    fs.type("OLD{Enter}NEW{Enter}Y");
    ContextBlock cb = block();
    cvx::Run r(cb, fs, "ZQTL");
    ChangeProductCode(r);
    writes = fs.fault.writes();
  }
  // Guards the loop below, which would pass without testing anything if no writes were counted.
  ASSERT_GE(writes, 20);
  const std::string expected = snapshot(done);
  const std::string new_index = read_host_file(done.data_file("INDEX.RND"));

  for (int k = 1; k <= writes; ++k) {
    SCOPED_TRACE("stopped before write " + std::to_string(k));
    TestStation st;
    write_data(st);
    // The exit code proves that the job really was stopped at write k and did not run to its end.
    ASSERT_EQ(change_in_child(st, k), FaultFileSystem::kStopExitCode);
    const std::string index = read_host_file(st.data_file("INDEX.RND"));
    EXPECT_TRUE(index == old_index || index == new_index);  // whole, one or the other
    // The pair was stored whole, so one key to dismiss the message is enough and no codes are
    // asked. The resumed job starts again from the index, and records already renamed no longer
    // match OLD, so a second pass leaves them alone.
    if (pending(st)) {
      // Entry 10 says so and finishes the change.
      ASSERT_TRUE(run_change(st, " "));
      EXPECT_TRUE(was_shown(st, "This change of code was cut short."));
    } else {
      // Without a whole pair on disk the job had not reached the index, so the change is simply
      // entered again from the start.
      EXPECT_EQ(index, old_index);
      ASSERT_TRUE(run_change(st, "OLD{Enter}NEW{Enter}Y"));
    }
    EXPECT_EQ(snapshot(st), expected);
    EXPECT_FALSE(pending(st));
    // pending is also false for a work file cut before its tag, so the file's absence needs its
    // own check.
    EXPECT_FALSE(st.fs().exists(st.data_file("INCODE.NEW")));
  }
}

}  // namespace
}  // namespace cvx
