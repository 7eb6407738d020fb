// Posting stock transactions: one 400-line transaction with the file operations it takes per line,
// and the throughput of several stations posting to the same items at once.
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "lib/common.h"
#include "lib/base/record_file.h"
#include "lib/base/run.h"
#include "platform/counting_fs.h"
#include "transactions/zqtx/posting.h"
#include "transactions/zqtx/test_support.h"

namespace cvx {
namespace {

using namespace zqtx;
using namespace zqtx_test;

struct RealClockStation : TestStation {
  explicit RealClockStation(const TestStation& same) : TestStation(same, 0) { clock_ = &system_clock; }
  SystemClock system_clock;
};

constexpr int kItems = 40;

std::vector<ItemSpec> items() {
  std::vector<ItemSpec> v;
  for (int i = 0; i < kItems; ++i) v.push_back({"P" + std::to_string(1000 + i), "01", 100000, 1.0, 50, 2.0});
  return v;
}

// Line i of a transaction: the items in turn; sales, receipts and removals by the type asked.
std::vector<TransactionLine> lines_of(int count, int offset) {
  std::vector<TransactionLine> lines;
  for (int i = 0; i < count; ++i) {
    const int item = (i + offset) % kItems;
    TransactionLine l;
    l.product_code = PadRight("P" + std::to_string(1000 + item), 12);
    l.quantity = static_cast<float>(1 + i % 3);
    l.unit = "EA";
    l.price = 2.5;
    l.extension = l.quantity * l.price;
    l.record = static_cast<int16_t>(item + 2);
    lines.push_back(l);
  }
  return lines;
}

PostingSetup setup(const ContextBlock& cb) {
  PostingSetup ps;
  ps.division = "01";
  ps.accounting_date = cb.accounting_date;
  ps.keep_history = true;
  ps.period = SalesPeriodOf(cb.fiscal_period, "909192");
  return ps;
}

// One transaction of 400 lines of each type into a fresh data set, history on.
void BM_Post400LineTransaction(benchmark::State& state) {
  const int type = static_cast<int>(state.range(0));
  CountingStation st;
  FileCounts total;
  int64_t lines = 0;
  for (auto _ : state) {
    state.PauseTiming();
    for (const char* f : {"INBKET.RND", "INSALE91.RND"}) ::unlink(st.data_file(f).c_str());
    write_items(st, items());
    ContextBlock cb = block();
    auto r = std::make_unique<cvx::Run>(cb, st, "ZQTX");
    r->files().open(2, DataFileName(cb, "INDEX"), kIndexRecordLength);
    r->files().open(4, DataFileName(cb, "INVENTOR"), kItemRecordLength);
    const std::vector<TransactionLine> tx = lines_of(400, 0);
    const PostingSetup ps = setup(cb);
    st.counting.clear();
    state.ResumeTiming();
    SaveTransaction(*r, ps, type, tx);
    state.PauseTiming();
    const FileCounts posted = st.counting.total();
    total.reads += posted.reads;
    total.writes += posted.writes;
    total.locks += posted.locks;
    total.opens += posted.opens;
    lines += 400;
    r.reset();
    state.ResumeTiming();
  }
  const double n = static_cast<double>(lines);
  state.counters["reads_per_line"] = static_cast<double>(total.reads) / n;
  state.counters["writes_per_line"] = static_cast<double>(total.writes) / n;
  state.counters["locks_per_line"] = static_cast<double>(total.locks) / n;
  state.counters["opens_per_line"] = static_cast<double>(total.opens) / n;
  state.counters["lines_per_s"] = benchmark::Counter(n, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Post400LineTransaction)->Arg(kSales)->Arg(kReceiveStock)->Arg(kRemoveStock)->Unit(benchmark::kMillisecond);

// procs stations post 250 sales lines each at the same time, over the same 40 items.
void BM_StationsPostingAtOnce(benchmark::State& state) {
  const int procs = static_cast<int>(state.range(0));
  constexpr int kEach = 250;
  TestStation st;
  int64_t lines = 0;
  double seconds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    for (const char* f : {"INBKET.RND", "INSALE91.RND"}) ::unlink(st.data_file(f).c_str());
    write_items(st, items());
    int go[2];
    if (pipe(go) != 0) state.SkipWithError("pipe");
    std::vector<pid_t> kids;
    for (int p = 0; p < procs; ++p) {
      const pid_t pid = fork();
      if (pid == 0) {
        ::close(go[1]);
        char b;
        if (::read(go[0], &b, 1) != 0) _exit(9);  // starts when the parent closes the pipe
        int rc = 0;
        try {
          RealClockStation me(st);
          ContextBlock cb = block();
          cvx::Run r(cb, me, "ZQTX");
          r.files().open(2, DataFileName(cb, "INDEX"), kIndexRecordLength);
          r.files().open(4, DataFileName(cb, "INVENTOR"), kItemRecordLength);
          const SaveOutcome out = SaveTransaction(r, setup(cb), kSales, lines_of(kEach, p * 7));
          if (out.posted != kEach) rc = 2;
        } catch (...) {
          rc = 1;
        }
        _exit(rc);
      }
      kids.push_back(pid);
    }
    ::close(go[0]);
    state.ResumeTiming();
    const auto t0 = std::chrono::steady_clock::now();
    ::close(go[1]);
    for (pid_t pid : kids) {
      int status = 0;
      waitpid(pid, &status, 0);
      if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("a station failed");
    }
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    lines += static_cast<int64_t>(procs) * kEach;
  }
  state.counters["lines_per_s"] = static_cast<double>(lines) / seconds;
}
BENCHMARK(BM_StationsPostingAtOnce)->Arg(1)->Arg(2)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace cvx
