/*
 * Runs the whole item maintenance program on scripted keys over a small set of data files, then
 * judges it by the records left in those files, the screen and the way the run ended. A test
 * writes SYSPARAM and mostly also INVENTOR, INDEX and INOVER, plays one string of keys, and reads
 * the files back. The exhausted flag tells the two kinds of run apart: false means the program
 * left by itself, true means that it was still asking when the keys ran out, which is how a test
 * looks at a prompt or a waiting message. Record 1 of INVENTOR is the header, so the first item is
 * record 2.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "items/zqmt/test_support.h"
#include "lib/base/errors.h"

namespace cvx::zqmt_test {
namespace {

// The keys follow the program's questions: ABC at the code prompt, Y to add the item, the walk
// through the fields, Y to confirm, then Esc at the next code prompt to leave. With a single
// division and an empty INVENTOR, start-up writes the header itself and no central warehouse
// window comes up.
TEST(ZqmtFirstRun, WritesTheHeaderAddsTheFirstItemAndChainsToMenu) {
  Session s;
  write_sysparam(s.st, {"01"});
  const RunResult res = s.run("ABC{Enter}Y" + new_item_keys() + "Y{Esc}");
  ASSERT_FALSE(s.exhausted) << s.st.dump();
  EXPECT_EQ(res.kind, ProgramEnd::Kind::Chain);
  EXPECT_EQ(res.target, "MENU");
  EXPECT_EQ(res.block.return_program, "ZQMT");

  const InventoryHeader h = header_of(s.st);
  EXPECT_EQ(h.item_count, 1);
  EXPECT_EQ(h.central_division, "01");
  EXPECT_EQ(h.created_date, "910315");
  // The three one-letter switches are joined so that one comparison checks them all, in this
  // order.
  EXPECT_EQ(h.price_multiplier_on + h.vendor_code_alias_on + h.serial_grid_on, "YNN");

  ItemRecord expected = new_item_record("ABC", "01", "U", 0);
  expected.description = "WIDGET";
  expected.product_type = "P";
  // The whole encoded record is compared, so a field that the add fills unexpectedly fails the
  // test too.
  EXPECT_EQ(record_of(s.st, "INVENTOR.RND", kItemRecordLength, 2), encode(expected));

  // Each key reads as code/division/record with a space after it. The add puts its key in INOVER,
  // and the shuffle on leaving moves it here, which is why INOVER is expected to be empty.
  EXPECT_EQ(keys_of(entries_of(s.st, "INDEX.RND")), "ABC/01/2 ");
  EXPECT_TRUE(entries_of(s.st, "INOVER.RND").empty());
  EXPECT_EQ(s.row(24), centred("Returning to inventory management menu. Please wait ..."));
}

}  // namespace
}  // namespace cvx::zqmt_test

namespace cvx::zqmt_test {
namespace {

// One division, the switches as given, the items on file under INDEX.
void with_items(Session& s, const std::vector<ItemRecord>& items, bool alias_on = false,
                std::vector<IndexEntry> extra = {}) {
  write_sysparam(s.st, {"01"});
  write_items(s.st, header(alias_on), items);
  std::vector<IndexEntry> keys = std::move(extra);
  // The item at position 0 is record 2, behind the header, hence the 2 added to the position.
  for (size_t i = 0; i < items.size(); ++i) keys.push_back(entry(items[i].product_code, items[i].division, static_cast<int>(i) + 2));
  // The extra keys stand in front of the items' own, so the list is sorted as a whole; INDEX is
  // searched by halving and must be in key order.
  std::sort(keys.begin(), keys.end(), [](const IndexEntry& a, const IndexEntry& b) { return a.key() < b.key(); });
  write_index(s.st, "INDEX.RND", keys);
}

TEST(ZqmtAdd, CountryCGetsTheDivisionRateAndExtraTax) {
  Session s;
  s.cb.country_code = "C";
  // The 7.0 set here must come back as the new item's default rate.
  s.cb.division_tax_rate_2 = 7.0f;
  write_sysparam(s.st, {"01"});
  s.run("ABC{Enter}Y" + new_item_keys() + "Y{Esc}");
  ASSERT_FALSE(s.exhausted) << s.st.dump();
  const ItemRecord it = item_at(s.st, 2);
  EXPECT_EQ(it.tax_flag_1, "E");
  EXPECT_EQ(it.tax_flag_2, "E");
  EXPECT_FLOAT_EQ(it.default_tax_rate, 7.0f);
}

TEST(ZqmtAdd, CancelledTwiceLeavesAMarkedRecordAndAMarkedOverflowKey) {
  Session s;
  with_items(s, {item("AAA")});
  // Same code question answered Yes once (the walk again), then No.
  s.run("ABC{Enter}Y" + new_item_keys() + "NY" "{Esc}NN");
  ASSERT_TRUE(s.exhausted);  // back at the code field, before the leaving shuffle
  // The cancelled add does not give its record back: the count stays at 2, for AAA and the marked
  // record 3.
  EXPECT_EQ(header_of(s.st).item_count, 2);
  EXPECT_EQ(item_at(s.st, 3).product_code, kDeletedProductCode);
  const auto over = entries_of(s.st, "INOVER.RND");
  // The marked key is still there because no merge has run since the cancel; the next one would
  // drop it.
  ASSERT_EQ(over.size(), 1u);
  EXPECT_EQ(over[0].key_code, kIndexDeletedCode);
  EXPECT_EQ(keys_of(entries_of(s.st, "INDEX.RND")), "AAA/01/2 ");
}

TEST(ZqmtStart, MergesTheOverflowIntoTheIndex) {
  Session s;
  write_sysparam(s.st, {"01"});
  write_items(s.st, header(), {item("A"), item("B"), item("C"), item("B2")});
  // B's negative record number makes its entry dead. The merge must drop it together with the
  // marked overflow entry, and put B2 between A and C, where its key sorts.
  write_index(s.st, "INDEX.RND", {entry("A", "01", 2), entry("B", "01", -3), entry("C", "01", 4)});
  IndexEntry marked = entry("X", "01", 6);
  marked.key_code = kIndexDeletedCode;
  write_index(s.st, "INOVER.RND", {entry("B2", "01", 5), marked});
  s.run("");
  ASSERT_TRUE(s.exhausted);  // at the first code prompt
  EXPECT_EQ(keys_of(entries_of(s.st, "INDEX.RND")), "A/01/2 B2/01/5 C/01/4 ");
  EXPECT_TRUE(entries_of(s.st, "INOVER.RND").empty());
}

TEST(ZqmtStart, TwoDivisionsWithoutHeaderAskForTheCentralWarehouse) {
  {
    Session s;
    write_sysparam(s.st, {"01", "02"});
    // Enter dismisses the set-up message, N answers the warehouse question and Y confirms it.
    // After a No the set-up returns before it opens or writes a file, so INVENTOR stays empty.
    const RunResult res = s.run("{Enter}NY{Esc}");
    ASSERT_FALSE(s.exhausted) << s.st.dump();
    EXPECT_EQ(res.target, "MENU");
    EXPECT_EQ(read_host_file(s.st.data_file("INVENTOR.RND")), "");
    EXPECT_EQ(record_of(s.st, "SYSPARAM.RND", kSysparamRecordLength, 2)[27], 'N');
  }
  {
    Session s;
    write_sysparam(s.st, {"01", "02"});
    // The keys end inside the window, at the division field, so the screen still shows the
    // question and the station's own division as the proposed value.
    s.run("{Enter}Y");
    ASSERT_TRUE(s.exhausted);
    EXPECT_NE(s.row(11).find("Is inventory shipped from a central warehouse?"), std::string::npos);
    EXPECT_NE(s.row(12).find("Enter central warehouse division: 01"), std::string::npos) << s.st.dump();
  }
  {
    Session s;
    write_sysparam(s.st, {"01", "02"});
    // A division not in the table, left with a navigation key, is asked again.
    s.run("{Enter}Y{Tab}99{Down}{Tab}02{Enter}Y{Esc}");
    ASSERT_FALSE(s.exhausted) << s.st.dump();
    // INVENTOR was empty, so the set-up made a new header for the chosen division, with no items
    // yet.
    EXPECT_EQ(header_of(s.st).central_division, "02");
    EXPECT_EQ(header_of(s.st).item_count, 0);
    EXPECT_EQ(record_of(s.st, "SYSPARAM.RND", kSysparamRecordLength, 2)[27], 'Y');
    // The text is 13 characters wide: the word, the two-character code and three spaces.
    EXPECT_EQ(s.st.screen_mem.text(1, 32, 13), " Division 02 ");
  }
}

// A file cut short names records it does not hold: working on would find no items that are on
// file, add them twice, and the leaving merge would write the index without them.
TEST(ZqmtStart, AnInventoryShorterThanItsCountIsReportedAndNothingIsWritten) {
  // The header and three items make four records. Both cuts leave three whole ones, the second by
  // tearing the last record, while the count of 3 needs four.
  const std::pair<const char*, size_t> cases[] = {
      {"INVENTOR.RND", 3 * kItemRecordLength},
      {"INVENTOR.RND", 4 * kItemRecordLength - 10},
  };
  for (const auto& [file, keep] : cases) {
    Session s;
    write_sysparam(s.st, {"01"});
    write_items(s.st, header(), {item("A"), item("B"), item("C")});
    write_index(s.st, "INDEX.RND", {entry("A", "01", 2), entry("C", "01", 4)});
    // B's key waits in INOVER, so a merge run before the count is checked would change INDEX and
    // show up in the comparison.
    write_index(s.st, "INOVER.RND", {entry("B", "01", 3)});
    const std::string name = s.st.data_file(file);
    write_host_file(name, read_host_file(name).substr(0, keep));
    std::vector<std::string> before;
    for (const char* f : {"INDEX.RND", "INOVER.RND", "INVENTOR.RND"}) before.push_back(read_host_file(s.st.data_file(f)));

    // Without keys the run stops at the message, which can then be read off the screen. The second
    // run supplies the one key that the message waits for and goes on to MENU.
    s.run("");
    ASSERT_TRUE(s.exhausted) << file;
    EXPECT_NE(s.st.dump().find(std::string(file) + " is cut short. Please restore it from a backup."),
              std::string::npos)
        << s.st.dump();
    const RunResult res = s.run(" ");
    ASSERT_FALSE(s.exhausted) << file << "\n" << s.st.dump();
    EXPECT_EQ(res.target, "MENU") << file;
    std::vector<std::string> after;
    for (const char* f : {"INDEX.RND", "INOVER.RND", "INVENTOR.RND"}) after.push_back(read_host_file(s.st.data_file(f)));
    EXPECT_EQ(after, before) << file;
  }
}

// Damaged INDEX and INOVER headers: the program ends at start-up naming the file, before anything
// is written. INDEX may hold stale entries past its count; INOVER's count must match its records,
// except for the one live entry past it that a stopped append leaves, which is finished.
struct IndexHeaderCase {
  // Also the last part of the test's name, so it may hold only letters and digits and must differ
  // from case to case.
  const char* name;
  const char* file;
  int count;     // written into the file's header
  size_t keep;   // bytes of the file kept (0: all)
  // The middle part of the expected message, between the file name and the closing sentence.
  const char* damage;  // empty: no damage
  const char* keys = "A/01/2 B/01/3 C/01/4 D/01/5 ";  // INDEX after leaving, when not damaged
  // Gives INOVER two entries, so that a count of 0 is two behind and not the single one that a
  // stopped append explains.
  bool second_overflow_entry = false;
};

// Found by GoogleTest through the parameter's type; without it a failing case would be printed as
// raw bytes.
void PrintTo(const IndexHeaderCase& c, std::ostream* os) { *os << c.name; }
class ZqmtIndexHeaders : public ::testing::TestWithParam<IndexHeaderCase> {};

TEST_P(ZqmtIndexHeaders, AreCheckedBeforeAnyWrite) {
  const IndexHeaderCase& c = GetParam();
  Session s;
  write_sysparam(s.st, {"01"});
  write_items(s.st, header(), {item("A"), item("B"), item("C"), item("D")});
  write_index(s.st, "INDEX.RND", {entry("A", "01", 2), entry("C", "01", 4), entry("D", "01", 5)});
  std::vector<IndexEntry> overflow{entry("B", "01", 3)};
  if (c.second_overflow_entry) overflow.push_back(entry("E", "01", 6));
  write_index(s.st, "INOVER.RND", overflow);
  const std::string name = s.st.data_file(c.file);
  std::string bytes = read_host_file(name);
  if (c.keep > 0) bytes.resize(c.keep);
  // The count is the first two bytes of the file and is overwritten after the cut, so a case can
  // combine a short file with a chosen count.
  codec::put_i16(bytes, 0, static_cast<int16_t>(c.count));
  write_host_file(name, bytes);
  std::vector<std::string> before;
  for (const char* f : {"INDEX.RND", "INOVER.RND", "INVENTOR.RND"}) before.push_back(read_host_file(s.st.data_file(f)));

  // Item B is asked for: it is on file, reached through INOVER.
  const RunResult res = s.run("B{Enter}3{Esc}");
  std::vector<std::string> after;
  for (const char* f : {"INDEX.RND", "INOVER.RND", "INVENTOR.RND"}) after.push_back(read_host_file(s.st.data_file(f)));
  // In a damaged case the typed keys play no part, since the program ends before its first prompt.
  if (*c.damage != 0) {
    EXPECT_EQ(res.kind, ProgramEnd::Kind::Fatal);
    EXPECT_EQ(res.error_code, err::kDamagedFile);
    EXPECT_EQ(s.row(25), std::string(c.file) + " is damaged: " + c.damage + ". Nothing was written.");
    EXPECT_EQ(after, before);
    return;
  }
  ASSERT_FALSE(s.exhausted) << s.st.dump();
  EXPECT_EQ(res.target, "MENU");
  // B has a key only in INOVER. If that entry were missed, the program would offer to add an item
  // that is already on file.
  EXPECT_EQ(s.st.dump().find("Item not on file"), std::string::npos) << s.st.dump();
  // The leaving shuffle kept every item's key, once each.
  EXPECT_EQ(keys_of(entries_of(s.st, "INDEX.RND")), c.keys);
}

// INDEX starts as a header and three entries. Keeping three records, or four less one byte, leaves
// two whole entries against a count of 3. With a count of 2 the entry for D lies past the count
// and is ignored, so the merge writes only A, B and C. The empty first argument leaves the test
// names without a prefix.
INSTANTIATE_TEST_SUITE_P(
    , ZqmtIndexHeaders,
    ::testing::Values(
        IndexHeaderCase{"IndexPastTheFile", "INDEX.RND", 4, 0, "count 4 is past its 3 records"},
        IndexHeaderCase{"IndexCutShort", "INDEX.RND", 3, 3 * kIndexRecordLength,
                        "count 3 is past its 2 records"},
        IndexHeaderCase{"IndexLastEntryTorn", "INDEX.RND", 3, 4 * kIndexRecordLength - 1,
                        "count 3 is past its 2 records"},
        IndexHeaderCase{"IndexNegative", "INDEX.RND", -1, 0, "count -1 is negative"},
        IndexHeaderCase{"IndexAtItsLimit", "INDEX.RND", 32767, 0, "count 32767 is past its 3 records"},
        IndexHeaderCase{"OverflowPastTheFile", "INOVER.RND", 2, 0, "count 2 is past its 1 records"},
        IndexHeaderCase{"IndexStaleEntriesPastItsCount", "INDEX.RND", 2, 0, "", "A/01/2 B/01/3 C/01/4 "},
        IndexHeaderCase{"OverflowBelowItsRecords", "INOVER.RND", 0, 0, "count 0 is below its 2 records", "",
                        true},
        IndexHeaderCase{"OverflowNegative", "INOVER.RND", -3, 0, "count -3 is negative"},
        IndexHeaderCase{"OverflowAtItsLimit", "INOVER.RND", 32767, 0, "count 32767 is at its limit"},
        // A stop between an append's entry and its count: the entry is kept.
        IndexHeaderCase{"OverflowAppendStoppedBeforeItsCount", "INOVER.RND", 0, 0, ""}),
    [](const ::testing::TestParamInfo<IndexHeaderCase>& i) { return std::string(i.param.name); });

TEST(ZqmtStart, ACentralDivisionNotInTheTableIsSetUpAgain) {
  Session s;
  // The header's central division is looked at only when this is Y.
  s.cb.central_warehouse = "Y";
  write_sysparam(s.st, {"01", "02"});
  InventoryHeader h = header();
  h.central_division = "B9";
  write_items(s.st, h, {});
  s.run("");
  ASSERT_TRUE(s.exhausted);
  EXPECT_NE(s.row(24).find("Your central division B9 is not setup."), std::string::npos) << s.st.dump();
}

// The working division comes from the header and not from the station, so both the new item and
// its key must carry B1.
TEST(ZqmtStart, CentralWarehouseWorksInTheCentralDivision) {
  Session s;
  s.cb.central_warehouse = "Y";
  write_sysparam(s.st, {"01", "B1"});
  InventoryHeader h = header();
  h.central_division = "B1";
  write_items(s.st, h, {});
  s.run("ABC{Enter}Y" + new_item_keys() + "Y{Esc}");
  ASSERT_FALSE(s.exhausted) << s.st.dump();
  EXPECT_EQ(item_at(s.st, 2).division, "B1");
  EXPECT_EQ(keys_of(entries_of(s.st, "INDEX.RND")), "ABC/B1/2 ");
}

}  // namespace
}  // namespace cvx::zqmt_test

namespace cvx::zqmt_test {
namespace {

TEST(ZqmtFromMenu, MenuStartsItemMaintenanceAndGetsItBack) {
  TestStation st;
  write_sysparam(st, {"01"});
  // One string of keys serves both programs: A picks item maintenance in the menu, and Esc leaves
  // it at its first code prompt.
  st.type("A{Esc}");
  const std::vector<RunResult> runs = run_chain(st, block(), "MENU", 2);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].target, "ZQMT");
  EXPECT_EQ(runs[1].program, "ZQMT");
  EXPECT_EQ(runs[1].target, "MENU");
}

}  // namespace
}  // namespace cvx::zqmt_test

namespace cvx::zqmt_test {
namespace {

TEST(ZqmtCodes, TheNonStockCodeIsNeverAdded) {
  Session s;
  write_sysparam(s.st, {"01"});
  // The code is padded to 12 characters before it is compared with the reserved ones, so the short
  // form typed here is caught. The message then waits for a key, which is where the run stops.
  s.run("NON{Enter}");
  ASSERT_TRUE(s.exhausted);
  EXPECT_NE(s.row(24).find("This code cannot be used for an item."), std::string::npos) << s.st.dump();
  EXPECT_EQ(header_of(s.st).item_count, 0);
}

TEST(ZqmtCodes, AnEntryPointingPastTheFileIsNoItem) {
  Session s;
  write_sysparam(s.st, {"01"});
  write_items(s.st, header(), {item("AAA")});
  // BAD points to record 9 of a file that has two. The look-up finds the entry, but no live item
  // can be read there, so the code is treated as not on file.
  write_index(s.st, "INDEX.RND", {entry("AAA", "01", 2), entry("BAD", "01", 9)});
  // Not on file: the add kills the stale entry and makes the item.
  s.run("BAD{Enter}Y" + new_item_keys() + "Y{Esc}");
  ASSERT_FALSE(s.exhausted) << s.st.dump();
  EXPECT_EQ(keys_of(entries_of(s.st, "INDEX.RND")), "AAA/01/2 BAD/01/3 ");
  // The header, AAA and BAD: the new item goes directly behind the last record, whatever number
  // the stale entry held.
  EXPECT_EQ(read_host_file(s.st.data_file("INVENTOR.RND")).size(), 3 * kItemRecordLength);
}

}  // namespace
}  // namespace cvx::zqmt_test
