/*
 * Checks the in-memory heap sort against fixed tables, then uses it as the yardstick for the file
 * sort. The FileSort tests write 16-byte records, sort them in place and read them back through
 * the same open file. The last suite sorts two copies of the same bytes under different share
 * modes and compares the closed files. The random generators have fixed seeds, so a failure
 * repeats with the same data.
 */
#include "lib/data/heap_sort.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>

#include "lib/base/record_file.h"
#include "lib/base/run.h"
#include "lib/toolkit_test_support.h"
#include "platform/test_names.h"
#include "platform/test_station.h"

namespace cvx {
namespace {

// Elements 1..n of a 1-based list (element 0 unused).
std::vector<std::string> one_based(std::vector<std::string> v) {
  v.insert(v.begin(), "unused");
  return v;
}

std::vector<std::string> sorted_array(int key_start, int key_length, std::vector<std::string> v) {
  std::vector<std::string> a = one_based(std::move(v));
  // The count leaves out element 0: five values make a list of six and a count of 5. The check
  // after it shows that the sort left that slot alone.
  SortArrayByKey(key_start, key_length, static_cast<int>(a.size()) - 1, a);
  EXPECT_EQ(a[0], "unused");
  a.erase(a.begin());
  return a;
}

struct OrderCase {
  const char* name;
  // Key positions count from 1: start 3 and length 2 pick "BB" out of "zzBBaa".
  int key_start, key_length;
  std::vector<std::string> in, out;
};
void PrintTo(const OrderCase& c, std::ostream* os) { *os << testing_names::Name(0, c.name).substr(2); }
class ArraySort : public ::testing::TestWithParam<OrderCase> {};

// Whole elements are compared, not just keys, so a change in the order of equal keys fails the
// test as well.
TEST_P(ArraySort, GivesThePartsOrder) {
  const OrderCase& c = GetParam();
  EXPECT_EQ(sorted_array(c.key_start, c.key_length, c.in), c.out);
}

// The orders of equal keys were worked out by hand from the heap-sort steps.
INSTANTIATE_TEST_SUITE_P(
    Table, ArraySort,
    ::testing::Values(
        OrderCase{"already_in_order", 1, 2, {"01", "02", "03", "04", "05"}, {"01", "02", "03", "04", "05"}},
        OrderCase{"reverse_order", 1, 2, {"05", "04", "03", "02", "01"}, {"01", "02", "03", "04", "05"}},
        OrderCase{"four_equal_keys", 1, 1, {"A1", "A2", "A3", "A4"}, {"A3", "A2", "A1", "A4"}},
        OrderCase{"two_pairs_of_equal_keys", 1, 1, {"B1", "A1", "B2", "A2"}, {"A2", "A1", "B1", "B2"}},
        // The characters outside the key do not break the tie: "zz" stays before "mm".
        OrderCase{"key_in_the_middle_only", 3, 2, {"zzBBaa", "aaAAzz", "mmBByy"}, {"aaAAzz", "zzBBaa", "mmBByy"}},
        OrderCase{"short_elements_and_prefixes", 2, 3, {"xabc", "x", "xab", "xa"}, {"x", "xa", "xab", "xabc"}},
        OrderCase{"unsigned_byte_order", 1, 1, {"\xc9", "z", "A"}, {"A", "z", "\xc9"}}),
    [](const auto& info) { return std::string(info.param.name); });

// One list goes through all the calls, so their order matters: count 2 exchanges "c" and "b", and
// the last call starts from that state.
TEST(ArraySortCounts, ZeroOneAndElementsBeyondTheCountAreUntouched) {
  std::vector<std::string> a = one_based({"c", "b", "a"});
  SortArrayByKey(1, 1, 0, a);
  SortArrayByKey(1, 1, 1, a);
  EXPECT_EQ(a, one_based({"c", "b", "a"}));
  SortArrayByKey(1, 1, 2, a);
  EXPECT_EQ(a, one_based({"b", "c", "a"}));
  SortArrayByKey(1, 1, 99, a);  // cut to the list
  EXPECT_EQ(a, one_based({"a", "b", "c"}));
}

TEST(ArraySortCounts, ThreeEqualKeysAmongOthersStayTogether) {
  // The letter after the key is cut off before the comparison, because the order among 10a, 10b
  // and 10c depends on the heap steps and is not checked here.
  std::vector<std::string> out = sorted_array(1, 2, {"30x", "10a", "20p", "10b", "40z", "10c", "05q"});
  std::vector<std::string> keys;
  for (auto& s : out) keys.push_back(s.substr(0, 2));
  EXPECT_EQ(keys, (std::vector<std::string>{"05", "10", "10", "10", "20", "30", "40"}));
}

struct FileSort : ::testing::Test {
  // The run is built from the block and the station, so both must be declared before it.
  ContextBlock cb = testing_support::filled_block();
  TestStation st;
  cvx::Run r{cb, st, "ZQLD"};
  static constexpr int kLen = 16;

  void write_records(const std::vector<std::string>& recs, int first = 1) {
    r.files().open(5, "F:\\SORTWORK.RND", kLen);
    for (size_t i = 0; i < recs.size(); ++i) r.files().write(5, first + static_cast<int>(i), recs[i]);
  }
  std::vector<std::string> read_records(int from, int to) {
    std::vector<std::string> v;
    for (int k = from; k <= to; ++k) v.push_back(r.files().read(5, k));
    return v;
  }
};

// Pads with blanks, or cuts, to the 16 bytes of kLen, so that a record read back can be compared
// whole with the string that was written.
std::string rec16(const std::string& s) {
  std::string r = s;
  r.resize(16, ' ');
  return r;
}

TEST_F(FileSort, GivesTheSameOrderAsTheArraySortAndLeavesTheRestAlone) {
  std::mt19937 rng(7);
  std::vector<std::string> recs;
  for (int i = 0; i < 200; ++i) {
    std::string key(1, static_cast<char>('A' + rng() % 6));  // many equal keys
    // The running number makes the records differ, so equal keys that come out in another order
    // are noticed. The key letter is character 2.
    recs.push_back(rec16("k" + key + "#" + std::to_string(i)));
  }
  recs.push_back(rec16("after the range"));
  write_records(recs);
  SortIndexFile(r, 2, 1, 200, 5, kLen);

  std::vector<std::string> expected = one_based(std::vector<std::string>(recs.begin(), recs.end() - 1));
  SortArrayByKey(2, 1, 200, expected);
  expected.erase(expected.begin());
  EXPECT_EQ(read_records(1, 200), expected);
  EXPECT_EQ(r.files().read(5, 201), rec16("after the range"));
}

TEST_F(FileSort, HeaderRecordStaysWhenTheRangeStartsAtRecordTwo) {
  write_records({rec16("HEADER"), rec16("B1"), rec16("A1"), rec16("B2"), rec16("A2")});
  // Count 4 from record 2 sorts records 2 to 5. They have the keys of the array case
  // two_pairs_of_equal_keys and must come out in its order.
  SortIndexFile(r, 1, 1, 4, 5, kLen, 2);
  EXPECT_EQ(read_records(1, 5),
            (std::vector<std::string>{rec16("HEADER"), rec16("A2"), rec16("A1"), rec16("B1"), rec16("B2")}));
}

TEST_F(FileSort, CountOfOneChangesNothing) {
  write_records({rec16("Z"), rec16("A")});
  SortIndexFile(r, 1, 1, 1, 5, kLen);
  SortIndexFile(r, 1, 1, 0, 5, kLen);
  EXPECT_EQ(read_records(1, 2), (std::vector<std::string>{rec16("Z"), rec16("A")}));
}

// A private file is sorted in memory; the file must end byte for byte as the record-at-a-time
// form leaves the same file. Both forms run on copies of the same bytes, one opened shared and
// one exclusively.
struct SameBytesCase {
  const char* name;
  int records;      // written records of 16 bytes (random keys of 1 letter: many equal keys)
  int torn_bytes;   // bytes of one more, torn record at the end
  int key_start, key_length, count, first_record;
};
void PrintTo(const SameBytesCase& c, std::ostream* os) { *os << c.name; }
class InMemoryFileSort : public ::testing::TestWithParam<SameBytesCase> {};

TEST_P(InMemoryFileSort, LeavesTheSameBytesAsTheRecordAtATimeForm) {
  const SameBytesCase& c = GetParam();
  ContextBlock cb = testing_support::filled_block();
  TestStation st;
  cvx::Run r{cb, st, "ZQLD"};
  std::mt19937 rng(static_cast<unsigned>(c.records * 31 + c.count));
  std::string bytes;
  for (int i = 0; i < c.records; ++i) {
    char rec[32];
    std::snprintf(rec, sizeof rec, "%c%c#%05d       ", static_cast<char>('A' + rng() % 5),
                  static_cast<char>('a' + rng() % 3), i);
    bytes.append(rec, 16);
  }
  bytes.append(static_cast<size_t>(c.torn_bytes), 'T');
  write_host_file(st.data_file("SHARED.NEW"), bytes);
  write_host_file(st.data_file("PRIVATE.NEW"), bytes);

  // Apart from name and number, the share mode is what differs between the two sorts. The largest
  // file here has 300 * 16 = 4800 bytes, far below the 4 MB limit of the in-memory form.
  r.files().open(5, "F:\\SHARED.NEW", 16, Share::Shared);
  r.files().open(6, "F:\\PRIVATE.NEW", 16, Share::Exclusive);
  SortIndexFile(r, c.key_start, c.key_length, c.count, 5, 16, c.first_record);
  SortIndexFile(r, c.key_start, c.key_length, c.count, 6, 16, c.first_record);
  r.files().close(5);
  r.files().close(6);
  const std::string one_at_a_time = read_host_file(st.data_file("SHARED.NEW"));
  // Without this check two sorts that did nothing would pass the comparison below.
  EXPECT_NE(one_at_a_time, bytes);
  EXPECT_EQ(read_host_file(st.data_file("PRIVATE.NEW")), one_at_a_time);
}

// Count 250 from record 2 leaves record 1 and records 252 to 300 alone. Key start 15 with length 9
// runs to character 23 of a 16-byte record. 100 * 16 + 7 bytes make record 101 the torn one, and
// count 120 asks for 20 records beyond the file.
INSTANTIATE_TEST_SUITE_P(
    Table, InMemoryFileSort,
    ::testing::Values(SameBytesCase{"many_equal_keys", 300, 0, 1, 1, 300, 1},
                      SameBytesCase{"two_character_key", 300, 0, 1, 2, 300, 1},
                      SameBytesCase{"header_kept_and_records_after_the_range", 300, 0, 1, 1, 250, 2},
                      SameBytesCase{"key_past_the_record_end", 40, 0, 15, 9, 40, 1},
                      SameBytesCase{"torn_last_record", 100, 7, 1, 1, 101, 1},
                      SameBytesCase{"range_past_the_end_of_the_file", 100, 0, 1, 1, 120, 1}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace cvx
