// Test support for the printing routines: a context block as the suite's start-up fills it, and a
// test station whose printer ports are the host's (file:, pipe:) instead of captured ones.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "lib/base/context_block.h"
#include "lib/toolkit_test_support.h"
#include "platform/keyboard.h"
#include "platform/printer.h"
#include "platform/test_station.h"

namespace cvx::printing_test {

inline std::string ch(int c) { return std::string(1, static_cast<char>(c)); }

// Keys: F1 insert, F2 delete, F9 the set-up key, F10 exit; PC frame characters.
inline ContextBlock block() {
  ContextBlock cb = testing_support::filled_block();
  cb.program_suffix = ".EXE";
  cb.company_name = "Acme Supplies";
  cb.accounting_date = "910315";
  cb.printer_port = "LPT1";
  cb.page_length = 66;
  cb.data_drive = "F";
  cb.data_path = "\\";
  return cb;
}

// A station whose ports go where the settings say, as on a real station.
struct HostPrinterStation : TestStation {
  explicit HostPrinterStation(const std::map<std::string, std::string>& targets) : host(dir(), targets) {
    printers_ = &host;
  }
  HostPrinterStation(const TestStation& same_data_as, const std::map<std::string, std::string>& targets)
      : TestStation(same_data_as, 0), host(dir(), targets) {
    printers_ = &host;
  }
  HostPrinters host;
};

// A scripted keyboard with checks between the keys: a check runs when the routine comes to read the
// key behind it, so a test sees the screen where the routine waits and then lets it go on.
class CheckedKeyboard : public Keyboard {
 public:
  explicit CheckedKeyboard(const Screen& screen) : screen_(screen) {}
  void type(const std::string& script) {
    for (auto& k : parse_keys(script)) items_.push_back({k, {}});
  }
  void then(std::function<void()> check) { items_.push_back({"", std::move(check)}); }
  std::string read_key() override {
    run_checks();
    if (items_.empty()) throw ScriptExhausted("key script ran out\n" + screen_dump(screen_));
    std::string k = items_.front().first;
    items_.pop_front();
    return k;
  }
  std::optional<std::string> poll_key() override {
    run_checks();
    if (items_.empty()) return std::nullopt;
    return read_key();
  }
  void bell() override { ++bells; }
  size_t pending() const { return items_.size(); }
  int bells = 0;

 private:
  void run_checks() {
    while (!items_.empty() && items_.front().second) {
      auto check = std::move(items_.front().second);
      items_.pop_front();
      check();
    }
  }
  const Screen& screen_;
  std::deque<std::pair<std::string, std::function<void()>>> items_;
};

template <class Base>
struct WithChecks : Base {
  template <class... A>
  explicit WithChecks(A&&... a) : Base(std::forward<A>(a)...) {
    this->keys_ = &checked;
  }
  CheckedKeyboard checked{this->screen_mem};
};

}  // namespace cvx::printing_test
