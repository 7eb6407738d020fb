// Record files under real locking: other stations are other processes on the same data directory.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <set>

#include "formats/codec.h"
#include "lib/base/errors.h"
#include "lib/base/record_file.h"
#include "lib/base/run.h"
#include "platform/test_station.h"

namespace cvx {
namespace {

const std::string kIndex = "F:\\INDEX.RND";

// Another station of the same data directory, waiting in real time.
struct RealClockStation : TestStation {
  explicit RealClockStation(const TestStation& same) : TestStation(same, 0) { clock_ = &system_clock; }
  SystemClock system_clock;
};

// Runs body in a child process once the parent writes to the returned pipe; the child's exit
// status is body's result (nothing of the parent's is torn down in the child).
struct Child {
  pid_t pid = -1;
  int go = -1;    // parent writes a byte: start
  int ready = -1; // child writes a byte when it wants the parent to go on

  template <class F>
  static Child start(F&& body) {
    int go_fd[2], ready_fd[2];
    if (pipe(go_fd) != 0 || pipe(ready_fd) != 0) throw std::runtime_error("pipe");
    Child c;
    c.pid = fork();
    if (c.pid == 0) {
      ::close(go_fd[1]);
      ::close(ready_fd[0]);
      char b;
      int rc = 9;
      if (::read(go_fd[0], &b, 1) == 1) {
        try {
          rc = body(go_fd[0], ready_fd[1]);
        } catch (const ProgramEnd&) {
          rc = 3;
        } catch (...) {
          rc = 4;
        }
      }
      _exit(rc);
    }
    ::close(go_fd[0]);
    ::close(ready_fd[1]);
    c.go = go_fd[1];
    c.ready = ready_fd[0];
    return c;
  }
  void release() {
    char b = 'g';
    EXPECT_EQ(::write(go, &b, 1), 1);
  }
  bool wait_ready() {
    char b;
    return ::read(ready, &b, 1) == 1;
  }
  int finish() {
    ::close(go);
    int status = 0;
    waitpid(pid, &status, 0);
    ::close(ready);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

TEST(RecordLocking, TwoStationsAppendAtOnceUnderTheLock) {
  TestStation st;
  constexpr int kEach = 1000;
  auto appender = [&](char tag) {
    return [&st, tag](int, int) {
      RealClockStation me(st);
      ContextBlock cb;
      cvx::Run r(cb, me, "ZQTX");
      r.files().open(1, kIndex, 16);
      for (int i = 0; i < kEach; ++i) {
        std::string rec(1, tag);
        rec += std::to_string(i);
        r.files().append(1, rec);
      }
      return 0;
    };
  };
  Child a = Child::start(appender('A'));
  Child b = Child::start(appender('B'));
  a.release();
  b.release();
  EXPECT_EQ(a.finish(), 0);
  EXPECT_EQ(b.finish(), 0);

  ContextBlock cb;
  cvx::Run r(cb, st, "ZQTX");
  r.files().open(1, kIndex, 16);
  ASSERT_EQ(r.files().count(1), 2 * kEach);
  EXPECT_EQ(r.files().records_in_file(1), 2 * kEach + 1);
  std::set<std::string> seen;
  for (int k = 2; k <= 2 * kEach + 1; ++k) {
    std::string rec = r.files().read(1, k);
    while (!rec.empty() && rec.back() == ' ') rec.pop_back();
    EXPECT_TRUE(seen.insert(rec).second) << "twice: " << rec;
  }
  for (char tag : {'A', 'B'})
    for (int i = 0; i < kEach; ++i) EXPECT_TRUE(seen.count(tag + std::to_string(i))) << tag << i;
}

TEST(RecordLocking, HeldLockMakesTheOtherStationsLockAndWriteWaitThenAsk) {
  TestStation st;
  ContextBlock cb;
  cb.file_wait_seconds = 2;
  cvx::Run r(cb, st, "ZQMT");
  r.files().open(1, kIndex, 16);
  r.files().write(1, 2, "before");

  Child holder = Child::start([&st](int go, int ready) {
    auto fs = make_posix_file_system();
    std::unique_ptr<File> f;
    if (fs->open(st.data_file("INDEX.RND"), Share::Shared, false, &f) != FsStatus::Ok) return 1;
    if (f->lock() != FsStatus::Ok) return 2;
    char b = 'l';
    if (::write(ready, &b, 1) != 1) return 5;
    while (::read(go, &b, 1) == 1) {
    }  // until the parent lets go
    return 0;
  });
  holder.release();
  ASSERT_TRUE(holder.wait_ready());

  // The lock: a silent wait, the question, "y" and another full wait, the question again.
  st.type("y");
  EXPECT_THROW(r.files().lock(1), ScriptExhausted);
  EXPECT_EQ(st.keyboard.bells(), 2);
  EXPECT_GE(st.fake_clock.pauses(), 4000);
  EXPECT_NE(st.row(25).find("File is in use in program ZQMT line "), std::string::npos);
  EXPECT_FALSE(r.files().locked(1));

  // The write: "n" gives up and restarts the master program; nothing was written.
  r.wait_start = 0;
  st.type("n");
  try {
    r.files().write(1, 2, "during");
    ADD_FAILURE() << "the write went through a held lock";
  } catch (const ProgramEnd& e) {
    EXPECT_EQ(e.kind, ProgramEnd::Kind::RestartMaster);
  }
  EXPECT_EQ(r.files().read(1, 2), "before          ");

  EXPECT_EQ(holder.finish(), 0);
  const int bells = st.keyboard.bells();
  r.files().lock(1);  // free now: no wait, no question
  r.files().write(1, 2, "after");
  r.files().unlock(1);
  EXPECT_EQ(st.keyboard.bells(), bells);
  EXPECT_EQ(r.files().read(1, 2), "after           ");
}

TEST(RecordLocking, ClosingAnotherNumberOfTheSameFileKeepsTheLock) {
  TestStation st;
  ContextBlock cb;
  cvx::Run r(cb, st, "ZQMT");
  FileTable& ft = r.files();
  ft.open(1, kIndex, 16);
  ft.open(2, kIndex, 16);
  ft.lock(1);
  ft.write(2, 2, "own write");  // the program's own lock does not shut out its other number
  ft.close(2);
  EXPECT_TRUE(ft.locked(1));

  TestStation other_st(st, 0);
  ContextBlock other_cb;
  other_cb.file_wait_seconds = 1;
  cvx::Run other(other_cb, other_st, "ZQSN");
  other.files().open(1, kIndex, 16);
  EXPECT_THROW(other.files().lock(1), ScriptExhausted);
  EXPECT_NE(other_st.row(25).find("ZQSN"), std::string::npos);
  ft.unlock(1);
  other.files().lock(1);
  EXPECT_EQ(other.files().read(1, 2), "own write       ");
}

}  // namespace
}  // namespace cvx
