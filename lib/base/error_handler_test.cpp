#include <gtest/gtest.h>

#include "lib/base/errors.h"
#include "lib/base/record_file.h"
#include "lib/base/run.h"
#include "lib/base/screen_flush.h"
#include "platform/test_station.h"

namespace cvx {
namespace {

struct Handler : ::testing::Test {
  ContextBlock cb;
  TestStation st;
  cvx::Run r{cb, st, "ZQMT"};
  const std::string question_123 = "     File is in use in program ZQMT line   123. Do you wish to wait?";

  // Fails with code until the handler asks; returns the number of silent retries.
  int retries_until_question(int code, int line = 123) {
    int silent = 0;
    for (;;) {
      int bells = st.keyboard.bells();
      try {
        CommonErrorHandler(r, code, line);
      } catch (const ScriptExhausted&) {
        EXPECT_EQ(st.keyboard.bells(), bells + 1);
        return silent;
      }
      if (st.keyboard.bells() != bells) return silent;
      ++silent;
      if (silent > 10'000'000) return -1;
    }
  }
};

TEST_F(Handler, FileInUseWaitsSilentlyThenAsksOnRow25) {
  for (int code : {err::kPermissionDenied, err::kPathFileAccess}) {
    st.fake_clock.set(9 * 3600.0);
    int silent = retries_until_question(code);
    // 0 became 20, in the block itself; the 1 ms pauses advance the fake clock through the wait.
    EXPECT_EQ(cb.file_wait_seconds, 20);
    EXPECT_NEAR(silent, 20000, 2);
    EXPECT_EQ(st.trimmed_row(25), question_123);
    EXPECT_TRUE(st.screen_mem.cursor_visible());
    const std::string q = "File is in use in program ZQMT line   123. Do you wish to wait? ";
    EXPECT_EQ(st.row(25).substr(5, q.size()), q);
    EXPECT_EQ(st.screen_mem.cursor_col(), 6 + static_cast<int>(q.size()));
    EXPECT_EQ(r.wait_start, 0);
  }
}

// While the handler waits, the terminal shows what the program showed before the failing work;
// after "Y" the question is gone from it before the next wait.
TEST_F(Handler, TheTerminalShowsTheScreenWhileItWaits) {
  cb.file_wait_seconds = 1;
  st.screen_mem.locate(24, 1);
  st.screen_mem.print("Saving to file. Please wait ...");
  int pauses = 0, pauses_after_answer = 0;
  bool answered = false;
  st.fake_clock.on_pause = [&] {
    ++pauses;
    EXPECT_EQ(st.screen_mem.terminal_row(24), "Saving to file. Please wait ...") << "pause " << pauses;
    if (st.keyboard.pending() == 0) answered = true;
    if (answered) {
      ++pauses_after_answer;
      EXPECT_EQ(st.screen_mem.terminal_row(25), "") << "pause " << pauses;
    }
  };
  st.type("y");
  int failures = 0;
  with_retry(r, [&] { return ++failures < 1500 ? err::kPermissionDenied : 0; });
  EXPECT_GT(pauses_after_answer, 400);
  bool asked = false;
  for (const RecordingScreen::Shown& s : st.screen_mem.shown())
    asked = asked || s.row_text(25).find("Do you wish to wait?") != std::string::npos;
  EXPECT_TRUE(asked);
  // One snapshot a change: the 1 ms retries send nothing new.
  EXPECT_LE(st.screen_mem.shown().size(), 4u);

  // "Y", and the file is free at the next try: the question leaves the terminal at once.
  st.fake_clock.on_pause = nullptr;
  st.type("Y");
  with_retry(r, [&] { return st.keyboard.pending() > 0 ? err::kPermissionDenied : 0; });
  EXPECT_EQ(st.screen_mem.terminal_row(25), "");
}

TEST_F(Handler, SilentRetriesShowNothingAndPause) {
  cb.file_wait_seconds = 5;
  st.screen_mem.locate(25, 1);
  st.screen_mem.print("status line");
  for (int i = 0; i < 100; ++i) CommonErrorHandler(r, err::kPermissionDenied, 10);
  EXPECT_EQ(st.fake_clock.pauses(), 100);
  EXPECT_EQ(st.keyboard.bells(), 0);
  EXPECT_EQ(st.trimmed_row(25), "status line");
  EXPECT_EQ(r.wait_start, 9 * 3600.0);
}

TEST_F(Handler, WaitAcrossMidnightEndsAfterTheWaitTime) {
  cb.file_wait_seconds = 20;
  st.fake_clock.set(86390.0);
  CommonErrorHandler(r, err::kPermissionDenied, 7);
  st.fake_clock.set(9.5);  // 19.5 s later
  CommonErrorHandler(r, err::kPermissionDenied, 7);
  EXPECT_EQ(st.keyboard.bells(), 0);
  st.fake_clock.set(10.0);  // 20 s later
  st.type("y");
  CommonErrorHandler(r, err::kPermissionDenied, 7);
  EXPECT_EQ(st.keyboard.bells(), 1);
}

TEST_F(Handler, YesWaitsAnotherFullPeriodNoRestartsTheMaster) {
  cb.file_wait_seconds = 3;
  st.type("x{Enter}y");  // other keys are ignored
  EXPECT_NEAR(retries_until_question(err::kPermissionDenied), 3000, 2);
  EXPECT_EQ(st.keyboard.pending(), 0u);
  EXPECT_EQ(st.trimmed_row(25), "");
  EXPECT_FALSE(st.screen_mem.cursor_visible());
  // A new wait begins with the next failure and asks once again.
  EXPECT_NEAR(retries_until_question(err::kPathFileAccess), 3000, 2);
  EXPECT_EQ(st.keyboard.bells(), 2);
  CommonErrorHandler(r, err::kPathFileAccess, 123);  // a new wait begins
  st.fake_clock.advance(3);
  st.type("N");
  try {
    CommonErrorHandler(r, err::kPathFileAccess, 123);
    FAIL() << "no restart";
  } catch (const ProgramEnd& e) {
    EXPECT_EQ(e.kind, ProgramEnd::Kind::RestartMaster);
  }
  EXPECT_EQ(st.trimmed_row(25), "");
}

TEST_F(Handler, PrinterNotReadyAsksForKeyThenRetries) {
  st.screen_mem.locate(25, 1);
  st.screen_mem.print(std::string(79, 'z'));
  EXPECT_THROW(CommonErrorHandler(r, err::kOutOfPaper, 5), ScriptExhausted);
  EXPECT_EQ(st.trimmed_row(25), std::string(15, ' ') + "Printer is not ready.  Press <space> to continue.");
  st.type(" ");
  CommonErrorHandler(r, err::kOutOfPaper, 5);
  EXPECT_EQ(st.trimmed_row(25), "");
}

TEST_F(Handler, DeviceFaultRetriesAtOnce) {
  CommonErrorHandler(r, err::kDeviceFault, 5);
  EXPECT_EQ(st.keyboard.bells(), 0);
  EXPECT_EQ(st.trimmed_row(25), "");
}

TEST_F(Handler, OtherCodesEndTheProgramWithTheFatalMessage) {
  for (int code : {err::kChainTargetMissing, err::kDiskFull, err::kDamagedFile, 1}) {
    st.screen_mem.cls();
    st.screen_mem.locate(3, 10);
    try {
      CommonErrorHandler(r, code, 4711);
      FAIL() << code;
    } catch (const ProgramEnd& e) {
      EXPECT_EQ(e.kind, ProgramEnd::Kind::Fatal);
      EXPECT_EQ(e.error_code, code);
      EXPECT_EQ(e.line, 4711);
    }
    char want[64];
    std::snprintf(want, sizeof want, "Error code %4d occured at line  4711.", code);
    EXPECT_EQ(st.trimmed_row(4), want);  // on a new line
  }
}

TEST_F(Handler, WithRetryReportsTheCallersLine) {
  int tries = 0;
  int line = 0;
  try {
    line = __LINE__ + 1;
    with_retry(r, [&] { return ++tries < 3 ? err::kDeviceFault : err::kChainTargetMissing; });
  } catch (const ProgramEnd& e) {
    EXPECT_EQ(e.line, line);
  }
  EXPECT_EQ(tries, 3);
}

}  // namespace
}  // namespace cvx

namespace cvx {
namespace {

// A file that was freed ends the wait: a later file in use gets its own silent wait, not the question.
TEST(HandlerSeries, EachFailingOperationGetsItsOwnSilentWait) {
  ContextBlock cb;
  cb.file_wait_seconds = 5;
  TestStation st;
  cvx::Run r{cb, st, "ZQMT"};
  int tries = 0;
  with_retry(r, [&] { return ++tries < 100 ? err::kPermissionDenied : 0; });
  st.fake_clock.advance(3600);
  tries = 0;
  with_retry(r, [&] { return ++tries < 100 ? err::kPermissionDenied : 0; });
  EXPECT_EQ(st.keyboard.bells(), 0);
  EXPECT_EQ(r.wait_start, 0);
}

// Long work flushes at most every 50 ms; a flush-now call always goes out.
TEST_F(Handler, ThrottledFlushWaitsFiftyMilliseconds) {
  auto show = [&](const char* text) {
    st.screen_mem.locate(1, 1);
    st.screen_mem.print(text);
  };
  show("step 1");
  flush_screen_throttled(r);
  EXPECT_EQ(st.screen_mem.terminal_row(1), "step 1");
  show("step 2");
  st.fake_clock.advance(0.049);
  flush_screen_throttled(r);
  EXPECT_EQ(st.screen_mem.terminal_row(1), "step 1");
  st.fake_clock.advance(0.002);
  flush_screen_throttled(r);
  EXPECT_EQ(st.screen_mem.terminal_row(1), "step 2");
  show("step 3");
  flush_screen_now(r);
  EXPECT_EQ(st.screen_mem.terminal_row(1), "step 3");
  // Record-file work makes the throttled call.
  show("step 4");
  st.fake_clock.advance(0.06);
  r.files().open(1, "F:\\WORK.RND", 10);
  EXPECT_EQ(st.screen_mem.terminal_row(1), "step 4");
}

}  // namespace
}  // namespace cvx
