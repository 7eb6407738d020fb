// Posting a line of 100 grid cells onto an item whose serial chain holds 10,000 records: the time
// of the line and the INSERIAL reads per cell.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "formats/inserial.h"
#include "lib/base/record_file.h"
#include "lib/base/run.h"
#include "lib/common.h"
#include "platform/counting_fs.h"
#include "transactions/zqtx/line_serials.h"
#include "transactions/zqtx/posting.h"
#include "transactions/zqtx/test_support.h"

namespace cvx {
namespace {

using namespace zqtx;
using namespace zqtx_test;

constexpr int kChain = 10000, kCells = 100;

void write_chain(TestStation& st) {
  SerialLotHeader h;
  h.record_count = kChain;
  std::string out = encode(h);
  // Record 1 is the header, so entry k is record k + 2 and its successor k + 3: entry 0 in record
  // 2 points to 3, and entry 9,999 in record 10,001 ends the chain with 0.
  for (int k = 0; k < kChain; ++k) {
    SerialLotRecord s;
    s.product_code = "BOLT";
    s.division = "01";
    // The labels repeat every 500 records, so each of L0 to L499 stands on the chain 20 times.
    s.lot_label = "L" + std::to_string(k % 500);
    s.quantity = 1;
    s.trans_type = 3;
    s.source_module = "IN";
    s.next_for_item = k + 1 < kChain ? k + 3 : 0;
    out += encode(s);
  }
  write_host_file(st.data_file("INSERIAL.RND"), out);
  // The item's record is patched in place to point at record 2, the head of the chain. INVENTOR
  // must already have been written, so write_items has to run before this function.
  std::string inv = read_host_file(st.data_file("INVENTOR.RND"));
  codec::put_i32(inv, 256 + 250, 2);
  write_host_file(st.data_file("INVENTOR.RND"), inv);
}

void BM_PostGridLineOnALongChain(benchmark::State& state) {
  CountingStation st;
  int64_t reads = 0, cells = 0;
  for (auto _ : state) {
    state.PauseTiming();
    write_sysparam(st, {{"01", "Head Office"}});
    write_items(st, {{"BOLT", "01", 1000000, 1.0, 0, 0, "EA", 2, 1}});
    write_chain(st);
    ContextBlock cb = block();
    // Held by pointer so that the Run can be destroyed at the end of the iteration, with the clock
    // stopped and before the next one rewrites the data files.
    auto r = std::make_unique<cvx::Run>(cb, st, "ZQTX");
    r->files().open(2, DataFileName(cb, "INDEX"), kIndexRecordLength);
    r->files().open(4, DataFileName(cb, "INVENTOR"), kItemRecordLength);
    OpenSerialFile(*r, 11, SerialForm::Grid);
    OpenSerialWork(*r, 12);
    for (int k = 0; k < kCells; ++k) {
      // One work record per cell, L0 to L99, all labels that are already on the chain. Each has
      // quantity 1, so together they make up the line's quantity of 100.
      SerialWorkRecord w{"BOLT", "L" + std::to_string(k), "", 1, 0};
      r->files().write(12, k + 1, EncodeSerialWork(w));
    }
    PostingSetup ps = posting_setup(cb);
    ps.serial = true;
    ps.work_count = kCells;
    TransactionLine l;
    l.product_code = PadRight("BOLT", 12);
    l.quantity = kCells;
    l.unit = "EA";
    l.price = 2;
    l.record = 2;
    // Cleared after the set-up, so that the reads counted are those of SaveTransaction alone.
    st.counting.clear();
    state.ResumeTiming();
    SaveTransaction(*r, ps, kSales, {l});
    state.PauseTiming();
    reads += st.counting.by_file["INSERIAL.RND"].reads;
    cells += kCells;
    r.reset();
    state.ResumeTiming();
  }
  state.counters["serial_reads_per_cell"] = static_cast<double>(reads) / static_cast<double>(cells);
}
BENCHMARK(BM_PostGridLineOnALongChain)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace cvx
