// The test station: the platform interfaces with a virtual screen, a scripted keyboard, a fake
// clock, captured printer ports and shell, and a temporary data directory and station directory,
// removed again when the station goes.
//
// Key scripts: plain characters stand for themselves; braces name keys:
//   {Enter} {Esc} {Tab} {ShiftTab} {Bksp} {Up} {Down} {Left} {Right} {PgUp} {PgDn} {Home} {End}
//   {Ins} {Del} {F1}..{F12} {Space} {{ (a brace) {#NNN} (the character with code NNN)
// When the script runs out while a program waits for a key, read_key throws ScriptExhausted with
// the screen in its message, so a test fails at once instead of hanging.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/fault_fs.h"
#include "platform/station.h"

namespace cvx {

// Key strings of a script, in order.
std::vector<std::string> parse_keys(const std::string& script);

// The screen as text: 25 numbered rows, code page 437 bytes above 126 shown as "?".
std::string screen_dump(const Screen& s);

// The test station's screen: keeps what each flush put on the terminal, so that a test can tell
// what the user saw while the program worked (the real terminal is sent only the changes).
class RecordingScreen : public Screen {
 public:
  struct Shown {
    Memory cells;
    int cursor_row = 1, cursor_col = 1;
    bool cursor_on = false;
    std::string row_text(int row) const;  // 80 bytes
  };
  // A snapshot when the screen differs from the last one shown; a flush of an unchanged screen
  // shows nothing new and records nothing.
  void flush() override;
  int flush_calls() const { return flush_calls_; }
  const std::vector<Shown>& shown() const { return shown_; }
  // A row as the terminal shows it now, trailing blanks removed ("" before the first flush).
  std::string terminal_row(int row) const;
  void forget_shown() { shown_.clear(); }

 private:
  std::vector<Shown> shown_;
  int flush_calls_ = 0;
};

struct ScriptExhausted : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class ScriptedKeyboard : public Keyboard {
 public:
  // Waiting for a key shows the screen first, as on a terminal.
  explicit ScriptedKeyboard(Screen& screen) : screen_(screen) {}
  void type(const std::string& script);
  std::string read_key() override;
  std::optional<std::string> poll_key() override;
  void bell() override { ++bells_; }
  int bells() const { return bells_; }
  size_t pending() const { return keys_.size(); }

 private:
  Screen& screen_;
  std::deque<std::string> keys_;
  int bells_ = 0;
};

class CapturedPrinters : public Printers {
 public:
  FsStatus open(const std::string& port, std::unique_ptr<PrinterPort>* out) override;
  // What each port received, jobs one after another.
  std::map<std::string, std::string> output;
  int jobs = 0;
  // The next n opens or writes fail with NotReady.
  int not_ready = 0;
};

class FakeShell : public Shell {
 public:
  int run_file(const std::string& host_path) override;
  int interactive() override;
  std::vector<std::string> calls;  // "file:PATH" or "interactive"
  std::function<void()> on_run;    // what the shell does meanwhile (for example, scribble on the screen)
};

class TestPrograms : public Programs {
 public:
  std::string find(const std::string& file_name) override;
  std::set<std::string> missing;  // upper-case file names that do not exist
};

class TestStation : public Station {
 public:
  TestStation();
  ~TestStation() override;
  TestStation(const TestStation&) = delete;
  TestStation& operator=(const TestStation&) = delete;

  // Another station on the same data directory (its own screen, keys, clock and directory).
  explicit TestStation(const TestStation& same_data_as, int);

  void type(const std::string& script) { keyboard.type(script); }
  std::string row(int r) const { return screen_mem.row_text(r); }
  // Row text with trailing blanks removed.
  std::string trimmed_row(int r) const;
  std::string dump() const { return screen_dump(screen_mem); }
  // Host paths.
  const std::string& data_dir() const { return data_dir_; }
  std::string station_file(const std::string& name) const { return dir() + "/" + name; }
  std::string data_file(const std::string& name) const { return data_dir_ + "/" + name; }
  void set_setting(const std::string& key, const std::string& value);

  RecordingScreen screen_mem;
  ScriptedKeyboard keyboard{screen_mem};
  FakeClock fake_clock;
  CapturedPrinters captured_printers;
  FakeShell fake_shell;
  TestPrograms test_programs;

 private:
  void wire(const std::string& station_dir);
  std::unique_ptr<FileSystem> real_fs_;
  std::string root_;  // removed by the station that made it
  std::string data_dir_;
  bool owns_root_ = false;
};

// A test station whose file system fails, or stops the process, where a test plants it.
struct FaultStation : TestStation {
  FaultStation() : fault(*base) { fs_ = &fault; }
  explicit FaultStation(const TestStation& same_data_as) : TestStation(same_data_as, 0), fault(*base) { fs_ = &fault; }
  std::unique_ptr<FileSystem> base = make_posix_file_system();
  FaultFileSystem fault;
};

// Runs work in a forked child process (for a stop planted with FaultFileSystem::stop_before_write)
// and waits for it: its exit code, 0 when work returned, 3 when it threw, -1 when it did not exit.
int RunInChildProcess(const std::function<void()>& work);

// Runs work in a child process on a FaultStation over data's directory that stops just before
// its k-th write; returns the child's exit status (FaultFileSystem::kStopExitCode when it stopped).
int RunStoppedBeforeWrite(const TestStation& data, int k, const std::function<void(FaultStation&)>& work);

// Reads a whole host file (empty when missing).
std::string read_host_file(const std::string& path);
void write_host_file(const std::string& path, const std::string& bytes);

}  // namespace cvx
