// A program's start as a user meets it: from the exec of ZQMT on a terminal (a pseudo-terminal of
// 25 x 80) to its first full screen, the code field waiting for a key. Beside it the floor: the
// same fork and exec of a program that only writes one line. The in-process part of the start-up
// (run_program to the first key) is zqmt_bench's "start" stage.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <filesystem>
#include <string>

#include "items/zqmt/test_support.h"
#include "lib/frame/handoff.h"

namespace cvx {
namespace {

using namespace zqmt_test;

// The code field's prompt on row 24, then the cursor shown there: the last bytes of the first screen.
const std::string kPrompt = "Enter product code: ";
const std::string kCursorShown = "\x1b[?25h";

std::string bin_dir() {
  char buf[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  return n <= 0 ? std::string(".") : std::filesystem::path(std::string(buf, static_cast<size_t>(n))).parent_path().string();
}

// Starts exe on a new pseudo-terminal in dir and reads what it writes until `marker` and after it
// `then` have come: the seconds from the fork to that point, or -1 when the program ends or falls
// silent first. The program is killed.
double exec_until(const std::string& dir, const std::string& exe, const std::string& arg, const std::string& marker,
                  const std::string& then, std::string* seen) {
  winsize ws{};
  ws.ws_row = 25;
  ws.ws_col = 80;
  int master = -1;
  const auto t0 = std::chrono::steady_clock::now();
  const pid_t pid = ::forkpty(&master, nullptr, nullptr, &ws);
  if (pid < 0) return -1;
  if (pid == 0) {
    if (::chdir(dir.c_str()) != 0) _exit(126);
    ::setenv("TERM", "xterm", 1);
    if (arg.empty())
      ::execl(exe.c_str(), exe.c_str(), static_cast<char*>(nullptr));
    else
      ::execl(exe.c_str(), exe.c_str(), arg.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  std::string out;
  char buf[16384];
  double secs = -1;
  for (;;) {
    pollfd p{master, POLLIN, 0};
    if (::poll(&p, 1, 5000) <= 0) break;  // a program that never shows the marker
    const ssize_t n = ::read(master, buf, sizeof buf);
    if (n <= 0) break;
    out.append(buf, static_cast<size_t>(n));
    const size_t at = out.find(marker);
    if (at != std::string::npos && out.find(then, at + marker.size()) != std::string::npos) {
      secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      break;
    }
  }
  ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ::close(master);
  if (seen) *seen = out;
  return secs;
}

void BM_ExecZqmtToFirstScreen(benchmark::State& state) {
  const std::string exe = bin_dir() + "/ZQMT";
  if (!std::filesystem::exists(exe)) {
    state.SkipWithError("ZQMT is not built beside the benchmark");
    return;
  }
  TestStation st;
  write_sysparam(st, {"01"});
  std::vector<ItemRecord> items;
  std::vector<IndexEntry> keys;
  for (int i = 0; i < 100; ++i) {
    char code[16];
    std::snprintf(code, sizeof code, "P%06d", 4 * i);
    items.push_back(item(code));
    keys.push_back(entry(code, "01", i + 2));
  }
  write_items(st, header(), items);
  write_index(st, "INDEX.RND", keys);
  write_host_file(st.data_file("INOVER.RND"), "");
  write_host_file(st.station_file("STATION.INI"),
                  "programs = " + bin_dir() + "\ndrive.F = " + st.data_dir() + "\ndata_drive = F\ndata_path = \\\n");
  const ContextBlock cb = block();
  auto fs = make_posix_file_system();
  std::string seen;
  for (auto _ : state) {
    state.PauseTiming();
    if (write_handoff_file(*fs, st.handoff_path(), cb) != FsStatus::Ok) state.SkipWithError("no hand-off file");
    state.ResumeTiming();
    const double s = exec_until(st.dir(), exe, "", kPrompt, kCursorShown, &seen);
    if (s < 0) {
      state.SkipWithError(("the code field never came:\n" + seen).c_str());
      break;
    }
    state.SetIterationTime(s);
  }
}

void BM_ExecFloor(benchmark::State& state) {
  std::string seen;
  for (auto _ : state) {
    const double s = exec_until("/", "/bin/echo", "ready", "ready", "\n", &seen);
    if (s < 0) {
      state.SkipWithError("echo never answered");
      break;
    }
    state.SetIterationTime(s);
  }
}

BENCHMARK(BM_ExecZqmtToFirstScreen)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ExecFloor)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace
}  // namespace cvx
