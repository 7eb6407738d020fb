// Item maintenance at two stations that are two processes on one data directory, adding the same
// new codes in the same order, so that their adds meet under the real whole-file locks.
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <stdexcept>
#include <thread>

#include "items/zqmt/test_support.h"
#include "lib/data/product_index.h"
#include "lib/base/run.h"

namespace cvx::zqmt_test {
namespace {

using SteadyClock = std::chrono::steady_clock;

// Far above a normal run even under sanitizers; only a hung child gets near it.
constexpr auto kBound = std::chrono::seconds(60);

struct UnexpectedScreen : std::runtime_error {
  using std::runtime_error::runtime_error;
};

bool wait_readable(int fd, SteadyClock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now());
  pollfd p{fd, POLLIN, 0};
  return left.count() > 0 && ::poll(&p, 1, static_cast<int>(left.count())) == 1;
}

// The two stations meet before each code: left alone, the first one ahead stays ahead and the
// other only ever finds its items on file.
struct Rendezvous {
  int signal = -1;  // to the other station
  int wait = -1;    // from it
  bool meet() const {
    char b = 'm';
    return ::write(signal, &b, 1) == 1 && wait_readable(wait, SteadyClock::now() + kBound) &&
           ::read(wait, &b, 1) == 1;
  }
};

// Types the codes one after another and answers what the program asks, as read off the screen:
// which of the three ways an add goes is decided by the other station, so no fixed script fits.
// Outcomes, one letter per code: A added here, J told that it had just been added elsewhere,
// F found on file at once.
class RacingKeyboard : public Keyboard {
 public:
  RacingKeyboard(ScriptedKeyboard& keys, const Screen& screen, std::vector<std::string> codes, std::string tag,
                 Rendezvous other)
      : keys_(keys), screen_(screen), codes_(std::move(codes)), tag_(std::move(tag)), other_(other) {}

  std::string read_key() override {
    if (keys_.pending() == 0) answer();
    // A program that keeps asking would otherwise run until the parent's bound.
    if (++reads_ > 100 * (codes_.size() + 1)) fail("too many keys read");
    return keys_.read_key();
  }
  std::optional<std::string> poll_key() override { return keys_.poll_key(); }
  void bell() override { keys_.bell(); }

  bool left() const { return state_ == State::Left; }
  const std::string& outcomes() const { return outcomes_; }

 private:
  enum class State { AtPrompt, CodeTyped, AddAnswered, Told, Left };

  bool shows(const std::string& text, int from, int to) const {
    for (int r = from; r <= to; ++r)
      if (screen_.row_text(r).find(text) != std::string::npos) return true;
    return false;
  }
  bool options_shown() const { return shows("3. No change", 1, 25); }
  [[noreturn]] void fail(const std::string& why) const {
    throw UnexpectedScreen(why + " at code " + std::to_string(next_) + "\n" + screen_dump(screen_));
  }
  void leave_unchanged(char outcome) {
    keys_.type("3");
    outcomes_ += outcome;
    state_ = State::AtPrompt;
  }

  void answer() {
    switch (state_) {
      case State::AtPrompt:
        if (!shows("Enter product code:", 24, 24)) fail("no code prompt");
        if (next_ == codes_.size()) {
          keys_.type("{Esc}");
          state_ = State::Left;
        } else {
          if (!other_.meet()) fail("the other station did not come");
          keys_.type(codes_[next_++] + "{Enter}");
          state_ = State::CodeTyped;
        }
        return;
      case State::CodeTyped:
        if (shows("Item not on file. Do you wish to add", 24, 24)) {
          keys_.type("Y");
          state_ = State::AddAnswered;
        } else if (options_shown()) {
          leave_unchanged('F');
        } else {
          fail("neither the add question nor the item's options");
        }
        return;
      case State::AddAnswered:
        if (shows("has just been added at another station.", 24, 25)) {
          keys_.type("{Enter}");
          state_ = State::Told;
        } else {
          keys_.type(new_item_keys("FROM " + tag_) + "Y");
          outcomes_ += 'A';
          state_ = State::AtPrompt;
        }
        return;
      case State::Told:
        if (!options_shown()) fail("no options for the item added elsewhere");
        leave_unchanged('J');
        return;
      case State::Left:
        fail("a key asked for after leaving");
    }
  }

  ScriptedKeyboard& keys_;
  const Screen& screen_;
  std::vector<std::string> codes_;
  std::string tag_;
  Rendezvous other_;
  State state_ = State::AtPrompt;
  size_t next_ = 0;
  size_t reads_ = 0;
  std::string outcomes_;
};

// A station of the shared data that waits for locks in real time, as a workstation does.
struct RacingStation : TestStation {
  RacingStation(const TestStation& shared, std::vector<std::string> codes, std::string tag, Rendezvous other)
      : TestStation(shared, 0), racing(keyboard, screen_mem, std::move(codes), std::move(tag), other) {
    keys_ = &racing;
    clock_ = &system_clock;
  }
  RacingKeyboard racing;
  SystemClock system_clock;
};

enum ChildStatus { kEndedAsExpected = 0, kEndedOtherwise = 1, kUnexpectedScreen = 2, kThrew = 3, kNotStarted = 9 };

std::string read_all(int fd) {
  std::string out;
  char buf[4096];
  ssize_t got;
  while ((got = ::read(fd, buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(got));
  return out;
}

// One child running ZQMT; it reports its outcomes and, when it went wrong, why. A child still
// running when the object goes (a failed assertion in the parent) is killed.
class Child {
 public:
  // The station is made before the child says it is ready, so two children never pick the same
  // station directory; the run starts when the parent closes the go pipe.
  Child(const TestStation& shared, int go_read, int go_write, const std::vector<std::string>& codes,
        const std::string& tag, Rendezvous other) {
    int ready[2], report[2];
    if (::pipe(ready) != 0 || ::pipe(report) != 0) throw std::runtime_error("pipe");
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("fork");
    if (pid_ == 0) {
      ::close(go_write);
      ::close(ready[0]);
      ::close(report[0]);
      _exit(run(shared, go_read, ready[1], report[1], codes, tag, other));
    }
    ::close(ready[1]);
    ::close(report[1]);
    ready_ = ready[0];
    report_ = report[0];
  }
  ~Child() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    ::close(ready_);
    ::close(report_);
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  bool ready(SteadyClock::time_point deadline) {
    char b;
    return wait_readable(ready_, deadline) && ::read(ready_, &b, 1) == 1;
  }
  // The exit status, or -1 when it did not exit by the deadline (then it is killed).
  int finish(SteadyClock::time_point deadline) {
    int status = 0;
    for (;;) {
      const pid_t got = ::waitpid(pid_, &status, WNOHANG);
      if (got == pid_) break;
      if (got < 0 || SteadyClock::now() > deadline) return -1;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    pid_ = -1;
    report = read_all(report_);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // The outcome letters, then on a line of its own what went wrong.
  std::string report;
  std::string outcomes() const { return report.substr(0, report.find('\n')); }

 private:
  static int run(const TestStation& shared, int go, int ready, int report, const std::vector<std::string>& codes,
                 const std::string& tag, Rendezvous other) {
    int rc = kNotStarted;
    std::string detail;
    std::string outcomes;
    try {
      RacingStation me(shared, codes, tag, other);
      ContextBlock cb = block();
      char b = 'r';
      if (::write(ready, &b, 1) != 1 || ::read(go, &b, 1) != 0) return kNotStarted;
      try {
        const RunResult res = run_program(me, cb, "ZQMT", run_zqmt);
        const bool expected = res.kind == ProgramEnd::Kind::Chain && res.target == "MENU" && me.racing.left();
        rc = expected ? kEndedAsExpected : kEndedOtherwise;
        if (!expected) detail = "ended as " + std::to_string(static_cast<int>(res.kind)) + " " + res.target +
                                " " + std::to_string(res.error_code) + "\n" + me.dump();
      } catch (const UnexpectedScreen& e) {
        rc = kUnexpectedScreen;
        detail = e.what();
      }
      outcomes = me.racing.outcomes();
    } catch (const std::exception& e) {
      rc = kThrew;
      detail = e.what();
    } catch (...) {
      rc = kThrew;
    }
    const std::string text = outcomes + "\n" + detail;
    for (size_t at = 0; at < text.size();) {
      const ssize_t put = ::write(report, text.data() + at, text.size() - at);
      if (put <= 0) break;
      at += static_cast<size_t>(put);
    }
    return rc;
  }

  pid_t pid_ = -1;
  int ready_ = -1;
  int report_ = -1;
};

std::string trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

TEST(ZqmtProcesses, TwoStationsAddingTheSameCodesAtOnceMakeEachItemOnce) {
  TestStation st;
  write_sysparam(st, {"01"});
  write_items(st, header(), {item("AAA")});
  write_index(st, "INDEX.RND", {entry("AAA", "01", 2)});
  std::vector<std::string> codes;
  for (int i = 1; i <= 20; ++i) codes.push_back("RACE" + std::string(i < 10 ? "0" : "") + std::to_string(i));

  int go[2], a_to_b[2], b_to_a[2];
  ASSERT_EQ(::pipe(go), 0);
  ASSERT_EQ(::pipe(a_to_b), 0);
  ASSERT_EQ(::pipe(b_to_a), 0);
  const auto deadline = SteadyClock::now() + kBound;
  Child a(st, go[0], go[1], codes, "A", {a_to_b[1], b_to_a[0]});
  ASSERT_TRUE(a.ready(deadline));
  Child b(st, go[0], go[1], codes, "B", {b_to_a[1], a_to_b[0]});
  ASSERT_TRUE(b.ready(deadline));
  for (int fd : {go[0], go[1], a_to_b[0], a_to_b[1], b_to_a[0], b_to_a[1]}) ::close(fd);
  ASSERT_EQ(a.finish(deadline), kEndedAsExpected) << a.report;
  ASSERT_EQ(b.finish(deadline), kEndedAsExpected) << b.report;

  // Each code was saved by one station, and the other was told or found it on file.
  ASSERT_EQ(a.outcomes().size(), codes.size()) << a.report;
  ASSERT_EQ(b.outcomes().size(), codes.size()) << b.report;
  std::map<std::string, std::string> adder;
  for (size_t i = 0; i < codes.size(); ++i) {
    const char oa = a.outcomes()[i], ob = b.outcomes()[i];
    EXPECT_TRUE((oa == 'A') != (ob == 'A')) << codes[i] << ": " << oa << ob;
    adder[codes[i]] = oa == 'A' ? "A" : "B";
  }

  // INVENTOR: the count is the records, and every code lives once, as the station that saved it
  // wrote it.
  const std::string inventor = read_host_file(st.data_file("INVENTOR.RND"));
  ASSERT_EQ(inventor.size() % kItemRecordLength, 0u);
  const int records = static_cast<int>(inventor.size() / kItemRecordLength);
  EXPECT_EQ(header_of(st).item_count, records - 1);
  std::map<std::string, int> record_of_code;
  for (int k = 2; k <= records; ++k) {
    const ItemRecord it = item_at(st, k);
    if (is_deleted_item(it)) continue;
    const std::string code = trimmed(it.product_code);
    EXPECT_TRUE(record_of_code.emplace(code, k).second) << code << " lives twice";
    EXPECT_EQ(it.division, "01") << code;
    if (adder.count(code)) {
      EXPECT_EQ(trimmed(it.description), "FROM " + adder[code]) << code;
    }
  }
  EXPECT_EQ(record_of_code.size(), codes.size() + 1);
  for (const std::string& code : codes) EXPECT_TRUE(record_of_code.count(code)) << code << " missing";

  // INDEX and INOVER together: one live key per code and division, at the item's record; INDEX in
  // key order, as its binary search needs.
  std::map<std::string, int> live_keys;
  const auto index = entries_of(st, "INDEX.RND");
  for (size_t i = 0; i < index.size(); ++i) {
    if (i > 0) {
      EXPECT_LT(index[i - 1].key(), index[i].key());
    }
    if (is_dead_index_entry(index[i])) continue;
    ++live_keys[index[i].key()];
    EXPECT_EQ(index[i].item_record, record_of_code[trimmed(index[i].key_code)]) << index[i].key();
  }
  for (const IndexEntry& e : entries_of(st, "INOVER.RND")) {
    if (is_dead_overflow_entry(e)) continue;
    ++live_keys[e.key()];
    EXPECT_EQ(e.item_record, record_of_code[trimmed(e.key_code)]) << e.key();
  }
  EXPECT_EQ(live_keys.size(), codes.size() + 1);
  for (const auto& [key, n] : live_keys) EXPECT_EQ(n, 1) << key;

  // And the look-up of the programs finds each at its record.
  ContextBlock cb = block();
  cvx::Run r(cb, st, "ZQMT");
  ProductIndex px;
  OpenProductIndex(r, px);
  for (const std::string& code : codes) {
    const ProductLookup found = LookUpProduct(r, px, code, "01");
    ASSERT_TRUE(found.found()) << code;
    EXPECT_EQ(found.item_record, record_of_code[code]) << code;
  }
}

}  // namespace
}  // namespace cvx::zqmt_test
