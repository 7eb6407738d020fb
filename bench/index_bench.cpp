// Product code lookups by binary search in a full product index (32,767 entries), counting the
// record reads each lookup makes, and the loading of a full overflow list (200 entries).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include "formats/index.h"
#include "lib/index_search.h"
#include "lib/record_file.h"
#include "lib/run.h"
#include "platform/test_station.h"

namespace cvx {
namespace {

// Counts the reads that reach the file system.
struct CountingFile : File {
  CountingFile(std::unique_ptr<File> f, int64_t& reads) : f_(std::move(f)), reads_(reads) {}
  FsStatus read(uint64_t off, void* buf, size_t n, size_t* got) override {
    ++reads_;
    return f_->read(off, buf, n, got);
  }
  FsStatus write(uint64_t off, const void* buf, size_t n) override { return f_->write(off, buf, n); }
  FsStatus size(uint64_t* out) override { return f_->size(out); }
  FsStatus truncate(uint64_t n) override { return f_->truncate(n); }
  FsStatus sync() override { return f_->sync(); }
  FsStatus lock() override { return f_->lock(); }
  FsStatus unlock() override { return f_->unlock(); }
  bool locked() const override { return f_->locked(); }
  const std::string& path() const override { return f_->path(); }
  std::unique_ptr<File> f_;
  int64_t& reads_;
};

struct CountingFileSystem : FileSystem {
  explicit CountingFileSystem(FileSystem& base) : base_(base) {}
  FsStatus open(const std::string& path, Share share, bool create, std::unique_ptr<File>* out) override {
    std::unique_ptr<File> f;
    FsStatus s = base_.open(path, share, create, &f);
    if (s == FsStatus::Ok) *out = std::make_unique<CountingFile>(std::move(f), reads);
    return s;
  }
  FsStatus remove(const std::string& path) override { return base_.remove(path); }
  FsStatus rename(const std::string& from, const std::string& to) override { return base_.rename(from, to); }
  bool exists(const std::string& path) override { return base_.exists(path); }
  FsStatus sync_dir(const std::string& dir) override { return base_.sync_dir(dir); }
  FileSystem& base_;
  int64_t reads = 0;
};

struct CountingStation : TestStation {
  CountingStation() : counting(*base) { fs_ = &counting; }
  std::unique_ptr<FileSystem> base = make_posix_file_system();
  CountingFileSystem counting;
};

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
  st.counting.reads = 0;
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
  state.counters["reads_per_lookup"] = static_cast<double>(st.counting.reads) / static_cast<double>(lookups);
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
  st.counting.reads = 0;
  int64_t loads = 0;
  for (auto _ : state) {
    LoadIndexResult res = LoadIndexArray(r, {14, 0, 3, 200});
    benchmark::DoNotOptimize(res);
    ++loads;
  }
  state.SetItemsProcessed(loads);
  state.counters["reads_per_load"] = static_cast<double>(st.counting.reads) / static_cast<double>(loads);
}
BENCHMARK(BM_LoadIndexArray_200);

}  // namespace
}  // namespace cvx
