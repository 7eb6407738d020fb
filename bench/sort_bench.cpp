// The on-disk heap sort of a full index-sized file (32,767 records of 16 bytes) through the
// record-file layer, beside the same heap sort of the same records held in memory.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "lib/data/heap_sort.h"
#include "lib/base/record_file.h"
#include "lib/base/run.h"
#include "platform/test_station.h"

namespace cvx {
namespace {

constexpr int kCount = 32767;
constexpr int kLen = 16;

// 12-character codes in random order with a 2-byte pointer behind them, as in an index.
std::vector<std::string> records() {
  std::mt19937 rng(1991);
  std::vector<std::string> v;
  v.reserve(kCount);
  for (int i = 0; i < kCount; ++i) {
    std::string rec(kLen, ' ');
    for (int c = 0; c < 12; ++c) rec[static_cast<size_t>(c)] = static_cast<char>('A' + rng() % 26);
    rec[14] = static_cast<char>(i & 0xff);
    rec[15] = static_cast<char>(i >> 8);
    v.push_back(rec);
  }
  return v;
}

void BM_SortIndexFile(benchmark::State& state) {
  const std::vector<std::string> recs = records();
  ContextBlock cb;
  TestStation st;
  cvx::Run r(cb, st, "ZQLD");
  r.files().open(1, "F:\\SORTWORK.RND", kLen);
  for (auto _ : state) {
    state.PauseTiming();
    for (int i = 0; i < kCount; ++i) r.files().write(1, i + 1, recs[static_cast<size_t>(i)]);
    state.ResumeTiming();
    SortIndexFile(r, 1, 12, kCount, 1, kLen);
  }
  state.counters["records"] = kCount;
}
BENCHMARK(BM_SortIndexFile)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SortArrayInMemory(benchmark::State& state) {
  std::vector<std::string> recs = records();
  recs.insert(recs.begin(), std::string());
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<std::string> a = recs;
    state.ResumeTiming();
    SortArrayByKey(1, 12, kCount, a);
    benchmark::DoNotOptimize(a.data());
  }
  state.counters["records"] = kCount;
}
BENCHMARK(BM_SortArrayInMemory)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace cvx
