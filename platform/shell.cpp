/*
 * Runs a shell as a child process and waits for its exit status, or -1 if the fork fails or the
 * child ends abnormally.
 */
#include "platform/shell.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace cvx {

namespace {
int run(const char* path, const char* arg0, const char* arg1) {
  pid_t pid = ::fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    ::execl(path, arg0, arg1, static_cast<char*>(nullptr));
    // Reached only when execl fails. _exit skips the exit handlers and buffered output inherited
    // from the parent.
    _exit(127);
  }
  int status = 0;
  // A caught signal such as Ctrl+C interrupts the wait, which must then be resumed.
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
}  // namespace

int PosixShell::run_file(const std::string& host_path) { return run("/bin/sh", "sh", host_path.c_str()); }

int PosixShell::interactive() {
  const char* sh = std::getenv("SHELL");
  if (!sh || !*sh || ::access(sh, X_OK) != 0) sh = "/bin/sh";
  return run(sh, sh, nullptr);
}

}  // namespace cvx
