/*
 * Exercises the product index on real host files: a test writes INDEX, INOVER and, where the check
 * needs it, INVENTOR byte by byte, opens them through a Desk, runs an operation and reads the
 * files back. The files on disk are the shared state, so two Desks over one data directory act as
 * two stations. The first tests cover look-up, append, kill, aliases and the shuffle one at a
 * time. The stop tests end a child process before each write of a shuffle in turn and let another
 * reader finish the job. The last ones compare the block-wise scans with record-at-a-time forms,
 * above all at block edges and at the largest count two bytes hold.
 */
#include "lib/data/product_index.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "formats/codec.h"
#include "formats/index.h"
#include "formats/inventor.h"
#include "lib/data/product_index_test_support.h"
#include "lib/base/record_file.h"
#include "lib/base/run.h"
#include "platform/test_station.h"

namespace cvx {
namespace {

// One index entry as a test writes it down. The division stands last so that its default of 01
// lets most tables give only code and item record; a negative item means a dead INDEX entry.
struct E {
  std::string code;
  int16_t item;
  std::string division = "01";
};

std::string entry_bytes(const E& e) { return encode(IndexEntry{e.code, e.division, e.item}); }

// Entries as "CODE:item", the code trimmed, from a host file's records 2 .. count + 1.
std::vector<std::string> entries_of(const std::string& bytes) {
  std::vector<std::string> out;
  // An INOVER emptied by the shuffle has length 0 and so no header to take a count from; it reads
  // as no entries.
  if (bytes.size() < kIndexRecordLength) return out;
  const int count = codec::get_i16(bytes, 0);
  for (int i = 1; i <= count; ++i) {
    // Record 1 is the header, so entry i is record i + 1 and starts at byte i *
    // kIndexRecordLength.
    IndexEntry e = decode_index_entry(std::string_view(bytes).substr(i * kIndexRecordLength, kIndexRecordLength));
    // A code of blanks alone gives npos, and npos + 1 is 0, so the trimmed code is then empty.
    std::string code = e.key_code.substr(0, e.key_code.find_last_not_of(' ') + 1);
    out.push_back(code + ":" + std::to_string(e.item_record));
  }
  return out;
}

using Codes = std::vector<std::string>;

// One station's running program with its own product index state. The members are built in the
// order they stand, so st and cb exist before r is made from them, while the drive and path are
// set only after r is built. Two Desks in one test share nothing in memory, only the host files
// under their stations.
struct Desk {
  explicit Desk(TestStation& s) : st(s) {
    cb.data_drive = "F";
    cb.data_path = "\\";
  }
  TestStation& st;
  ContextBlock cb;
  cvx::Run r{cb, st, "ZQMT"};
  ProductIndex px;
};

struct ProductIndexTest : ::testing::Test {
  TestStation st;
  Desk a{st};

  // Replaces the whole file: a header with the count and 14 blanks, then the entries in the order
  // given. Nothing is sorted here, so a test that writes INDEX must list its keys in ascending
  // order for the binary search to work.
  void write_file(const std::string& name, const std::vector<E>& entries) {
    std::string bytes = encode(IndexHeader{static_cast<int16_t>(entries.size()), std::string(14, ' ')});
    for (const E& e : entries) bytes += entry_bytes(e);
    write_host_file(st.data_file(name), bytes);
  }
  Codes index() { return entries_of(read_host_file(st.data_file("INDEX.RND"))); }
  Codes overflow() { return entries_of(read_host_file(st.data_file("INOVER.RND"))); }
  // The length tells an emptied INOVER (0) from one that holds just a header with a count of 0,
  // which overflow() would both show as no entries. A file that cannot be examined gives -1.
  off_t overflow_length() {
    struct stat sb {};
    return ::stat(st.data_file("INOVER.RND").c_str(), &sb) == 0 ? sb.st_size : -1;
  }
  // Kept apart from the fixture's construction because a test has to write its files before they
  // are opened and their counts checked.
  void open() { OpenProductIndex(a.r, a.px); }
};

TEST_F(ProductIndexTest, ShuffleDropsDeadEntriesMergesOverflowAndEmptiesIt) {
  write_file("INDEX.RND", {{"A", 2}, {"B", -3}, {"C", 4}});
  write_file("INOVER.RND", {{"B2", 5}, {kIndexDeletedCode, 6}});
  open();
  LoadOverflowList(a.r, a.px);
  ASSERT_EQ(a.px.overflow_list.size(), 1u);  // the killed key is not loaded

  ShuffleProductIndex(a.r, a.px);

  // B goes because its item record is negative, the marked overflow key because of its code, and
  // B2 lands between A and C.
  EXPECT_EQ(index(), (Codes{"A:2", "B2:5", "C:4"}));
  EXPECT_EQ(read_host_file(st.data_file("INDEX.RND")).substr(2, 14), std::string(14, ' '));
  EXPECT_EQ(overflow_length(), 0);
  EXPECT_TRUE(a.px.overflow_list.empty());
  EXPECT_EQ(a.px.index_count, 3);
  EXPECT_EQ(a.px.overflow_count, 0);
  EXPECT_EQ(st.trimmed_row(24), "");
  // The locks are given back: another station can take them at once.
  TestStation other_st(st, 0);
  // The first desk is still alive and has its files open here, so b gets these locks only if the
  // shuffle itself released them.
  Desk b{other_st};
  OpenProductIndex(b.r, b.px);
  b.r.files().lock(b.px.index_file);
  b.r.files().lock(b.px.overflow_file);
}

TEST_F(ProductIndexTest, EqualKeysPutTheOverflowEntryFirst) {
  write_file("INDEX.RND", {{"A", 2}, {"K", 3}, {"Z", 4}});
  write_file("INOVER.RND", {{"Z", 9}, {"K", 8}, {"0", 7}});
  open();
  ShuffleProductIndex(a.r, a.px);
  // The overflow keys arrive as Z, K, 0 and must be sorted before the merge. For equal keys the
  // overflow entry leads, K:8 before K:3, and neither is dropped: the shuffle does not remove
  // doubles.
  EXPECT_EQ(index(), (Codes{"0:7", "A:2", "K:8", "K:3", "Z:9", "Z:4"}));
}

TEST_F(ProductIndexTest, ShuffleMergesAnOverflowPastTwoHundredInRounds) {
  // Several stations appended between two shuffles: 450 keys, some dead, none lost.
  std::vector<E> index_entries, overflow_entries;
  // Even codes I1000 to I1198; the overflow's run from I1001 to I1450, so some keys stand in both
  // files. The codes have equal length, which makes their text order the order of their numbers.
  for (int i = 0; i < 100; ++i) index_entries.push_back({"I" + std::to_string(1000 + i * 2), static_cast<int16_t>(i + 2)});
  for (int i = 0; i < 450; ++i)
    overflow_entries.push_back({i % 10 == 9 ? std::string(kIndexDeletedCode) : "I" + std::to_string(1001 + i),
                                static_cast<int16_t>(200 + i)});
  write_file("INDEX.RND", index_entries);
  write_file("INOVER.RND", overflow_entries);
  open();
  ShuffleProductIndex(a.r, a.px);

  Codes got = index();
  // Every tenth of the 450 overflow keys is marked dead, 45 in all, which leaves 405, more than
  // twice what the in-memory list can hold. Doubled keys still pass the order check below, since
  // equal neighbours count as sorted.
  EXPECT_EQ(got.size(), 100u + 405u);
  std::vector<std::string> keys;
  for (auto& g : got) keys.push_back(g.substr(0, g.find(':')));
  EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
  EXPECT_EQ(std::count(keys.begin(), keys.end(), std::string(kIndexDeletedCode)), 0);
  EXPECT_EQ(overflow_length(), 0);
}

TEST_F(ProductIndexTest, AnotherStationsAppendAfterTheShuffleIsSeen) {
  write_file("INDEX.RND", {{"A", 2}});
  write_file("INOVER.RND", {{"B", 3}});
  TestStation other_st(st, 0);
  Desk b{other_st};
  OpenProductIndex(b.r, b.px);  // b holds INOVER open across a's shuffle
  open();
  ShuffleProductIndex(a.r, a.px);

  // b last read a count of 1, from before the shuffle emptied INOVER. The append has to go by the
  // file as it now is: with the old count, C would land in record 3 behind a gap, under a count of
  // 2.
  AppendProductKey(b.r, b.px, "C", "01", 4);
  ProductLookup found = LookUpProduct(a.r, a.px, "C", "01");
  EXPECT_EQ(found.where, ProductLookup::Where::Overflow);
  EXPECT_EQ(found.item_record, 4);
  EXPECT_EQ(overflow(), (Codes{"C:4"}));
}

// INDEX holds its entries in records 2 to 4, and so does INOVER, because record 1 is the header in
// both. The expected record numbers below are therefore one more than the entry's place in its
// list.
TEST_F(ProductIndexTest, LookUpSearchesIndexThenOverflow) {
  write_file("INDEX.RND", {{"A", 2}, {"B", -3}, {"C", 4, "02"}});
  write_file("INOVER.RND", {{"B", 5}, {"D", 6}, {kIndexDeletedCode, 7}});
  open();
  struct Case {
    std::string code, division;
    ProductLookup::Where where;
    int16_t item;
    int32_t record;
  };
  const Case cases[] = {
      {"A", "01", ProductLookup::Where::Index, 2, 2},
      {"B", "01", ProductLookup::Where::Overflow, 5, 2},  // dead in INDEX, live in INOVER
      {"C", "02", ProductLookup::Where::Index, 4, 4},
      {"C", "01", ProductLookup::Where::NotFound, 0, 0},  // each division has its own keys
      {"D", "01", ProductLookup::Where::Overflow, 6, 3},
      {"E", "01", ProductLookup::Where::NotFound, 0, 0},
      {kIndexDeletedCode, "01", ProductLookup::Where::NotFound, 0, 0},
  };
  for (const Case& c : cases) {
    ProductLookup f = LookUpProduct(a.r, a.px, c.code, c.division);
    EXPECT_EQ(f.where, c.where) << c.code << c.division;
    // For a key not found only the outcome counts; the zeros in the table are fillers.
    if (c.where == ProductLookup::Where::NotFound) continue;
    EXPECT_EQ(f.item_record, c.item) << c.code;
    EXPECT_EQ(f.index_record, c.record) << c.code;
  }
  // The look-ups were called without locks held, so each lock they took must be free again, also
  // after a miss.
  EXPECT_FALSE(a.r.files().locked(a.px.index_file));
  EXPECT_FALSE(a.r.files().locked(a.px.overflow_file));
}

TEST_F(ProductIndexTest, LookUpInEmptyFilesFindsNothing) {
  open();
  EXPECT_FALSE(LookUpProduct(a.r, a.px, "A", "01").found());
  EXPECT_EQ(a.px.index_count, 0);
  EXPECT_EQ(a.px.overflow_count, 0);
}

TEST_F(ProductIndexTest, AppendWritesTheEntryAndTheCountAndExtendsTheList) {
  write_file("INOVER.RND", {{"X", 9}});
  open();
  AppendProductKey(a.r, a.px, "NEW1", "01", 12);
  AppendProductKey(a.r, a.px, "NEW0", "01", 13);
  EXPECT_EQ(overflow(), (Codes{"X:9", "NEW1:12", "NEW0:13"}));
  EXPECT_EQ(read_host_file(st.data_file("INOVER.RND")).substr(2, 14), std::string(14, ' '));
  EXPECT_EQ(a.px.overflow_count, 3);
  // X was in the file before but LoadOverflowList was never called, so the list has just this
  // station's two appends while the file counts three keys.
  ASSERT_EQ(a.px.overflow_list.size(), 2u);
  // Appending leaves the list in the order of arrival, NEW1 before NEW0; only the sort puts NEW0
  // first. An element is the complete encoded entry, item record included.
  SortOverflowList(a.px);
  EXPECT_EQ(a.px.overflow_list[0], entry_bytes({"NEW0", 13}));
  EXPECT_EQ(a.px.overflow_list[1], entry_bytes({"NEW1", 12}));
  EXPECT_FALSE(a.r.files().locked(a.px.overflow_file));
}

TEST_F(ProductIndexTest, AppendBeyondTwoByteRecordNumbersStopsTheProgram) {
  open();
  // The item record is stored as a signed 16-bit number. Cut to two bytes, 32768 would turn
  // negative and look like a dead entry, and 70000 would become 4464, the record of some other
  // item; 0 and -1 already mean dead. The append must refuse them before it writes anything.
  for (int bad : {0, -1, 32768, 70000}) {
    EXPECT_THROW(AppendProductKey(a.r, a.px, "A", "01", bad), ProgramEnd) << bad;
  }
  EXPECT_TRUE(overflow().empty());
}

TEST_F(ProductIndexTest, AFullListIsMergedBeforeTheNextAppend) {
  open();
  for (int i = 0; i < 200; ++i) AppendProductKey(a.r, a.px, "K" + std::to_string(100 + i), "01", 2 + i);
  // Reaching 200 does not merge by itself. The list is full now, and it is the next append that
  // first moves all 200 keys to INDEX and then writes its own key into the emptied INOVER.
  EXPECT_EQ(a.px.overflow_list.size(), 200u);
  AppendProductKey(a.r, a.px, "LAST", "01", 300);
  EXPECT_EQ(a.px.overflow_list.size(), 1u);
  EXPECT_EQ(index().size(), 200u);
  EXPECT_EQ(overflow(), (Codes{"LAST:300"}));
}

TEST_F(ProductIndexTest, KillNegatesInIndexAndMarksInOverflowAndList) {
  write_file("INDEX.RND", {{"A", 2}});
  open();
  AppendProductKey(a.r, a.px, "B", "01", 3);
  KillProductKey(a.r, a.px, LookUpProduct(a.r, a.px, "A", "01"));
  KillProductKey(a.r, a.px, LookUpProduct(a.r, a.px, "B", "01"));

  // The two files mark a kill differently. INDEX keeps the code, so its key order and the binary
  // search hold, and negates the item record; INOVER is searched linearly, so its code can be
  // overwritten while item record 3 stays.
  EXPECT_EQ(index(), (Codes{"A:-2"}));
  EXPECT_EQ(overflow(), (Codes{std::string(kIndexDeletedCode) + ":3"}));
  EXPECT_FALSE(LookUpProduct(a.r, a.px, "A", "01").found());
  EXPECT_FALSE(LookUpProduct(a.r, a.px, "B", "01").found());
  // The killed key's element stays in the list under the marker, so it still takes up one of the
  // 200 places.
  ASSERT_EQ(a.px.overflow_list.size(), 1u);
  EXPECT_EQ(a.px.overflow_list[0].substr(0, 14), "*@*@*@*@*@*@*@");
  EXPECT_TRUE(IndexHasDeadEntry(a.r, a.px));
}

TEST_F(ProductIndexTest, KillUnderTheCallersLocksKeepsThem) {
  // The delete holds all three locks through its look-up and kill.
  write_file("INDEX.RND", {{"A", 2}});
  open();
  // Taken in the fixed lock order, INDEX before INOVER. Neither the look-up nor the kill may
  // release a lock it did not take itself, or the rest of the caller's delete would run
  // unprotected.
  a.r.files().lock(a.px.index_file);
  a.r.files().lock(a.px.overflow_file);
  KillProductKey(a.r, a.px, LookUpProduct(a.r, a.px, "A", "01"));
  EXPECT_TRUE(a.r.files().locked(a.px.index_file));
  EXPECT_TRUE(a.r.files().locked(a.px.overflow_file));
  EXPECT_EQ(index(), (Codes{"A:-2"}));
}

TEST_F(ProductIndexTest, VendorCodeAliases) {
  // Item 2 is "ITEM1"; item 3 is "OTHER".
  write_file("INDEX.RND", {{"ITEM1", 2}, {"OTHER", 3}});
  open();

  // A change from V1 to V2 leaves one alias, V2.
  EXPECT_TRUE(AddVendorAlias(a.r, a.px, true, "V1", "ITEM1", "01", 2));
  // V1 is killed and V2 appended, both in INOVER; the item's own key in INDEX is not touched.
  MoveVendorAlias(a.r, a.px, true, "V1", "V2", "ITEM1", "01", 2);
  EXPECT_FALSE(LookUpProduct(a.r, a.px, "V1", "01").found());
  EXPECT_EQ(LookUpProduct(a.r, a.px, "V2", "01").item_record, 2);

  // Blank, the item's own code, or a key that exists: nothing added.
  EXPECT_FALSE(AddVendorAlias(a.r, a.px, true, "", "ITEM1", "01", 2));
  EXPECT_FALSE(AddVendorAlias(a.r, a.px, true, "ITEM1", "ITEM1", "01", 2));
  // OTHER is item 3's own key. A second entry under it would make one key lead to two items.
  EXPECT_FALSE(AddVendorAlias(a.r, a.px, true, "OTHER", "ITEM1", "01", 2));

  // Deleting ITEM1, whose vendor code is OTHER's own code, leaves OTHER live.
  EXPECT_FALSE(RemoveVendorAlias(a.r, a.px, true, "OTHER", "ITEM1", "01", 2));
  EXPECT_EQ(LookUpProduct(a.r, a.px, "OTHER", "01").item_record, 3);

  // With the switch off nothing moves.
  const Codes before = overflow();
  MoveVendorAlias(a.r, a.px, false, "V2", "V3", "ITEM1", "01", 2);
  EXPECT_FALSE(RemoveVendorAlias(a.r, a.px, false, "V2", "ITEM1", "01", 2));
  EXPECT_EQ(overflow(), before);
  EXPECT_EQ(LookUpProduct(a.r, a.px, "V2", "01").item_record, 2);
  EXPECT_EQ(index(), (Codes{"ITEM1:2", "OTHER:3"}));
}

TEST_F(ProductIndexTest, ShuffleChecks) {
  open();
  for (int i = 0; i < 199; ++i) AppendProductKey(a.r, a.px, "K" + std::to_string(100 + i), "01", 2 + i);
  EXPECT_FALSE(ShuffleAfterAddIfDue(a.r, a.px));  // 199 keys, no dead entry
  AppendProductKey(a.r, a.px, "K999", "01", 250);
  EXPECT_TRUE(ShuffleAfterAddIfDue(a.r, a.px));  // 200
  EXPECT_EQ(index().size(), 200u);

  EXPECT_FALSE(ShuffleOnLeavingIfDue(a.r, a.px));  // INOVER of length 0, no dead entry
  // After the shuffle K100 lies in INDEX, so the kill leaves a negated entry there. That alone
  // makes the check due, though INOVER has no keys.
  KillProductKey(a.r, a.px, LookUpProduct(a.r, a.px, "K100", "01"));
  EXPECT_TRUE(ShuffleAfterAddIfDue(a.r, a.px));  // a dead entry
  EXPECT_EQ(index().size(), 199u);

  AppendProductKey(a.r, a.px, "NEW", "01", 251);
  // A single key is far below the 200 that the check after an add waits for; on leaving, any
  // content in INOVER is enough.
  EXPECT_TRUE(ShuffleOnLeavingIfDue(a.r, a.px));  // INOVER has content
  EXPECT_EQ(LookUpProduct(a.r, a.px, "NEW", "01").where, ProductLookup::Where::Index);
}

// --- Stops, and the block form beside the record-at-a-time one ---

// INDEX of 1,000 entries (every ninth dead, its item deleted), INOVER of 300 keys spread over it
// (every eleventh killed, its item deleted), one item per key in INVENTOR.
struct ShuffleData {
  std::vector<std::string> index, overflow;  // encoded entries
  std::vector<ItemRecord> items;             // record i + 2
};

// INDEX gets even codes and INOVER odd ones, so no key stands in both. The step 7919 scatters the
// overflow keys over the index: for k = 1 and 1,000 entries, 7919 % 1000 is 919, giving P101839
// between P101838 and P101840. As 7919 is prime and divides none of the index sizes used, the
// overflow keys stay distinct while there are no more of them than index entries.
ShuffleData shuffle_data(int index_size = 1000, int overflow_size = 300) {
  ShuffleData d;
  auto code = [](int i) { return "P" + std::to_string(100000 + i); };
  for (int i = 0; i < index_size; ++i) {
    const bool dead = i % 9 == 4;
    ItemRecord it = new_item_record(dead ? kDeletedProductCode : code(2 * i), "01", "U", 0);
    d.items.push_back(it);
    // The item has just been pushed and INVENTOR's record 1 is its header, so the first item, at
    // size 1, is record 2.
    const int16_t rec = static_cast<int16_t>(d.items.size() + 1);
    d.index.push_back(encode(IndexEntry{code(2 * i), "01", static_cast<int16_t>(dead ? -rec : rec)}));
  }
  for (int k = 0; k < overflow_size; ++k) {
    const bool killed = k % 11 == 6;
    const std::string c = code(2 * ((k * 7919) % index_size) + 1);
    d.items.push_back(new_item_record(killed ? kDeletedProductCode : c, "01", "U", 0));
    // A killed overflow key gets the marker as its code but keeps a positive item record, unlike
    // the negated one in INDEX.
    d.overflow.push_back(encode(IndexEntry{killed ? kIndexDeletedCode : c, "01", static_cast<int16_t>(d.items.size() + 1)}));
  }
  return d;
}

std::string index_file_bytes(const std::vector<std::string>& entries, int count) {
  std::string b = encode(IndexHeader{static_cast<int16_t>(count), std::string(14, ' ')});
  for (const std::string& e : entries) b += e;
  return b;
}

void write_shuffle_data(const TestStation& st, const ShuffleData& d) {
  write_host_file(st.data_file("INDEX.RND"), index_file_bytes(d.index, static_cast<int>(d.index.size())));
  write_host_file(st.data_file("INOVER.RND"), index_file_bytes(d.overflow, static_cast<int>(d.overflow.size())));
  InventoryHeader h = new_inventory_header("01", "910101");
  h.item_count = static_cast<int16_t>(d.items.size());
  std::string inv = encode(h);
  for (const ItemRecord& it : d.items) inv += encode(it);
  write_host_file(st.data_file("INVENTOR.RND"), inv);
}

// Every live item has exactly one live key (in INDEX or INOVER), the key of its own code; no key is
// doubled; INDEX is in key order; INOVER is as before the shuffle or empty; no work copy is left.
void expect_whole(const TestStation& st, const std::string& overflow_before) {
  const std::string index = read_host_file(st.data_file("INDEX.RND"));
  const std::string overflow = read_host_file(st.data_file("INOVER.RND"));
  const std::string inv = read_host_file(st.data_file("INVENTOR.RND"));
  EXPECT_FALSE(::access(st.data_file("INSHUF.NEW").c_str(), F_OK) == 0) << "work copy left";
  // A half-emptied or altered INOVER would be neither state. Both are valid results, depending on
  // whether the shuffle was finished or dropped.
  EXPECT_TRUE(overflow.empty() || overflow == overflow_before) << "INOVER neither emptied nor whole";
  std::map<std::string, int> keys;  // live key -> times
  std::map<int, int> keys_of_item;
  auto entries = [](const std::string& f) {
    std::vector<IndexEntry> out;
    if (f.size() < kIndexRecordLength) return out;
    const int count = codec::get_i16(f, 0);
    for (int i = 1; i <= count; ++i) out.push_back(decode_index_entry(std::string_view(f).substr(i * 16, 16)));
    return out;
  };
  std::string last;
  for (const IndexEntry& e : entries(index)) {
    // Dead entries are checked for order too, because the binary search still compares with them.
    // Equal keys pass here and are caught by the count per key.
    EXPECT_LE(last, e.key()) << "INDEX out of order";
    last = e.key();
    if (e.item_record < 1) continue;
    ++keys[e.key()];
    ++keys_of_item[e.item_record];
  }
  for (const IndexEntry& e : entries(overflow)) {
    if (is_dead_overflow_entry(e)) continue;
    ++keys[e.key()];
    ++keys_of_item[e.item_record];
  }
  for (const auto& [key, times] : keys) EXPECT_EQ(times, 1) << "key doubled: " << key;
  const int items = codec::get_i16(inv, 0);
  int live = 0;
  for (int rec = 2; rec <= items + 1; ++rec) {
    const ItemRecord it = decode_item_record(std::string_view(inv).substr((rec - 1) * kItemRecordLength, kItemRecordLength));
    if (it.product_code == kDeletedProductCode) continue;
    ++live;
    // An item without an entry is missing from the map and reads as 0, so a lost key fails here
    // just as a doubled one does.
    EXPECT_EQ(keys_of_item[rec], 1) << "item " << it.product_code << " has " << keys_of_item[rec] << " keys";
  }
  // Each live item was found to have one key, so equal totals also rule out a live key that
  // belongs to a deleted item.
  EXPECT_EQ(static_cast<int>(keys.size()), live);
}

// Runs the shuffle in a child process that stops just before its k-th write (0: never).
int shuffle_in_child(const TestStation& st, int k) {
  // The child takes everything the shuffle held in memory with it when it stops, while the host
  // files stay for the parent to examine, just as after a real stop.
  const pid_t pid = ::fork();
  if (pid == 0) {
    int rc = 0;
    try {
      FaultStation fs(st);
      Desk d{fs};
      OpenProductIndex(d.r, d.px);
      // Armed only after the opening, so that k counts the shuffle's writes alone, as
      // shuffle_writes does. The result is 0 when the shuffle ran through, 3 when it threw and -1
      // when a signal ended the child.
      if (k > 0) fs.fault.stop_before_write(k);
      ShuffleProductIndex(d.r, d.px);
    } catch (...) {
      rc = 3;
    }
    ::_exit(rc);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Gives the range of k for the stop tests. It holds only for the same data, since the number of
// writes depends on the sizes of the files.
int shuffle_writes(const ShuffleData& d) {
  FaultStation fs;
  write_shuffle_data(fs, d);
  Desk desk{fs};
  OpenProductIndex(desk.r, desk.px);
  const int before = fs.fault.writes();
  ShuffleProductIndex(desk.r, desk.px);
  return fs.fault.writes() - before;
}

TEST(ProductIndexStops, AStopAtAnyWriteOfTheShuffleIsFinishedByTheNextReader) {
  const ShuffleData d = shuffle_data();
  const int writes = shuffle_writes(d);
  ASSERT_GE(writes, 4);  // work copy, its header, INDEX's entries, INDEX's header
  TestStation done;
  write_shuffle_data(done, d);
  ASSERT_EQ(shuffle_in_child(done, 0), 0);
  // The index of an undisturbed shuffle, against which the outcome of each stop is measured.
  const std::string merged = read_host_file(done.data_file("INDEX.RND"));
  const std::string overflow_before = index_file_bytes(d.overflow, static_cast<int>(d.overflow.size()));

  for (int k = 1; k <= writes; ++k) {
    SCOPED_TRACE("stop before write " + std::to_string(k));
    TestStation st;
    write_shuffle_data(st, d);
    // Another station keeps the files open while the shuffle runs, and looks up an overflow key
    // after the stop: it finishes the job before it reads.
    TestStation other_st(st, 0);
    Desk other{other_st};
    OpenProductIndex(other.r, other.px);
    ASSERT_EQ(shuffle_in_child(st, k), FaultFileSystem::kStopExitCode);
    // The first overflow key is live: P100001, item record 1002, behind the 1,000 items of INDEX.
    // It must be found whether the copy was finished, and the key is in INDEX, or dropped, and it
    // is still in INOVER.
    const IndexEntry wanted = decode_index_entry(d.overflow[0]);
    const ProductLookup found = LookUpProduct(other.r, other.px, wanted.key_code, "01");
    EXPECT_TRUE(found.found());
    EXPECT_EQ(found.item_record, wanted.item_record);
    expect_whole(st, overflow_before);

    // A fresh start on the data, then the shuffle whole: the same index as without the stop.
    TestStation again(st, 0);
    Desk third{again};
    OpenProductIndex(third.r, third.px);
    // If the other station finished the merge, INOVER is empty and this shuffle must leave INDEX
    // as it is; if the copy was dropped, the whole merge happens now. Both ways must end in the
    // same bytes.
    ShuffleProductIndex(third.r, third.px);
    EXPECT_EQ(read_host_file(st.data_file("INDEX.RND")), merged);
    EXPECT_EQ(read_host_file(st.data_file("INOVER.RND")), "");
  }
}

// The steps after INDEX's header that are no writes: INOVER emptied, the work copy removed. A
// stop before either leaves INDEX whole with the copy still there: the keys are not merged twice.
TEST(ProductIndexStops, AStopAfterTheIndexHeaderDoesNotMergeTwice) {
  const ShuffleData d = shuffle_data();
  const int writes = shuffle_writes(d);
  TestStation ref;
  write_shuffle_data(ref, d);
  // The last write is INDEX's header, so a stop just before it leaves a work copy that is already
  // complete. It is then set beside a finished INDEX to build by hand the two states that no write
  // count can reach.
  ASSERT_EQ(shuffle_in_child(ref, writes), FaultFileSystem::kStopExitCode);  // before INDEX's header
  const std::string work_copy = read_host_file(ref.data_file("INSHUF.NEW"));
  ASSERT_FALSE(work_copy.empty());
  TestStation done;
  write_shuffle_data(done, d);
  ASSERT_EQ(shuffle_in_child(done, 0), 0);
  const std::string merged = read_host_file(done.data_file("INDEX.RND"));
  const std::string overflow_before = index_file_bytes(d.overflow, static_cast<int>(d.overflow.size()));

  for (bool overflow_emptied : {false, true}) {
    SCOPED_TRACE(overflow_emptied ? "INOVER emptied" : "INOVER not yet emptied");
    TestStation st;
    write_shuffle_data(st, d);
    write_host_file(st.data_file("INDEX.RND"), merged);
    write_host_file(st.data_file("INOVER.RND"), overflow_emptied ? "" : overflow_before);
    write_host_file(st.data_file("INSHUF.NEW"), work_copy);
    Desk desk{st};
    OpenProductIndex(desk.r, desk.px);
    EXPECT_EQ(desk.px.overflow_count, 0);
    expect_whole(st, overflow_before);
    EXPECT_EQ(read_host_file(st.data_file("INDEX.RND")), merged);
    EXPECT_EQ(read_host_file(st.data_file("INOVER.RND")), "");
    // An append after it lands in the emptied overflow, and the next shuffle merges it once.
    AppendProductKey(desk.r, desk.px, "NEWKEY", "01", 2);
    EXPECT_EQ(codec::get_i16(read_host_file(st.data_file("INOVER.RND")), 0), 1);
  }

  // A copy whose entries do not match their sum (a power cut kept its header and lost a block) is
  // not written into INDEX; it is dropped, and the files are as before the shuffle.
  TestStation st;
  // INDEX and INOVER are the unmerged ones here, so a damaged copy that was used after all would
  // show as a changed INDEX.
  write_shuffle_data(st, d);
  std::string torn = work_copy;
  // A nonzero mask changes the byte whatever it held, and the length of the copy stays right, so a
  // check of the size alone would not notice.
  torn[20] = static_cast<char>(torn[20] ^ 0x55);
  write_host_file(st.data_file("INSHUF.NEW"), torn);
  const std::string index_before = read_host_file(st.data_file("INDEX.RND"));
  Desk desk{st};
  OpenProductIndex(desk.r, desk.px);
  EXPECT_EQ(read_host_file(st.data_file("INDEX.RND")), index_before);
  EXPECT_EQ(read_host_file(st.data_file("INOVER.RND")), overflow_before);
  EXPECT_FALSE(::access(st.data_file("INSHUF.NEW").c_str(), F_OK) == 0);
}

struct BlockCase {
  const char* name;
  int index_size, overflow_size;
  int index_count = -1;  // the header's count when below the entries (stale entries after it)
};

// GoogleTest finds this by its name and prints the case's name in a failure message instead of the
// raw bytes of the struct.
void PrintTo(const BlockCase& c, std::ostream* os) { *os << c.name; }
class ShuffleInBlocks : public ::testing::TestWithParam<BlockCase> {};

TEST_P(ShuffleInBlocks, LeavesTheBytesOfTheRecordAtATimeForm) {
  const BlockCase& c = GetParam();
  ShuffleData d = shuffle_data(c.index_size, c.overflow_size);
  // Smaller files fit into one block of 4096 records and have no edge to test. Offset 14 is the
  // item record behind the 14-character key; -5 makes the entry dead without disturbing the key
  // order.
  if (c.index_size > 4096) {
    // Dead entries on both sides of a block's edge, and an equal key in both files.
    for (int i : {4094, 4095, 4096, 4097}) codec::put_i16(d.index[i], 14, -5);
    // Entry 10 is live, since 10 % 9 is 1, so its key P100020 comes both from INDEX and from
    // INOVER.
    d.overflow.push_back(d.index[10]);
  }
  TestStation block_st, record_st;
  for (TestStation* st : {&block_st, &record_st}) {
    write_shuffle_data(*st, d);
    // Only the header changes: with a count of 900 the last 100 entries remain in the file, and
    // neither form may merge them.
    if (c.index_count >= 0) {
      std::string b = read_host_file(st->data_file("INDEX.RND"));
      codec::put_i16(b, 0, static_cast<int16_t>(c.index_count));
      write_host_file(st->data_file("INDEX.RND"), b);
    }
  }
  // Each form gets its own station with identical files, because a shuffle consumes its input.
  Desk block{block_st}, record{record_st};
  OpenProductIndex(block.r, block.px);
  ShuffleProductIndex(block.r, block.px);
  OpenProductIndex(record.r, record.px);
  RecordAtATimeShuffle(record.r, record.px);
  for (const char* f : {"INDEX.RND", "INOVER.RND"})
    EXPECT_EQ(read_host_file(block_st.data_file(f)), read_host_file(record_st.data_file(f))) << f;
}

// The case names become part of the test names, so they must be unique and made of letters and
// digits. Of 450 overflow keys 409 are live, more than two full lists of 200; 9,000 entries reach
// into a third block.
INSTANTIATE_TEST_SUITE_P(, ShuffleInBlocks,
                         ::testing::Values(BlockCase{"ThreeRounds", 1000, 450},
                                           BlockCase{"StaleEntriesPastTheCount", 1000, 300, 900},
                                           BlockCase{"NoOverflow", 1000, 0},
                                           BlockCase{"AcrossBlockEdges", 9000, 200},
                                           BlockCase{"OverflowThatDoesNotFit", 32700, 100}),
                         [](const ::testing::TestParamInfo<BlockCase>& i) { return std::string(i.param.name); });

TEST_F(ProductIndexTest, AFullIndexIsNoDamage) {
  std::vector<E> entries;
  // 32767 is the largest count the two-byte header holds. Item records run from 1 to 32767, and 1
  // still counts as live.
  for (int i = 0; i < 32767; ++i) entries.push_back({"F" + std::to_string(100000 + i), static_cast<int16_t>(i + 1)});
  write_file("INDEX.RND", entries);
  write_file("INOVER.RND", {{"F100005", 9}});
  open();
  EXPECT_EQ(a.px.index_count, 32767);
  EXPECT_EQ(LookUpProduct(a.r, a.px, "F132766", "01").item_record, 32767);
  // The kill makes room: 32,766 live entries and one from INOVER come to 32,767 again. Without it
  // the merged count would no longer fit.
  KillProductKey(a.r, a.px, LookUpProduct(a.r, a.px, "F100000", "01"));
  ShuffleProductIndex(a.r, a.px);
  EXPECT_EQ(a.px.index_count, 32767);
  // With F100000 gone, F100001 to F100004 take places 0 to 3, and the overflow's F100005 comes
  // next, ahead of the equal key already in INDEX.
  EXPECT_EQ(index()[4], "F100005:9");
  EXPECT_EQ(overflow_length(), 0);
}

TEST_F(ProductIndexTest, TheDeadEntryCheckReadsInBlocksAsEntryByEntry) {
  const int size = 9000;
  // 0 stands for no dead entry; 1 and size are the first and last counted ones; 4096, 4097 and
  // 8192 lie at the edges of blocks of 4096; size + 1 is past the count and must not be seen.
  for (int dead : {0, 1, 4096, 4097, 8192, size, size + 1}) {
    SCOPED_TRACE(dead);
    std::vector<E> entries;
    for (int i = 1; i <= size + 1; ++i)
      entries.push_back({"K" + std::to_string(10000 + i), static_cast<int16_t>(i == dead ? -(i % 30000) - 1 : 2 + i % 30000)});
    write_file("INDEX.RND", entries);
    std::string b = read_host_file(st.data_file("INDEX.RND"));
    codec::put_i16(b, 0, size);  // entry size + 1 is stale
    write_host_file(st.data_file("INDEX.RND"), b);
    open();
    bool one_by_one = false;
    for (int i = 1; i <= size; ++i)
      one_by_one = one_by_one || decode_index_entry(a.r.files().read(a.px.index_file, i + 1)).item_record < 1;
    EXPECT_EQ(IndexHasDeadEntry(a.r, a.px), one_by_one);
    // Checks the yardstick itself, so that both forms being wrong in the same way cannot pass as
    // agreement.
    EXPECT_EQ(one_by_one, dead >= 1 && dead <= size);
  }
}

}  // namespace
}  // namespace cvx
