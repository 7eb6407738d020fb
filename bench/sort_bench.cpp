// The on-disk heap sort of a full index-sized file (32,767 records of 16 bytes) through the
// record-file layer, on a shared file (record at a time) and on a private work file opened
// exclusively (sorted in memory by the same steps and written back), beside the same heap sort
// of the same records held in memory and std::sort of them, the floor.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench/syscall_count.h"
#include "lib/base/record_file.h"
#include "lib/base/run.h"
#include "lib/data/heap_sort.h"
#include "platform/test_station.h"

namespace cvx {
namespace {

using bench::SyscallCount;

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

// arg 0: the file opened shared; arg 1: opened exclusively.
void BM_SortIndexFile(benchmark::State& state) {
  const bool exclusive = state.range(0) != 0;
  const std::vector<std::string> recs = records();
  ContextBlock cb;
  TestStation st;
  cvx::Run r(cb, st, "ZQLD");
  r.files().open(1, "F:\\SORTWORK.RND", kLen, exclusive ? Share::Exclusive : Share::Shared);
  SyscallCount sys;
  for (auto _ : state) {
    state.PauseTiming();
    for (int i = 0; i < kCount; ++i) r.files().write(1, i + 1, recs[static_cast<size_t>(i)]);
    state.ResumeTiming();
    sys.start();
    SortIndexFile(r, 1, 12, kCount, 1, kLen);
    sys.stop();
  }
  state.counters["records"] = kCount;
  state.SetLabel(exclusive ? "private file, in memory" : "shared file, record at a time");
  sys.report(state, "syscalls", static_cast<double>(state.iterations()));
}
BENCHMARK(BM_SortIndexFile)->Arg(0)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortIndexFile)->Arg(1)->Unit(benchmark::kMillisecond);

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

// The floor: std::sort of the same fixed-length records by the same key, in one block.
void BM_StdSortRecords(benchmark::State& state) {
  struct Rec {
    char b[kLen];
  };
  std::vector<Rec> recs(kCount);
  const std::vector<std::string> src = records();
  for (int i = 0; i < kCount; ++i) std::memcpy(recs[static_cast<size_t>(i)].b, src[static_cast<size_t>(i)].data(), kLen);
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<Rec> a = recs;
    state.ResumeTiming();
    std::sort(a.begin(), a.end(), [](const Rec& x, const Rec& y) { return std::memcmp(x.b, y.b, 12) < 0; });
    benchmark::DoNotOptimize(a.data());
  }
  state.counters["records"] = kCount;
}
BENCHMARK(BM_StdSortRecords)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace cvx
