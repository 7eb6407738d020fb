// The shuffle of the product index: a full overflow of 200 keys merged into indexes of several
// sizes, and a look-up in INDEX and then in INOVER.
#include <benchmark/benchmark.h>

#include <string>

#include "formats/index.h"
#include "lib/product_index.h"
#include "lib/run.h"
#include "platform/test_station.h"

namespace cvx {
namespace {

std::string code_of(int i) { return "P" + std::to_string(100000 + i); }

// INDEX with the even codes 0 .. 2(size - 1), INOVER with 200 odd codes spread over them.
void write_files(TestStation& st, int size) {
  std::string index = encode(IndexHeader{static_cast<int16_t>(size), std::string(14, ' ')});
  for (int i = 0; i < size; ++i) index += encode(IndexEntry{code_of(2 * i), "01", static_cast<int16_t>(i + 2)});
  write_host_file(st.data_file("INDEX.RND"), index);
  std::string over = encode(IndexHeader{200, std::string(14, ' ')});
  for (int k = 0; k < 200; ++k) {
    int i = static_cast<int>((static_cast<long>(k) * 7919) % 200) * size / 200;
    over += encode(IndexEntry{code_of(2 * i + 1), "01", static_cast<int16_t>(size + k + 2)});
  }
  write_host_file(st.data_file("INOVER.RND"), over);
}

void BM_Shuffle(benchmark::State& state) {
  const int size = static_cast<int>(state.range(0));
  TestStation st;
  ContextBlock cb;
  cb.data_drive = "F";
  cb.data_path = "\\";
  cvx::Run r(cb, st, "ZQMT");
  ProductIndex px;
  for (auto _ : state) {
    state.PauseTiming();
    write_files(st, size);
    OpenProductIndex(r, px);
    state.ResumeTiming();
    ShuffleProductIndex(r, px);
  }
  state.SetItemsProcessed(state.iterations() * (size + 200));
}
BENCHMARK(BM_Shuffle)->Arg(1000)->Arg(10000)->Arg(32000)->Unit(benchmark::kMillisecond);

void BM_LookUp(benchmark::State& state) {
  TestStation st;
  ContextBlock cb;
  cb.data_drive = "F";
  cb.data_path = "\\";
  cvx::Run r(cb, st, "ZQMT");
  ProductIndex px;
  write_files(st, 10000);
  OpenProductIndex(r, px);
  int i = 0;
  for (auto _ : state) {
    // Alternately a key of INDEX and one that only the overflow holds.
    benchmark::DoNotOptimize(LookUpProduct(r, px, code_of(i % 2 == 0 ? 2 * (i % 10000) : 2 * (i % 200) * 50 + 1), "01"));
    ++i;
  }
}
BENCHMARK(BM_LookUp);

}  // namespace
}  // namespace cvx
