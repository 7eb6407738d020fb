#include "platform/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "platform/real_station.h"

namespace cvx {

namespace {

constexpr char kEnterSeq[] = "\x1b[?1049h\x1b[?7l\x1b[?25l\x1b[0m\x1b[2J";
constexpr char kLeaveSeq[] = "\x1b[0m\x1b[0 q\x1b[?7h\x1b[?25h\x1b[?1049l";

// What the signal path needs, kept where a handler may reach it without locks or allocation.
int g_fd = -1;
struct termios g_saved;
volatile sig_atomic_t g_entered = 0;
volatile sig_atomic_t g_resized = 0;
std::terminate_handler g_prev_terminate = nullptr;
// Held steps: their depth, the first end signal noted while one runs, and whether the terminal
// has hung up meanwhile.
volatile sig_atomic_t g_hold_depth = 0;
volatile sig_atomic_t g_noted = 0;
volatile sig_atomic_t g_hung_up = 0;
bool g_eof_answered = false;

constexpr int kEndSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
struct sigaction g_prev[65];

void write_raw(int fd, const char* p, size_t n) {
  while (n > 0) {
    ssize_t w = ::write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        struct pollfd pf{fd, POLLOUT, 0};
        ::poll(&pf, 1, 100);
        continue;
      }
      return;  // the terminal is gone; nothing to show anything on
    }
    p += w;
    n -= static_cast<size_t>(w);
  }
}

// Ends the process by sig, as its default action does, with the terminal put back first.
void leave_by(int sig) {
  restore_terminal();
  ::signal(sig, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
  ::raise(sig);
  std::_Exit(128 + sig);
}

void on_end_signal(int sig) {
  int saved_errno = errno;
  if (g_hold_depth > 0) {
    if (g_noted == 0) g_noted = sig;
    if (sig == SIGHUP) g_hung_up = 1;
    errno = saved_errno;
    return;
  }
  leave_by(sig);
}

void on_fault_signal(int sig) {
  restore_terminal();
  // Let whatever handled it before (a sanitizer's report, the default core dump) have it.
  ::sigaction(sig, &g_prev[sig], nullptr);
  ::raise(sig);
}

void on_winch(int) { g_resized = 1; }

void on_terminate() {
  restore_terminal();
  if (g_prev_terminate) g_prev_terminate();
  std::abort();
}

void install_end_handlers_once() {
  static bool done = false;
  if (done) return;
  done = true;
  struct sigaction sa {};
  sigemptyset(&sa.sa_mask);
  // Each end signal blocks the others while its handler runs; a held one lets the step's
  // interrupted calls go on.
  for (int s : kEndSignals) sigaddset(&sa.sa_mask, s);
  sa.sa_flags = SA_RESTART;
  sa.sa_handler = on_end_signal;
  for (int s : kEndSignals) {
    struct sigaction old {};
    ::sigaction(s, nullptr, &old);
    if (old.sa_handler == SIG_IGN) continue;  // started with it ignored (nohup): keep it so
    ::sigaction(s, &sa, &g_prev[s]);
  }
}

void install_handlers_once() {
  static bool done = false;
  if (done) return;
  done = true;
  install_end_handlers_once();
  struct sigaction sa {};
  sigemptyset(&sa.sa_mask);
  sa.sa_handler = on_fault_signal;
  for (int s : kFaultSignals) ::sigaction(s, &sa, &g_prev[s]);
  sa.sa_handler = on_winch;
  ::sigaction(SIGWINCH, &sa, nullptr);
  std::atexit(restore_terminal);
  g_prev_terminate = std::set_terminate(on_terminate);
}

bool query_size(int fd, int* rows, int* cols) {
  struct winsize ws {};
  if (::ioctl(fd, TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0 || ws.ws_col == 0) return false;
  *rows = ws.ws_row;
  *cols = ws.ws_col;
  return true;
}

bool big_enough(int fd, int* rows, int* cols) {
  if (!query_size(fd, rows, cols)) return true;  // a terminal that does not say: assume 80x25
  return *rows >= kRows && *cols >= kCols;
}

}  // namespace

void restore_terminal() {
  if (!g_entered || g_fd < 0) return;
  g_entered = 0;
  if (g_hung_up) return;  // nothing left to put back
  write_raw(g_fd, kLeaveSeq, sizeof kLeaveSeq - 1);
  ::tcsetattr(g_fd, TCSANOW, &g_saved);
}

void hold_end_signals() {
  install_end_handlers_once();
  g_hold_depth = g_hold_depth + 1;
}

void release_end_signals() {
  if (g_hold_depth <= 0) return;
  // Lowered first: a signal from here on ends the program itself, one before it is seen below.
  g_hold_depth = g_hold_depth - 1;
  if (g_hold_depth == 0 && g_noted != 0) leave_by(g_noted);
}

bool terminal_hung_up() { return g_hung_up != 0; }

std::string too_small_message(int rows, int cols) {
  return "This program needs a terminal of at least 80 columns by 25 rows; this one has " +
         std::to_string(cols) + " columns by " + std::to_string(rows) + " rows.";
}

std::unique_ptr<Terminal> Terminal::open(std::string* error) {
  auto fail = [&](const std::string& m) {
    if (error) *error = m;
    return nullptr;
  };
  if (g_fd >= 0) return fail("The terminal is already in use by this program.");
  int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return fail("This program must be run on a terminal.");
  struct termios saved {};
  if (::tcgetattr(fd, &saved) != 0) {
    ::close(fd);
    return fail("This program must be run on a terminal.");
  }
  int rows = 0, cols = 0;
  if (!big_enough(fd, &rows, &cols)) {
    ::close(fd);
    return fail(too_small_message(rows, cols));
  }
  g_fd = fd;
  g_saved = saved;
  install_handlers_once();
  std::unique_ptr<Terminal> t(new Terminal(fd));
  t->enter();
  return t;
}

Terminal::~Terminal() {
  restore_terminal();
  ::close(fd_);
  g_fd = -1;
}

void Terminal::write(std::string_view bytes) {
  if (g_hung_up) return;  // the terminal is gone: no one to show it to
  write_raw(fd_, bytes.data(), bytes.size());
}

bool Terminal::size(int* rows, int* cols) const { return query_size(fd_, rows, cols); }

bool Terminal::take_resize() {
  if (!g_resized) return false;
  g_resized = 0;
  return true;
}

void Terminal::leave() { restore_terminal(); }

void Terminal::enter() {
  if (g_entered) return;
  struct termios raw = g_saved;
  raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  // No ISIG: Ctrl+C and Ctrl+Z are keys, so that they cannot cut a record update short.
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag = (raw.c_cflag & ~static_cast<tcflag_t>(CSIZE | PARENB)) | CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  ::tcsetattr(fd_, TCSANOW, &raw);
  write_raw(fd_, kEnterSeq, sizeof kEnterSeq - 1);
  g_entered = 1;
}

bool Terminal::entered() const { return g_entered != 0; }

// ---- screen ----

void TerminalScreen::check_size() {
  int rows = 0, cols = 0;
  bool was_small = small_;
  small_ = !big_enough(t_.fd(), &rows, &cols);
  r_.invalidate();  // a resized terminal may have reflowed or cleared what it showed
  if (small_) {
    // Word-wrapped by hand: autowrap is off while the program runs.
    std::string text = too_small_message(rows, cols) + " Please make it larger.";
    std::string out = "\x1b[0m\x1b[?25l\x1b[2J";
    size_t pos = 0;
    for (int line = 1; line <= rows && pos < text.size(); ++line) {
      size_t width = static_cast<size_t>(cols);
      size_t len = std::min(width, text.size() - pos);
      if (pos + len < text.size()) {
        size_t space = text.rfind(' ', pos + len);
        if (space != std::string::npos && space > pos) len = space - pos;
      }
      out += "\x1b[" + std::to_string(line) + ";1H" + text.substr(pos, len);
      pos += len;
      while (pos < text.size() && text[pos] == ' ') ++pos;
    }
    t_.write(out);
  } else if (was_small) {
    t_.write("\x1b[2J");
  }
}

void TerminalScreen::recheck_size() {
  if (!small_ || suspended_) return;
  int rows = 0, cols = 0;
  if (big_enough(t_.fd(), &rows, &cols)) check_size();
}

void TerminalScreen::flush() {
  if (suspended_) return;
  if (t_.take_resize()) check_size();
  if (small_) return;
  std::string bytes = r_.render(*this);
  if (!bytes.empty()) t_.write(bytes);
}

void TerminalScreen::suspend() {
  if (suspended_) return;
  suspended_ = true;
  t_.leave();
  // What the program put on the screen for the shell (its help text) must still be read there: the
  // shell starts below it on the normal screen, as it did on a single-screen terminal.
  int last = 0;
  for (int row = 1; row <= kRows; ++row)
    if (row_text(row).find_first_not_of(' ') != std::string::npos) last = row;
  std::string out = "\x1b[H\x1b[2J";
  for (int row = 1; row <= last; ++row) {
    std::string text = row_text(row);
    text.erase(text.find_last_not_of(' ') + 1);
    for (unsigned char c : text) append_utf8(out, cp437_to_unicode(c));
    out += "\r\n";
  }
  t_.write(out);
}

void TerminalScreen::resume() {
  if (!suspended_) return;
  suspended_ = false;
  t_.enter();
  r_.invalidate();
  check_size();
  flush();
}

// ---- keyboard ----

bool TerminalKeyboard::read_input(int timeout_ms) {
  if (g_hung_up) return false;  // nothing more will come
  struct pollfd pf{t_.fd(), POLLIN, 0};
  int r = ::poll(&pf, 1, timeout_ms);
  if (r < 0) return errno == EINTR;  // a resize or a held signal: the caller looks again
  if (r == 0) return false;
  char buf[256];
  ssize_t n = ::read(t_.fd(), buf, sizeof buf);
  if (n > 0) {
    dec_.feed(std::string_view(buf, static_cast<size_t>(n)));
    return true;
  }
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return true;
  end_of_input();
  return false;
}

void TerminalKeyboard::end_of_input() {
  // The terminal has hung up. In a held step that is noted like the signal, and the step goes on.
  if (g_hold_depth > 0) {
    if (g_noted == 0) g_noted = SIGHUP;
    g_hung_up = 1;
    return;
  }
  // Otherwise: end as a hang-up does.
  restore_terminal();
  ::raise(SIGHUP);
  std::_Exit(129);
}

std::optional<std::string> TerminalKeyboard::take() {
  while (auto k = dec_.next()) {
    s_.recheck_size();  // the key may have come before the news of the resize
    if (s_.usable()) return k;
    bell();  // nothing to see what it would do: the key is not taken
  }
  return std::nullopt;
}

std::string TerminalKeyboard::read_key() {
  for (;;) {
    if (auto k = take()) return *k;
    if (g_hung_up) {
      // A key asked for in a held step after the hang-up: no one can answer. Once, Esc stands
      // for the answer (the file-in-use question then answers itself); a caller that asks again
      // cannot go on, and the program ends as on a hang-up.
      if (!g_eof_answered) {
        g_eof_answered = true;
        return key::kEsc;
      }
      g_hold_depth = 0;
      end_of_input();
    }
    s_.flush();
    last_flush_ = Clock::now();
    bool incomplete = dec_.incomplete();
    if (!read_input(incomplete ? KeyDecoder::kEscTimeoutMs : -1) && incomplete) dec_.timeout();
  }
}

std::optional<std::string> TerminalKeyboard::poll_key() {
  auto now = Clock::now();
  if (now - last_flush_ >= std::chrono::milliseconds(50)) {
    s_.flush();
    last_flush_ = now;
  }
  while (read_input(0)) {
  }
  if (auto k = take()) {
    incomplete_since_.reset();
    return k;
  }
  if (!dec_.incomplete()) {
    incomplete_since_.reset();
    return std::nullopt;
  }
  if (!incomplete_since_) incomplete_since_ = now;
  if (now - *incomplete_since_ >= std::chrono::milliseconds(KeyDecoder::kEscTimeoutMs)) {
    incomplete_since_.reset();
    dec_.timeout();
    return take();
  }
  return std::nullopt;
}

void TerminalKeyboard::bell() { t_.write("\a"); }

}  // namespace cvx
