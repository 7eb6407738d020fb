// The inventory reports over a full item master (32,766 items, 32,767 INDEX entries): the scan and
// the merge sort by bin location in runs of 400 keys through the sort work file, beside std::sort
// of the same keys in memory; and the ABC report, whose sales figures open INSALE for every item.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "formats/index.h"
#include "formats/insale.h"
#include "formats/inventor.h"
#include "lib/base/record_file.h"
#include "lib/base/run.h"
#include "lib/common.h"
#include "lib/printing/printing_test_support.h"
#include "lib/reporting/report_items.h"
#include "platform/test_station.h"
#include "reports/zqre/test_support.h"

namespace cvx {
namespace {

constexpr int kItems = 32766;

std::string code_of(int i) {
  char b[16];
  std::snprintf(b, sizeof b, "P%06d", i);
  return b;
}

// INVENTOR, INDEX (the items and one alias) and INSALE91 with a record per item.
void write_full_set(TestStation& st) {
  InventoryHeader h = new_inventory_header("01", "910101");
  h.item_count = kItems;
  std::string inv = encode(h);
  SalesHeader sh;
  sh.record_count = kItems;
  sh.rest = std::string(398, ' ');
  std::string sales = encode(sh);
  std::vector<IndexEntry> entries;
  for (int i = 0; i < kItems; ++i) {
    ItemRecord it = new_item_record(code_of(i), "01", "U", 0);
    it.description = "BENCH ITEM";
    it.product_type = "P";
    it.bin_location = "B" + std::to_string((i * 7919) % 5003);
    it.sales_rec_year2 = static_cast<int16_t>(i + 2);
    inv += encode(it);
    std::array<double, 12> units{}, value{}, cost{};
    for (size_t m = 0; m < 12; ++m) {
      units[m] = static_cast<double>((static_cast<size_t>(i) + m) % 13);
      value[m] = units[m] * 2.5;
      cost[m] = units[m] * 1.5;
    }
    sales += encode(zqre_test::sales_record(it, units, value, cost));
    entries.push_back({PadRight(code_of(i), 12), "01", static_cast<int16_t>(i + 2)});
  }
  entries.push_back({"ALIAS", "01", 2});
  write_host_file(st.data_file("INVENTOR.RND"), inv);
  write_host_file(st.data_file("INDEX.RND"), zqre_test::sorted_index_bytes(entries));
  write_host_file(st.data_file("INSALE91.RND"), sales);
}

std::string bin_key(const ScannedItem& s) {
  return PadRight(s.item.bin_location, 8) + PadRight(s.item.product_code, 12) + RecordBytes(s.record);
}

void BM_ScanAndMergeByBin(benchmark::State& state) {
  TestStation st;
  write_full_set(st);
  ContextBlock cb = printing_test::block();
  cvx::Run r(cb, st, "ZQRE");
  r.files().open(2, DataFileName(cb, "INDEX"), kIndexRecordLength);
  r.files().open(4, DataFileName(cb, "INVENTOR"), kItemRecordLength);
  const int entries = r.files().count(2);
  ItemFilter f;
  f.start_code = "";
  f.end_code = std::string(12, '~');
  int64_t keys = 0, reads = 0, runs = 0;
  for (auto _ : state) {
    SortRuns sort(r, 12, 22, 20);
    ScanItems(r, {2, 4, entries, 0}, [&](const ScannedItem& s) {
      if (ItemPasses(f, s)) sort.add(bin_key(s));
      return true;
    });
    sort.finish();
    std::string k;
    keys = 0;
    while (sort.next(&k)) ++keys;
    reads = sort.merge_reads();
    runs = sort.runs_written();
  }
  state.counters["keys"] = static_cast<double>(keys);
  state.counters["runs"] = static_cast<double>(runs);
  state.counters["reads_per_key"] = keys ? static_cast<double>(reads) / static_cast<double>(keys) : 0;
}
BENCHMARK(BM_ScanAndMergeByBin)->Unit(benchmark::kMillisecond);

// The floor: the same keys sorted in memory, already built.
void BM_StdSortOfTheSameKeys(benchmark::State& state) {
  std::vector<std::string> keys;
  for (int i = 0; i < kItems; ++i)
    keys.push_back(PadRight("B" + std::to_string((i * 7919) % 5003), 8) + PadRight(code_of(i), 12) +
                   RecordBytes(static_cast<int16_t>(i + 2)));
  for (auto _ : state) {
    std::vector<std::string> v = keys;
    std::sort(v.begin(), v.end());
    benchmark::DoNotOptimize(v.data());
  }
  state.counters["keys"] = kItems;
}
BENCHMARK(BM_StdSortOfTheSameKeys)->Unit(benchmark::kMillisecond);

// ZQRE's ABC report to the screen as a user runs it, INSALE opened for every item twice (the
// scan's sum and the line's).
void BM_AbcReportOfAllItems(benchmark::State& state) {
  TestStation st;
  zqre_test::write_sysparam(st, {"01"});
  zqre_test::write_product_lines(st, {{"B02", "Bolts"}});
  write_full_set(st);
  size_t bytes = 0;
  for (auto _ : state) {
    ContextBlock cb = zqre_test::block(1, 6);
    cb.company_name = "Bench";
    st.type("{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}Y{F9}O");
    zqre_test::run_zqre_on(cb, st);
    bytes = read_host_file(st.station_file("SCREEN.REP")).size();
  }
  state.counters["report_bytes"] = static_cast<double>(bytes);
  state.counters["items"] = kItems;
}
BENCHMARK(BM_AbcReportOfAllItems)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace cvx
