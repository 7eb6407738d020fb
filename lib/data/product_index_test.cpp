#include "lib/data/product_index.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "formats/codec.h"
#include "formats/index.h"
#include "lib/base/record_file.h"
#include "lib/base/run.h"
#include "platform/test_station.h"

namespace cvx {
namespace {

struct E {
  std::string code;
  int16_t item;
  std::string division = "01";
};

std::string entry_bytes(const E& e) { return encode(IndexEntry{e.code, e.division, e.item}); }

// Entries as "CODE:item", the code trimmed, from a host file's records 2 .. count + 1.
std::vector<std::string> entries_of(const std::string& bytes) {
  std::vector<std::string> out;
  if (bytes.size() < kIndexRecordLength) return out;
  const int count = codec::get_i16(bytes, 0);
  for (int i = 1; i <= count; ++i) {
    IndexEntry e = decode_index_entry(std::string_view(bytes).substr(i * kIndexRecordLength, kIndexRecordLength));
    std::string code = e.key_code.substr(0, e.key_code.find_last_not_of(' ') + 1);
    out.push_back(code + ":" + std::to_string(e.item_record));
  }
  return out;
}

using Codes = std::vector<std::string>;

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

  void write_file(const std::string& name, const std::vector<E>& entries) {
    std::string bytes = encode(IndexHeader{static_cast<int16_t>(entries.size()), std::string(14, ' ')});
    for (const E& e : entries) bytes += entry_bytes(e);
    write_host_file(st.data_file(name), bytes);
  }
  Codes index() { return entries_of(read_host_file(st.data_file("INDEX.RND"))); }
  Codes overflow() { return entries_of(read_host_file(st.data_file("INOVER.RND"))); }
  off_t overflow_length() {
    struct stat sb {};
    return ::stat(st.data_file("INOVER.RND").c_str(), &sb) == 0 ? sb.st_size : -1;
  }
  void open() { OpenProductIndex(a.r, a.px); }
};

TEST_F(ProductIndexTest, ShuffleDropsDeadEntriesMergesOverflowAndEmptiesIt) {
  write_file("INDEX.RND", {{"A", 2}, {"B", -3}, {"C", 4}});
  write_file("INOVER.RND", {{"B2", 5}, {kIndexDeletedCode, 6}});
  open();
  LoadOverflowList(a.r, a.px);
  ASSERT_EQ(a.px.overflow_list.size(), 1u);  // the killed key is not loaded

  ShuffleProductIndex(a.r, a.px);

  EXPECT_EQ(index(), (Codes{"A:2", "B2:5", "C:4"}));
  EXPECT_EQ(read_host_file(st.data_file("INDEX.RND")).substr(2, 14), std::string(14, ' '));
  EXPECT_EQ(overflow_length(), 0);
  EXPECT_TRUE(a.px.overflow_list.empty());
  EXPECT_EQ(a.px.index_count, 3);
  EXPECT_EQ(a.px.overflow_count, 0);
  EXPECT_EQ(st.trimmed_row(24), "");
  // The locks are given back: another station can take them at once.
  TestStation other_st(st, 0);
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
  EXPECT_EQ(index(), (Codes{"0:7", "A:2", "K:8", "K:3", "Z:9", "Z:4"}));
}

TEST_F(ProductIndexTest, ShuffleMergesAnOverflowPastTwoHundredInRounds) {
  // Several stations appended between two shuffles: 450 keys, some dead, none lost.
  std::vector<E> index_entries, overflow_entries;
  for (int i = 0; i < 100; ++i) index_entries.push_back({"I" + std::to_string(1000 + i * 2), static_cast<int16_t>(i + 2)});
  for (int i = 0; i < 450; ++i)
    overflow_entries.push_back({i % 10 == 9 ? std::string(kIndexDeletedCode) : "I" + std::to_string(1001 + i),
                                static_cast<int16_t>(200 + i)});
  write_file("INDEX.RND", index_entries);
  write_file("INOVER.RND", overflow_entries);
  open();
  ShuffleProductIndex(a.r, a.px);

  Codes got = index();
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

  AppendProductKey(b.r, b.px, "C", "01", 4);
  ProductLookup found = LookUpProduct(a.r, a.px, "C", "01");
  EXPECT_EQ(found.where, ProductLookup::Where::Overflow);
  EXPECT_EQ(found.item_record, 4);
  EXPECT_EQ(overflow(), (Codes{"C:4"}));
}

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
    if (c.where == ProductLookup::Where::NotFound) continue;
    EXPECT_EQ(f.item_record, c.item) << c.code;
    EXPECT_EQ(f.index_record, c.record) << c.code;
  }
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
  ASSERT_EQ(a.px.overflow_list.size(), 2u);
  SortOverflowList(a.px);
  EXPECT_EQ(a.px.overflow_list[0], entry_bytes({"NEW0", 13}));
  EXPECT_EQ(a.px.overflow_list[1], entry_bytes({"NEW1", 12}));
  EXPECT_FALSE(a.r.files().locked(a.px.overflow_file));
}

TEST_F(ProductIndexTest, AppendBeyondTwoByteRecordNumbersStopsTheProgram) {
  open();
  for (int bad : {0, -1, 32768, 70000}) {
    EXPECT_THROW(AppendProductKey(a.r, a.px, "A", "01", bad), ProgramEnd) << bad;
  }
  EXPECT_TRUE(overflow().empty());
}

TEST_F(ProductIndexTest, AFullListIsMergedBeforeTheNextAppend) {
  open();
  for (int i = 0; i < 200; ++i) AppendProductKey(a.r, a.px, "K" + std::to_string(100 + i), "01", 2 + i);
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

  EXPECT_EQ(index(), (Codes{"A:-2"}));
  EXPECT_EQ(overflow(), (Codes{std::string(kIndexDeletedCode) + ":3"}));
  EXPECT_FALSE(LookUpProduct(a.r, a.px, "A", "01").found());
  EXPECT_FALSE(LookUpProduct(a.r, a.px, "B", "01").found());
  ASSERT_EQ(a.px.overflow_list.size(), 1u);
  EXPECT_EQ(a.px.overflow_list[0].substr(0, 14), "*@*@*@*@*@*@*@");
  EXPECT_TRUE(IndexHasDeadEntry(a.r, a.px));
}

TEST_F(ProductIndexTest, KillUnderTheCallersLocksKeepsThem) {
  // The delete holds all three locks through its look-up and kill.
  write_file("INDEX.RND", {{"A", 2}});
  open();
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
  MoveVendorAlias(a.r, a.px, true, "V1", "V2", "ITEM1", "01", 2);
  EXPECT_FALSE(LookUpProduct(a.r, a.px, "V1", "01").found());
  EXPECT_EQ(LookUpProduct(a.r, a.px, "V2", "01").item_record, 2);

  // Blank, the item's own code, or a key that exists: nothing added.
  EXPECT_FALSE(AddVendorAlias(a.r, a.px, true, "", "ITEM1", "01", 2));
  EXPECT_FALSE(AddVendorAlias(a.r, a.px, true, "ITEM1", "ITEM1", "01", 2));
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
  KillProductKey(a.r, a.px, LookUpProduct(a.r, a.px, "K100", "01"));
  EXPECT_TRUE(ShuffleAfterAddIfDue(a.r, a.px));  // a dead entry
  EXPECT_EQ(index().size(), 199u);

  AppendProductKey(a.r, a.px, "NEW", "01", 251);
  EXPECT_TRUE(ShuffleOnLeavingIfDue(a.r, a.px));  // INOVER has content
  EXPECT_EQ(LookUpProduct(a.r, a.px, "NEW", "01").where, ProductLookup::Where::Index);
}

}  // namespace
}  // namespace cvx
