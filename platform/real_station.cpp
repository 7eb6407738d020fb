/*
 * Builds a working Station out of the terminal-backed screen and keyboard, the system clock, the
 * POSIX file system, the printers and a shell. make_terminal_station loads the settings, stops at
 * one it must refuse, opens the terminal and only then constructs RealStation. RealStation owns
 * the parts and hands the base class raw pointers to them. Shell calls pass through
 * SuspendingShell, which gives up the screen before the child runs and takes it back afterwards.
 */
#include "platform/real_station.h"

#include <signal.h>
#include <unistd.h>

#include <climits>
#include <string>

#include "platform/terminal.h"

namespace cvx {

namespace {

// The shell with the terminal handed over meanwhile. Ctrl+C in the shell reaches this process too
// (same process group): it must not end the program waiting for the shell.
class SuspendingShell : public Shell {
 public:
  explicit SuspendingShell(Screen& s) : s_(s) {}
  int run_file(const std::string& host_path) override {
    return around([&] { return base_.run_file(host_path); });
  }
  int interactive() override {
    return around([&] { return base_.interactive(); });
  }

 private:
  template <class F>
  int around(F f) {
    struct sigaction ign {}, old_int {}, old_quit {};
    ign.sa_handler = [](int) {};  // caught, not ignored: the shell's children get the default again
    sigemptyset(&ign.sa_mask);
    ::sigaction(SIGINT, &ign, &old_int);
    ::sigaction(SIGQUIT, &ign, &old_quit);
    // The handlers go in before the screen is given up and stay until it is back, so a Ctrl+C at
    // either edge cannot end the program halfway through the handover.
    s_.suspend();
    int r = f();
    s_.resume();
    ::sigaction(SIGINT, &old_int, nullptr);
    ::sigaction(SIGQUIT, &old_quit, nullptr);
    return r;
  }
  Screen& s_;
  PosixShell base_;
};

std::string exe_dir() {
  char buf[PATH_MAX];
  // readlink writes no terminating zero, so the string is built from the returned length.
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ".";
  std::string p(buf, static_cast<size_t>(n));
  size_t slash = p.rfind('/');
  // "/opt/x/prog" gives "/opt/x". A program in the root has its slash at index 0, where substr
  // would give an empty string.
  return slash == 0 ? "/" : slash == std::string::npos ? "." : p.substr(0, slash);
}

std::string current_dir() {
  char buf[PATH_MAX];
  return ::getcwd(buf, sizeof buf) ? std::string(buf) : std::string(".");
}

class RealStation : public Station {
 public:
  RealStation(std::unique_ptr<Terminal> term, const std::string& dir, Settings settings)
      : term_(std::move(term)),
        screen_obj_(*term_),
        keys_obj_(*term_, screen_obj_),
        shell_obj_(screen_obj_),
        fs_obj_(make_posix_file_system()) {
    paths_ = PathMap(dir);
    // The parameter is moved from here, so the lines below read settings_ instead.
    settings_ = std::move(settings);
    apply_drive_settings(settings_, paths_);
    programs_obj_ = std::make_unique<ProgramDir>(settings_.get("programs", exe_dir()));
    printers_obj_ = std::make_unique<HostPrinters>(dir, settings_.with_prefix("printer."));
    screen_ = &screen_obj_;
    keys_ = &keys_obj_;
    fs_ = fs_obj_.get();
    clock_ = &clock_obj_;
    shell_ = &shell_obj_;
    printers_ = printers_obj_.get();
    programs_ = programs_obj_.get();
  }
  ~RealStation() override { restore_terminal(); }

 private:
  // Declaration order matters: the screen and keyboard are constructed from *term_, so it must
  // come first, and it is then destroyed after them.
  std::unique_ptr<Terminal> term_;
  TerminalScreen screen_obj_;
  TerminalKeyboard keys_obj_;
  SuspendingShell shell_obj_;
  SystemClock clock_obj_;
  std::unique_ptr<FileSystem> fs_obj_;
  std::unique_ptr<ProgramDir> programs_obj_;
  std::unique_ptr<HostPrinters> printers_obj_;
};

}  // namespace

std::unique_ptr<Station> make_terminal_station(std::string* error) {
  std::string dir = current_dir();
  Settings settings = Settings::load(PathMap(dir).host("STATION.INI"));
  // Refused before anything is opened or drawn.
  std::string unsafe = unsafe_setting(settings);
  if (!unsafe.empty()) {
    *error = unsafe;
    return nullptr;
  }
  auto term = Terminal::open(error);
  if (!term) return nullptr;
  return std::make_unique<RealStation>(std::move(term), dir, std::move(settings));
}

}  // namespace cvx
