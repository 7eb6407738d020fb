// Posting stock transactions: one 400-line transaction with the file operations it takes per line,
// and the throughput of several stations posting to the same items at once.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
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

// Other files of an installation's data directory (an accounting suite's hold hundreds).
void add_other_files(const TestStation& st, int n) {
  for (int i = 0; i < n; ++i) {
    const std::string name = st.data_file("OTHER" + std::to_string(i) + ".RND");
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT, 0644);
    if (fd >= 0) ::close(fd);
  }
}

// One transaction of 400 lines of each type into a fresh data set, history on; the second
// argument is the number of other files in the data directory.
void BM_Post400LineTransaction(benchmark::State& state) {
  const int type = static_cast<int>(state.range(0));
  CountingStation st;
  add_other_files(st, static_cast<int>(state.range(1)));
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
    const PostingSetup ps = posting_setup(cb);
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
BENCHMARK(BM_Post400LineTransaction)
    ->Args({kSales, 0})
    ->Args({kReceiveStock, 0})
    ->Args({kRemoveStock, 0})
    ->Args({kSales, 1000})
    ->Unit(benchmark::kMillisecond);

// The floor: the same steps of a Sales line as the posting makes them (its three locks, the checks
// of both counts against the files, the item, the year's record, the history record behind the
// chain's tail, the line file before and after), written straight with pread, pwrite and fcntl on
// files opened once. No error handling, no record layer.
struct RawFile {
  int fd = -1;
  explicit RawFile(const std::string& path) { fd = ::open(path.c_str(), O_RDWR | O_CREAT, 0644); }
  ~RawFile() { ::close(fd); }
  void lock(short type) const {
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0x7fffffff;
    fl.l_len = 1;
    ::fcntl(fd, F_OFD_SETLK, &fl);
  }
  int64_t size() const {
    struct stat sb {};
    ::fstat(fd, &sb);
    return sb.st_size;
  }
};

void BM_Post400LineBaseline(benchmark::State& state) {
  TestStation st;
  add_other_files(st, static_cast<int>(state.range(0)));
  int64_t lines = 0;
  for (auto _ : state) {
    state.PauseTiming();
    for (const char* f : {"INBKET.RND", "INSALE91.RND"}) ::unlink(st.data_file(f).c_str());
    write_items(st, items());
    const std::vector<TransactionLine> tx = lines_of(400, 0);
    state.ResumeTiming();
    RawFile inv(st.data_file("INVENTOR.RND")), sales(st.data_file("INSALE91.RND")),
        hist(st.data_file("INBKET.RND")), journal(st.data_file("ZQTXLN01.RND"));
    journal.lock(F_WRLCK);
    char item[256], head[400], rec[400], tail[200], plan[1600] = {};
    for (const TransactionLine& l : tx) {
      sales.lock(F_WRLCK);
      hist.lock(F_WRLCK);
      int32_t sc = 0, hc = 0;
      if (::pread(sales.fd, head, 400, 0) == 400) std::memcpy(&sc, head, 2);
      sales.size();
      if (::pread(hist.fd, head, 200, 0) == 200) std::memcpy(&hc, head, 4);
      hist.size();
      inv.lock(F_WRLCK);
      const off_t at = static_cast<off_t>(l.record - 1) * 256;
      ::pread(inv.fd, item, 256, at);
      int16_t sp = 0;
      std::memcpy(&sp, item + 225, 2);
      int32_t last = 0;
      std::memcpy(&last, item + 246, 4);
      if (sp != 0) ::pread(sales.fd, rec, 400, static_cast<off_t>(sp - 1) * 400);
      if (last != 0) ::pread(hist.fd, tail, 200, static_cast<off_t>(last - 1) * 200);
      ::pwrite(journal.fd, plan, sizeof plan, 0);
      ++hc;
      std::memcpy(head, &hc, 4);
      ::pwrite(hist.fd, head, 200, 0);
      if (sp == 0) {
        ++sc;
        sp = static_cast<int16_t>(sc + 1);
        std::memcpy(head, &sc, 2);
        ::pwrite(sales.fd, head, 400, 0);
        std::memcpy(item + 225, &sp, 2);
      }
      const int32_t mine = hc + 1;
      std::memcpy(item + 246, &mine, 4);
      ::pwrite(inv.fd, item, 256, at);
      inv.lock(F_UNLCK);
      ::pwrite(sales.fd, rec, 400, static_cast<off_t>(sp - 1) * 400);
      char h[200] = {};
      ::pwrite(hist.fd, h, 200, static_cast<off_t>(mine - 1) * 200);
      if (last != 0) {
        std::memcpy(tail + 183, &mine, 4);
        ::pwrite(hist.fd, tail, 200, static_cast<off_t>(last - 1) * 200);
      }
      ::pwrite(journal.fd, "D", 1, 8);
      hist.lock(F_UNLCK);
      sales.lock(F_UNLCK);
    }
    lines += 400;
  }
  state.counters["lines_per_s"] = benchmark::Counter(static_cast<double>(lines), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Post400LineBaseline)->Arg(0)->Arg(1000)->Unit(benchmark::kMillisecond);

// One save of n Sales lines, once: run under `strace -f -c` with n = 400 and n = 0, the difference
// over 400 is the system calls of a line.
void BM_SaveOnce(benchmark::State& state) {
  TestStation st;
  add_other_files(st, static_cast<int>(state.range(1)));
  write_items(st, items());
  ContextBlock cb = block();
  cvx::Run r(cb, st, "ZQTX");
  r.files().open(2, DataFileName(cb, "INDEX"), kIndexRecordLength);
  r.files().open(4, DataFileName(cb, "INVENTOR"), kItemRecordLength);
  for (auto _ : state) SaveTransaction(r, posting_setup(cb), kSales, lines_of(static_cast<int>(state.range(0)), 0));
}
BENCHMARK(BM_SaveOnce)->Args({0, 0})->Args({400, 0})->Args({0, 1000})->Args({400, 1000})->Iterations(1);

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
          const SaveOutcome out = SaveTransaction(r, posting_setup(cb), kSales, lines_of(kEach, p * 7));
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
