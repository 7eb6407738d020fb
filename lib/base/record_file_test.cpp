/*
 * Drives a FileTable through the calls a program makes and checks the outcome both through the
 * table's own reads and in the raw bytes on the host. Headers, wrong counts and torn tails are
 * mostly planted with write_host_file before the open, while disk errors and busy files come from
 * the station's fault layer. A fatal stop arrives as a thrown ProgramEnd, so a test can catch it
 * and go on with the same table. Tests that end in a question the script has no key for expect
 * ScriptExhausted instead.
 */
#include "lib/base/record_file.h"

#include <gtest/gtest.h>

#include "formats/codec.h"
#include "lib/base/errors.h"
#include "lib/base/run.h"
#include "platform/fault_fs.h"
#include "platform/test_station.h"

namespace cvx {
namespace {

// The same file as host("INDEX.RND"): the table takes the system name, the direct checks take the
// host path.
const std::string kIndex = "F:\\INDEX.RND";

// The order of the members matters: r is built on cb and st, and ft refers to the table inside r.
// Each test gets a new fixture, so open numbers and planted faults do not carry over.
struct Records : ::testing::Test {
  ContextBlock cb;
  FaultStation st;
  cvx::Run r{cb, st, "ZQMT"};
  FileTable& ft = r.files();
  std::string host(const std::string& name) { return st.data_file(name); }

  template <class F>
  void expect_fatal(int code, F&& f) {
    try {
      f();
      ADD_FAILURE() << "no fatal stop, expected " << code;
    } catch (const ProgramEnd& e) {
      EXPECT_EQ(e.kind, ProgramEnd::Kind::Fatal);
      EXPECT_EQ(e.error_code, code);
      // The message shows the code right-aligned in four columns, so a code of 57 is looked for
      // with two blanks before it.
      char want[16];
      std::snprintf(want, sizeof want, "%4d", code);
      EXPECT_NE(st.dump().find(std::string("Error code ") + want + " occured at line"), std::string::npos);
    }
  }
};

TEST(DeletedMarker, RepeatsStarAtToTheWidth) {
  EXPECT_EQ(DeletedMarker(12), "*@*@*@*@*@*@");
  EXPECT_EQ(DeletedMarker(16), "*@*@*@*@*@*@*@*@");
  EXPECT_EQ(DeletedMarker(6), "*@*@*@");
  // An odd width ends on half a pair.
  EXPECT_EQ(DeletedMarker(3), "*@*");
  EXPECT_TRUE(IsDeletedMarker("*@*@*@*@*@*@"));
  EXPECT_TRUE(IsDeletedMarker("*@*"));
  // Eleven characters match and the twelfth is a blank, so the whole width has to be compared, not
  // just the start.
  EXPECT_FALSE(IsDeletedMarker("*@*@*@*@*@* "));
  EXPECT_FALSE(IsDeletedMarker("NON         "));
  EXPECT_FALSE(IsDeletedMarker(""));
}

TEST_F(Records, FirstAppendIntoAnEmptyFile) {
  ft.open(1, kIndex, 16);
  EXPECT_TRUE(st.base->exists(host("INDEX.RND")));  // a missing data file is made
  EXPECT_EQ(ft.count(1), 0);
  // The explicit length keeps the closing zero bytes; without it the string would end after 13
  // characters.
  const std::string first("ABCDEFGHIJKL\x02\x00\x00\x00", 16);
  EXPECT_EQ(ft.append(1, first), 2);
  EXPECT_EQ(ft.append(1, "second"), 3);
  EXPECT_FALSE(ft.locked(1));
  std::string bytes = read_host_file(host("INDEX.RND"));
  // Header and two records of 16 bytes. A wrong size stops the test here, since the substr calls
  // below rely on these bytes.
  ASSERT_EQ(bytes.size(), 48u);
  EXPECT_EQ(codec::get_i16(bytes, 0), 2);
  EXPECT_EQ(bytes.substr(16, 16), first);
  EXPECT_EQ(bytes.substr(32, 16), "second          ");  // blank-padded to the length
  EXPECT_EQ(ft.read(1, 3), "second          ");
}

TEST_F(Records, HeaderBytesBehindTheCountAreKept) {
  for (int width : {2, 4}) {
    std::string head(32, '\0');
    // A pattern without zeros, so that a header rebuilt from blank or zero bytes would show.
    for (int i = 0; i < 32; ++i) head[i] = static_cast<char>(0xA0 + i);
    if (width == 4) codec::put_i32(head, 0, 70000); else codec::put_i16(head, 0, 300);
    write_host_file(host("INBKET.RND"), head);
    ft.open(3, "F:\\INBKET.RND", 32, Share::Shared, width);
    // The file holds only its header, yet append goes by the count: 70000 puts the new record at
    // 70002 and the file grows to 70002 * 32 bytes. 70000 also needs the 4-byte count.
    int32_t n = width == 4 ? 70000 : 300;
    EXPECT_EQ(ft.count(3), n);
    EXPECT_EQ(ft.append(3, "rec"), n + 2);
    std::string after = read_host_file(host("INBKET.RND"));
    EXPECT_EQ(width == 4 ? codec::get_i32(after, 0) : codec::get_i16(after, 0), n + 1);
    EXPECT_EQ(after.substr(width, 32 - width), head.substr(width, 32 - width));
    EXPECT_EQ(after.size(), static_cast<size_t>(n + 2) * 32);  // the record at N+2
    ft.close(3);
  }
}

TEST_F(Records, RecordFirstAppendAndWritesBeyondTheEnd) {
  ft.open(2, kIndex, 4);
  EXPECT_EQ(ft.append(2, "abcd", true, FileTable::Order::RecordFirst), 2);
  // Leaves records 3 to 5 as a gap. A plain write grows the file but not the count, which stays at
  // the 1 set by append.
  ft.write(2, 6, "wxyz");
  EXPECT_EQ(ft.records_in_file(2), 6);
  EXPECT_EQ(ft.read(2, 4), std::string(4, '\0'));   // a gap reads as zeros
  EXPECT_EQ(ft.read(2, 50), std::string(4, '\0'));  // past the end too
  EXPECT_EQ(ft.count(2), 1);
}

TEST_F(Records, TornLastRecordStaysReadable) {
  std::string bytes(16, '\0');
  codec::put_i16(bytes, 0, 1);
  bytes += "0123456789ABCDEF";
  bytes += "tornrec";  // a crash in the middle of a record
  write_host_file(host("INDEX.RND"), bytes);
  ft.open(1, kIndex, 16);
  // 39 bytes are two whole records and 7 bytes of a third.
  EXPECT_EQ(ft.records_in_file(1), 3);
  EXPECT_EQ(ft.read(1, 3), std::string("tornrec") + std::string(9, '\0'));
  EXPECT_EQ(ft.append(1, "fresh"), 3);  // the count decides, the torn bytes are overwritten
  EXPECT_EQ(ft.read(1, 3), "fresh           ");
  EXPECT_EQ(ft.read(1, 2), "0123456789ABCDEF");
}

struct CountCase {
  const char* name;
  int32_t count;
  int data_records;  // whole data records after the header
  bool torn_tail;    // a part record after them
  FileTable::CountRule rule;
  const char* damage;  // "" when the count stands
};

TEST_F(Records, CheckedCountsRefuseWhatTheFileCannotHold) {
  using R = FileTable::CountRule;
  // With 3 data records the file has 4 whole records, and N + 1 is held against that 4: N = 2
  // gives 3, too low only under Exact, and N = 4 gives 5, too high even when a torn tail follows.
  // Under Exact the limit is reported ahead of the past-the-end damage that 32767 has as well.
  const CountCase cases[] = {
      {"exact", 3, 3, false, R::Exact, ""},
      {"exact with a torn tail", 3, 3, true, R::Exact, ""},
      {"below the records", 2, 3, false, R::Exact, "count 2 is below its 3 records"},
      {"below, stale entries allowed", 2, 3, false, R::AtMost, ""},
      {"past the records", 4, 3, false, R::AtMost, "count 4 is past its 3 records"},
      {"into the torn tail", 4, 3, true, R::Exact, "count 4 is past its 3 records"},
      {"negative", -2, 3, false, R::AtMost, "count -2 is negative"},
      {"at the largest count", 32767, 3, false, R::Exact, "count 32767 is at its limit"},
      {"at the largest count, never appended to", 32767, 3, false, R::AtMost, "count 32767 is past its 3 records"},
  };
  for (const CountCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bytes(16 * (1 + c.data_records) + (c.torn_tail ? 5 : 0), 'x');
    codec::put_i16(bytes, 0, static_cast<int16_t>(c.count));
    write_host_file(host("INDEX.RND"), bytes);
    ft.open(1, kIndex, 16);
    if (*c.damage == 0) {
      EXPECT_EQ(ft.checked_count(1, c.rule), c.count);
      continue;
    }
    try {
      ft.checked_count(1, c.rule);
      ADD_FAILURE() << "no stop";
    } catch (const ProgramEnd& e) {
      EXPECT_EQ(e.error_code, err::kDamagedFile);
      EXPECT_EQ(st.trimmed_row(25), std::string("INDEX.RND is damaged: ") + c.damage + ". Nothing was written.");
    }
    // The message promises that nothing was written, so the file must still be byte for byte the
    // planted one.
    EXPECT_EQ(read_host_file(host("INDEX.RND")), bytes);
  }
  write_host_file(host("INDEX.RND"), "");
  ft.open(1, kIndex, 16);
  EXPECT_EQ(ft.checked_count(1, R::Exact), 0);  // an empty file counts 0
}

TEST_F(Records, DamagedFilesAndBadNumbersEndTheProgramClearly) {
  std::string bad(16, '\0');
  codec::put_i16(bad, 0, -5);
  write_host_file(host("INDEX.RND"), bad);
  ft.open(1, kIndex, 16);
  expect_fatal(err::kDamagedFile, [&] { ft.count(1); });
  expect_fatal(err::kDamagedFile, [&] { ft.append(1, "x"); });
  // Append takes the lock before it reads the count, so the stop has to release it on the way out.
  EXPECT_FALSE(ft.locked(1));  // the stop does not leave the file locked
  expect_fatal(err::kDamagedFile, [&] { ft.read(1, 0); });
  expect_fatal(err::kDamagedFile, [&] { ft.write(1, -3, "x"); });
  // The numbers just outside 1 to 99, and some further off.
  for (int n : {0, -1, 100, 1000}) expect_fatal(err::kBadFileNumber, [&] { ft.open(n, kIndex, 16); });
  expect_fatal(err::kBadFileNumber, [&] { ft.read(7, 1); });  // not open
  // A 2-byte count cannot pass 32767.
  codec::put_i16(bad, 0, 32767);
  // Number 1 is still open on this file, so the new count is seen only if it is read from the file
  // at each call.
  write_host_file(host("INDEX.RND"), bad);
  expect_fatal(err::kBadRecordNumber, [&] { ft.append(1, "x"); });
  EXPECT_EQ(ft.count(1), 32767);
  expect_fatal(err::kBadFileName, [&] { ft.open(2, "Q:\\NODRIVE.RND", 16); });
}

TEST_F(Records, OtherFailuresReachTheHandlerWithTheirCode) {
  ft.open(1, kIndex, 16);
  st.fault.fail(FsOp::Write, "INDEX", FsStatus::DiskFull);
  expect_fatal(err::kDiskFull, [&] { ft.write(1, 2, "x"); });
  st.fault.fail(FsOp::Read, "INDEX", FsStatus::Io);
  expect_fatal(err::kDeviceIo, [&] { ft.read(1, 2); });
  // A write refused while another station locks is retried silently and goes through.
  st.fault.fail(FsOp::Write, "INDEX", FsStatus::InUse, 3);
  ft.write(1, 2, "after");
  EXPECT_EQ(ft.read(1, 2), "after           ");
  // Nothing pending means the write really met all the planted refusals.
  EXPECT_EQ(st.fault.pending(), 0);
}

TEST_F(Records, HeldOpenWaitsThenAsksAsFileAccessError) {
  cb.file_wait_seconds = 2;
  // Far more refusals than the waits can use up, so the open cannot succeed by itself.
  st.fault.fail(FsOp::Open, "INDEX", FsStatus::InUse, 1000000);
  st.type("y");
  EXPECT_THROW(ft.open(1, kIndex, 16), ScriptExhausted);  // asked, waited again, asked again
  EXPECT_EQ(st.keyboard.bells(), 2);
  EXPECT_NE(st.row(25).find("line "), std::string::npos);
  st.fault.clear();
  ft.open(1, kIndex, 16);
  EXPECT_TRUE(ft.is_open(1));
}

TEST_F(Records, RebuildStoppedBeforeTheRenameLeavesTheOldFile) {
  ft.open(1, kIndex, 16);
  ft.append(1, "old record");
  ft.close(1);
  const std::string old = read_host_file(host("INDEX.RND"));
  ft.open(2, "F:\\INDEX.NEW", 16, Share::Exclusive);
  // The work copy is filled by number, so its count is set separately from its record.
  ft.write_count(2, 1);
  ft.write(2, 2, "new record");
  st.fault.fail(FsOp::Rename, "INDEX", FsStatus::Io);
  expect_fatal(err::kDeviceIo, [&] { ft.replace_with_work_copy(2, kIndex); });
  EXPECT_EQ(read_host_file(host("INDEX.RND")), old);
  EXPECT_TRUE(st.base->exists(host("INDEX.NEW")));

  // Done to the end, the work copy replaces the data file.
  ft.open(2, "F:\\INDEX.NEW", 16, Share::Exclusive);
  ft.open(1, kIndex, 16);  // the program's own open of the data file is closed for it
  ft.replace_with_work_copy(2, kIndex);
  EXPECT_FALSE(ft.is_open(1));
  EXPECT_FALSE(ft.is_open(2));
  EXPECT_FALSE(st.base->exists(host("INDEX.NEW")));
  ft.open(1, kIndex, 16);
  // The record written before the failed rename is still there, because reopening the work copy
  // did not empty it.
  EXPECT_EQ(ft.read(1, 2), "new record      ");
}

TEST_F(Records, RebuildWaitsWhileAnotherStationHasTheDataFileOpen) {
  TestStation other_st(st, 0);
  ContextBlock other_cb;
  cvx::Run other(other_cb, other_st, "ZQSN");
  other.files().open(1, kIndex, 16);
  ft.open(2, "F:\\INDEX.NEW", 16);
  cb.file_wait_seconds = 1;
  // No key is typed, so the first question already ends the script.
  EXPECT_THROW(ft.replace_with_work_copy(2, kIndex), ScriptExhausted);
  EXPECT_NE(st.row(25).find("File is in use"), std::string::npos);
  EXPECT_TRUE(st.base->exists(host("INDEX.NEW")));
}

TEST_F(Records, CloseAllCanKeepTheSuitesNumbers) {
  // Both ends of the suite's range and their neighbours; 99 lies above the range and is closed
  // with the module's own numbers.
  for (int n : {1, 49, 50, 98, 99}) ft.open(n, "F:\\F" + std::to_string(n) + ".RND", 8);
  ft.close_all(true);
  for (int n : {1, 49, 99}) EXPECT_FALSE(ft.is_open(n)) << n;
  for (int n : {50, 98}) EXPECT_TRUE(ft.is_open(n)) << n;
  ft.close_all();
  for (int n : {50, 98}) EXPECT_FALSE(ft.is_open(n)) << n;
}

TEST_F(Records, RemoveOfAMissingFileIsNoError) {
  ft.remove("F:\\GONE.RND");
  EXPECT_FALSE(st.base->exists(host("GONE.RND")));
  ft.open(4, "F:\\HERE.RND", 8);
  ft.remove("F:\\HERE.RND");
  // Removing a file also closes the number it was open under.
  EXPECT_FALSE(ft.is_open(4));
  EXPECT_FALSE(st.base->exists(host("HERE.RND")));
}

}  // namespace
TEST_F(Records, BlocksReadAndWriteWholeRecordsInOneCall) {
  ft.open(1, kIndex, 16);
  ft.write(1, 1, "HEAD");
  ft.write(1, 2, "ONE");
  // Taken after the single writes, so that the difference counts the block write alone.
  const int before = st.fault.writes();
  ft.write_block(1, 3, std::string(16, 'b') + std::string(16, 'c'));
  EXPECT_EQ(st.fault.writes() - before, 1);
  // Records 2 to 5: the last one past the end reads as zeros.
  const std::string block = ft.read_block(1, 2, 4);
  EXPECT_EQ(block, ft.read(1, 2) + std::string(16, 'b') + std::string(16, 'c') + std::string(16, '\0'));
  // Reading record 5 did not make the file grow.
  EXPECT_EQ(ft.whole_records(1), 4);
  // A block is not padded as a single record is: 4 and 17 bytes are both refused.
  expect_fatal(err::kBadRecordNumber, [&] { ft.write_block(1, 2, "part"); });
  expect_fatal(err::kBadRecordNumber, [&] { ft.write_block(1, 2, std::string(17, 'x')); });
}

}  // namespace cvx
