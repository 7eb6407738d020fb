// Stations as separate processes on one data directory, for the tests that make programs meet
// under the real whole-file locks: a station on the real clock (the error handler's waits run),
// and a start of several stations at once, each in its own child process.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <vector>

#include "platform/test_station.h"

namespace cvx {

struct RealClockStation : TestStation {
  explicit RealClockStation(const TestStation& same) : TestStation(same, 0) { clock_ = &system_clock; }
  SystemClock system_clock;
};

// Runs each station's work in a child of its own, all released together, and gives back each
// child's exit code in order (-1 when it did not exit normally). The work returns its exit code;
// an exception leaves the child with 4 (a ProgramEnd the caller catches itself).
inline std::vector<int> RunStationsTogether(const std::vector<std::function<int()>>& work) {
  int go[2];
  if (::pipe(go) != 0) return std::vector<int>(work.size(), -1);
  std::vector<pid_t> pids;
  for (const auto& w : work) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(go[1]);
      char b;
      int rc = 9;
      if (::read(go[0], &b, 1) == 0) {  // the parent closes the pipe: all start together
        try {
          rc = w();
        } catch (...) {
          rc = 4;
        }
      }
      _exit(rc);
    }
    pids.push_back(pid);
  }
  ::close(go[0]);
  ::close(go[1]);
  std::vector<int> codes;
  for (pid_t pid : pids) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    codes.push_back(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
  }
  return codes;
}

}  // namespace cvx
