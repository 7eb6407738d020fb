// The reset of amounts over a full item file: 32,766 items (item i is record i + 2; a 2-byte
// pointer reaches record 32,767) with their INDEX keys, questions 1 to 6 answered "Y" and the
// history file held and deleted (question 10), timed from the confirmation to the return. With
// the library's file calls per item.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "formats/index.h"
#include "formats/inventor.h"
#include "lib/base/run.h"
#include "lib/toolkit_test_support.h"
#include "platform/counting_fs.h"
#include "utilities/zqtl/resets.h"

namespace cvx {
namespace {

constexpr int kItems = 32766;

void write_data(TestStation& st) {
  InventoryHeader h = new_inventory_header("01", "910101");
  h.item_count = kItems;
  std::string inventory = encode(h);
  std::string index = encode(IndexHeader{kItems, std::string(14, ' ')});
  for (int i = 0; i < kItems; ++i) {
    char code[16];
    std::snprintf(code, sizeof code, "P%06d", i);
    ItemRecord it = new_item_record(code, "01", "U", 0);
    it.qty_1 = 5;
    it.cost_1 = 2;
    it.list_price = 3;
    it.qty_committed = 1;
    inventory += encode(it);
    index += encode(IndexEntry{code, "01", static_cast<int16_t>(i + 2)});
  }
  write_host_file(st.data_file("INVENTOR.RND"), inventory);
  write_host_file(st.data_file("INDEX.RND"), index);
}

void BM_ResetAllItems(benchmark::State& state) {
  CountingStation st;
  ContextBlock cb = testing_support::filled_block();
  cb.data_drive = "F";
  cb.data_path = "\\";
  cb.sales_year_labels = {"90", "91", "92"};
  // Questions 1 to 6 and 10; the confirmation is typed before the clock starts.
  const std::string keys = "YYYYYY{Enter}{Enter}{Enter}Y{Enter}y";
  double writes = 0, reads = 0, locks = 0;
  for (auto _ : state) {
    state.PauseTiming();
    write_data(st);
    st.type(keys);
    st.counting.clear();
    state.ResumeTiming();
    cvx::Run r(cb, st, "ZQTL");
    zqtl::ResetInventoryAmounts(r);
    state.PauseTiming();
    const FileCounts inventor = st.counting.by_file["INVENTOR.RND"];
    writes += static_cast<double>(inventor.writes);
    reads += static_cast<double>(inventor.reads);
    locks += static_cast<double>(inventor.locks);
    state.ResumeTiming();
  }
  const double per = static_cast<double>(state.iterations()) * kItems;
  state.counters["item_reads"] = reads / per;
  state.counters["item_writes"] = writes / per;
  state.counters["item_locks"] = locks / per;
}
BENCHMARK(BM_ResetAllItems)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace cvx
