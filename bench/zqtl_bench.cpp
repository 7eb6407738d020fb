// The removal of deleted items over a full item file: 31,767 items (every tenth deleted) with
// sales figures and bill-of-material chains, and 1,000 vendor-code aliases, so that INDEX holds
// 32,767 entries, the most its count can say. Timed per rebuild, with the record reads and writes
// it takes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "formats/bmmaster.h"
#include "formats/codec.h"
#include "items/zqmt/test_support.h"
#include "lib/base/run.h"
#include "platform/counting_fs.h"
#include "utilities/zqtl/remove_items.h"

namespace cvx {
namespace {

using namespace zqmt_test;

// Together with kAliases this must stay at or below 32,767: make_data narrows the number of index
// entries, and the record numbers, to int16_t.
constexpr int kItems = 31767;
constexpr int kAliases = 1000;

// Six zero-padded digits keep codes of one prefix in numeric order when compared as text; a
// one-letter prefix gives seven characters.
std::string code(const char* prefix, int i) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%s%06d", prefix, i);
  return buf;
}

// Whole file images, built once and written out again before each rebuild, so every iteration
// starts from the same files.
struct Data {
  std::string inventor, index, sales, lines;
};

Data make_data() {
  Data d;
  InventoryHeader h = header(true);
  h.item_count = kItems;
  d.inventor = encode(h);
  std::vector<IndexEntry> keys;
  std::string sales_records, line_records;
  int sales = 0, lines = 0;
  for (int i = 0; i < kItems; ++i) {
    // Record 1 is the header, so item 0 is record 2.
    const int record = i + 2;
    ItemRecord it = item(code("P", i));
    ++sales;
    // The count was just raised, so adding one skips the header: item 0 points to sales record 2.
    it.sales_rec_year1 = static_cast<int16_t>(sales + 1);
    sales_records += PadRight(code("S", i), kSalesRecordLength);
    if (i % 5 == 0) {
      // A chain of two lines, the first deleted.
      BillOfMaterialLine l;
      l.raw = std::string(kBillOfMaterialRecordLength, ' ');
      l.component_code = kDeletedComponentCode;
      l.next_line = static_cast<int16_t>(lines + 3);
      line_records += encode(l);
      l.component_code = "COMPONENT";
      l.next_line = 0;
      line_records += encode(l);
      it.bom_head = static_cast<int16_t>(lines + 2);
      lines += 2;
    }
    // Indexes ending in 9 are never multiples of 5, so no deleted item has a chain or an alias.
    const bool deleted = i % 10 == 9;
    if (i < kAliases * 10 && i % 10 == 0) {
      it.vendor_product_code = code("V", i);
      keys.push_back(entry(it.vendor_product_code, "01", record));
    }
    // A deleted item keeps its own code in the index with the record negated: item 9 is entered as
    // -11. Its record's code is overwritten only afterwards.
    keys.push_back(entry(code("P", i), "01", deleted ? -record : record));
    if (deleted) it.product_code = kDeletedProductCode;
    d.inventor += encode(it);
  }
  // Aliases were pushed in among the item codes, so the list is not yet in key order.
  std::sort(keys.begin(), keys.end(), [](const IndexEntry& a, const IndexEntry& b) { return a.key() < b.key(); });
  d.index = encode(IndexHeader{static_cast<int16_t>(keys.size()), std::string(14, ' ')});
  for (const IndexEntry& e : keys) d.index += encode(e);
  std::string sales_header(kSalesRecordLength, ' ');
  // The count sits in the header's first two bytes and leaves the header itself out.
  codec::put_i16(sales_header, 0, static_cast<int16_t>(sales));
  d.sales = sales_header + sales_records;
  std::string line_header(kBillOfMaterialRecordLength, ' ');
  codec::put_i16(line_header, 0, static_cast<int16_t>(lines));
  d.lines = line_header + line_records;
  return d;
}

void BM_RemoveDeletedItems(benchmark::State& state) {
  const Data data = make_data();
  CountingStation st;
  write_sysparam(st, {"01"});
  FileCounts counts;
  int runs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    write_host_file(st.data_file("INVENTOR.RND"), data.inventor);
    write_host_file(st.data_file("INDEX.RND"), data.index);
    write_host_file(st.data_file("INOVER.RND"), "");
    write_host_file(st.data_file("INSALE90.RND"), data.sales);
    write_host_file(st.data_file("INSALE91.RND"), "");
    write_host_file(st.data_file("INSALE92.RND"), "");
    write_host_file(st.data_file("BMMASTER.RND"), data.lines);
    ContextBlock cb = block();
    cb.sales_year_labels = {"90", "91", "92"};
    // Counting starts after the files are laid down, so only the rebuild's own operations remain.
    st.counting.clear();
    state.ResumeTiming();
    cvx::Run r(cb, st, "ZQTL");
    zqtl::RebuildCounts out;
    // Integer division matches the deletion rule: 31,767 - 3,176 leaves 28,591 items.
    if (!zqtl::RebuildWithoutDeletedItems(r, &out) || out.items != kItems - kItems / 10) {
      state.SkipWithError("the rebuild did not keep the live items");
      return;
    }
    // Totals are taken before `r` is destroyed; its destruction falls after timing resumes, so it
    // is timed but not counted.
    state.PauseTiming();
    const FileCounts t = st.counting.total();
    counts.reads += t.reads;
    counts.writes += t.writes;
    ++runs;
    state.ResumeTiming();
  }
  state.counters["reads"] = static_cast<double>(counts.reads) / runs;
  state.counters["writes"] = static_cast<double>(counts.writes) / runs;
}
BENCHMARK(BM_RemoveDeletedItems)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace cvx
