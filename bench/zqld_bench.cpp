// The transactions ledger in product order over 32,766 items with 200,000 history records (about
// six per item, each item's records for several customers in the report's dates): the whole run of
// ZQLD printing to a port, timed per run with its record reads and writes. Beside it the floor: the
// same index entries, items and history records each read once through the library, nothing sorted
// or printed.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "formats/inbket.h"
#include "formats/index.h"
#include "formats/inventor.h"
#include "lib/base/record_file.h"
#include "lib/frame/host.h"
#include "lib/data/other_files.h"
#include "platform/counting_fs.h"
#include "stockreports/zqld/test_support.h"
#include "stockreports/zqld/zqld.h"

namespace cvx {
namespace {

// The most items the index can point to: its 2-byte item record runs to 32,767, the first item
// being record 2.
constexpr int kItems = 32766, kRecords = 200000;

std::string numbered(const char* form, int n) {
  char buf[16];
  std::snprintf(buf, sizeof buf, form, n);
  return buf;
}

void write_data(TestStation& st) {
  zqld_test::Data d;
  d.items.reserve(kItems);
  for (int i = 0; i < kItems; ++i) d.items.push_back({numbered("P%06d", i)});
  d.customers = {{"C0000", "First Customer"}};
  d.moves.reserve(kRecords);
  for (int k = 0; k < kRecords; ++k) {
    zqld_test::Move m;
    m.code = numbered("P%06d", k % kItems);
    m.party = numbered("C%04d", (k * 7919) % 1000);  // out of code order within an item's chain
    m.date = numbered("9103%02d", 1 + k % 28);
    m.quantity = -static_cast<float>(1 + k % 9);
    m.price = 2.5;
    m.unit_cost = 1.25;
    m.invoice = numbered("%06d", k % 1000000);
    m.text = "Invoice " + m.invoice;
    d.moves.push_back(std::move(m));
  }
  zqld_test::write_data(st, d);
}

int64_t history_reads(CountingStation& st) { return st.counting.by_file["INBKET.RND"].reads; }
int64_t item_reads(CountingStation& st) {
  return st.counting.by_file["INDEX.RND"].reads + st.counting.by_file["INVENTOR.RND"].reads;
}
// The work file's name carries the start's minutes and seconds.
FileCounts work_counts(CountingStation& st) {
  FileCounts c;
  for (const auto& [name, n] : st.counting.by_file)
    if (name.rfind("ZQLD", 0) == 0) {
      c.reads += n.reads;
      c.writes += n.writes;
    }
  return c;
}

void BM_LedgerProductOrder(benchmark::State& state) {
  CountingStation st;
  write_data(st);
  int64_t hist = 0, items = 0, work_reads = 0, work_writes = 0, runs = 0;
  size_t lines = 0;
  for (auto _ : state) {
    st.counting.clear();
    st.captured_printers.output.clear();
    st.type("{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}Y ");
    ContextBlock cb = zqld_test::block();
    const RunResult end = run_program(st, cb, "ZQLD", run_zqld);
    if (end.target != "ZQMN.EXE") state.SkipWithError("the run did not end at ZQMN");
    // A detail line: the party code from column 5.
    const std::string& out = st.captured_printers.output["LPT1"];
    lines = 0;
    for (size_t at = out.find("\n    C"); at != std::string::npos; at = out.find("\n    C", at + 1)) ++lines;
    if (lines != kRecords) state.SkipWithError("not every record was printed");
    hist += history_reads(st);
    items += item_reads(st);
    work_reads += work_counts(st).reads;
    work_writes += work_counts(st).writes;
    ++runs;
  }
  const double n = static_cast<double>(std::max<int64_t>(runs, 1));
  state.counters["INBKET reads"] = static_cast<double>(hist) / n;
  state.counters["INDEX+INVENTOR reads"] = static_cast<double>(items) / n;
  state.counters["work reads"] = static_cast<double>(work_reads) / n;
  state.counters["work writes"] = static_cast<double>(work_writes) / n;
  state.counters["detail lines"] = static_cast<double>(lines);
}
BENCHMARK(BM_LedgerProductOrder)->Unit(benchmark::kMillisecond);

// Every index entry, its item and each record of the item's chain read once.
void BM_FloorSameRecordsReadOnce(benchmark::State& state) {
  CountingStation st;
  write_data(st);
  ContextBlock cb = zqld_test::block();
  Run r(cb, st, "ZQLD");
  FileTable& f = r.files();
  f.open(1, DataFileName(cb, "INDEX"), kIndexRecordLength);
  f.open(2, DataFileName(cb, "INVENTOR"), kItemRecordLength);
  f.open(3, DataFileName(cb, "INBKET"), kHistoryRecordLength, Share::Shared, 4);
  const int entries = f.count(1);
  int64_t hist = 0, items = 0, runs = 0;
  for (auto _ : state) {
    st.counting.clear();
    int64_t records = 0;
    for (int e = 1; e <= entries; ++e) {
      const IndexEntry entry = decode_index_entry(f.read(1, e + 1));
      const ItemRecord item = decode_item_record(f.read(2, entry.item_record));
      WalkItemHistory(r, 3, item.history_first, [&](int32_t, const ItemTransactionRecord&) {
        ++records;
        return true;
      });
    }
    if (records != kRecords) state.SkipWithError("not every record was read");
    hist += history_reads(st);
    items += item_reads(st);
    ++runs;
  }
  const double n = static_cast<double>(std::max<int64_t>(runs, 1));
  state.counters["INBKET reads"] = static_cast<double>(hist) / n;
  state.counters["INDEX+INVENTOR reads"] = static_cast<double>(items) / n;
}
BENCHMARK(BM_FloorSameRecordsReadOnce)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace cvx
