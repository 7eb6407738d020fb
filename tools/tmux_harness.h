// Drives an executable in a detached tmux session on a private server, as a user at a terminal
// would: keys in, screen rows out. For smoke tests of the real programs.
//
//   if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
//   TmuxSession t(std::string(CVX_BIN_DIR) + "/termdemo");
//   ASSERT_TRUE(t.wait_for_text("Esc ends"));
//   t.keys({"a", "F5", "Escape"});   // tmux key names; literal() for text
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace cvx::testing {

class TmuxSession {
 public:
  // Runs argv through tmux with no shell in between; its standard output in *out.
  static int run(const std::vector<std::string>& argv, std::string* out = nullptr) {
    int p[2];
    if (::pipe2(p, O_CLOEXEC) != 0) return -1;
    pid_t pid = ::fork();
    if (pid < 0) return -1;
    if (pid == 0) {
      ::dup2(p[1], 1);
      int null = ::open("/dev/null", O_RDWR);
      if (null >= 0) {
        ::dup2(null, 0);
        ::dup2(null, 2);
      }
      std::vector<char*> args;
      for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      ::execvp(args[0], args.data());
      _exit(127);
    }
    ::close(p[1]);
    std::string got;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(p[0], buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR))
      if (n > 0) got.append(buf, static_cast<size_t>(n));
    ::close(p[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (out) *out = got;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  static bool available() { return run({"tmux", "-V"}) == 0; }

  // Starts command (run by /bin/sh in the pane) in a cols x rows window, in directory cwd.
  explicit TmuxSession(const std::string& command, int cols = 80, int rows = 25, const std::string& cwd = "") {
    static std::atomic<int> serial{0};
    socket_ = "cvxtest-" + std::to_string(::getpid()) + "-" + std::to_string(serial++);
    std::vector<std::string> a = {"tmux", "-L", socket_, "-f", "/dev/null", "start-server", ";",
                                  "set-option", "-g", "remain-on-exit", "on", ";",
                                  "new-session", "-d", "-x", std::to_string(cols), "-y", std::to_string(rows)};
    if (!cwd.empty()) a.insert(a.end(), {"-c", cwd});
    a.push_back(command);
    started_ = run(a) == 0;
  }
  ~TmuxSession() { run({"tmux", "-L", socket_, "kill-server"}); }
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  bool started() const { return started_; }

  // tmux key names ("Escape", "Enter", "F5", "Up", "C-c", "a").
  void keys(const std::vector<std::string>& names) {
    std::vector<std::string> a = {"tmux", "-L", socket_, "send-keys", "-t", "0"};
    a.insert(a.end(), names.begin(), names.end());
    run(a);
  }
  // Text typed as it stands.
  void literal(const std::string& text) { run({"tmux", "-L", socket_, "send-keys", "-t", "0", "-l", text}); }

  // The visible rows, trailing blanks removed.
  std::vector<std::string> rows() {
    std::string out;
    run({"tmux", "-L", socket_, "capture-pane", "-p", "-t", "0"}, &out);
    std::vector<std::string> r;
    size_t start = 0;
    while (start < out.size()) {
      size_t nl = out.find('\n', start);
      if (nl == std::string::npos) nl = out.size();
      std::string line = out.substr(start, nl - start);
      while (!line.empty() && line.back() == ' ') line.pop_back();
      r.push_back(line);
      start = nl + 1;
    }
    return r;
  }
  std::string text() {
    std::string all;
    for (const auto& l : rows()) all += l + "\n";
    return all;
  }

  // A tmux format of the pane ("#{alternate_on}", "#{cursor_flag}", "#{pane_dead}").
  std::string format(const std::string& f) {
    std::string out;
    run({"tmux", "-L", socket_, "display-message", "-p", "-t", "0", f}, &out);
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
  }

  void resize(int cols, int rows) {
    run({"tmux", "-L", socket_, "resize-window", "-t", "0", "-x", std::to_string(cols), "-y", std::to_string(rows)});
  }

  bool wait_for(const std::function<bool()>& done, int timeout_ms = 5000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
      if (done()) return true;
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  bool wait_for_text(const std::string& s, int timeout_ms = 5000) {
    return wait_for([&] { return text().find(s) != std::string::npos; }, timeout_ms);
  }
  // Row (1-based) showing the text.
  bool wait_for_row(int row, const std::string& s, int timeout_ms = 5000) {
    return wait_for(
        [&] {
          const auto r = rows();
          return static_cast<int>(r.size()) >= row && r[static_cast<size_t>(row - 1)].find(s) != std::string::npos;
        },
        timeout_ms);
  }

 private:
  std::string socket_;
  bool started_ = false;
};

// A demo installation for tests on the real executables: a temporary directory with links to the
// programs named, the demo data set and a station whose STATION.INI maps drive F to that data.
// `missing` names what is not there to run (tmux or a program not built); the directory goes at the
// end of the test.
//
//   DemoInstallation demo({"CORVANEX", "MENU", "ZQMT"}, "user_level = 9\n");
//   if (!demo.missing.empty()) GTEST_SKIP() << demo.missing;
//   TmuxSession t("'" + demo.program("CORVANEX") + "'", 80, 25, demo.station.string());
class DemoInstallation {
 public:
  DemoInstallation(const std::vector<std::string>& programs, const std::string& settings) {
    namespace fs = std::filesystem;
    if (!TmuxSession::available()) {
      missing = "tmux is not installed";
      return;
    }
    const fs::path bin = CVX_BIN_DIR;
    std::vector<std::string> needed = programs;
    needed.push_back("cvx_demodata");
    for (const auto& exe : needed)
      if (!fs::exists(bin / exe)) {
        missing = exe + " is not built";
        return;
      }
    char tmpl[] = "/tmp/cvx-demo-XXXXXX";
    if (::mkdtemp(tmpl) == nullptr) {
      missing = "no temporary directory";
      return;
    }
    dir = tmpl;
    data = dir / "data";
    station = dir / "station";
    fs::create_directories(dir / "programs");
    fs::create_directories(station);
    for (const auto& exe : programs) fs::create_symlink(bin / exe, dir / "programs" / exe);
    if (TmuxSession::run({(bin / "cvx_demodata").string(), data.string()}) != 0) {
      missing = "the demo data could not be made";
      return;
    }
    std::ofstream((station / "STATION.INI").string())
        << "programs = " << (dir / "programs").string() << "\ndrive.F = " << data.string()
        << "\ndata_drive = F\ndata_path = \\\n" << settings;
  }
  ~DemoInstallation() {
    if (!dir.empty()) std::filesystem::remove_all(dir);
  }
  DemoInstallation(const DemoInstallation&) = delete;
  DemoInstallation& operator=(const DemoInstallation&) = delete;

  std::string program(const std::string& exe) const { return (dir / "programs" / exe).string(); }

  std::string missing;
  std::filesystem::path dir, data, station;
};

}  // namespace cvx::testing
