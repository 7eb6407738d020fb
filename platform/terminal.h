// The controlling terminal: raw mode on the alternate screen while a program runs, put back as it
// was on every way out (see restore_terminal in platform/real_station.h). One per process.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/key_decoder.h"
#include "platform/keyboard.h"
#include "platform/renderer.h"
#include "platform/screen.h"

namespace cvx {

class Terminal {
 public:
  // Opens the controlling terminal and takes it over. Null, with a message for the user in *error,
  // when there is no terminal or it is smaller than 25 rows by 80 columns; the terminal is then
  // left untouched.
  static std::unique_ptr<Terminal> open(std::string* error);
  ~Terminal();
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  int fd() const { return fd_; }
  void write(std::string_view bytes);
  // Rows and columns; false when the terminal does not tell.
  bool size(int* rows, int* cols) const;
  // True once after each change of the terminal's size.
  bool take_resize();

  // Hands the terminal back (cooked mode, main screen, cursor on) and takes it over again.
  void leave();
  void enter();
  bool entered() const;

 private:
  explicit Terminal(int fd) : fd_(fd) {}
  int fd_;
};

// Steps of several writes that the user's side must not cut short. While one is held, an end
// signal (hang-up, termination, interrupt, quit) is only noted; when the outermost hold is let go,
// the program leaves by the first one noted, with the terminal restored, as it would have at once.
// Holds nest; they work with or without a terminal taken over.
void hold_end_signals();
void release_end_signals();
// True once the terminal has hung up (the signal, or end of input on it) during a hold. The
// program then leaves when the hold ends; until then nothing is written to the terminal, and the
// keyboard's first read at end of input gives Esc instead of ending the program (no one is there
// to answer; a later read ends it as outside a hold).
bool terminal_hung_up();

// "Needs 80x25" message for a terminal of rows x cols.
std::string too_small_message(int rows, int cols);

class TerminalScreen : public Screen {
 public:
  explicit TerminalScreen(Terminal& t) : t_(t) {}
  void flush() override;
  void suspend() override;
  void resume() override;
  // False while the terminal is too small to show the screen (a message says so meanwhile).
  bool usable() const { return !small_; }
  // While too small: looks whether the terminal has grown, and redraws when it has.
  void recheck_size();

 private:
  void check_size();
  Terminal& t_;
  Renderer r_;
  bool small_ = false;
  bool suspended_ = false;
};

class TerminalKeyboard : public Keyboard {
 public:
  TerminalKeyboard(Terminal& t, TerminalScreen& s) : t_(t), s_(s) {}
  std::string read_key() override;
  std::optional<std::string> poll_key() override;
  void bell() override;

 private:
  using Clock = std::chrono::steady_clock;
  // Reads what the terminal has sent; waits up to timeout_ms (-1: for ever). False on timeout.
  bool read_input(int timeout_ms);
  void end_of_input();
  std::optional<std::string> take();
  Terminal& t_;
  TerminalScreen& s_;
  KeyDecoder dec_;
  Clock::time_point last_flush_{};
  std::optional<Clock::time_point> incomplete_since_;
};

}  // namespace cvx
