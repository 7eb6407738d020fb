// Product code lookups by binary search in a full product index (32,767 entries), counting the
// record reads each lookup makes, and the loading of a full overflow list (200 entries).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <vector>

#include "formats/index.h"
#include "lib/data/index_search.h"
#include "lib/base/record_file.h"
#include "lib/base/run.h"
#include "platform/counting_fs.h"

namespace cvx {
namespace {

std::string code_of(int i) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "P%06d", i * 3);  // gaps between codes, for misses
  return buf;
}

void write_index(cvx::Run& r, int file, const std::vector<std::string>& keys) {
  r.files().write(file, 1, encode(IndexHeader{static_cast<int16_t>(keys.size()), std::string(14, ' ')}));
  std::string all;
  for (size_t i = 0; i < keys.size(); ++i)
    r.files().write(file, static_cast<int32_t>(i + 2),
                    encode(IndexEntry{keys[i].substr(0, 12), keys[i].substr(12, 2), static_cast<int16_t>(i + 2)}));
}

// state.range(0): 1 looks up codes on file, 0 codes between them (a miss and its step back).
void BM_FindIndexEntry_32767(benchmark::State& state) {
  constexpr int kCount = 32767;
  CountingStation st;
  ContextBlock cb;
  cvx::Run r(cb, st, "ZQTX");
  r.files().open(2, "F:\\INDEX.RND", kIndexRecordLength);
  std::vector<std::string> keys;
  for (int i = 0; i < kCount; ++i) keys.push_back(index_key(code_of(i), "01"));
  write_index(r, 2, keys);

  const bool hits = state.range(0) == 1;
  std::mt19937 rng(5);
  std::vector<std::string> probes;
  for (int i = 0; i < 4096; ++i) {
    std::string k = keys[rng() % kCount];
    if (!hits) k[13] = '2';  // division 02 lies between a code of 01 and the next code
    probes.push_back(k);
  }
  st.counting.clear();
  int64_t lookups = 0, found = 0;
  size_t p = 0;
  for (auto _ : state) {
    IndexSearchResult res = FindIndexEntry(r, {14, 0, kCount, 2, probes[p]});
    found += res.found;
    benchmark::DoNotOptimize(res);
    p = (p + 1) % probes.size();
    ++lookups;
  }
  state.SetItemsProcessed(lookups);
  state.counters["reads_per_lookup"] = static_cast<double>(st.counting.total().reads) / static_cast<double>(lookups);
  state.counters["found_share"] = static_cast<double>(found) / static_cast<double>(lookups);
}
BENCHMARK(BM_FindIndexEntry_32767)->Arg(1)->Arg(0);

// 200 overflow entries in random order with every tenth one a repeat: the quadratic repeat test
// and the sort.
void BM_LoadIndexArray_200(benchmark::State& state) {
  CountingStation st;
  ContextBlock cb;
  cvx::Run r(cb, st, "ZQMT");
  r.files().open(3, "F:\\INOVER.RND", kIndexRecordLength);
  std::vector<std::string> keys;
  for (int i = 0; i < 200; ++i) keys.push_back(index_key(code_of(i % 10 == 9 ? i - 1 : i), "01"));
  std::shuffle(keys.begin(), keys.end(), std::mt19937(9));
  write_index(r, 3, keys);
  st.counting.clear();
  int64_t loads = 0;
  for (auto _ : state) {
    LoadIndexResult res = LoadIndexArray(r, {14, 0, 3, 200});
    benchmark::DoNotOptimize(res);
    ++loads;
  }
  state.SetItemsProcessed(loads);
  state.counters["reads_per_load"] = static_cast<double>(st.counting.total().reads) / static_cast<double>(loads);
}
BENCHMARK(BM_LoadIndexArray_200);

}  // namespace
}  // namespace cvx
