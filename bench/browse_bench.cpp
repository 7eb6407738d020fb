// The lookup window over a full product index (32,767 entries) merged with a full overflow list
// (200 elements): opening on a page, and paging through the merged list, with the record reads of
// each file. The window draws on the test station's screen; the keys come from its script.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "formats/codec.h"
#include "formats/index.h"
#include "formats/inventor.h"
#include "lib/screen/browse_window.h"
#include "lib/base/record_file.h"
#include "lib/base/run.h"
#include "lib/toolkit_test_support.h"
#include "platform/counting_fs.h"

namespace cvx {
namespace {

constexpr int kInventor = 1, kIndex = 2;
// Item i is record i + 2; a 2-byte pointer reaches record 32,767, so 32,766 items. INDEX holds
// their codes and one vendor-code alias, 32,767 entries, the most its count can say.
constexpr int kItems = 32766;
constexpr int kIndexEntries = kItems + 1;
constexpr int kListEntries = 200;

// Codes four apart, so that aliases fall between them.
std::string code_of(int n) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "P%06d", n);
  return buf;
}
std::string item_code(int i) { return code_of(4 * i); }

struct Data {
  std::vector<std::string> overflow;  // the in-memory list: key, then the pointer's two bytes
};

Data write_data(CountingStation& st) {
  InventoryHeader h = new_inventory_header("01", "910101");
  h.item_count = kItems;
  std::string inventor = encode(h);
  std::vector<IndexEntry> index;
  for (int i = 0; i < kItems; ++i) {
    ItemRecord it = new_item_record(item_code(i), "01", "U", 0);
    it.description = std::string("ITEM ") + std::to_string(i);
    inventor += encode(it);
    index.push_back(IndexEntry{item_code(i), "01", static_cast<int16_t>(i + 2)});
  }
  index.push_back(IndexEntry{code_of(1), "01", 2});
  std::sort(index.begin(), index.end(), [](const IndexEntry& a, const IndexEntry& b) { return a.key() < b.key(); });
  std::string idx = encode(IndexHeader{static_cast<int16_t>(index.size()), std::string(14, ' ')});
  for (const IndexEntry& e : index) idx += encode(e);
  write_host_file(st.data_file("INVENTOR.RND"), inventor);
  write_host_file(st.data_file("INDEX.RND"), idx);

  // Aliases spread over the whole index, as vendor codes added since the last shuffle would be.
  Data d;
  for (int k = 0; k < kListEntries; ++k) {
    const int i = k * (kItems / kListEntries);
    std::string e = index_key(code_of(4 * i + 2), "01");
    codec::put_i16(e, e.size(), static_cast<int16_t>(i + 2));
    d.overflow.push_back(e);
  }
  std::sort(d.overflow.begin(), d.overflow.end());
  return d;
}

// The window as item maintenance opens it from its code field.
BrowseWindowIn window(const Data& d) {
  BrowseWindowIn in;
  in.lines = 8;
  in.layout.filter_pattern = "01";
  in.layout.index_entry_count = kIndexEntries;
  in.layout.list_entry_count = kListEntries;
  in.layout.filter_offset = 12;
  in.layout.column_b = BrowseColumn{kInventor, 12, 2, "", 2, ""};
  in.layout.heading_key = "Code";
  in.layout.heading_a = "Description";
  in.layout.heading_b = "Dv";
  in.layout.prompt = "Enter inventory code";
  in.index_file = kIndex;
  in.key_length = 12;
  in.rest_length = 2;
  in.overflow_list = &d.overflow;
  in.index_entries = kIndexEntries;
  in.list_entries = kListEntries;
  in.file_a = kInventor;
  in.column_a_offset = 14;
  in.column_a_width = 35;
  in.upper_case = -1;
  return in;
}

struct Fixture {
  CountingStation st;
  ContextBlock cb = testing_support::filled_block();
  std::unique_ptr<cvx::Run> r;
  Data data;
  Fixture() {
    data = write_data(st);
    r = std::make_unique<cvx::Run>(cb, st, "ZQMT");
    r->files().open(kInventor, "F:\\INVENTOR.RND", kItemRecordLength);
    r->files().open(kIndex, "F:\\INDEX.RND", kIndexRecordLength);
    st.counting.clear();
  }
  double reads(const char* file) const {
    auto it = st.counting.by_file.find(file);
    return it == st.counting.by_file.end() ? 0 : static_cast<double>(it->second.reads);
  }
  void report(benchmark::State& state, int64_t per, const char* unit) const {
    const double n = static_cast<double>(per);
    state.counters[std::string("index_reads_per_") + unit] = reads("INDEX.RND") / n;
    state.counters[std::string("item_reads_per_") + unit] = reads("INVENTOR.RND") / n;
  }
};

// Opens the window and leaves it with Esc: the count of the first entries, the frame, the page
// filled and drawn, the screen put back. Arg 0: a blank code field (the first page); 1: a code
// typed into the field before the lookup key (a page in the middle).
void BM_BrowseOpen(benchmark::State& state) {
  Fixture f;
  BrowseWindowIn in = window(f.data);
  std::mt19937 rng(3);
  int64_t opens = 0;
  for (auto _ : state) {
    in.key_text = state.range(0) == 0 ? std::string(12, ' ') : item_code(static_cast<int>(rng() % kItems));
    f.st.type("{Esc}");
    BrowseWindowOut out = BrowseWindow(*f.r, in);
    if (!out.from_file && !out.from_list) state.SkipWithError("no page shown");
    benchmark::DoNotOptimize(out);
    ++opens;
  }
  state.SetItemsProcessed(opens);
  f.report(state, opens, "open");
}
BENCHMARK(BM_BrowseOpen)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// 500 page turns in one window opened at a code in the first half (so none reaches the end).
// Arg 0: Page Down, filled forward; 1: Page Up from the code, filled backward.
void BM_BrowsePage(benchmark::State& state) {
  constexpr int kPages = 500;
  Fixture f;
  BrowseWindowIn in = window(f.data);
  const bool down = state.range(0) == 0;
  std::string keys;
  for (int i = 0; i < kPages; ++i) keys += down ? "{PgDn}" : "{PgUp}";
  keys += "{Esc}";
  std::mt19937 rng(4);
  int64_t pages = 0;
  for (auto _ : state) {
    // 500 pages of 8 lines lie below and above any start in the middle half.
    const int at = kItems / 4 + static_cast<int>(rng() % (kItems / 2));
    in.key_text = item_code(at);
    f.st.type(keys);
    BrowseWindowOut out = BrowseWindow(*f.r, in);
    benchmark::DoNotOptimize(out);
    pages += kPages;
  }
  state.SetItemsProcessed(pages);
  f.report(state, pages, "page");
}
BENCHMARK(BM_BrowsePage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace cvx
