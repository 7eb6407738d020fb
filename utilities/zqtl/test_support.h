// Fixtures of the utilities tests: the item maintenance fixtures for the data files, a session that
// types a script into ZQTL, and what the terminal showed on the way.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "items/zqmt/test_support.h"
#include "utilities/zqtl/zqtl.h"

namespace cvx::zqtl_test {

using namespace zqmt_test;

// A keyboard that runs a hook just before the script's key number `at` (0-based) is read, so that
// another station can act while the program waits at a question.
class HookedKeyboard : public Keyboard {
 public:
  explicit HookedKeyboard(ScriptedKeyboard& keys) : keys_(keys) {}
  std::string read_key() override {
    if (hook && reads_++ == at) hook();
    return keys_.read_key();
  }
  std::optional<std::string> poll_key() override { return keys_.poll_key(); }
  void bell() override { keys_.bell(); }
  int at = -1;
  std::function<void()> hook;

 private:
  ScriptedKeyboard& keys_;
  int reads_ = 0;
};

struct HookedStation : TestStation {
  HookedStation() { keys_ = &hooked; }
  HookedKeyboard hooked{keyboard};
};

struct Session {
  HookedStation st;
  ContextBlock cb = block();
  bool exhausted = false;

  Session() {
    cb.sales_year_labels = {"90 LAST", "91 THIS", "92 NEXT"};
    cb.printer_code = 3;
  }
  RunResult run(const std::string& script) {
    st.type(script);
    exhausted = false;
    try {
      return run_program(st, cb, "ZQTL", run_zqtl);
    } catch (const ScriptExhausted&) {
      exhausted = true;
      return {};
    }
  }
  // Whether any screen the terminal showed held the text.
  bool shown(const std::string& text) const {
    for (const RecordingScreen::Shown& s : st.screen_mem.shown())
      for (int r = 1; r <= 25; ++r)
        if (s.row_text(r).find(text) != std::string::npos) return true;
    return false;
  }
  // Whether a screen holding `then` was shown after one holding `first`.
  bool shown_after(const std::string& first, const std::string& then) const {
    bool seen = false;
    for (const RecordingScreen::Shown& s : st.screen_mem.shown())
      for (int r = 1; r <= 25; ++r) {
        const std::string row = s.row_text(r);
        if (seen && row.find(then) != std::string::npos) return true;
        if (row.find(first) != std::string::npos) seen = true;
      }
    return false;
  }
};

// Item maintenance in another process on the same data directory adds an item to division 01 and
// leaves; true when it got back to the menu.
inline bool AddItemInAnotherProcess(const TestStation& shared, const std::string& code,
                                    const std::string& description) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    TestStation other(shared, 0);
    other.type(code + "{Enter}Y" + new_item_keys(description) + "Y{Esc}");
    ContextBlock cb = zqmt_test::block();
    const RunResult res = run_program(other, cb, "ZQMT", run_zqmt);
    _exit(res.target == "MENU" ? 0 : 1);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

inline std::string bytes_of(const TestStation& st, const std::string& file) {
  return read_host_file(st.data_file(file));
}

}  // namespace cvx::zqtl_test
