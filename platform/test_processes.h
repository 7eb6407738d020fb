// Tests that need another process: work stopped just before a given write (as by a kill), and a
// station in another process holding a data file open.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/test_station.h"

namespace cvx {

// RunStoppedBeforeWrite (work stopped just before its k-th write) is in platform/test_station.h.

// A child process that has a data file open shared, as another station would, until this goes.
class FileHeldElsewhere {
 public:
  FileHeldElsewhere(const TestStation& data, const std::string& name) {
    if (pipe(go_) != 0 || pipe(ready_) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      TestStation other(data, 0);
      std::unique_ptr<File> f;
      char b = other.fs().open(data.data_file(name), Share::Shared, false, &f) == FsStatus::Ok ? 'o' : 'x';
      (void)!::write(ready_[1], &b, 1);
      (void)!::read(go_[0], &b, 1);
      _exit(0);
    }
    char b = 0;
    held_ = ::read(ready_[0], &b, 1) == 1 && b == 'o';
  }
  ~FileHeldElsewhere() {
    if (pid_ <= 0) return;
    char b = 'g';
    (void)!::write(go_[1], &b, 1);
    int status = 0;
    waitpid(pid_, &status, 0);
    for (int fd : {go_[0], go_[1], ready_[0], ready_[1]}) ::close(fd);
  }
  FileHeldElsewhere(const FileHeldElsewhere&) = delete;
  FileHeldElsewhere& operator=(const FileHeldElsewhere&) = delete;
  bool held() const { return held_; }

 private:
  int go_[2] = {-1, -1}, ready_[2] = {-1, -1};
  pid_t pid_ = -1;
  bool held_ = false;
};

}  // namespace cvx
