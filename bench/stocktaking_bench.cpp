// The stocktaking reports over full files, printed to the screen file and timed per run of the
// program from its first prompt to the chain. The count worksheet over 32,766 items (the most a
// record pointer reaches) in code order, the baseline, and in bin order through the sort runs;
// the variance report over an INSTK of 32,767 records (one of them no longer an item) with
// 32,766 count tags, summarized in file order, the baseline, then detailed by tags in file order
// and in bin order.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "lib/frame/host.h"
#include "platform/counting_fs.h"
#include "lib/reporting/stocktaking_test_support.h"
#include "stockreports/zqvr/zqvr.h"
#include "stockreports/zqws/zqws.h"

namespace cvx {
namespace {

using namespace stocktaking_test;

constexpr int kItems = 32766;
constexpr int kStockRecords = 32767;

std::string code_of(int i) {
  char b[16];
  std::snprintf(b, sizeof b, "P%06d", i);
  return b;
}

// Bins spread over the codes so that bin order is far from code order, a few hundred items to a bin.
std::string bin_of(int i) {
  char b[16];
  std::snprintf(b, sizeof b, "R%03d", (i * 7919) % 97);
  return b;
}

void write_data(TestStation& st) {
  testing_support::write_sysparam(st, {"01"});
  write_product_lines(st, {{"HW ", "Hardware"}, {"EL ", "Electrical"}});
  std::vector<ItemRecord> items;
  items.reserve(kItems);
  for (int i = 0; i < kItems; ++i) {
    ItemRecord it = item(code_of(i), i % 3 ? "HW " : "EL ");
    it.bin_location = bin_of(i);
    it.qty_1 = static_cast<float>(i % 40);
    items.push_back(it);
  }
  write_items(st, items);

  // Stock record k has k % 3 tags (0, 1 or 2); the last names a code no longer on file.
  std::vector<StocktakeRecord> stock_records;
  std::vector<CountTagRecord> tags;
  stock_records.reserve(kStockRecords);
  for (int k = 0; k < kStockRecords; ++k) {
    const bool on_file = k < kItems;
    StocktakeRecord s = stock(on_file ? code_of(k) : "Q000000", static_cast<int16_t>(on_file ? k + 2 : 0),
                              static_cast<float>(k % 40), 2.5, static_cast<float>(k % 37));
    const int n = k % 3;
    if (n > 0) {
      const auto first = static_cast<int16_t>(tags.size() + 2);
      s.first_tag = first;
      char number[8];
      // Two tags chained out of number order, so that their list is sorted.
      for (int t = 0; t < n; ++t) {
        std::snprintf(number, sizeof number, "%06d", 2 * k + (n - 1 - t));
        tags.push_back(tag(number, 1, 1, static_cast<int16_t>(t + 1 < n ? first + t + 1 : 0)));
      }
    }
    stock_records.push_back(s);
  }
  write_stocktake(st, stock_records);
  write_tags(st, tags);
}

// Beside the time: the report's size (it was printed in full) and the record reads of one run,
// all files together and those of the sort work files alone.
void run(benchmark::State& state, const char* code, ProgramFn fn, const std::string& keys) {
  CountingStation st;
  write_data(st);
  const ContextBlock start = block();
  for (auto _ : state) {
    ContextBlock cb = start;
    st.counting.clear();
    st.type(keys);
    const RunResult res = run_program(st, cb, code, fn);
    benchmark::DoNotOptimize(res.target);
  }
  state.counters["report_kB"] = static_cast<double>(read_host_file(st.station_file("SCREEN.REP")).size()) / 1000;
  state.counters["reads"] = static_cast<double>(st.counting.total().reads);
  int64_t sort_reads = 0;
  for (const auto& [name, counts] : st.counting.by_file)
    if (name.rfind("MS", 0) == 0) sort_reads += counts.reads;
  state.counters["sort_file_reads"] = static_cast<double>(sort_reads);
}

// Line, vendor, codes and type left as they come (one division: no division asked); the sort, no
// logical count, "Are the above correct", the screen file.
std::string worksheet(const std::string& sort) { return "{Enter}{Enter}{Enter}{Enter}{Enter}" + sort + "NY{F9}O"; }

void BM_WorksheetCodeOrder(benchmark::State& state) { run(state, "ZQWS", run_zqws, worksheet("{Enter}")); }
BENCHMARK(BM_WorksheetCodeOrder)->Unit(benchmark::kMillisecond);

void BM_WorksheetBinOrder(benchmark::State& state) { run(state, "ZQWS", run_zqws, worksheet("B")); }
BENCHMARK(BM_WorksheetBinOrder)->Unit(benchmark::kMillisecond);

// Line, codes and vendor left as they come; the sort, tags or not, no threshold, "Are the above
// correct", the screen file.
std::string variance(const std::string& sort, const std::string& detailed) {
  return "{Enter}{Enter}{Enter}{Enter}" + sort + detailed + "{Enter}Y{F9}O";
}

void BM_VarianceSummaryFileOrder(benchmark::State& state) { run(state, "ZQVR", run_zqvr, variance("{Enter}", "N")); }
BENCHMARK(BM_VarianceSummaryFileOrder)->Unit(benchmark::kMillisecond);

void BM_VarianceTagsFileOrder(benchmark::State& state) { run(state, "ZQVR", run_zqvr, variance("{Enter}", "Y")); }
BENCHMARK(BM_VarianceTagsFileOrder)->Unit(benchmark::kMillisecond);

void BM_VarianceTagsBinOrder(benchmark::State& state) { run(state, "ZQVR", run_zqvr, variance("B", "Y")); }
BENCHMARK(BM_VarianceTagsBinOrder)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace cvx
