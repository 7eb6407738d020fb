// The running program: its context block, its station, its program code, the error handler's
// state and its open files. Every library routine takes it.
#pragma once

#include <memory>
#include <source_location>
#include <string>

#include "lib/base/context_block.h"
#include "platform/station.h"

namespace cvx {

// How a program ends. Thrown from anywhere inside a program (the printer selection chains to MENU,
// the error handler restarts the master program) and caught by the program host. It is not a
// std::exception, so that no handler for ordinary exceptions swallows it.
struct ProgramEnd {
  enum class Kind {
    Chain,          // start `target` (program code + suffix) with the context block
    RestartMaster,  // start CORVANEX without the context block
    Fatal,          // the error handler's fatal stop: error_code at line
    Quit,           // the session ends (MENU's Esc)
  };
  Kind kind = Kind::Quit;
  std::string target;
  int error_code = 0;
  int line = 0;
};

class FileTable;  // lib/record_file.h

class Run {
 public:
  Run(ContextBlock& cb, Station& st, std::string program_code);
  ~Run();
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;

  ContextBlock& cb;
  Station& st;
  const std::string program_code;

  Screen& scr() { return st.screen(); }
  Keyboard& kb() { return st.keys(); }
  FileTable& files() { return *files_; }

  // Error handler state (the wait start in seconds since midnight; 0: no wait running).
  double wait_start = 0;

  // When the screen was last flushed (Clock::monotonic_seconds; below 0: not yet), for the
  // throttle of lib/base/screen_flush.h.
  double last_flush = -1;

  // The print output of file 99 and the printer device (lib/print_job.h), made on first use.
  std::shared_ptr<void> print_state;

 private:
  std::unique_ptr<FileTable> files_;
};

// The common error handler. Returns when the failing operation is to be tried again; ends the
// program (throws ProgramEnd) on a fatal error or when the user gives up waiting.
void CommonErrorHandler(Run& r, int error_code, int line);

// Runs op until it succeeds: op returns 0 for success or an error code, and every failure goes to
// the error handler with the caller's line.
template <class Op>
void with_retry(Run& r, Op&& op, std::source_location loc = std::source_location::current()) {
  bool failed = false;
  for (;;) {
    int code = op();
    if (code == 0) {
      // The series of failures is over: a later one starts its own silent wait.
      if (failed) r.wait_start = 0;
      return;
    }
    failed = true;
    CommonErrorHandler(r, code, static_cast<int>(loc.line()));
  }
}

}  // namespace cvx
