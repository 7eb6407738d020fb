// Item display over a full data directory: ZQVW started on a test station and, in the second
// benchmark, one item typed and shown with this year's figures, the run ending where the program
// waits at the code field again. Timed per run, with the record reads; the reads of an item shown
// are those of the second run less those of the start alone.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "formats/insale.h"
#include "formats/inventor.h"
#include "items/zqvw/test_support.h"
#include "items/zqvw/zqvw.h"
#include "lib/frame/host.h"
#include "lib/common.h"
#include "platform/counting_fs.h"

namespace cvx {
namespace {

// Records 2 to 32,767: the most a 2-byte pointer reaches.
constexpr int kItems = 32766;

std::string item_code(int i) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "P%06d", 4 * i);
  return buf;
}

void write_data(TestStation& st) {
  zqvw_test::write_fiscal_years(st);
  std::vector<ItemRecord> items;
  std::vector<SalesHistoryRecord> sales;
  for (int i = 0; i < kItems; ++i) {
    ItemRecord it = new_item_record(item_code(i), "01", "U", 0);
    it.description = "ITEM " + item_code(i);
    it.qty_1 = static_cast<float>(i % 500);
    it.cost_1 = 1.25;
    it.sales_rec_year2 = static_cast<int16_t>(i + 2);
    items.push_back(it);
    SalesHistoryRecord s;
    s.product_code = it.product_code;
    s.division = "01";
    s.units_sold[2] = 3;
    s.reserved_tail = "  ";
    sales.push_back(s);
  }
  zqvw_test::write_items(st, items);
  write_host_file(st.data_file("INOVER.RND"), "");
  zqvw_test::write_sales(st, "91", sales);
}

// Runs ZQVW on the script until it waits for a key it was not given; the reads it made.
int64_t run_to_the_code_field(CountingStation& st, const std::string& script, benchmark::State& state) {
  st.counting.clear();
  st.type(script);
  ContextBlock cb = zqvw_test::block();
  try {
    run_program(st, cb, "ZQVW", run_zqvw);
    state.SkipWithError("the program left");
  } catch (const ScriptExhausted&) {
  }
  return st.counting.total().reads;
}

void BM_ZqvwStart(benchmark::State& state) {
  CountingStation st;
  write_data(st);
  int64_t reads = 0, runs = 0;
  for (auto _ : state) {
    reads += run_to_the_code_field(st, "", state);
    ++runs;
  }
  state.counters["reads"] = static_cast<double>(reads) / static_cast<double>(std::max<int64_t>(runs, 1));
}
BENCHMARK(BM_ZqvwStart)->Unit(benchmark::kMillisecond);

void BM_ZqvwStartAndShowOneItem(benchmark::State& state) {
  CountingStation st;
  write_data(st);
  const int64_t start = run_to_the_code_field(st, "", state);
  std::mt19937 rng(7);
  int64_t reads = 0, runs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const std::string code = item_code(static_cast<int>(rng() % kItems));
    state.ResumeTiming();
    reads += run_to_the_code_field(st, code + "{Enter}", state);
    state.PauseTiming();
    if (st.row(3).find("ITEM " + code) == std::string::npos) {
      state.SkipWithError("the item was not shown");
      break;
    }
    ++runs;
    state.ResumeTiming();
  }
  const double n = static_cast<double>(std::max<int64_t>(runs, 1));
  state.counters["reads"] = static_cast<double>(reads) / n;
  state.counters["item_reads"] = static_cast<double>(reads) / n - static_cast<double>(start);
}
BENCHMARK(BM_ZqvwStartAndShowOneItem)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace cvx
