// The shuffle of the product index: a full overflow of 200 keys merged into indexes of several
// sizes, with the reads and writes it makes, in three forms: the one in use (work copy, blocks),
// the same with a record per call, and the former one (in place, a record per call, no work copy).
// Then the dead-entry check of ZQMT's leaving, and a look-up in INDEX and then in INOVER.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "formats/index.h"
#include "formats/inventor.h"
#include "lib/data/product_index.h"
#include "lib/data/product_index_test_support.h"
#include "lib/base/run.h"
#include "platform/counting_fs.h"

namespace cvx {
namespace {

constexpr int kOverflow = 200;

std::string code_of(int i) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "P%06d", 100000 + i);
  return buf;
}

// Where overflow key k goes among the index keys: spread over the whole index (a key between
// index entries i and i + 1), or beyond the last entry (codes numbered on from the highest).
int overflow_slot(int k, int size, bool spread) {
  return spread ? static_cast<int>((static_cast<long>(k) * 7919) % kOverflow) * size / kOverflow : size + k;
}
std::string overflow_code(int k, int size, bool spread) { return code_of(2 * overflow_slot(k, size, spread) + 1); }

// Index entry i points to record i + 2, overflow key k to record size + k + 2. A 2-byte pointer
// reaches record 32,767, so in a full index the last overflow key is an alias of the item before.
int16_t overflow_record(int k, int size) { return static_cast<int16_t>(std::min(size + k + 2, kMaxIndexedRecord)); }

// INDEX with the even codes 0 .. 2(size - 1), INOVER with 200 odd codes in no order.
void write_files(TestStation& st, int size, bool spread) {
  std::string index = encode(IndexHeader{static_cast<int16_t>(size), std::string(14, ' ')});
  for (int i = 0; i < size; ++i) index += encode(IndexEntry{code_of(2 * i), "01", static_cast<int16_t>(i + 2)});
  write_host_file(st.data_file("INDEX.RND"), index);
  std::string over = encode(IndexHeader{kOverflow, std::string(14, ' ')});
  for (int k = 0; k < kOverflow; ++k)
    over += encode(IndexEntry{overflow_code(k, size, spread), "01", overflow_record(k, size)});
  write_host_file(st.data_file("INOVER.RND"), over);
}

// The items the keys point to (the shuffle only locks INVENTOR, but a data set has them).
void write_inventory(TestStation& st, int size, bool spread) {
  std::vector<std::string> codes;
  for (int i = 0; i < size; ++i) codes.push_back(code_of(2 * i));
  for (int k = 0; k < kOverflow && size + k + 2 <= kMaxIndexedRecord; ++k) codes.push_back(overflow_code(k, size, spread));
  InventoryHeader h = new_inventory_header("01", "910101");
  h.item_count = static_cast<int16_t>(codes.size());
  std::string inv = encode(h);
  for (const std::string& c : codes) inv += encode(new_item_record(c, "01", "U", 0));
  write_host_file(st.data_file("INVENTOR.RND"), inv);
}

ContextBlock data_block() {
  ContextBlock cb;
  cb.data_drive = "F";
  cb.data_path = "\\";
  return cb;
}

enum Form { kBlocks = 0, kRecordAtATime = 1, kFormer = 2 };

// Arguments: the INDEX entries, 1 for overflow keys spread over the index, 0 for keys above it,
// and the form. The files are written afresh before each shuffle, outside the time.
void BM_Shuffle(benchmark::State& state) {
  const int size = static_cast<int>(state.range(0));
  const bool spread = state.range(1) == 1;
  const Form form = static_cast<Form>(state.range(2));
  CountingStation st;
  write_inventory(st, size, spread);
  ContextBlock cb = data_block();
  cvx::Run r(cb, st, "ZQMT");
  ProductIndex px;
  FileCounts index, total;
  int64_t shuffles = 0;
  for (auto _ : state) {
    state.PauseTiming();
    write_files(st, size, spread);
    OpenProductIndex(r, px);
    px.scan_block = form == kRecordAtATime ? 1 : 4096;
    st.counting.clear();
    state.ResumeTiming();
    if (form == kFormer)
      RecordAtATimeShuffle(r, px);
    else
      ShuffleProductIndex(r, px);
    state.PauseTiming();
    const FileCounts& ix = st.counting.by_file["INDEX.RND"];
    index.reads += ix.reads;
    index.writes += ix.writes;
    const FileCounts all = st.counting.total();
    total.reads += all.reads;
    total.writes += all.writes;
    total.locks += all.locks;
    ++shuffles;
    OpenProductIndex(r, px);
    if (px.index_count != size + kOverflow) state.SkipWithError("the overflow was not merged");
    state.ResumeTiming();
  }
  const double n = static_cast<double>(shuffles);
  state.counters["index_reads"] = static_cast<double>(index.reads) / n;
  state.counters["index_writes"] = static_cast<double>(index.writes) / n;
  state.counters["all_reads"] = static_cast<double>(total.reads) / n;
  state.counters["all_writes"] = static_cast<double>(total.writes) / n;
  state.counters["locks"] = static_cast<double>(total.locks) / n;
  state.SetItemsProcessed(state.iterations() * (size + kOverflow));
}
BENCHMARK(BM_Shuffle)
    ->ArgNames({"entries", "spread", "form"})
    ->Args({1000, 1, kBlocks})
    ->Args({10000, 1, kBlocks})
    ->Args({32767 - kOverflow, 1, kBlocks})
    ->Args({32767 - kOverflow, 0, kBlocks})
    ->Args({32767 - kOverflow, 1, kRecordAtATime})
    ->Args({32767 - kOverflow, 0, kRecordAtATime})
    ->Args({32767 - kOverflow, 1, kFormer})
    ->Args({32767 - kOverflow, 0, kFormer})
    ->Unit(benchmark::kMillisecond);

// ZQMT's leaving check on a full INDEX without a dead entry, read to its end: in blocks (arg 0)
// or a record per call (arg 1).
void BM_DeadEntryCheck(benchmark::State& state) {
  constexpr int kSize = 32767;
  CountingStation st;
  ContextBlock cb = data_block();
  cvx::Run r(cb, st, "ZQMT");
  ProductIndex px;
  // 32,767 entries; the last one an alias of the item before, as a 2-byte pointer ends at 32,767.
  std::string index = encode(IndexHeader{kSize, std::string(14, ' ')});
  for (int i = 0; i < kSize; ++i)
    index += encode(IndexEntry{code_of(2 * i), "01", static_cast<int16_t>(std::min(i + 2, kMaxIndexedRecord))});
  write_host_file(st.data_file("INDEX.RND"), index);
  write_host_file(st.data_file("INOVER.RND"), "");
  OpenProductIndex(r, px);
  px.scan_block = state.range(0) == 1 ? 1 : 4096;
  st.counting.clear();
  for (auto _ : state)
    if (IndexHasDeadEntry(r, px)) state.SkipWithError("a dead entry");
  const double n = static_cast<double>(state.iterations());
  state.counters["index_reads"] = static_cast<double>(st.counting.by_file["INDEX.RND"].reads) / n;
}
BENCHMARK(BM_DeadEntryCheck)->ArgName("record_at_a_time")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A key of INDEX (arg 0), or one that only the overflow holds (arg 1): INDEX's binary search,
// then INOVER read from its first entry.
void BM_LookUp(benchmark::State& state) {
  constexpr int kSize = 32767 - kOverflow;
  const bool in_overflow = state.range(0) == 1;
  CountingStation st;
  ContextBlock cb = data_block();
  cvx::Run r(cb, st, "ZQMT");
  ProductIndex px;
  write_files(st, kSize, true);
  write_inventory(st, kSize, true);
  OpenProductIndex(r, px);
  st.counting.clear();
  int i = 0;
  int64_t found = 0;
  for (auto _ : state) {
    const std::string code = in_overflow ? overflow_code(i % kOverflow, kSize, true) : code_of(2 * (i * 7 % kSize));
    const ProductLookup l = LookUpProduct(r, px, code, "01");
    found += l.found();
    benchmark::DoNotOptimize(l);
    ++i;
  }
  const double n = static_cast<double>(state.iterations());
  if (found != state.iterations()) state.SkipWithError("a key was not found");
  state.counters["index_reads"] = static_cast<double>(st.counting.by_file["INDEX.RND"].reads) / n;
  state.counters["overflow_reads"] = static_cast<double>(st.counting.by_file["INOVER.RND"].reads) / n;
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LookUp)->Arg(0)->Arg(1);

}  // namespace
}  // namespace cvx
