// The stock overview over a full product index (32,767 items, one entry each) and the promotions
// list with every one of them passing, both printed to the screen file. Timed per run of the
// program from its first prompt to the chain.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "items/zqpa/test_support.h"
#include "lib/frame/host.h"
#include "lib/printing/printing_test_support.h"
#include "reports/zqre/test_support.h"
#include "stockreports/zqov/test_support.h"
#include "stockreports/zqov/zqov.h"
#include "stockreports/zqpm/zqpm.h"

namespace cvx {
namespace {

constexpr int kItems = 32767;

void write_data(TestStation& st) {
  std::vector<ItemRecord> items;
  items.reserve(kItems);
  for (int i = 0; i < kItems; ++i) {
    char code[16];
    std::snprintf(code, sizeof code, "P%06d", i);
    ItemRecord it = stock_test::item(code);
    // Lines and vendors across the codes, so that the promotions sort reorders them.
    it.product_line = std::string(1, static_cast<char>('A' + i % 7)) + "01";
    it.vendor_code = "V" + std::to_string(i % 13);
    it.list_price = 1 + i % 500;
    it.qty_1 = static_cast<float>(i % 40);
    it.cost_1 = 2.5;
    items.push_back(it);
  }
  stock_test::write_inventory(st, items);
  zqre_test::write_sysparam(st, {"01", "02"});
  zqre_test::write_product_lines(st, {{"A01", "Abrasives"}, {"B01", "Bolts"}});
  pricetax_test::write_vendors(st, {"V0", "V1", "V2"});
}

void run(benchmark::State& state, const char* code, ProgramFn fn, const std::string& keys) {
  TestStation st;
  write_data(st);
  for (auto _ : state) {
    ContextBlock cb = printing_test::block();
    cb.user_level = "9";
    cb.printer_code = 4;
    st.type(keys);
    const RunResult res = run_program(st, cb, code, fn);
    benchmark::DoNotOptimize(res.target);
  }
}

void BM_StockOverviewFullIndex(benchmark::State& state) {
  run(state, "ZQOV", run_zqov, "{Enter}{Enter}{Enter}{Enter}{Enter}Y{F9}O");
}
BENCHMARK(BM_StockOverviewFullIndex)->Unit(benchmark::kMillisecond);

void BM_PromotionsAllPassing(benchmark::State& state) {
  run(state, "ZQPM", run_zqpm, "{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}Y{F9}O");
}
BENCHMARK(BM_PromotionsAllPassing)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace cvx
