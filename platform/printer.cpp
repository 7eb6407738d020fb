/*
 * Opens a printer port by turning its configured target into a file descriptor: a file, a device,
 * or the write end of a pipe to a shell command. HostPrinters::open picks the kind and hands the
 * caller a port that owns the descriptor. Both kinds of port send through one write loop and
 * refuse bytes once closed.
 */
#include "platform/printer.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>

namespace cvx {

namespace {

// The kernel may take only part of the bytes, so the loop resumes after what was taken; a failure
// part way leaves the earlier bytes sent.
FsStatus write_all(int fd, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t w = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (w < 0) {
      if (errno == EINTR) continue;
      return FsStatus::NotReady;
    }
    done += static_cast<size_t>(w);
  }
  return FsStatus::Ok;
}

class FdPort : public PrinterPort {
 public:
  explicit FdPort(int fd) : fd_(fd) {}
  ~FdPort() override { close(); }
  FsStatus write(std::string_view bytes) override { return fd_ < 0 ? FsStatus::NotReady : write_all(fd_, bytes); }
  FsStatus close() override {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    return FsStatus::Ok;
  }

 private:
  int fd_;
};

class PipePort : public PrinterPort {
 public:
  PipePort(int fd, pid_t pid) : fd_(fd), pid_(pid) {}
  ~PipePort() override { close(); }
  FsStatus write(std::string_view bytes) override { return fd_ < 0 ? FsStatus::NotReady : write_all(fd_, bytes); }
  FsStatus close() override {
    // The destructor closes again after an explicit close; the job's result is reported only the
    // first time.
    if (fd_ < 0) return FsStatus::Ok;
    ::close(fd_);
    fd_ = -1;
    // The wait must follow the close: a command reading to end of input would otherwise never
    // finish.
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? FsStatus::Ok : FsStatus::NotReady;
  }

 private:
  int fd_;
  pid_t pid_;
};

}  // namespace

HostPrinters::HostPrinters(std::string station_dir, std::map<std::string, std::string> targets)
    : dir_(std::move(station_dir)) {
  for (auto& [k, v] : targets) {
    std::string up;
    for (char c : k) up.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    targets_[up] = v;
  }
}

std::string HostPrinters::target(const std::string& port) const {
  auto it = targets_.find(port);
  // An empty target counts as unset, so LPT1 falls back to file:LPT1.PRN.
  if (it != targets_.end() && !it->second.empty()) return it->second;
  return "file:" + port + ".PRN";
}

FsStatus HostPrinters::open(const std::string& port, std::unique_ptr<PrinterPort>* out) {
  // A port name becomes a file name in the station's directory; it never names another place.
  if (port.empty() || port.find_first_of(std::string("/\\:\0", 4)) != std::string::npos)
    return FsStatus::NotReady;
  std::string t = target(port);
  // Only the first colon splits, so a command may contain more; a target without one is a file
  // path.
  size_t colon = t.find(':');
  std::string kind = colon == std::string::npos ? "file" : t.substr(0, colon);
  std::string arg = colon == std::string::npos ? t : t.substr(colon + 1);
  if (kind == "file" || kind == "device") {
    if (kind == "file" && !arg.empty() && arg[0] != '/') arg = dir_ + "/" + arg;
    int flags = O_WRONLY | O_CLOEXEC | (kind == "file" ? O_CREAT | O_APPEND : 0);
    int fd = ::open(arg.c_str(), flags, 0666);
    if (fd < 0) return FsStatus::NotReady;
    *out = std::make_unique<FdPort>(fd);
    return FsStatus::Ok;
  }
  if (kind == "pipe") {
    int p[2];
    // Close-on-exec keeps the command from inheriting the write end, which would hold its own
    // input open.
    if (::pipe2(p, O_CLOEXEC) != 0) return FsStatus::NotReady;
    ::signal(SIGPIPE, SIG_IGN);
    pid_t pid = ::fork();
    if (pid < 0) {
      ::close(p[0]);
      ::close(p[1]);
      return FsStatus::NotReady;
    }
    if (pid == 0) {
      ::dup2(p[0], 0);
      int null = ::open("/dev/null", O_WRONLY);
      if (null >= 0) {
        ::dup2(null, 1);
        ::dup2(null, 2);
      }
      // Failures in the child surface as NotReady from close, not from open.
      if (::chdir(dir_.c_str()) != 0) _exit(126);
      ::execl("/bin/sh", "sh", "-c", arg.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    ::close(p[0]);
    *out = std::make_unique<PipePort>(p[1], pid);
    return FsStatus::Ok;
  }
  return FsStatus::NotReady;
}

}  // namespace cvx
