// The removal of deleted items and of a division's products, on a small fixture whose every file
// is compared byte for byte with what the rebuild must leave.
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <map>

#include "formats/codec.h"
#include "lib/base/record_file.h"
#include "lib/base/run.h"
#include "platform/test_names.h"
#include "utilities/zqtl/remove_items.h"
#include "utilities/zqtl/test_support.h"

namespace cvx::zqtl_test {
namespace {

// The six files the rebuild replaces. INOVER is not among them, so expect_files says nothing about
// it.
const char* const kFiles[] = {"INDEX.RND", "INVENTOR.RND", "INSALE90.RND", "INSALE91.RND", "INSALE92.RND",
                              "BMMASTER.RND"};

// The tag stands at the front and zz at the very end of the 400 bytes, so a record shifted or cut
// short shows in the comparison.
std::string sales_record(const std::string& tag) { return PadRight(tag, 398) + "zz"; }

// next is the file record number of the following line, 0 at the end of a chain.
std::string line(const std::string& component, int next) {
  BillOfMaterialLine l;
  l.raw = std::string(kBillOfMaterialRecordLength, 'l');
  l.parent_code = "PARENT";
  l.division = "01";
  l.component_code = component;
  l.next_line = static_cast<int16_t>(next);
  return encode(l);
}

// y1 to y3 are record numbers in the three INSALE files and bom is the head of the line chain; 0
// means none. history_first gets a value the rebuild does not touch, so the expected items show it
// carried over.
ItemRecord fixture_item(const std::string& code, const std::string& division, const std::string& vendor_code,
                        int y1, int y2, int y3, int bom) {
  ItemRecord it = item(code, division);
  it.vendor_product_code = vendor_code;
  it.sales_rec_year1 = static_cast<int16_t>(y1);
  it.sales_rec_year2 = static_cast<int16_t>(y2);
  it.sales_rec_year3 = static_cast<int16_t>(y3);
  it.bom_head = static_cast<int16_t>(bom);
  it.history_first = 77;
  return it;
}

std::string with_count(std::string header, int count) {
  codec::put_i16(header, 0, static_cast<int16_t>(count));
  return header;
}

// Items A (kept, two chains of lines partly deleted), B (deleted by item maintenance), C (only
// deleted lines), D (division 02, the same vendor code as C) and E (its record carries the marker
// while its entry is still live); aliases VA of A, VX of C and of D.
struct Fixture {
  // Whole file contents by name. A test may alter before ahead of write(); after is computed once
  // and does not follow such a change.
  std::map<std::string, std::string> before, after;
  std::vector<ItemRecord> items;

  explicit Fixture(bool alias_on = true) {
    // These become file records 2 to 6 in this order.
    items = {fixture_item("A", "01", "VA", 2, 0, 2, 2), fixture_item(kDeletedProductCode, "01", "VB", 3, 0, 0, 6),
             fixture_item("C", "01", "VX", 4, 0, 0, 7), fixture_item("D", "02", "VX", 0, 2, 0, 0),
             fixture_item(kDeletedProductCode, "01", "", 5, 0, 0, 0)};
    InventoryHeader h = header(alias_on);
    h.reserved = std::string(233, 'h');
    h.item_count = static_cast<int16_t>(items.size());
    std::string inventor = encode(h);
    for (const ItemRecord& it : items) inventor += encode(it);
    before["INVENTOR.RND"] = inventor;

    // The filler of the header differs before and after because the rebuild makes the INDEX header
    // anew.
    auto index = [](const std::vector<IndexEntry>& entries, char reserved) {
      IndexHeader ih{static_cast<int16_t>(entries.size()), std::string(14, reserved)};
      std::string out = encode(ih);
      for (const IndexEntry& e : entries) out += encode(e);
      return out;
    };
    // B is dead at -3 and drops out. E's 6 is the last valid number with five items, so it passes
    // the range check and fails only on the key.
    before["INDEX.RND"] = index({entry("A", "01", 2), entry("B", "01", -3), entry("C", "01", 4), entry("D", "02", 5),
                                 entry("E", "01", 6), entry("VA", "01", 2), entry("VX", "01", 4), entry("VX", "02", 5)},
                                'i');
    // With aliases on, VA and the two VX take the new numbers of A, C and D: 2, 3 and 4. With
    // aliases off their entries stay in the file, dead at -1.
    const int alias_c = alias_on ? 3 : -1, alias_d = alias_on ? 4 : -1, alias_a = alias_on ? 2 : -1;
    after["INDEX.RND"] = index({entry("A", "01", 2), entry("C", "01", 3), entry("D", "02", 4), entry("E", "01", -1),
                                entry("VA", "01", alias_a), entry("VX", "01", alias_c), entry("VX", "02", alias_d)},
                               ' ');

    const std::string sales_header = std::string(2, '\0') + std::string(398, 's');
    before["INSALE90.RND"] = with_count(sales_header, 4) + sales_record("S90-2") + sales_record("S90-3") +
                             sales_record("S90-4") + sales_record("S90-5");
    before["INSALE91.RND"] = with_count(sales_header, 1) + sales_record("S91-2");
    before["INSALE92.RND"] = with_count(sales_header, 1) + sales_record("S92-2");
    // A's record 2 stays and C's record 4 moves up to 3. Records 3 and 5 belonged to B and E.
    after["INSALE90.RND"] = with_count(sales_header, 2) + sales_record("S90-2") + sales_record("S90-4");
    // D's record of the second year and A's of the third are the only ones in their files and keep
    // number 2.
    after["INSALE91.RND"] = before["INSALE91.RND"];
    after["INSALE92.RND"] = before["INSALE92.RND"];

    std::string bom_header = std::string(2, '\0') + "900101" + std::string(74, 'b');
    const std::string deleted = kDeletedComponentCode;
    // By record number the chains are 2, 3, 4, 5 for A, 6 for B and 7, 8 for C. Deleted lines
    // still link onward.
    before["BMMASTER.RND"] = with_count(bom_header, 7) + line(deleted, 3) + line("P1", 4) + line(deleted, 5) +
                             line("P2", 0) + line("P3", 0) + line(deleted, 8) + line(deleted, 0);
    // Only the date and the count of this header change; the filler behind them must survive.
    bom_header.replace(2, 6, "910315");
    // P1 and P2 move from 3 and 5 to 2 and 3. P3 is not a deleted line, but it hung on B and goes
    // with it.
    after["BMMASTER.RND"] = with_count(bom_header, 2) + line("P1", 3) + line("P2", 0);

    ItemRecord a = items[0], c = items[2], d = items[3];
    a.bom_head = 2;
    // C's sales record moves from 4 to 3, and with both its lines deleted its chain is empty.
    c.sales_rec_year1 = 3;
    c.bom_head = 0;
    h.item_count = 3;
    after["INVENTOR.RND"] = encode(h) + encode(a) + encode(c) + encode(d);
  }

  // A sixth item, record 7, whose key is still in INOVER.
  void add_overflow_item(const TestStation& st, const std::string& code, const std::string& division) const {
    // Call this after write(), whose INVENTOR and empty INOVER it replaces.
    std::string inventor = before.at("INVENTOR.RND") + encode(fixture_item(code, division, "", 0, 0, 0, 0));
    // Six items fill records 2 to 7, hence the 7 in the entry below.
    codec::put_i16(inventor, 0, 6);
    write_host_file(st.data_file("INVENTOR.RND"), inventor);
    write_index(const_cast<TestStation&>(st), "INOVER.RND", {entry(code, division, 7)});
  }

  void write(const TestStation& st) const {
    for (const auto& [name, bytes] : before) write_host_file(st.data_file(name), bytes);
    write_host_file(st.data_file("INOVER.RND"), "");
    // Division 03 is listed but has no item, for the case of a division with nothing to mark.
    write_sysparam(const_cast<TestStation&>(st), {"01", "02", "03"});
  }
};

void expect_files(const TestStation& st, const std::map<std::string, std::string>& want) {
  for (const char* name : kFiles) EXPECT_EQ(bytes_of(st, name), want.at(name)) << name;
}

// The list counts too: left behind, it would make the next start try to finish a replacement.
bool any_work_copy(const TestStation& st) {
  for (const char* name : {"INDEX.NEW", "INVENTOR.NEW", "INSALE90.NEW", "INSALE91.NEW", "INSALE92.NEW",
                           "BMMASTER.NEW", "INRENAME.NEW"})
    if (::access(st.data_file(name).c_str(), F_OK) == 0) return true;
  return false;
}

// ---- Entry 1 ----

TEST(ZqtlRemoveDeletedItems, KeepsWhatLiveEntriesReachRenumberedAndRelinked) {
  // Runs with the alias switch of the INVENTOR header on and off, each time on fresh files.
  for (bool alias_on : {true, false}) {
    Session s;
    const Fixture f(alias_on);
    f.write(s.st);
    // 1 chooses the entry, Y confirms and M leaves for the menu.
    const RunResult res = s.run("1YM");
    ASSERT_FALSE(s.exhausted) << s.st.dump();
    EXPECT_EQ(res.target, "MENU");
    expect_files(s.st, f.after);
    EXPECT_FALSE(any_work_copy(s.st));
    EXPECT_TRUE(s.shown("Working on inventory item [            ] from division [  ]"));
    EXPECT_EQ(s.st.keyboard.bells(), 1);
    EXPECT_TRUE(s.shown_after("Terminal will beep when finished.", "Inventory Utilities Menu"));
  }
}

TEST(ZqtlRemoveDeletedItems, AnsweringNoChangesNothing) {
  Session s;
  const Fixture f;
  f.write(s.st);
  s.run("1NM");
  ASSERT_FALSE(s.exhausted);
  expect_files(s.st, f.before);
}

TEST(ZqtlRemoveDeletedItems, KeysStillInTheOverflowAreMergedFirst) {
  Session s;
  Fixture f;
  f.write(s.st);
  // F was added after the last merge: its key is in INOVER only.
  f.add_overflow_item(s.st, "F", "01");
  s.run("1YM");
  ASSERT_FALSE(s.exhausted) << s.st.dump();
  // Numbers follow index order, so F moves from record 7 to 5, behind D. The dead E takes no
  // number.
  EXPECT_EQ(keys_of(entries_of(s.st, "INDEX.RND")), "A/01/2 C/01/3 D/02/4 E/01/-1 F/01/5 VA/01/2 VX/01/3 VX/02/4 ");
  EXPECT_EQ(PadRight(item_at(s.st, 5).product_code, 12), PadRight("F", 12));
  EXPECT_EQ(header_of(s.st).item_count, 4);
  EXPECT_TRUE(entries_of(s.st, "INOVER.RND").empty());
}

TEST(ZqtlRemoveDeletedItems, AnEmptyIndexLeavesHeadersOnly) {
  Session s;
  Fixture f;
  // Without entries nothing is reached, although INVENTOR still holds its five records.
  f.before["INDEX.RND"] = "";
  f.write(s.st);
  s.run("1YM");
  ASSERT_FALSE(s.exhausted) << s.st.dump();
  EXPECT_EQ(bytes_of(s.st, "INDEX.RND"), with_count(std::string(16, ' '), 0));
  EXPECT_EQ(bytes_of(s.st, "INVENTOR.RND"), with_count(f.before["INVENTOR.RND"].substr(0, 256), 0));
  EXPECT_EQ(bytes_of(s.st, "INSALE91.RND"), with_count(f.before["INSALE91.RND"].substr(0, 400), 0));
  // Even without lines BMMASTER gets the new date, so the usual header is expected with its count
  // set to 0.
  EXPECT_EQ(bytes_of(s.st, "BMMASTER.RND"), f.after["BMMASTER.RND"].substr(0, 82).replace(0, 2, std::string(2, '\0')));
}

// The labels become the sales-year codes, and says is text that has to appear on the screen.
struct RefusalCase {
  const char* name;
  std::array<const char*, 3> labels;
  const char* says;
};
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class SalesYearCodes : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(SalesYearCodes, ThatCannotNameTheFilesChangeNothing) {
  const RefusalCase& c = GetParam();
  Session s;
  const Fixture f;
  f.write(s.st);
  s.cb.sales_year_labels = {c.labels[0], c.labels[1], c.labels[2]};
  // The blank answers the refusal message, which waits for a key.
  s.run("1Y M");
  ASSERT_FALSE(s.exhausted) << s.st.dump();
  EXPECT_TRUE(s.shown(c.says)) << s.st.dump();
  expect_files(s.st, f.before);
  EXPECT_FALSE(any_work_copy(s.st));
}

// The equal codes stand first and third, so every pair has to be compared. A slash in a code would
// turn part of the file name into a directory.
INSTANTIATE_TEST_SUITE_P(Zqtl, SalesYearCodes,
                         ::testing::Values(RefusalCase{"TwoEqualYears", {"90", "92", "90"}, "Two sales years have the code 90."},
                                           RefusalCase{"ASlashInACode", {"90", "9/", "92"}, "cannot name a data file"}),
                         [](const auto& i) { return testing_names::Name(i.index, i.param.name); });

struct DamageCase {
  const char* name;
  const char* file;
  size_t offset;  // into the file's bytes
  int16_t value;
  const char* says;
};
void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

class DamagedFiles : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamagedFiles, StopTheRebuildWithTheOldFilesInForce) {
  const DamageCase& c = GetParam();
  Session s;
  Fixture f;
  // One two-byte value is written over an otherwise sound file.
  codec::put_i16(f.before[c.file], c.offset, c.value);
  f.write(s.st);
  // No M follows, as the damage ends the program by itself.
  const RunResult res = s.run("1Y");
  EXPECT_EQ(res.kind, ProgramEnd::Kind::Fatal);
  EXPECT_NE(s.st.row(25).find(c.says), std::string::npos) << s.st.dump();
  expect_files(s.st, f.before);
  // The next run mends nothing and takes the work copies up again from the start.
  EXPECT_FALSE(::access(s.st.data_file("INRENAME.NEW").c_str(), F_OK) == 0);
}

INSTANTIATE_TEST_SUITE_P(
    Zqtl, DamagedFiles,
    ::testing::Values(
        DamageCase{"EntryPastTheItems", "INDEX.RND", 16 * 3 + 14, 9, "INDEX.RND is damaged"},
        DamageCase{"SalesPointerPastItsFile", "INVENTOR.RND", 256 + 223, 6, "INSALE90.RND is damaged"},
        DamageCase{"ChainRunningInACircle", "BMMASTER.RND", 82 * 4 + 80, 2, "BMMASTER.RND is damaged"},
        DamageCase{"IndexCountPastTheFile", "INDEX.RND", 0, 40, "INDEX.RND is damaged"}),
    [](const auto& i) { return testing_names::Name(i.index, i.param.name); });

// ---- Stops ----

ContextBlock rebuild_block() {
  ContextBlock cb = block();
  cb.sales_year_labels = {"90", "91", "92"};
  return cb;
}

// Counts the writes of an undisturbed run, then stops a child process before each of them in turn.
// The write of the list is the last one and comes before the first rename, so the data files must
// still be the old ones every time. The second rebuild then starts from whatever the stopped
// process left.
TEST(ZqtlRemoveDeletedItems, AStopAtAnyWriteLeavesTheOldFilesAndTheNextRunFinishes) {
  const Fixture f;
  int writes = 0;
  {
    TestStation st;
    f.write(st);
    FaultStation fs(st);
    ContextBlock cb = rebuild_block();
    cvx::Run r(cb, fs, "ZQTL");
    ASSERT_TRUE(zqtl::RebuildWithoutDeletedItems(r));
    writes = fs.fault.writes();
    expect_files(st, f.after);
  }
  // One header for each of the six copies and the list already make seven.
  ASSERT_GT(writes, 6);
  for (int k = 1; k <= writes; ++k) {
    SCOPED_TRACE("stopped before write " + std::to_string(k));
    TestStation st;
    f.write(st);
    // A separate process makes the stop abrupt, and the system closes its files as it would after
    // a real one.
    const pid_t pid = ::fork();
    if (pid == 0) {
      FaultStation fs(st);
      fs.fault.stop_before_write(k);
      ContextBlock cb = rebuild_block();
      cvx::Run r(cb, fs, "ZQTL");
      zqtl::RebuildWithoutDeletedItems(r);
      // Reached only if the stop never came, and status 0 then fails the check below. _exit runs
      // no destructors, so the child does not tear down its copy of the parent's station.
      _exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), FaultFileSystem::kStopExitCode);
    expect_files(st, f.before);
    ContextBlock cb = rebuild_block();
    cvx::Run r(cb, st, "ZQTL");
    ASSERT_TRUE(zqtl::RebuildWithoutDeletedItems(r));
    expect_files(st, f.after);
    EXPECT_FALSE(any_work_copy(st));
  }
}

// The three names make the second, the fourth and the last rename fail.
TEST(ZqtlRemoveDeletedItems, AStopWhileTheCopiesArePutInPlaceIsFinishedAtTheNextStart) {
  for (const char* failing : {"INVENTOR", "INSALE91", "BMMASTER"}) {
    SCOPED_TRACE(failing);
    Session s;
    const Fixture f;
    f.write(s.st);
    {
      FaultStation fs(s.st);
      // The failure repeats on each try, so retrying does not get past it and the run ends by
      // exception.
      fs.fault.fail(FsOp::Rename, failing, FsStatus::BadName, FaultFileSystem::kAlways);
      ContextBlock cb = rebuild_block();
      cvx::Run r(cb, fs, "ZQTL");
      EXPECT_THROW(zqtl::RebuildWithoutDeletedItems(r), ProgramEnd);
    }
    // INDEX is renamed first and is already new, while BMMASTER comes last and is still old. This
    // is the mixture the list is there to resolve.
    EXPECT_EQ(bytes_of(s.st, "INDEX.RND"), f.after.at("INDEX.RND"));
    EXPECT_EQ(bytes_of(s.st, "BMMASTER.RND"), f.before.at("BMMASTER.RND"));
    // Starting the program and leaving it is enough; entry 1 is not chosen.
    s.run("M");
    ASSERT_FALSE(s.exhausted) << s.st.dump();
    expect_files(s.st, f.after);
    EXPECT_FALSE(any_work_copy(s.st));
  }
}

// ---- Other stations ----

TEST(ZqtlRemoveDeletedItems, AStationHoldingTheItemsOpenMakesTheJobWaitAndAsk) {
  TestStation st;
  const Fixture f;
  f.write(st);
  // held carries word from the other station to this one, and go carries the order to leave.
  int go[2], held[2];
  ASSERT_EQ(::pipe(go), 0);
  ASSERT_EQ(::pipe(held), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    TestStation other(st, 0);
    ContextBlock cb = block();
    cvx::Run r(cb, other, "ZQTX");
    // This open does not ask for exclusive use, yet it is enough to keep the bulk job out.
    r.files().open(1, DataFileName(cb, "INVENTOR"), kItemRecordLength);
    char b = 'h';
    // Reports that the file is open, then blocks until told to leave.
    if (::write(held[1], &b, 1) != 1 || ::read(go[0], &b, 1) != 1) _exit(1);
    r.files().close(1);
    // The second word is sent after the close, so the job's next try cannot meet the file still
    // open.
    _exit(::write(held[1], &b, 1) == 1 ? 0 : 1);
  }
  char b = 0;
  ASSERT_EQ(::read(held[0], &b, 1), 1);
  ContextBlock cb = rebuild_block();
  cb.file_wait_seconds = 1;
  // Typed ahead, so the question finds its answer waiting.
  st.type("Y");
  bool asked = false;
  // Called on the pauses of the fake clock. An empty keyboard shows that the Y was taken, and
  // asked keeps the exchange to a single time. Reading the second word here makes the order of
  // events certain.
  st.fake_clock.on_pause = [&] {
    // Once the question was answered, the other station leaves.
    if (asked || st.keyboard.pending() != 0) return;
    asked = true;
    EXPECT_EQ(::write(go[1], &b, 1), 1);
    EXPECT_EQ(::read(held[0], &b, 1), 1);
  };
  cvx::Run r(cb, st, "ZQTL");
  ASSERT_TRUE(zqtl::RebuildWithoutDeletedItems(r));
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_TRUE(asked);
  bool question = false;
  // All recorded screens are searched, since the question need not be on the last one.
  for (const RecordingScreen::Shown& shown : st.screen_mem.shown())
    question = question || shown.row_text(25).find("File is in use") != std::string::npos;
  EXPECT_TRUE(question);
  expect_files(st, f.after);
}

// ---- Entry 8 ----

TEST(ZqtlRemoveDivisionProducts, MarksTheDivisionAndRemovesItThroughEntryOne) {
  Session s;
  Fixture f;
  f.write(s.st);
  // G of division 02 is still in the overflow: it is merged and marked too.
  f.add_overflow_item(s.st, "G", "02");
  // After the division and its confirmation the blank passes the closing message, Y answers the
  // question of entry 1 and M leaves.
  const RunResult res = s.run("8Y{Tab}02{Enter}Y YM");
  ASSERT_FALSE(s.exhausted) << s.st.dump();
  EXPECT_EQ(res.target, "MENU");
  EXPECT_TRUE(s.shown("Run utility to remove deleted items."));
  EXPECT_TRUE(s.shown_after("Run utility to remove deleted items.", "Removed Deleted Inventory Records"));
  // Division 02's items and its alias are gone; division 01 keeps its own VX.
  EXPECT_EQ(keys_of(entries_of(s.st, "INDEX.RND")), "A/01/2 C/01/3 E/01/-1 VA/01/2 VX/01/3 ");
  EXPECT_EQ(header_of(s.st).item_count, 2);
  // D had the only sales record of the second year, so just the header is left, with count 0.
  EXPECT_EQ(bytes_of(s.st, "INSALE91.RND"), with_count(f.before["INSALE91.RND"].substr(0, 400), 0));
}

TEST(ZqtlRemoveDivisionProducts, ADivisionWithoutItemsStillLeadsToEntryOne) {
  Session s;
  const Fixture f;
  f.write(s.st);
  // The marking pass meets no entry of division 03, and N then declines entry 1, so nothing has
  // been written to the six files.
  s.run("8Y{Tab}03{Enter}Y NM");
  ASSERT_FALSE(s.exhausted) << s.st.dump();
  EXPECT_TRUE(s.shown_after("Run utility to remove deleted items.", "Removed Deleted Inventory Records"));
  expect_files(s.st, f.before);
}

TEST(ZqtlRemoveDivisionProducts, EscAtTheDivisionOrNoWritesNothing) {
  // The three scripts leave at the division, at its confirmation and at the first question, which
  // all come before the marking pass.
  for (const char* keys : {"8Y{Esc}M", "8Y{Tab}02{Enter}NM", "8NM"}) {
    Session s;
    const Fixture f;
    f.write(s.st);
    s.run(keys);
    ASSERT_FALSE(s.exhausted) << keys << s.st.dump();
    expect_files(s.st, f.before);
  }
}

TEST(ZqtlRemoveDivisionProducts, AnItemAddedElsewhereMeanwhileIsKept) {
  Session s;
  const Fixture f;
  f.write(s.st);
  // Before the division is confirmed another process adds an item to division 01.
  s.st.hooked.at = 6;  // "8", "Y", Tab, "0", "2", Enter, then the confirmation
  s.st.hooked.hook = [&] { EXPECT_TRUE(AddItemInAnotherProcess(s.st, "NEW1", "ELSEWHERE")); };
  s.run("8Y{Tab}02{Enter}Y YM");
  ASSERT_FALSE(s.exhausted) << s.st.dump();
  // NEW1 belongs to division 01 and is not marked. It becomes record 4 behind C, because D is gone
  // and the dead E takes no number.
  EXPECT_EQ(keys_of(entries_of(s.st, "INDEX.RND")), "A/01/2 C/01/3 E/01/-1 NEW1/01/4 VA/01/2 VX/01/3 ");
  EXPECT_EQ(PadRight(item_at(s.st, 4).description, 35), PadRight("ELSEWHERE", 35));
}

}  // namespace
}  // namespace cvx::zqtl_test
