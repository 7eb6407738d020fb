// Held steps in a child process: an end signal during one is noted and the child leaves by it when
// the outermost step ends; a hang-up answers the file-in-use question by itself meanwhile.
#include "lib/base/held_step.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "lib/base/errors.h"
#include "lib/base/run.h"
#include "platform/test_station.h"

namespace cvx {
namespace {

struct ChildEnd {
  int status = 0;
  std::string said;  // what the child wrote to its pipe before it ended
};

// Runs body in a child process; body writes marks through say(). The child exits 0 after it.
ChildEnd in_child(const std::function<void(const std::function<void(const std::string&)>&)>& body) {
  int p[2];
  EXPECT_EQ(::pipe(p), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(p[0]);
    const auto say = [&](const std::string& s) { (void)!::write(p[1], s.data(), s.size()); };
    try {
      body(say);
    } catch (...) {
      say("<exception>");
      ::_exit(3);
    }
    ::_exit(0);
  }
  ::close(p[1]);
  ChildEnd end;
  char buf[256];
  ssize_t n;
  while ((n = ::read(p[0], buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR))
    if (n > 0) end.said.append(buf, static_cast<size_t>(n));
  ::close(p[0]);
  while (::waitpid(pid, &end.status, 0) < 0 && errno == EINTR) {
  }
  return end;
}

int killed_by(const ChildEnd& e) { return WIFSIGNALED(e.status) ? WTERMSIG(e.status) : 0; }

struct HeldSteps : ::testing::Test {
  ContextBlock cb;
  TestStation st;
  cvx::Run r{cb, st, "ZQTX"};
};

TEST_F(HeldSteps, SignalsAreNotedUntilTheOutermostStepEndsThenTheFirstEndsTheProgram) {
  const ChildEnd e = in_child([&](const auto& say) {
    {
      HeldStep outer(r);
      ::raise(SIGTERM);
      say("a");
      {
        HeldStep inner(r);
        ::raise(SIGHUP);
        say(HeldStep::hung_up() ? "b" : "?");
      }
      say("c");  // the inner step's end is not the outermost
    }
    say("d");
  });
  EXPECT_EQ(e.said, "abc");
  EXPECT_EQ(killed_by(e), SIGTERM);
}

TEST_F(HeldSteps, WithoutASignalTheProgramGoesOnAndOutsideAStepOneEndsItAtOnce) {
  const ChildEnd quiet = in_child([&](const auto& say) {
    {
      HeldStep outer(r);
      HeldStep inner(r);
    }
    say(HeldStep::hung_up() ? "?" : "a");
  });
  EXPECT_EQ(quiet.said, "a");
  EXPECT_TRUE(WIFEXITED(quiet.status) && WEXITSTATUS(quiet.status) == 0) << quiet.status;

  for (int sig : {SIGHUP, SIGTERM, SIGINT}) {
    const ChildEnd e = in_child([&](const auto& say) {
      { HeldStep done(r); }
      ::raise(sig);
      say("after");
    });
    EXPECT_EQ(e.said, "") << sig;
    EXPECT_EQ(killed_by(e), sig);
  }
}

// A save that meets a file in use for longer than the wait time, a signal arriving in the step.
struct WaitCase {
  const char* name;
  int signal;
  const char* keys;  // the user's answers
  int bells;         // questions asked
};

void PrintTo(const WaitCase& c, std::ostream* os) { *os << c.name; }
class HeldWait : public HeldSteps, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(HeldWait, TheFileInUseQuestionIsAnsweredByTheUserOrAfterAHangUpAsYes) {
  const WaitCase& c = GetParam();
  cb.file_wait_seconds = 1;
  st.type(c.keys);
  const ChildEnd e = in_child([&](const auto& say) {
    HeldStep hold(r);
    ::raise(c.signal);
    // In use for 3.5 s of the fake clock (its 1 ms pauses), through three wait times.
    int failures = 0;
    with_retry(r, [&] { return ++failures <= 3500 ? err::kPermissionDenied : 0; });
    say("written " + std::to_string(st.keyboard.bells()));
  });
  EXPECT_EQ(e.said, "written " + std::to_string(c.bells));
  EXPECT_EQ(killed_by(e), c.signal);
}

INSTANTIATE_TEST_SUITE_P(
    Signals, HeldWait,
    ::testing::Values(WaitCase{"HangUpAnswersYesWithoutAsking", SIGHUP, "", 0},
                      // The terminal is still there: the user answers, and the program ends after.
                      WaitCase{"TerminationLeavesTheQuestionToTheUser", SIGTERM, "yyy", 3}),
    [](const ::testing::TestParamInfo<WaitCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace cvx
