#include "lib/data/index_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "formats/codec.h"
#include "formats/index.h"
#include "lib/base/record_file.h"
#include "lib/base/run.h"
#include "platform/test_station.h"

namespace cvx {
namespace {

constexpr int kFile = 2;

// A 14-character product key of a code in division 01.
std::string K(const std::string& code) { return index_key(code, "01"); }

// A list element as the overflow list holds it: key, then the pointer's two bytes.
std::string element(const std::string& key, int16_t pointer) {
  std::string e = key;
  codec::put_i16(e, e.size(), pointer);
  return e;
}

struct IndexFiles : ::testing::Test {
  ContextBlock cb;
  TestStation st;
  cvx::Run r{cb, st, "ZQMT"};

  struct E {
    std::string key;
    int16_t pointer;
  };

  // Writes INDEX (or another name) with the entries in the order given and leaves it open.
  void write_index(const std::vector<E>& entries, const std::string& name = "INDEX") {
    r.files().open(kFile, "F:\\" + name + ".RND", kIndexRecordLength);
    r.files().write(kFile, 1, encode(IndexHeader{static_cast<int16_t>(entries.size()), std::string(14, ' ')}));
    for (size_t i = 0; i < entries.size(); ++i)
      r.files().write(kFile, static_cast<int32_t>(i + 2),
                      encode(IndexEntry{entries[i].key.substr(0, 12), entries[i].key.substr(12, 2), entries[i].pointer}));
  }

  IndexSearchResult find(const std::string& key, int count) {
    return FindIndexEntry(r, {14, 0, count, kFile, key});
  }
  IndexSearchResult find_linear(const std::string& key, int count) {
    return FindIndexEntryLinear(r, {14, 0, count, kFile, key});
  }
  StepInput step_input(int file_count, const std::vector<std::string>* list = nullptr, int file_number = kFile) {
    StepInput in;
    in.file_number = file_number;
    in.index_list = list;
    in.file_count = file_count;
    in.list_count = list ? static_cast<int>(list->size()) : 0;
    return in;
  }
};

TEST_F(IndexFiles, BinarySearchEdgeCases) {
  // Entries: A(2) B(dead) C(4) D(5) E(dead)
  write_index({{K("A"), 2}, {K("B"), -3}, {K("C"), 4}, {K("D"), 5}, {K("E"), -6}});
  struct Case {
    const char* what;
    std::string key;
    int count;
    bool found;
    int record, pointer;
  } cases[] = {
      {"count 0 reads nothing", K("C"), 0, false, 0, 0},
      {"a live exact key", K("C"), 5, true, 4, 4},
      {"the first entry", K("A"), 5, true, 2, 2},
      {"below every key ends on the header", K("0"), 5, false, 1, -1},
      {"a dead exact key steps back to the live entry below", K("B"), 5, false, 2, 2},
      {"between keys: the nearest live entry below", K("CC"), 5, false, 4, 4},
      {"above every key: the last live entry", K("Z"), 5, false, 5, 5},
      {"a shorter key is a prefix and never matches", std::string("C"), 5, false, 2, 2},
  };
  for (const Case& c : cases) {
    IndexSearchResult res = find(c.key, c.count);
    EXPECT_EQ(res.found, c.found) << c.what;
    EXPECT_EQ(res.record_number, c.record) << c.what;
    if (c.pointer >= 0) {
      EXPECT_EQ(res.record_pointer, c.pointer) << c.what;
    }
  }
}

// With equal keys the entry found shows which entry the search probed first.
TEST_F(IndexFiles, MidpointRoundsHalvesToEven) {
  write_index({{K("A"), 1}, {K("A"), 2}, {K("A"), 3}, {K("A"), 4}});
  EXPECT_EQ(find(K("A"), 4).record_pointer, 2);  // low 1, high 4: entry 2
  EXPECT_EQ(find(K("A"), 2).record_pointer, 2);  // low 1, high 2: entry 2
  EXPECT_EQ(find(K("A"), 3).record_pointer, 2);
  write_index({{K("A"), 1}, {K("B"), 2}, {K("C"), 3}, {K("C"), 4}});
  IndexSearchResult res = find(K("C"), 4);  // entry 2, then low 3, high 4: entry 4
  EXPECT_TRUE(res.found);
  EXPECT_EQ(res.record_number, 5);
  EXPECT_EQ(res.record_pointer, 4);
}

TEST_F(IndexFiles, StepBackNeverSetsFound) {
  // The probe lands on the dead second A; the step back stops on the live first A.
  write_index({{K("A"), 7}, {K("A"), -8}});
  IndexSearchResult res = find(K("A"), 2);
  EXPECT_FALSE(res.found);
  EXPECT_EQ(res.record_number, 2);
  EXPECT_EQ(res.record_pointer, 7);
}

TEST_F(IndexFiles, LinearSearchStopsAtTheFirstOccurrence) {
  write_index({{K("B"), 3}, {K("A"), -4}, {K("C"), 5}, {K("A"), 6}}, "INOVER");
  IndexSearchResult dead_first = find_linear(K("A"), 4);
  EXPECT_FALSE(dead_first.found);
  EXPECT_EQ(dead_first.record_number, 3);
  EXPECT_EQ(dead_first.record_pointer, -4);
  IndexSearchResult live = find_linear(K("C"), 4);
  EXPECT_TRUE(live.found);
  EXPECT_EQ(live.record_number, 4);
  EXPECT_EQ(live.record_pointer, 5);
  IndexSearchResult missing = find_linear(K("Z"), 4);
  EXPECT_FALSE(missing.found);
  EXPECT_EQ(missing.record_number, 0);
  EXPECT_EQ(missing.record_pointer, 0);
  EXPECT_FALSE(find_linear(K("C"), 2).found);  // beyond the count is never looked at
}

TEST_F(IndexFiles, SteppingFromPositions) {
  // Entries 1..6: A B(dead) C D E(dead) F
  write_index({{K("A"), 1}, {K("B"), -2}, {K("C"), 3}, {K("D"), 4}, {K("E"), -5}, {K("F"), 6}});
  StepInput in = step_input(6);
  struct Case {
    const char* what;
    bool up;
    float from;
    std::string key;  // empty: no key
    float after;
  } cases[] = {
      {"up from 0: the first live entry", true, 0, K("A"), 1},
      {"up from 1 skips the dead entry", true, 1, K("C"), 3},
      {"up from 3.5: the first live from 4", true, 3.5f, K("D"), 4},
      {"up from 4.5 skips E", true, 4.5f, K("F"), 6},
      {"up from the count: nothing", true, 6, "", 6},
      {"up from above the count: nothing", true, 9, "", 9},
      {"up from a negative position starts over", true, -3, K("A"), 1},
      {"down from above the count: the last live", false, 40, K("F"), 6},
      {"down from 3.5: the first live from 3", false, 3.5f, K("C"), 3},
      {"down from 6 skips E", false, 6, K("D"), 4},
      {"down from 3 skips B", false, 3, K("A"), 1},
      {"down from 1: nothing", false, 1, "", 1},
      {"down from 0: nothing", false, 0, "", 0},
  };
  for (const Case& c : cases) {
    StepPositions pos{c.from, 0};
    StepResult res = c.up ? StepToHigherKey(r, in, pos) : StepToLowerKey(r, in, pos);
    EXPECT_EQ(res.key, c.key) << c.what;
    EXPECT_EQ(res.from_file, !c.key.empty()) << c.what;
    EXPECT_FALSE(res.from_list) << c.what;
    EXPECT_EQ(res.record_pointer, c.key.empty() ? 0 : (c.key[0] - 'A' + 1)) << c.what;
    EXPECT_EQ(pos.file_position, c.after) << c.what;
  }
}

TEST_F(IndexFiles, SameKeyInFileAndListComesFromTheFileFirst) {
  write_index({{K("A"), 1}, {K("B"), 2}, {K("C"), 3}});
  std::vector<std::string> list = {element(K("B"), 20), element(K("D"), 40)};
  StepInput in = step_input(3, &list);

  std::vector<std::string> up;
  StepPositions pos{0, 0};
  for (;;) {
    StepResult res = StepToHigherKey(r, in, pos);
    if (!res.from_file && !res.from_list) break;
    up.push_back(res.key.substr(0, 1) + (res.from_file ? "f" : "l") + std::to_string(res.record_pointer));
  }
  EXPECT_EQ(up, (std::vector<std::string>{"Af1", "Bf2", "Bl20", "Cf3", "Dl40"}));

  std::vector<std::string> down;
  pos = {100, 100};
  for (;;) {
    StepResult res = StepToLowerKey(r, in, pos);
    if (!res.from_file && !res.from_list) break;
    down.push_back(res.key.substr(0, 1) + (res.from_file ? "f" : "l") + std::to_string(res.record_pointer));
  }
  EXPECT_EQ(down, (std::vector<std::string>{"Dl40", "Cf3", "Bf2", "Bl20", "Af1"}));
}

TEST_F(IndexFiles, ListAloneShortElementsAndBounds) {
  std::vector<std::string> list = {K("A"), IndexDeletedMarker(14), element(K("C"), 9)};
  StepInput in = step_input(0, &list, 0);
  StepPositions pos{0, 0};
  StepResult a = StepToHigherKey(r, in, pos);
  EXPECT_TRUE(a.from_list);
  EXPECT_EQ(a.key, K("A"));
  EXPECT_EQ(a.record_pointer, 0);  // an element of only the key length
  StepResult c = StepToHigherKey(r, in, pos);
  EXPECT_EQ(c.key, K("C"));  // the deleted element is stepped over
  EXPECT_EQ(c.record_pointer, 9);
  EXPECT_EQ(pos.list_position, 3);
  EXPECT_FALSE(StepToHigherKey(r, in, pos).from_list);

  // A list count beyond the list, or a lowest entry of 0, reads nothing outside it.
  in.list_count = 50;
  in.lowest_list_entry = 0;
  pos = {0, 1000};
  EXPECT_EQ(StepToLowerKey(r, in, pos).key, K("C"));
  EXPECT_EQ(pos.list_position, 3);
}

TEST(IndexPositions, RoundingAndMarkers) {
  struct Case {
    float p, down, up;
  } cases[] = {{0, 0, 0}, {3.5f, 3, 4}, {3, 3, 3}, {0.5f, 0, 1}, {0.0000005f, 0, 0}, {-2.5f, -2, -3}};
  for (const Case& c : cases) {
    EXPECT_EQ(RoundPositionDown(c.p), c.down) << c.p;
    EXPECT_EQ(RoundPositionUp(c.p), c.up) << c.p;
  }
  EXPECT_EQ(IndexDeletedMarker(14), "*@*@*@*@*@*@*@");
  EXPECT_EQ(IndexDeletedMarker(6), "*@*@*@");
  EXPECT_EQ(IndexDeletedMarker(3), "*@*@");      // 1.5 goes to 2
  EXPECT_EQ(IndexDeletedMarker(5), "*@*@");      // 2.5 goes to 2
  EXPECT_EQ(IndexDeletedMarker(7), "*@*@*@*@");  // 3.5 goes to 4
}

TEST_F(IndexFiles, LoadIndexArray) {
  const std::string dead = IndexDeletedMarker(14);
  write_index({{dead, 1}, {dead, 2}}, "INOVER");
  LoadIndexResult none = LoadIndexArray(r, {14, 0, kFile, 2});
  EXPECT_EQ(none.count, 0);
  ASSERT_EQ(none.index_list.size(), 1u);
  EXPECT_EQ(none.index_list[0], "");

  // Deleted first entries, a repeated key, a dead pointer (kept: only the key marks a deletion),
  // and keys out of order.
  write_index({{dead, 1}, {K("M"), 5}, {K("C"), -6}, {dead, 7}, {K("M"), 8}, {K("A"), 9}}, "INOVER");
  LoadIndexResult res = LoadIndexArray(r, {14, 0, kFile, 6});
  EXPECT_EQ(res.count, 3);
  EXPECT_FALSE(res.overflowed);
  EXPECT_EQ(res.index_list, (std::vector<std::string>{element(K("A"), 9), element(K("C"), -6), element(K("M"), 5)}));
}

TEST_F(IndexFiles, LoadIndexArrayStopsAtItsCapacity) {
  std::vector<E> entries;
  for (int i = 0; i < 210; ++i) {
    char code[8];
    std::snprintf(code, sizeof code, "P%03d", 209 - i);
    entries.push_back({K(code), static_cast<int16_t>(i + 1)});
  }
  entries.insert(entries.begin() + 5, {K("P209"), 999});  // a repeat does not take a place
  write_index(entries, "INOVER");
  LoadIndexResult res = LoadIndexArray(r, {14, 0, kFile, static_cast<int>(entries.size()), 200});
  EXPECT_EQ(res.count, 200);
  EXPECT_EQ(res.index_list.size(), 200u);
  EXPECT_TRUE(res.overflowed);
  EXPECT_EQ(res.index_list.front().substr(0, 4), "P010");  // the first 200 of the file, sorted
  EXPECT_EQ(res.index_list.back(), element(K("P209"), 1));

  // Without a capacity every live key is kept: a customer overflow file of 250 keys loses none.
  entries.clear();
  for (int i = 0; i < 250; ++i) {
    char code[8];
    std::snprintf(code, sizeof code, "C%03d", 249 - i);
    entries.push_back({K(code), static_cast<int16_t>(i + 1)});
  }
  write_index(entries, "INOVER");
  LoadIndexResult all = LoadIndexArray(r, {14, 0, kFile, 250});
  EXPECT_EQ(all.count, 250);
  EXPECT_FALSE(all.overflowed);
  EXPECT_EQ(all.index_list.front(), element(K("C000"), 250));
  EXPECT_EQ(all.index_list.back(), element(K("C249"), 1));
}

// Against a plain sorted vector: random indexes with dead entries and a list with deleted
// elements, searched and walked both ways.
TEST_F(IndexFiles, AgreesWithASortedVector) {
  std::mt19937 rng(77);
  const std::string dead = IndexDeletedMarker(14);
  for (int round = 0; round < 40; ++round) {
    // Unique sorted file keys from a small alphabet, so that the list often repeats them.
    std::vector<std::string> pool;
    for (char a = 'A'; a <= 'H'; ++a)
      for (char b = 'A'; b <= 'E'; ++b) pool.push_back(K(std::string{a, b}));
    std::shuffle(pool.begin(), pool.end(), rng);
    int n = static_cast<int>(rng() % 30);
    std::vector<std::string> keys(pool.begin(), pool.begin() + n);
    std::sort(keys.begin(), keys.end());
    std::vector<E> file;
    for (int i = 0; i < n; ++i) file.push_back({keys[i], static_cast<int16_t>(rng() % 4 == 0 ? -(i + 1) : i + 1)});
    write_index(file);

    std::vector<std::string> list;
    int m = static_cast<int>(rng() % 8);
    std::vector<std::string> lkeys(pool.begin() + 10, pool.begin() + 10 + m);
    std::sort(lkeys.begin(), lkeys.end());
    for (int i = 0; i < m; ++i) list.push_back(rng() % 5 == 0 ? dead : element(lkeys[i], static_cast<int16_t>(100 + i)));

    for (int probe = 0; probe < 20; ++probe) {
      std::string key = rng() % 2 ? pool[rng() % pool.size()] : K(std::string{char('A' + rng() % 9), char('A' + rng() % 6), 'X'});
      IndexSearchResult got = find(key, n);
      int want_entry = 0;  // nearest live entry not above the key
      for (int i = 0; i < n; ++i)
        if (file[i].key <= key && file[i].pointer >= 1) want_entry = i + 1;
      bool want_found = want_entry > 0 && file[want_entry - 1].key == key;
      ASSERT_EQ(got.found, want_found) << key;
      ASSERT_EQ(got.record_number, n == 0 ? 0 : want_entry + 1) << key;

      // From the place found, the file's next key up and down.
      if (n == 0) continue;
      StepInput fin = step_input(n);
      StepPositions pos{(got.record_number - 1) + 0.5f, 0};
      StepResult up = StepToHigherKey(r, fin, pos);
      std::string want_up;
      for (int i = want_entry; i < n && want_up.empty(); ++i)
        if (file[i].pointer >= 1) want_up = file[i].key;
      ASSERT_EQ(up.key, want_up) << key;
      if (!want_found) {
        pos = {(got.record_number - 1) + 0.5f, 0};
        StepResult down = StepToLowerKey(r, fin, pos);
        ASSERT_EQ(down.key, want_entry ? file[want_entry - 1].key : "") << key;
      }
    }

    // The merged walk: live file keys and live list keys, the file first on equal keys.
    std::vector<std::pair<std::string, int>> merged;  // key, 0 file / 1 list
    for (const E& e : file)
      if (e.pointer >= 1) merged.push_back({e.key, 0});
    for (const std::string& e : list)
      if (e != dead) merged.push_back({e.substr(0, 14), 1});
    std::stable_sort(merged.begin(), merged.end());
    StepInput in = step_input(n, &list);
    std::vector<std::pair<std::string, int>> walked;
    StepPositions pos{0, 0};
    for (StepResult s; (s = StepToHigherKey(r, in, pos)).key.size();) walked.push_back({s.key, s.from_list ? 1 : 0});
    ASSERT_EQ(walked, merged) << "round " << round;

    std::sort(merged.begin(), merged.end(), [](const auto& a, const auto& b) {
      return a.first != b.first ? a.first > b.first : a.second < b.second;
    });
    walked.clear();
    pos = {1e6f, 1e6f};
    for (StepResult s; (s = StepToLowerKey(r, in, pos)).key.size();) walked.push_back({s.key, s.from_list ? 1 : 0});
    ASSERT_EQ(walked, merged) << "round " << round;
  }
}

}  // namespace
}  // namespace cvx
