// The serial requirement report over one item with 2,000 serial records (200 cells opened, 1,800
// commitments) and 50 open orders of 10 customers: the whole run of ZQSQ printing to a port, timed
// per run with the record reads of INSERIAL and of the customer and document files. Beside it, the
// chain alone read once per order and once more, as a walk per order would read it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "lib/base/record_file.h"
#include "lib/data/serial_file.h"
#include "lib/frame/host.h"
#include "platform/counting_fs.h"
#include "stockreports/zqsq/test_support.h"
#include "stockreports/zqsq/zqsq.h"

namespace cvx {
namespace {

constexpr int kLots = 40, kColumns = 5, kCommitments = 1800, kCustomers = 10, kOrdersEach = 5;

std::string numbered(const char* form, int n) {
  char buf[16];
  std::snprintf(buf, sizeof buf, form, n);
  return buf;
}

void write_data(TestStation& st) {
  std::vector<zqsq_test::Customer> customers;
  for (int c = 0; c < kCustomers; ++c) {
    zqsq_test::Customer cu{numbered("C%05d", c), "Customer " + std::to_string(c), {}};
    for (int o = 0; o < kOrdersEach; ++o) cu.documents.push_back({1, numbered("%6d", 1000 + c * kOrdersEach + o)});
    customers.push_back(cu);
  }
  zqsq_test::write_customers(st, customers);
  std::vector<zqsq_test::Movement> moves;
  for (int l = 0; l < kLots; ++l)
    for (int c = 0; c < kColumns; ++c) moves.emplace_back(numbered("LOT%03d", l), numbered("COL%d", c), 100, 10, "", "");
  for (int k = 0; k < kCommitments; ++k) {
    const int order = k % (kCustomers * kOrdersEach);
    moves.emplace_back(numbered("LOT%03d", k % kLots), numbered("COL%d", k % kColumns), 1, 11,
                       numbered("C%05d", order / kOrdersEach), numbered("%6d", 1000 + order));
  }
  zqsq_test::write_items(st, {{"BIGGRID", "01", moves}});
}

void BM_ZqsqItemOf2000RecordsAnd50Orders(benchmark::State& state) {
  CountingStation st;
  write_data(st);
  int64_t serial_reads = 0, party_reads = 0, runs = 0;
  for (auto _ : state) {
    st.counting.clear();
    st.captured_printers.output.clear();
    st.type("{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}Y ");
    ContextBlock cb = zqsq_test::block();
    const RunResult end = run_program(st, cb, "ZQSQ", run_zqsq);
    if (end.target != "MENU.EXE") state.SkipWithError("the run did not end at the menu");
    serial_reads += st.counting.by_file["INSERIAL.RND"].reads;
    party_reads += st.counting.by_file["ARINDEX.RND"].reads + st.counting.by_file["AROVER.RND"].reads +
                   st.counting.by_file["ARCUSTS.RND"].reads + st.counting.by_file["IVTOP.RND"].reads;
    ++runs;
  }
  const double n = static_cast<double>(std::max<int64_t>(runs, 1));
  state.counters["INSERIAL reads"] = static_cast<double>(serial_reads) / n;
  state.counters["customer+document reads"] = static_cast<double>(party_reads) / n;
}
BENCHMARK(BM_ZqsqItemOf2000RecordsAnd50Orders)->Unit(benchmark::kMillisecond);

// The chain read 51 times: once for the grid and the orders, once more for each of the 50 orders.
void BM_ChainReadOncePerOrder(benchmark::State& state) {
  CountingStation st;
  write_data(st);
  ContextBlock cb = zqsq_test::block();
  Run r(cb, st, "ZQSQ");
  OpenSerialFile(r, zqsq::kSerialNo, SerialForm::Grid);
  int64_t reads = 0, runs = 0;
  for (auto _ : state) {
    st.counting.clear();
    size_t records = 0;
    for (int pass = 0; pass <= kCustomers * kOrdersEach; ++pass)
      records += zqsq::ItemSerialRecords(r, zqsq::kSerialNo, 2, "BIGGRID").size();
    benchmark::DoNotOptimize(records);
    reads += st.counting.by_file["INSERIAL.RND"].reads;
    ++runs;
  }
  state.counters["INSERIAL reads"] = static_cast<double>(reads) / static_cast<double>(std::max<int64_t>(runs, 1));
}
BENCHMARK(BM_ChainReadOncePerOrder)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace cvx
