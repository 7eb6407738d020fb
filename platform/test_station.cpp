/*
 * Stands in for keyboard, screen, printers, shell and clock while a program under test works on
 * real files in a temporary directory. A test queues keys from a script; a program that waits for
 * a key first has the screen flushed into a snapshot, then gets the next key or an exception when
 * none is left. wire() connects the base Station to these fakes and runs before a derived station
 * swaps one of them. The helpers that fork let work stop its own process while the test goes on.
 */
#include "platform/test_station.h"

#include <ftw.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace cvx {

// Gives one string per key: "a{F1}{{" becomes "a", the string of key::f(1) and "{". Names are
// compared in lower case, and a closing brace outside a name stands for itself. An unclosed brace
// or an unknown name throws std::invalid_argument.
std::vector<std::string> parse_keys(const std::string& script) {
  static const std::map<std::string, std::string> named = {
      {"enter", key::kEnter}, {"esc", key::kEsc},     {"tab", key::kTab},     {"shifttab", key::kShiftTab},
      {"bksp", key::kBackspace}, {"up", key::kUp},   {"down", key::kDown},   {"left", key::kLeft},
      {"right", key::kRight}, {"pgup", key::kPgUp},  {"pgdn", key::kPgDn},   {"home", key::kHome},
      {"end", key::kEnd},     {"ins", key::kIns},    {"del", key::kDel},     {"space", " "},
  };
  std::vector<std::string> out;
  for (size_t i = 0; i < script.size(); ++i) {
    char c = script[i];
    if (c != '{') {
      out.emplace_back(1, c);
      continue;
    }
    if (i + 1 < script.size() && script[i + 1] == '{') {
      out.emplace_back("{");
      ++i;
      continue;
    }
    size_t close = script.find('}', i);
    if (close == std::string::npos) throw std::invalid_argument("unclosed { in key script: " + script);
    std::string name = script.substr(i + 1, close - i - 1);
    // Leaves i on the closing brace, and the loop's ++i then steps past it: for {Esc} at 0, close
    // is 4, the name is substr(1, 3) and reading goes on at 5.
    i = close;
    std::string low;
    for (char ch : name) low.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(ch))));
    if (auto it = named.find(low); it != named.end()) {
      out.push_back(it->second);
    } else if (low.size() >= 2 && low[0] == 'f' && std::isdigit(static_cast<unsigned char>(low[1]))) {
      std::string k = key::f(std::atoi(low.c_str() + 1));
      if (k.empty()) throw std::invalid_argument("unknown key {" + name + "}");
      out.push_back(k);
    } else if (low.size() >= 2 && low[0] == '#') {
      out.emplace_back(1, static_cast<char>(std::atoi(low.c_str() + 1)));
    } else {
      throw std::invalid_argument("unknown key {" + name + "}");
    }
  }
  return out;
}

std::string screen_dump(const Screen& s) {
  std::ostringstream o;
  o << "    +" << std::string(kCols, '-') << "+\n";
  for (int r = 1; r <= kRows; ++r) {
    char num[8];
    std::snprintf(num, sizeof num, "%3d |", r);
    o << num;
    for (int c = 1; c <= kCols; ++c) {
      unsigned char ch = s.cell(r, c).ch;
      o << (ch >= 32 && ch < 127 ? static_cast<char>(ch) : (ch == 0 ? ' ' : '?'));
    }
    o << "|\n";
  }
  o << "    +" << std::string(kCols, '-') << "+\n";
  o << "    cursor " << s.cursor_row() << "," << s.cursor_col() << (s.cursor_visible() ? " on" : " off") << "\n";
  return o.str();
}

std::string RecordingScreen::Shown::row_text(int row) const {
  std::string s;
  if (row < 1 || row > kRows) return s;
  for (int c = 0; c < kCols; ++c) s.push_back(static_cast<char>(cells[static_cast<size_t>((row - 1) * kCols + c)].ch));
  return s;
}

void RecordingScreen::flush() {
  ++flush_calls_;
  Shown now{memory(), cursor_row(), cursor_col(), cursor_visible()};
  // The cursor's place and visibility are part of the comparison, so moving the cursor alone
  // records a snapshot. After forget_shown there is nothing to compare with, and the next flush
  // records even an unchanged screen.
  if (!shown_.empty()) {
    const Shown& last = shown_.back();
    if (last.cells == now.cells && last.cursor_row == now.cursor_row && last.cursor_col == now.cursor_col &&
        last.cursor_on == now.cursor_on)
      return;
  }
  shown_.push_back(std::move(now));
}

std::string RecordingScreen::terminal_row(int row) const {
  if (shown_.empty()) return {};
  std::string s = shown_.back().row_text(row);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

void ScriptedKeyboard::type(const std::string& script) {
  for (auto& k : parse_keys(script)) keys_.push_back(k);
}

std::string ScriptedKeyboard::read_key() {
  // Flushing before the test for an empty queue records the screen the program was waiting on even
  // when the script has run out.
  screen_.flush();
  if (keys_.empty()) throw ScriptExhausted("key script ran out while the program waits for a key\n" + screen_dump(screen_));
  std::string k = keys_.front();
  keys_.pop_front();
  return k;
}

std::optional<std::string> ScriptedKeyboard::poll_key() {
  // An empty queue answers without a flush. A queued key goes through read_key, so a mere look at
  // the keyboard uses up a key typed for a later question.
  if (keys_.empty()) return std::nullopt;
  return read_key();
}

namespace {
class CapturedPort : public PrinterPort {
 public:
  CapturedPort(CapturedPrinters& owner, std::string port) : owner_(owner), port_(std::move(port)) {}
  FsStatus write(std::string_view bytes) override {
    // The count is shared with CapturedPrinters::open: at 2, a failed open and a failed second try
    // use it up. A failed write appends nothing, so trying again does not double the bytes.
    if (owner_.not_ready > 0) {
      --owner_.not_ready;
      return FsStatus::NotReady;
    }
    owner_.output[port_].append(bytes);
    return FsStatus::Ok;
  }
  FsStatus close() override { return FsStatus::Ok; }

 private:
  CapturedPrinters& owner_;
  std::string port_;
};
}  // namespace

FsStatus CapturedPrinters::open(const std::string& port, std::unique_ptr<PrinterPort>* out) {
  if (not_ready > 0) {
    --not_ready;
    return FsStatus::NotReady;
  }
  ++jobs;
  *out = std::make_unique<CapturedPort>(*this, port);
  return FsStatus::Ok;
}

int FakeShell::run_file(const std::string& host_path) {
  calls.push_back("file:" + host_path);
  if (on_run) on_run();
  return 0;
}

int FakeShell::interactive() {
  calls.push_back("interactive");
  if (on_run) on_run();
  return 0;
}

std::string TestPrograms::find(const std::string& file_name) {
  std::string up;
  for (char c : file_name) up.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
  if (up.empty() || missing.count(up)) return {};
  return "/test-programs/" + up;
}

namespace {
int remove_entry(const char* path, const struct stat*, int, struct FTW*) { return ::remove(path); }
}  // namespace

TestStation::TestStation() {
  const char* tmp = std::getenv("TMPDIR");
  std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/cvx-station-XXXXXX";
  // mkdtemp writes the final name over the X's, so it needs a writable buffer with a terminating
  // zero.
  std::vector<char> buf(templ.begin(), templ.end());
  buf.push_back('\0');
  if (!::mkdtemp(buf.data())) throw std::runtime_error("cannot make a temporary directory");
  root_ = buf.data();
  owns_root_ = true;
  data_dir_ = root_ + "/data";
  ::mkdir(data_dir_.c_str(), 0777);
  std::string sdir = root_ + "/station1";
  ::mkdir(sdir.c_str(), 0777);
  wire(sdir);
}

// The int sets this apart from the deleted copy constructor. owns_root_ stays false, so the
// station that made the directory has to outlive this one. The loop takes the first free number
// from 2 up: where station2 exists, this becomes station3.
TestStation::TestStation(const TestStation& same_data_as, int) {
  root_ = same_data_as.root_;
  data_dir_ = same_data_as.data_dir_;
  int n = 2;
  std::string sdir;
  struct stat sb {};
  do {
    sdir = root_ + "/station" + std::to_string(n++);
  } while (::stat(sdir.c_str(), &sb) == 0);
  ::mkdir(sdir.c_str(), 0777);
  wire(sdir);
}

// The pointers lead to this object's own members. A derived station replaces a pointer in its
// constructor body, which runs after this.
void TestStation::wire(const std::string& station_dir) {
  real_fs_ = make_posix_file_system();
  screen_ = &screen_mem;
  keys_ = &keyboard;
  fs_ = real_fs_.get();
  clock_ = &fake_clock;
  shell_ = &fake_shell;
  printers_ = &captured_printers;
  programs_ = &test_programs;
  paths_ = PathMap(station_dir);
  paths_.set_drive('F', data_dir_);
}

TestStation::~TestStation() {
  // FTW_DEPTH visits a directory after its contents, since remove fails on one that is not empty;
  // FTW_PHYS keeps the walk from following symbolic links out of the tree.
  if (owns_root_ && !root_.empty()) ::nftw(root_.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS);
}

std::string TestStation::trimmed_row(int r) const {
  std::string s = row(r);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

void TestStation::set_setting(const std::string& key, const std::string& value) { settings_.set(key, value); }

int RunInChildProcess(const std::function<void()>& work) {
  const pid_t pid = ::fork();
  // The child leaves through _exit, so it neither runs the parent's exit handlers nor writes out
  // stdio buffers copied by the fork.
  if (pid == 0) {
    int rc = 0;
    try {
      work();
    } catch (...) {
      rc = 3;
    }
    ::_exit(rc);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int RunStoppedBeforeWrite(const TestStation& data, int k, const std::function<void(FaultStation&)>& work) {
  return RunInChildProcess([&] {
    FaultStation child(data);
    child.fault.stop_before_write(k);
    // A throw from work ends here, so the child then exits with 0, not with the 3 of
    // RunInChildProcess.
    try {
      work(child);
    } catch (...) {
    }
  });
}

std::string read_host_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void write_host_file(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

}  // namespace cvx
