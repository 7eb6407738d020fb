// Record files under the whole-file lock: appends from several processes at once, random record
// reads and rewrites, and the cost of a lock and unlock.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <random>
#include <vector>

#include "lib/base/record_file.h"
#include "lib/base/run.h"
#include "platform/test_station.h"

namespace cvx {
namespace {

const std::string kFile = "F:\\INBKET.RND";

// The clock handed to the base is a member of this object, so the pointer in clock_ is good only
// as long as the station itself lives.
struct RealClockStation : TestStation {
  explicit RealClockStation(const TestStation& same) : TestStation(same, 0) { clock_ = &system_clock; }
  SystemClock system_clock;
};

// User plus system time of children, which the kernel adds in only once a child has been waited
// for. A difference taken around the waitpid loop is therefore the CPU time of just the processes
// reaped there.
double children_cpu_seconds() {
  rusage ru{};
  getrusage(RUSAGE_CHILDREN, &ru);
  return ru.ru_utime.tv_sec + ru.ru_stime.tv_sec + (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
}

// procs processes append kEach records each to one file, all starting together.
void BM_AppendUnderLock(benchmark::State& state) {
  const int procs = static_cast<int>(state.range(0));
  constexpr int kEach = 2000;
  TestStation st;
  double cpu = 0;
  int64_t appends = 0;
  for (auto _ : state) {
    ::unlink(st.data_file("INBKET.RND").c_str());
    // The pipe is a starting gate and carries no data. A read on it returns 0 only when every copy
    // of the write end is closed, the parent's and each child's, so a child that kept its copy
    // would leave all of them waiting.
    int go[2];
    if (pipe(go) != 0) state.SkipWithError("pipe");
    std::vector<pid_t> kids;
    for (int p = 0; p < procs; ++p) {
      pid_t pid = fork();
      if (pid == 0) {
        ::close(go[1]);
        char b;
        if (::read(go[0], &b, 1) != 0) _exit(9);  // starts when the parent closes the pipe
        int rc = 0;
        try {
          RealClockStation me(st);
          ContextBlock cb;
          cvx::Run r(cb, me, "ZQTX");
          r.files().open(1, kFile, 64, Share::Shared, 4);
          for (int i = 0; i < kEach; ++i) r.files().append(1, "bench record");
        } catch (...) {
          rc = 1;
        }
        // Leaves without running the exit handlers or flushing the stdio buffers inherited from
        // the parent. The station and the Run have already been destroyed at the end of the try
        // block.
        _exit(rc);
      }
      kids.push_back(pid);
    }
    const double cpu0 = children_cpu_seconds();
    auto t0 = std::chrono::steady_clock::now();
    ::close(go[0]);
    ::close(go[1]);
    for (pid_t k : kids) {
      int status = 0;
      waitpid(k, &status, 0);
      if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("an appender failed");
    }
    // The clock stops when the last child is reaped, so the time also covers each child's station
    // set-up and file open, which come after the gate.
    auto t1 = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    cpu += children_cpu_seconds() - cpu0;
    appends += int64_t{procs} * kEach;
  }
  // A rate is divided by the manual time set above, not by the CPU time of the parent, which
  // mostly waits.
  state.counters["appends_per_s"] = benchmark::Counter(static_cast<double>(appends), benchmark::Counter::kIsRate);
  state.counters["cpu_us_per_append"] = cpu * 1e6 / static_cast<double>(appends);
}
BENCHMARK(BM_AppendUnderLock)->Arg(1)->Arg(2)->Arg(8)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_RandomReadRewrite(benchmark::State& state) {
  constexpr int kRecords = 10000;
  TestStation st;
  ContextBlock cb;
  cvx::Run r(cb, st, "ZQMT");
  FileTable& ft = r.files();
  ft.open(1, "F:\\INVENTOR.RND", 256);
  // One write to the last record, 10,001, stretches the file so that every number picked below
  // lies inside it. Record 1 is never picked.
  ft.write(1, kRecords + 1, std::string(256, 'x'));
  std::mt19937 rng(42);
  std::uniform_int_distribution<int32_t> pick(2, kRecords + 1);
  for (auto _ : state) {
    int32_t k = pick(rng);
    std::string rec = ft.read(1, k);
    rec[0] = static_cast<char>('a' + k % 26);
    ft.write(1, k, rec);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RandomReadRewrite);

void BM_LockUnlock(benchmark::State& state) {
  TestStation st;
  ContextBlock cb;
  cvx::Run r(cb, st, "ZQMT");
  r.files().open(1, "F:\\INDEX.RND", 16);
  for (auto _ : state) {
    r.files().lock(1);
    r.files().unlock(1);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LockUnlock);

}  // namespace
}  // namespace cvx
