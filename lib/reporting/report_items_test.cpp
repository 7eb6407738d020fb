/*
 * Tests the item filter, the index scan, the key sort with its written runs, and the product-line
 * grouping used for item reports. The filter, group and sum tests work on values in memory, while
 * the scan and sort tests use files through a TestStation and a Run. Each filter case starts from
 * one passing pair of filter and item and may change it, so a failure points at the changed
 * condition. Sort tests call add, finish and next in that order.
 */
#include "lib/reporting/report_items.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "formats/codec.h"
#include "formats/index.h"
#include "lib/base/record_file.h"
#include "lib/base/run.h"
#include "lib/common.h"
#include "lib/printing/printing_test_support.h"
#include "platform/test_names.h"
#include "platform/test_station.h"

namespace cvx {
namespace {

// ---- The item filter ----

ScannedItem passing_item() {
  ScannedItem s;
  s.key = "B200        ";
  s.record = 2;
  s.item = new_item_record("B200", "01", "U", 0);
  s.item.product_line = "AXC";
  s.item.vendor_code = "VAB1";
  s.item.product_type = "P";
  return s;
}

// The range A100 to C300 encloses B200, so a case can move one bound past the code and leave the
// other out of play: start B201 fails, while start B200 still passes.
ItemFilter wide_filter() {
  ItemFilter f;
  f.start_code = "A100";
  f.end_code = "C300";
  f.division = "01";
  return f;
}

struct FilterCase {
  const char* name;
  std::function<void(ItemFilter&, ScannedItem&)> change;
  bool passes;
};
void PrintTo(const FilterCase& c, std::ostream* os) { *os << c.name; }
class ItemFilterTable : public ::testing::TestWithParam<FilterCase> {};

TEST_P(ItemFilterTable, DecidesAsItsConditionSays) {
  ItemFilter f = wide_filter();
  ScannedItem s = passing_item();
  GetParam().change(f, s);
  EXPECT_EQ(ItemPasses(f, s), GetParam().passes);
}

INSTANTIATE_TEST_SUITE_P(
    Conditions, ItemFilterTable,
    ::testing::Values(
        FilterCase{"unchanged", [](ItemFilter&, ScannedItem&) {}, true},
        FilterCase{"line_pattern_matches", [](ItemFilter& f, ScannedItem&) { f.product_line = "A?C"; }, true},
        FilterCase{"line_pattern_differs", [](ItemFilter& f, ScannedItem&) { f.product_line = "A?D"; }, false},
        FilterCase{"line_code_differs", [](ItemFilter& f, ScannedItem&) { f.product_line = "AXD"; }, false},
        FilterCase{"empty_line_selection_takes_blank_lines_only",
                   [](ItemFilter& f, ScannedItem&) { f.product_line = ""; }, false},
        FilterCase{"vendor_pattern_matches", [](ItemFilter& f, ScannedItem&) { f.vendor = "V??1  "; }, true},
        FilterCase{"vendor_pattern_differs", [](ItemFilter& f, ScannedItem&) { f.vendor = "V??2  "; }, false},
        FilterCase{"vendor_shorter_than_code", [](ItemFilter& f, ScannedItem&) { f.vendor = "VAB   "; }, false},
        FilterCase{"alias_entry_with_switch_on",
                   [](ItemFilter& f, ScannedItem& s) {
                     f.vendor_alias_on = true;
                     s.key = "VPC-77      ";
                   },
                   false},
        FilterCase{"alias_entry_with_switch_on_for_labels",
                   [](ItemFilter& f, ScannedItem& s) {
                     f.vendor_alias_on = true;
                     // With this off a differing key alone does not reject the item, as
                     // stale_key_for_labels shows, so the alias entry has to be turned away by
                     // another condition.
                     f.compare_index_key = false;
                     s.key = "VPC-77      ";
                   },
                   false},
        FilterCase{"stale_key", [](ItemFilter&, ScannedItem& s) { s.key = "B199        "; }, false},
        FilterCase{"stale_key_for_labels",
                   [](ItemFilter& f, ScannedItem& s) {
                     f.compare_index_key = false;
                     s.key = "B199        ";
                   },
                   true},
        FilterCase{"deleted_item", [](ItemFilter&, ScannedItem& s) { s.item.product_code = kDeletedProductCode; },
                   false},
        FilterCase{"below_start", [](ItemFilter& f, ScannedItem&) { f.start_code = "B201"; }, false},
        FilterCase{"start_is_the_code", [](ItemFilter& f, ScannedItem&) { f.start_code = "B200"; }, true},
        FilterCase{"past_end", [](ItemFilter& f, ScannedItem&) { f.end_code = "B199"; }, false},
        FilterCase{"other_division", [](ItemFilter& f, ScannedItem&) { f.division = "02"; }, false},
        FilterCase{"all_divisions", [](ItemFilter& f, ScannedItem& s) {
                     f.division = "><";
                     s.item.division = "07";
                   },
                   true},
        FilterCase{"all_divisions_not_a_wild_card_for_labels",
                   [](ItemFilter& f, ScannedItem&) {
                     f.division = "><";
                     f.all_divisions_allowed = false;
                   },
                   false},
        FilterCase{"other_type", [](ItemFilter& f, ScannedItem&) { f.product_type = "M"; }, false},
        FilterCase{"service_kept_when_asked", [](ItemFilter& f, ScannedItem& s) {
                     f.product_type = "S";
                     s.item.product_type = "S";
                   },
                   true},
        FilterCase{"service_excluded_even_when_selected",
                   [](ItemFilter& f, ScannedItem& s) {
                     f.product_type = "S";
                     f.exclude_service = true;
                     s.item.product_type = "S";
                   },
                   false}),
    [](const auto& i) { return std::string(i.param.name); });

// ---- The scan ----

struct ItemFiles : ::testing::Test {
  // r is built from cb and st, so both must be declared before it: members are constructed in
  // declaration order and destroyed in reverse.
  ContextBlock cb = printing_test::block();
  TestStation st;
  cvx::Run r{cb, st, "ZQRE"};

  // INVENTOR records 2.. in the order given; INDEX entries (code, pointer) as given.
  void write(const std::vector<std::string>& codes, const std::vector<std::pair<std::string, int>>& entries) {
    // A blank record fills place 1, so the first code lands in record 2. With A1, B2, C3 the
    // records are 2, 3 and 4, which is why pointers in the tests start at 2.
    std::string inv = std::string(kItemRecordLength, ' ');
    for (const std::string& c : codes) inv += encode(new_item_record(c, "01", "U", 0));
    IndexHeader ih;
    ih.entry_count = static_cast<int16_t>(entries.size());
    ih.reserved = std::string(14, ' ');
    std::string idx = encode(ih);
    for (const auto& [code, pointer] : entries) {
      IndexEntry e;
      e.key_code = code;
      e.key_division = "01";
      e.item_record = static_cast<int16_t>(pointer);
      idx += encode(e);
    }
    write_host_file(st.data_file("INVENTOR.RND"), inv);
    write_host_file(st.data_file("INDEX.RND"), idx);
    // Numbers 2 and 4 are the ones scan() hands to ScanItems, so the two places must change
    // together. Opening comes after both files are written.
    r.files().open(2, DataFileName(cb, "INDEX"), kIndexRecordLength);
    r.files().open(4, DataFileName(cb, "INVENTOR"), kItemRecordLength);
  }
  std::vector<std::string> scan(int start, int count, int stop_after = 0) {
    std::vector<std::string> seen;
    ScanItems(r, {2, 4, count, start}, [&](const ScannedItem& s) {
      seen.push_back(s.key.substr(0, 4) + ">" + s.item.product_code.substr(0, 4) + "@" + std::to_string(s.record));
      // True asks for the next item. With stop_after 2 the first visit gives 1 < 2 and goes on,
      // the second gives 2 < 2 and stops; 0 sets no limit.
      return stop_after == 0 || static_cast<int>(seen.size()) < stop_after;
    });
    return seen;
  }
};

TEST_F(ItemFiles, ScanStepsLiveEntriesFromTheStartPositionToTheEnd) {
  // B2 has a negative pointer and is passed over, while B9 is live although the record it points
  // at holds B2: the scan hands the mismatch on and does not reject it. Start positions count
  // skipped entries too, so position 4 is C3.
  write({"A1", "B2", "C3", "D4"}, {{"A1", 2}, {"B2", -3}, {"B9", 3}, {"C3", 4}, {"D4", 5}});
  EXPECT_EQ(scan(0, 5), (std::vector<std::string>{"A1  >A1  @2", "B9  >B2  @3", "C3  >C3  @4", "D4  >D4  @5"}));
  // The start position is the entry the scan starts at.
  EXPECT_EQ(scan(4, 5), (std::vector<std::string>{"C3  >C3  @4", "D4  >D4  @5"}));
  EXPECT_EQ(scan(0, 5, 2).size(), 2u);  // the visitor ends it
  EXPECT_TRUE(scan(6, 5).empty());
}

TEST_F(ItemFiles, PointerPastTheItemFileEndsTheProgramNamingTheIndex) {
  write({"A1"}, {{"A1", 2}, {"B2", 9}});
  try {
    scan(0, 2);
    // Reached only if pointer 9 was let through, although the item file ends at record 2;
    // ProgramEnd is the expected way out.
    FAIL() << "the scan went on";
  } catch (const ProgramEnd&) {
  }
  EXPECT_NE(st.dump().find("INDEX"), std::string::npos) << st.dump();
}

// ---- Sort runs ----

struct Sorting : ::testing::Test {
  ContextBlock cb = printing_test::block();
  TestStation st;
  cvx::Run r{cb, st, "ZQRE"};

  // Keys of bin (8) + code (12) + record, in a shuffled order.
  static std::vector<std::string> keys(int n, unsigned seed = 3) {
    std::vector<std::string> v;
    for (int i = 0; i < n; ++i) {
      char bin[16], code[16];
      // 37 and 97 share no factor, so the bins run through all 97 values before repeating: keys 0
      // and 97 both get B000 and are then ordered by their codes P00000 and P00097.
      std::snprintf(bin, sizeof bin, "B%03d", (i * 37) % 97);
      std::snprintf(code, sizeof code, "P%05d", i);
      v.push_back(PadRight(bin, 8) + PadRight(code, 12) + RecordBytes(static_cast<int16_t>(i + 2)));
    }
    std::shuffle(v.begin(), v.end(), std::mt19937(seed));
    return v;
  }
  static std::vector<std::string> drain(SortRuns& s) {
    std::vector<std::string> out;
    std::string k;
    while (s.next(&k)) out.push_back(k);
    return out;
  }
};

struct RunCase {
  // A run is written out each time 400 keys have gathered, and the rest stay in memory: 801 keys
  // give two runs and one key in memory, 400 give one run and none in memory.
  int keys, runs, in_memory;
};
void PrintTo(const RunCase& c, std::ostream* os) { *os << c.keys << " keys"; }
class SortSizes : public Sorting, public ::testing::WithParamInterface<RunCase> {};

TEST_P(SortSizes, TakesEveryKeyOnceInOrderAndDeletesItsFile) {
  const RunCase c = GetParam();
  std::vector<std::string> in = keys(c.keys);
  std::string name;
  {
    // The inner block destroys s before the last check, so the work file must be gone by the time
    // the sorter's life ends.
    SortRuns s(r, 12, 22, 20);
    for (const std::string& k : in) s.add(k);
    s.finish();
    EXPECT_EQ(s.runs_written(), c.runs);
    EXPECT_EQ(s.memory_count(), c.in_memory);
    name = s.work_file_name();
    EXPECT_EQ(name.empty(), c.runs == 0);
    if (c.runs > 0) {
      EXPECT_EQ(read_host_file(st.data_file("MS090000.RND")).size(), 22u * 400 * static_cast<size_t>(c.runs));
    }
    std::vector<std::string> out = drain(s);
    std::sort(in.begin(), in.end());
    EXPECT_EQ(out, in);
    std::string k;
    EXPECT_FALSE(s.next(&k));
  }
  EXPECT_FALSE(st.fs().exists(st.data_file("MS090000.RND")));
}

INSTANTIATE_TEST_SUITE_P(Sizes, SortSizes,
                         ::testing::Values(RunCase{0, 0, 0}, RunCase{399, 0, 399}, RunCase{400, 1, 0},
                                           RunCase{801, 2, 1}),
                         [](const auto& i) { return testing_names::Name(i.index, i.param.keys, "keys"); });

TEST_F(Sorting, KeysNotBelowAllZAreTakenOnceAndTheMergeEnds) {
  std::vector<std::string> in = keys(450);
  // These three sort after the generated keys, because those begin with B and in ASCII B < Z < b <
  // z. Added last, they are among the 53 of 453 keys that stay in memory. A merge that took an
  // all-Z key as the mark of an empty source would lose or repeat them.
  in.push_back(std::string(20, 'Z') + RecordBytes(900));
  in.push_back("bin-low " + PadRight("P1", 12) + RecordBytes(901));
  in.push_back(std::string(22, 'z'));
  SortRuns s(r, 12, 22, 20);
  for (const std::string& k : in) s.add(k);
  s.finish();
  std::vector<std::string> out = drain(s);
  ASSERT_EQ(out.size(), in.size());
  EXPECT_EQ(out[out.size() - 3], std::string(20, 'Z') + RecordBytes(900));
  EXPECT_EQ(out[out.size() - 2].substr(0, 8), "bin-low ");
  EXPECT_EQ(out.back(), std::string(22, 'z'));
  EXPECT_TRUE(std::is_sorted(out.begin(), out.end()));
}

TEST_F(Sorting, EqualSortFieldsComeInCodeOrderAndTheMergeTellsTheSource) {
  SortRuns s(r, 12, 22, 20);
  // The codes go in from C1400 down to C1001, and the 400th key fills a run that is written out.
  // C1000 then stays in memory, so the first two keys delivered come from different sources.
  for (int i = 400; i >= 1; --i) s.add(PadRight("SAME", 8) + PadRight("C" + std::to_string(1000 + i), 12) + RecordBytes(2));
  s.add(PadRight("SAME", 8) + PadRight("C1000", 12) + RecordBytes(3));
  s.finish();
  std::string k;
  KeySource from = KeySource::None;
  ASSERT_TRUE(s.next(&k, &from));
  EXPECT_EQ(k.substr(8, 5), "C1000");
  EXPECT_EQ(from, KeySource::Memory);
  EXPECT_EQ(KeyRecord(k), 3);
  ASSERT_TRUE(s.next(&k, &from));
  EXPECT_EQ(k.substr(8, 5), "C1001");
  EXPECT_EQ(from, KeySource::WrittenRun);
}

TEST_F(Sorting, TwoStationsInTheSameSecondSortInTwoFiles) {
  TestStation other(st, 0);
  ContextBlock cb2 = printing_test::block();
  cvx::Run r2{cb2, other, "ZQRE"};
  SortRuns a(r, 12, 22, 20), b(r2, 12, 22, 20);
  const std::vector<std::string> ka = keys(420, 1), kb = keys(410, 2);
  for (const std::string& k : ka) a.add(k);
  for (const std::string& k : kb) b.add(k);
  a.finish();
  b.finish();
  EXPECT_NE(a.work_file_name(), b.work_file_name());
  EXPECT_NE(b.work_file_name().find("MS090001.RND"), std::string::npos) << b.work_file_name();
  EXPECT_EQ(drain(a).size(), 420u);
  EXPECT_EQ(drain(b).size(), 410u);
  a.remove_work_file();
  EXPECT_FALSE(st.fs().exists(st.data_file("MS090000.RND")));
  EXPECT_TRUE(st.fs().exists(st.data_file("MS090001.RND")));
}

// ---- Product-line groups ----

TEST(ProductLineGroups, TheKeysFieldNamesTheListEntryOrTheCode) {
  const std::vector<std::string> lines = {PadRight("BBB", 3) + PadRight("Bolts", 30),
                                          PadRight("AAA", 3) + PadRight("Anchors", 30)};
  // The field is read as a number from its leading part and rounded: 2XY and 1.6 both give 2, the
  // second entry. 000 and 0X1 give 0 and 003 lies past the two entries, so the field itself comes
  // back as the code. A blank field has its own description.
  struct {
    const char* field;
    const char* code;
    const char* description;
  } cases[] = {
      {"001", "BBB", "Bolts                         "},
      {"002", "AAA", "Anchors                       "},
      {"2XY", "AAA", "Anchors                       "},
      {"   ", "   ", "No product line"},
      {"003", "003", "Product line not on file"}, {"XYZ", "XYZ", "Product line not on file"},
      {"000", "000", "Product line not on file"},
      {"0X1", "0X1", "Product line not on file"},  // no hexadecimal
      {"1.6", "AAA", "Anchors                       "},
  };
  for (const auto& c : cases) {
    const ProductLineGroup g = GroupOfKey(std::string(c.field) + "P1          ", lines);
    EXPECT_EQ(g.code, c.code) << c.field;
    EXPECT_EQ(g.description, c.description) << c.field;
  }
}

TEST(ProductLineGroups, FilterFillsTheQueryMarksFromTheGroup) {
  // The >< pattern lets through any group. Otherwise each ? takes the group's character in that
  // place before the comparison: A?C against ABD becomes ABC and fails.
  EXPECT_TRUE(GroupPasses("><", "ZZZ"));
  EXPECT_TRUE(GroupPasses("A?C", "ABC"));
  EXPECT_FALSE(GroupPasses("A?C", "ABD"));
  EXPECT_TRUE(GroupPasses("ABC", "ABC"));
  EXPECT_FALSE(GroupPasses("ABC", "ABD"));
  EXPECT_TRUE(GroupPasses("??", "AB "));
  EXPECT_FALSE(GroupPasses("??", "ABC"));  // the third place must be blank
}

// enter() answers true when the group changes, the first one included, and had_previous tells
// whether an earlier group has ended. The caller counts items itself; on the change the count of 2
// moves to previous_items and items starts again at 0.
TEST(ProductLineGroups, WalkTellsEachChangeWithTheGroupThatEnded) {
  GroupWalk w;
  const ProductLineGroup a{"AAA", "A"}, b{"BBB", "B"};
  EXPECT_TRUE(w.enter(a));
  EXPECT_FALSE(w.had_previous);
  ++w.items;
  EXPECT_FALSE(w.enter(a));
  ++w.items;
  EXPECT_TRUE(w.enter(b));
  EXPECT_TRUE(w.had_previous);
  EXPECT_EQ(w.previous, a);
  EXPECT_EQ(w.previous_items, 2);
  EXPECT_EQ(w.items, 0);
}

TEST(ProductLineGroups, SumsKeepTheirSign) {
  GroupSums g;
  g.add("AAA", 100, -25);
  g.add("AAA", 50, -5);
  // Too many digits for a 4-byte float to hold, so this fails if the sums lose double precision.
  g.add("BBB", 12345678901.5, 1);
  EXPECT_DOUBLE_EQ(g.of("AAA").sales, 150);
  EXPECT_DOUBLE_EQ(g.of("AAA").margin, -30);
  EXPECT_DOUBLE_EQ(g.of("BBB").sales, 12345678901.5);
  EXPECT_DOUBLE_EQ(g.of("CCC").sales, 0);
}

}  // namespace
}  // namespace cvx
