// Command shell: a command file or an interactive shell, with the terminal handed over meanwhile.
#pragma once

#include <string>

namespace cvx {

class Shell {
 public:
  virtual ~Shell() = default;
  // Runs the command file (a host path) through /bin/sh; returns its exit status.
  virtual int run_file(const std::string& host_path) = 0;
  // Starts the user's interactive shell ($SHELL, else /bin/sh) and returns when it ends.
  virtual int interactive() = 0;
};

class PosixShell : public Shell {
 public:
  int run_file(const std::string& host_path) override;
  int interactive() override;
};

}  // namespace cvx
