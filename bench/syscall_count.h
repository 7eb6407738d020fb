// Real system calls, counted by the kernel: every entry into the kernel by this thread (and, with
// inherit, by the processes and threads it starts afterwards) between start() and stop(), whatever
// made it: the library, the C library inside readdir or malloc, the benchmark itself. It reads
// the raw_syscalls:sys_enter tracepoint through perf_event_open, which needs tracefs mounted and
// the right to open tracepoint events (root, or a low kernel.perf_event_paranoid). Where that is
// refused, available() is false, why_not() says why, and a benchmark reports no system-call figure
// rather than a guess: the counting file system (platform/counting_fs.h) counts the library's
// file calls only.
//
//   SyscallCount sys;
//   sys.start();
//   for (auto _ : state) work();
//   sys.stop();
//   sys.report(state, "syscalls", state.iterations());   // or a note in the label
//
// A start and stop cost about two microseconds: around a loop they leave its time alone (the
// benchmark's own loop makes no system call); around each step of a short one they would not.
#pragma once

#include <linux/perf_event.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>

namespace cvx::bench {

class SyscallCount {
 public:
  explicit SyscallCount(bool inherit = false) {
    uint64_t id = 0;
    for (const char* root : {"/sys/kernel/tracing", "/sys/kernel/debug/tracing"}) {
      std::ifstream in(std::string(root) + "/events/raw_syscalls/sys_enter/id");
      if (in >> id) break;
      id = 0;
    }
    if (id == 0) {
      why_ = "the raw_syscalls tracepoint is not visible (tracefs not mounted)";
      return;
    }
    perf_event_attr a{};
    a.type = PERF_TYPE_TRACEPOINT;
    a.size = sizeof a;
    a.config = id;
    a.disabled = 1;
    a.inherit = inherit ? 1 : 0;
    a.exclude_hv = 1;
    fd_ = static_cast<int>(::syscall(SYS_perf_event_open, &a, 0, -1, -1, 0));
    if (fd_ < 0) why_ = std::string("perf_event_open refused: ") + std::strerror(errno);
  }
  ~SyscallCount() {
    if (fd_ >= 0) ::close(fd_);
  }
  SyscallCount(const SyscallCount&) = delete;
  SyscallCount& operator=(const SyscallCount&) = delete;

  bool available() const { return fd_ >= 0; }
  const std::string& why_not() const { return why_; }

  // The ioctl that starts counting is itself not counted; the one that stops it is, once per
  // start/stop pair, and taken off again.
  void start() {
    if (fd_ >= 0) ::ioctl(fd_, PERF_EVENT_IOC_ENABLE, 0);
  }
  void stop() {
    if (fd_ < 0) return;
    ::ioctl(fd_, PERF_EVENT_IOC_DISABLE, 0);
    ++pairs_;
  }
  void reset() {
    if (fd_ >= 0) ::ioctl(fd_, PERF_EVENT_IOC_RESET, 0);
    pairs_ = 0;
  }
  // System calls counted so far, the stop() calls taken off.
  int64_t count() const {
    uint64_t v = 0;
    if (fd_ < 0 || ::read(fd_, &v, sizeof v) != static_cast<ssize_t>(sizeof v)) return -1;
    return static_cast<int64_t>(v) - pairs_;
  }

  // Puts count() / per into the counter `name`, or says in the label why there is none.
  void report(benchmark::State& state, const std::string& name, double per) const {
    if (available() && per > 0)
      state.counters[name] = static_cast<double>(count()) / per;
    else
      state.SetLabel("no system-call count: " + why_);
  }

 private:
  int fd_ = -1;
  int64_t pairs_ = 0;
  std::string why_;
};

}  // namespace cvx::bench
